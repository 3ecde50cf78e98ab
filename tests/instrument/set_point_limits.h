#pragma once
// The chiller set point against ChillerMin..ChillerMax over the ambient readings, for both
// programs' tests: each runs its own program's roads through the same table, with an
// operator who says Yes to every question, and the chiller's set point watched.
#include <QRegularExpression>

#include "sequencer/test_start.h"
#include "tests/instrument/chiller_rig.h"
#include "ui/main_window_steps.h"
#include "ui/startup.h"

namespace SetPointLimits {

constexpr short kMin = 10, kMax = 35;

struct AmbientRow {
    const char* name;
    bool valid;
    double dewPoint;  // as the sensor library reports it
    short floor;      // the lowest set point the program may then use
    bool aboveMax;    // the chiller cannot stay above this dew point
};
inline const AmbientRow kRows[] = {
    {"NoSensor", false, 0, kMin, false},
    {"DewPointBelowTheMin", true, -8, kMin, false},
    {"DewPointAtTheMin", true, 10, 12, false},
    {"HumidLab", true, 21, 23, false},
    {"FloorAtTheMax", true, 33, kMax, false},
    {"FloorJustAboveTheMax", true, 34, kMax, true},
    // The simulated lab read with a +100 °C temperature offset (122 °C at its humidity).
    {"TemperatureOffsetOf100C", true, 102, kMax, true},
};
inline void PrintTo(const AmbientRow& row, std::ostream* os) { *os << row.name; }

// Says Yes to every question and closes every message and form, keeping their texts.
class YesOperator : public PromptPort {
  public:
    YesOperator() { SetPromptPort(this); }
    ~YesOperator() override { SetPromptPort(nullptr); }
    int MsgBox(const QString& text, int, const QString&) override {
        texts << text;
        return Vb::vbYes;
    }
    QString InputBox(const QString& text, const QString&, const QString&) override {
        ADD_FAILURE() << "input asked: " << text.toStdString();
        return QString();
    }
    QVariant ShowForm(const QString& name, const QVariantMap& args) override {
        texts << name + ": " + args.value(QStringLiteral("message")).toString();
        if (name == QLatin1String("frmChillerSetPt"))
            proposals << args.value(QStringLiteral("SetPt")).toInt();
        return QVariant();
    }
    void ShowModeless(const QString&, const QVariantMap&) override {}
    void Beep() override {}

    // Every set point a text put to the operator.
    QList<int> Proposed() const {
        static const QRegularExpression setPoint(
            QStringLiteral("(?:setpoint to|limited to) (-?\\d+)\u00B0C"));
        QList<int> all = proposals;
        for (const QString& text : texts)
            for (auto it = setPoint.globalMatch(text); it.hasNext();) all << it.next().captured(1).toInt();
        return all;
    }
    int Count(const QString& part) const {
        int n = 0;
        for (const QString& text : texts) n += text.contains(part) ? 1 : 0;
        return n;
    }
    QStringList texts;
    QList<int> proposals;
};

// Hands everything on to the chiller and keeps each set point it takes.
class SetPointWatch : public SerialPeer {
  public:
    explicit SetPointWatch(Sim::SimChiller& chiller) : chiller_(chiller), last_(chiller.Now().setPoint) {}
    void Receive(const QByteArray& bytes) override {
        chiller_.Receive(bytes);
        if (chiller_.Now().setPoint != last_) taken << (last_ = chiller_.Now().setPoint);
    }
    QByteArray Send() override { return chiller_.Send(); }
    bool ReplyPending() override { return chiller_.ReplyPending(); }
    QList<double> taken;

  private:
    Sim::SimChiller& chiller_;
    double last_;
};

// Every road on which the program proposes or applies a set point, as it takes them: the
// ready state after start-up (the chiller switched on, the default applied, the test tab
// entered), a test's start, and a running test asking for a lower set point, then a macro
// test's own.
inline void RunSetPointRoads() {
    gTestState = -2;
    modControl::SwitchChillerOnForReadyState();
    modControl::ApplyDefaultChillerSetPointForReadyState();
    modUtils::ChillerSetOk(MainWindowSteps::ChillerSetPointOnEnterTest());
    gTestState = -1;
    modUtils::PrepareChillerForStart();
    modUtils::ChillerSetOk(gChillerSetPt);
    gTestState = 3;
    modUtils::ChillerSetOk(12);
    gbMacroTest = true;
    gMacroParams[kMacroCoreTargetTemp] = 80.0;
    gMacroParams[kMacroChillerSetPt] = 12.0;
    modUtils::ChillerSetOk(modUtils::MinChillerSetPt());
    gbMacroTest = false;
}

// Rows × the fixed set-point option.
class Table : public ChillerRig, public ::testing::WithParamInterface<std::tuple<AmbientRow, bool>> {
  protected:
    Table() {
        ChillerControlHooks hooks;
        hooks.terminateTest = [](bool) {};
        SetChillerControlHooks(hooks);
        SysParams[kSp_ChillerMin] = double(kMin);
        SysParams[kSp_ChillerMax] = double(kMax);
        gbFullOperation = true;
        const auto& [row, fixed] = GetParam();
        SysParams[kSp_ChillerFixedTemp] = fixed ? 1.0 : 0.0;
        ambient.valid = row.valid;
        ambient.dewPoint = row.dewPoint;
        peers[kPort] = &watch;
    }

    // Nothing outside ChillerMin..ChillerMax was put to the operator or taken by the chiller;
    // the floor held where the limits allow, and a dew point above them was told once.
    void ExpectWithinTheLimits() {
        const AmbientRow& row = std::get<0>(GetParam());
        EXPECT_EQ(modUtils::MinChillerSetPt(), row.floor);
        for (const int proposed : yes.Proposed()) {
            EXPECT_GE(proposed, kMin) << "proposed";
            EXPECT_LE(proposed, kMax) << "proposed";
        }
        for (const double taken : watch.taken) {
            EXPECT_GE(taken, kMin) << "taken by the chiller";
            EXPECT_LE(taken, kMax) << "taken by the chiller";
        }
        if (!watch.taken.isEmpty()) {
            EXPECT_GE(watch.taken.back(), row.floor);
        }
        EXPECT_EQ(yes.Count(QStringLiteral("lies above the highest chiller setpoint of 35\u00B0C")),
                  row.aboveMax ? 1 : 0);
        EXPECT_EQ(yes.Count(QStringLiteral("No response from the Chiller!")), 0);
    }

    static constexpr int kPort = 3;
    YesOperator yes;
    SetPointWatch watch{Chiller(Sim::ChillerModel::MerlinM25, kPort)};
};

inline std::string RowName(const ::testing::TestParamInfo<std::tuple<AmbientRow, bool>>& info) {
    return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "_Fixed" : "_Variable");
}

// The one test of the table: each program's test program includes this header once, and
// the roads run on the steps its program library links.
TEST_P(Table, NoSetPointOutsideTheLimitsIsProposedOrApplied) {
    RunSetPointRoads();
    ExpectWithinTheLimits();
}

INSTANTIATE_TEST_SUITE_P(Ambient, Table, ::testing::Combine(::testing::ValuesIn(kRows), ::testing::Bool()),
                         RowName);

}  // namespace SetPointLimits
