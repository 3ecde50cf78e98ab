#include "instrument/ambient/ambient_sensor.h"

#include <algorithm>
#include <cmath>

#include "core/data_services.h"
#include "core/globals.h"
#include "core/main_window.h"
#include "core/system_file.h"
#include "core/test_log.h"
#include "instrument/ambient/psykra_client.h"
#include "platform/global_state.h"
#include "platform/prompt.h"
#include "platform/vb_format.h"
#include "platform/windows_after_tick.h"

namespace modUtils {

namespace {

constexpr double kCelsius = 1.0;
constexpr int kTries = 3;
const QString kDegC = QStringLiteral("\u00B0C");

class LibrarySensor final : public AmbientSensorPort {
  public:
    int SetTempUnit(double unit) override { return PsykraClient::SetTempUnit(unit); }
    int Read() override { return PsykraClient::Read(); }
    double GetTemp() override { return PsykraClient::GetTemp(); }
    double GetDewPt() override { return PsykraClient::GetDewPt(); }
    double GetRH() override { return PsykraClient::GetRH(); }
};

LibrarySensor gLibrarySensor;
AmbientSensorPort* gSensor = &gLibrarySensor;

// The operator has been told that the chiller cannot stay above the dew point; told
// again only after a reading that clears it.
bool gbToldFloorAboveMax;

void ResetFloorNotice() { gbToldFloorAboveMax = false; }
[[maybe_unused]] const bool kStartValues = RegisterGlobals(&ResetFloorNotice);

// Two degrees above the dew point, or the installation's minimum. The floor stays above
// the dew point: a dew point at the installation's minimum raises it as well.
short DewPointFloor() {
    const short chillerMin = ChillerMinSetPt();
    if (gbAmbientValid && chillerMin <= gAmbientDewPt) return static_cast<short>(Vb::CInt(gAmbientDewPt + 2));
    return chillerMin;
}

// The highest set point keeps the floor below the dew point. Limits that are unsound or
// cross leave no set point to keep to; the floor then stays above the dew point, and a
// test is refused before it heats.
bool FloorAboveMax() { return ChillerLimitsSound() && DewPointFloor() > ChillerMaxSetPt(); }

// A dew point above the highest set point (a wrong sensor offset, or a lab the chiller
// cannot serve) lasts: the operator is told once, and again only after it has cleared.
// Told before the test drives the heater; a test that heats goes on at the limit.
void TellFloorAboveMax() {
    if (!FloorAboveMax()) {
        gbToldFloorAboveMax = false;
        return;
    }
    if (gbToldFloorAboveMax || gTestState > 0) return;
    gbToldFloorAboveMax = true;
    const QString max = Vb::Format(ChillerMaxSetPt(), QStringLiteral("#")) + kDegC;
    MsgBoxAfterTick("The lab-ambient dew point of " + Vb::Format(gAmbientDewPt, QStringLiteral("#")) + kDegC +
                        " lies above the highest chiller setpoint of " + max +
                        ".\r\nThe chiller setpoint is limited to " + max + ".",
                    Vb::vbExclamation, QStringLiteral("Environment-Humidity Limiting Chiller Setpoint"));
}

}  // namespace

void SetAmbientSensorPort(AmbientSensorPort* port) { gSensor = port ? port : &gLibrarySensor; }

void ReadAmbientSensor() {
    bool valid = false;
    double temp = 0, dewPoint = 0, rh = 0;
    for (int attempt = 0; attempt < kTries && !valid; ++attempt) {
        gSensor->SetTempUnit(kCelsius);
        if (gSensor->Read() != 0) continue;
        temp = gSensor->GetTemp();
        dewPoint = gSensor->GetDewPt();
        rh = gSensor->GetRH();
        // A reading that is no number is no reading.
        valid = std::isfinite(temp) && std::isfinite(dewPoint) && std::isfinite(rh);
    }
    if (valid) {
        gAmbientTemp = static_cast<float>(temp);
        gAmbientDewPt = static_cast<float>(Vb::RoundHalfEven(dewPoint));
        gAmbientRH = static_cast<float>(Vb::RoundHalfEven(rh));
    } else {
        gAmbientTemp = 0;
        gAmbientDewPt = 0;
        gAmbientRH = 0;
    }
    gbAmbientValid = valid;
    SetMinTestTemp();
}

void SetMinTestTemp() { gMinTestTemp = gbAmbientValid ? 15 : 25; }

namespace {

// A limit in whole degrees. One beyond a short stops at its end rather than overflowing
// where it is used (a Start refuses it by its own value); none reads as 0.
short WholeDegrees(double celsius) {
    if (std::isnan(celsius)) return 0;
    return static_cast<short>(Vb::CInt(std::clamp(celsius, -32768.0, 32767.0)));
}

}  // namespace

short ChillerMinSetPt() { return WholeDegrees(SysParamNum(kSp_ChillerMin)); }
short ChillerMaxSetPt() { return WholeDegrees(SysParamNum(kSp_ChillerMax)); }
bool ChillerLimitsCross() { return ChillerMinSetPt() > ChillerMaxSetPt(); }

QString ChillerLimitFault(int index) {
    const QString key = index == kSp_ChillerMin ? QStringLiteral("ChillerMin") : QStringLiteral("ChillerMax");
    const QString named = "The system parameter file's " + key;
    const QVariant& value = SysParams.at(index);
    if (!value.isValid()) return named + " is missing.";
    const QString text = modFileUtils::SysParamTextForm(index);
    if (value.typeId() == QMetaType::QString) {
        if (text.trimmed().isEmpty()) return named + " is empty.";
        if (!Vb::IsNumeric(text) || text.contains(',')) return named + " (" + text + ") is not a number.";
    }
    const double degrees = Vb::RoundHalfEven(SysParamNum(index));
    if (degrees >= kLowestChillerSetPt && degrees <= kHighestChillerSetPt) return QString();
    return named + " (" + text + ") is not a chiller set point the program can set (" +
           QString::number(kLowestChillerSetPt) + kDegC + " to " + QString::number(kHighestChillerSetPt) +
           kDegC + ").";
}

bool ChillerLimitsSound() {
    return ChillerLimitFault(kSp_ChillerMin).isEmpty() && ChillerLimitFault(kSp_ChillerMax).isEmpty() &&
           !ChillerLimitsCross();
}

short MinChillerSetPt() { return FloorAboveMax() ? ChillerMaxSetPt() : DewPointFloor(); }

bool DewPointLimitOk(double requested, short& minimum, bool mayContinue) {
    minimum = MinChillerSetPt();
    TellFloorAboveMax();
    if (requested >= minimum) return true;
    if (gbMacroTest) {
        AdjustMacroTc1Target(minimum, requested);
        return true;
    }
    return AcceptFloorLimitedSetPt(minimum, mayContinue);
}

void AdjustMacroTc1Target(short minimum, double requested) {
    const int delta = Vb::CInt(minimum - requested);
    gMacroParams[kMacroCoreTargetTemp] = gMacroParams[kMacroCoreTargetTemp].toDouble() - delta;
    gMacroParams[kMacroChillerSetPt] = static_cast<double>(minimum);
    modFileUtils::TestLog(modFileUtils::kTl_Timed,
                          "Macro test adjusting Tc1Target temp for chiller set point Delta of " +
                              Vb::Format(delta, QStringLiteral("#")) + kDegC);
}

SensorReadingTexts SensorReadingTextsForLastReading() {
    SensorReadingTexts t;
    t.temperature = QStringLiteral("Temperature: ");
    t.humidity = QStringLiteral("Rel-Humidity:  ");
    t.dewPoint = QStringLiteral("Dew Point: ");
    if (gbAmbientValid) {
        t.temperature += Vb::Format(gAmbientTemp, QStringLiteral("###.0")) + kDegC;
        t.humidity += Vb::Format(gAmbientRH, QStringLiteral("#")) + " %";
        // Fixed-pitch labels: the dew point ends in the temperature's column.
        const QString value = " " + Vb::Format(gAmbientDewPt, QStringLiteral("0")) + kDegC;
        const qsizetype blanks =
            std::max<qsizetype>(0, t.temperature.size() - t.dewPoint.size() - value.size());
        t.dewPoint += QString(blanks, ' ') + value;
        t.foundOrNot = QStringLiteral("Psykra Environmental Sensor Found");
        t.frameTopTwips = 1750;
        t.closeCaption = QStringLiteral("Continue");
    } else {
        const QString six(6, ' ');
        t.temperature += six;
        t.humidity += six;
        t.dewPoint += six;
        t.foundOrNot = QStringLiteral("Psykra Environmental Sensor is Not Found");
        t.frameTopTwips = 2400;
        t.closeCaption = QStringLiteral("Skip && Continue");
    }
    t.hintVisible = !gbAmbientValid;
    t.readingsEnabled = gbAmbientValid;
    return t;
}

}  // namespace modUtils
