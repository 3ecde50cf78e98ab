// The sped-up simulated instrument on a loaded machine: a simulated device answers from a
// thread of its own, which the machine may hold back for a moment, and at 60 times the
// speed a moment of wall time is many program seconds. Every wait for a reply still
// takes it: the waits on a sped-up clock last their stated time on the wall as well, up
// to a floor.
#include <gtest/gtest.h>

#include <memory>

#include "instrument/calibrator/tc_calibrators.h"
#include "tests/instrument/chiller_rig.h"
#include "tests/instrument/tc_calibrator_rig.h"

namespace {

constexpr int kSpeed = 60;
constexpr qint64 kHeldBackMs = 500;  // wall time: 30 program seconds, past every stated wait

// The sped-up program clock over a wall clock that moves a millisecond each time it is
// read, so the waits run through their passes without taking real time.
class SpedUp {
  public:
    SpedUp() : clock_(kSpeed, [this] { return ++wallMs_; }) {}
    const Clock& clock() const { return clock_; }

  private:
    qint64 wallMs_ = 0;
    ScaledClock clock_;
    ScopedClock use_{&clock_};
};

// Hands on what another device sends only once kHeldBackMs of wall time have passed since
// the program's last write, as a device whose thread the machine holds back.
class HeldBackPeer : public SerialPeer {
  public:
    HeldBackPeer(SerialPeer& inner, const Clock& clock) : inner_(inner), clock_(clock) {}
    void Receive(const QByteArray& bytes) override {
        inner_.Receive(bytes);
        releaseAtMs_ = clock_.WallMs() + kHeldBackMs;
    }
    QByteArray Send() override {
        held_ += inner_.Send();
        if (clock_.WallMs() < releaseAtMs_) return {};
        return std::exchange(held_, QByteArray());
    }

  private:
    SerialPeer& inner_;
    const Clock& clock_;
    qint64 releaseAtMs_ = 0;
    QByteArray held_;
};

class SpedUpChiller : public ChillerRig {};

TEST_F(SpedUpChiller, EachProtocolTakesRepliesTheMachineHeldBack) {
    for (const Sim::ChillerModel model : {Sim::ChillerModel::MerlinM25, Sim::ChillerModel::Thermoflex900,
                                          Sim::ChillerModel::LytronKodiak, Sim::ChillerModel::PolyScience}) {
        SCOPED_TRACE(int(model));
        Sim::SimChiller& sim = Chiller(model, 3);
        SpedUp sped;
        {
            HeldBackPeer held(sim, sped.clock());
            peers[3] = &held;
            EXPECT_TRUE(modChiller::SwitchChiller(true));
        }
        // The reading, its device held back again (what the switching left unread is gone).
        HeldBackPeer held(sim, sped.clock());
        peers[3] = &held;
        const QString reading = modChiller::ReadChillerTemp();
        ASSERT_FALSE(reading.isEmpty());
        ASSERT_NE(reading, "--");
        EXPECT_NEAR(reading.toDouble(), sim.Now().bathTemp, 1.0);
        EXPECT_TRUE(sim.Now().on);
        ResetChillerControl();
    }
}

class SpedUpCalibrator : public TcCalibratorRig {};

TEST_F(SpedUpCalibrator, EachModelTakesRepliesTheMachineHeldBack) {
    for (const short type : {modTcComm::kTcCalUnical, modTcComm::kTcCalMartel8001,
                             modTcComm::kTcCalMartel8010, modTcComm::kTcCalAdditel221A}) {
        SCOPED_TRACE(type);
        modTcComm::ResetTcComm();
        Sim::SimCalibrator& sim = Found(5, type);
        SpedUp sped;
        HeldBackPeer held(sim, sped.clock());
        peers[5] = &held;
        QString text;
        EXPECT_TRUE(modTcComm::InitTCCalibrator(text)) << text.toStdString();
        EXPECT_TRUE(modTcComm::SetTCCalTemp(55, text)) << text.toStdString();
        EXPECT_EQ(sim.Temperature(), 55);
    }
}

}  // namespace
