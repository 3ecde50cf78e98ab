// The ambient sensor test window: what it shows with and without a sensor.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "core/globals.h"
#include "instrument/ambient/ambient_sensor.h"
#include "instrument/ambient/forms/frmPsykraTest.h"
#include "platform/program_fonts.h"

namespace {

// A sensor that is plugged in or not.
class Sensor final : public modUtils::AmbientSensorPort {
  public:
    Sensor() { modUtils::SetAmbientSensorPort(this); }
    ~Sensor() override { modUtils::SetAmbientSensorPort(nullptr); }
    int SetTempUnit(double) override { return 0; }
    int Read() override { return present ? 0 : 2; }
    double GetTemp() override { return 23.46; }
    double GetDewPt() override { return 9.5; }
    double GetRH() override { return 41.5; }
    bool present = false;
};

}  // namespace

TEST(PsykraTestForm, ShowsTheSensorOnceItIsPluggedIn) {
    ResetCoreGlobals();
    Sensor sensor;
    frmPsykraTest form;
    int closes = 0;
    QObject::connect(&form, &QDialog::finished, [&](int) { ++closes; });

    form.ShowSensorReading();  // as the window's activation does
    EXPECT_EQ(form.FoundOrNot->text(), "Psykra Environmental Sensor is Not Found");
    EXPECT_EQ(form.SonicClickSkipAndContinueBtn->text(), "Skip && Continue");
    EXPECT_TRUE(form.HowToFind->isVisibleTo(&form));
    EXPECT_FALSE(form.LabTemp->isEnabled());
    EXPECT_EQ(form.ReadingsFrame->y(), 160);  // 2400 twips
    EXPECT_FALSE(gbAmbientValid);

    sensor.present = true;
    form.SonicClickReadSensorBtn->click();
    EXPECT_EQ(form.FoundOrNot->text(), "Psykra Environmental Sensor Found");
    EXPECT_EQ(form.LabTemp->text(), QString::fromUtf8("Temperature: 23.5°C"));
    EXPECT_EQ(form.LabRH->text(), "Rel-Humidity:  42 %");
    EXPECT_EQ(form.LabDewPt->text(), QString::fromUtf8("Dew Point:     10°C"));
    EXPECT_EQ(form.SonicClickSkipAndContinueBtn->text(), "Continue");
    EXPECT_FALSE(form.HowToFind->isVisibleTo(&form));
    EXPECT_TRUE(form.LabTemp->isEnabled());
    EXPECT_TRUE(form.SonicClickReadSensorBtn->isEnabled());
    EXPECT_EQ(form.ReadingsFrame->y(), 116);  // 1750 twips
    EXPECT_TRUE(gbAmbientValid);
    EXPECT_EQ(closes, 0);

    form.reject();  // closing the window is Skip & Continue
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(gbAmbientValid);  // the reading stays
    ResetCoreGlobals();
}

// The finding stands out half as large again as the rest; the readings are fixed-pitch,
// in the program's fixed font, so their values end in one column.
TEST(PsykraTestForm, ShowsTheFindingLargeAndTheReadingsInTheFixedFont) {
    frmPsykraTest form;
    EXPECT_EQ(QFontInfo(form.FoundOrNot->font()).pixelSize(),
              qRound(QFontInfo(form.HowToFind->font()).pixelSize() * 1.5));
    for (const QLabel* label : {form.LabTemp, form.LabRH, form.LabDewPt}) {
        const QFontInfo shown(label->font());
        EXPECT_TRUE(shown.fixedPitch()) << label->text().toStdString();
        EXPECT_EQ(shown.family(), ProgramFonts::Fixed().family) << label->text().toStdString();
    }
}
