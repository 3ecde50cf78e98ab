/*
 * A modal dialog for checking the ambient sensor: the constructor lays out fixed-size widgets, and
 * each reading (on showing and on every Read Sensor click) calls ReadAmbientSensor and copies
 * every field of SensorReadingTextsForLastReading onto the labels, the frame position, the close
 * caption and the hint. Skip & Continue, Escape and the window's close all end in accept(). Run is
 * the entry point that RegisterPsykraTestForm files under the name "frmPsykraTest".
 */
#include "instrument/ambient/forms/frmPsykraTest.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/forms/sonic_button.h"
#include "core/help.h"
#include "core/utils.h"
#include "instrument/ambient/ambient_sensor.h"
#include "platform/program_fonts.h"
#include "platform/prompt.h"

namespace {

// Positions given in twips are divided by this to get pixels, e.g. 2400 twips → 160 px.
constexpr int kTwipsPerPixel = 15;
constexpr int kWidth = 520;

// captionColour holds blue-green-red: the low byte is red, the next green, the third blue, so
// 0x0000FF gives red. The face's brightness is 255 − 2 × tintBrightness, e.g. 20 → 215.
void ApplyLook(QPushButton* button, bool enabled) {
    const modUtils::ButtonLook look = modUtils::ButtonLookFor(enabled);
    button->setEnabled(look.enabled);
    const int bgr = look.captionColour;
    const QColor caption(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
    const QColor face = QColor::fromHsv(210, 200, 255 - 2 * look.tintBrightness);
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background-color: %2; padding: 4px 12px; }")
            .arg(caption.name(), face.name()));
}

}  // namespace

frmPsykraTest::frmPsykraTest(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Environmental Sensor Communication Test"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);

    FoundOrNot = new QLabel(QStringLiteral("Psykra Environmental Sensor is Not Found"), this);
    FoundOrNot->setFont(ProgramFonts::Scaled(bold, 1.5));
    FoundOrNot->setAlignment(Qt::AlignCenter);
    FoundOrNot->setGeometry(10, 10, kWidth - 20, 40);
    HowToFind = new QLabel(QStringLiteral("Plug Psykra Sensor into USB Port and Hit Read Sensor"), this);
    HowToFind->setAlignment(Qt::AlignCenter);
    HowToFind->setGeometry(10, 60, kWidth - 20, 30);

    ReadingsFrame = new QGroupBox(QStringLiteral("Sensor Readings"), this);
    // Fixed-pitch readings, so the values end in one column.
    QFont fixed = ProgramFonts::FixedFont();
    fixed.setBold(true);
    auto* readings = new QVBoxLayout(ReadingsFrame);
    LabTemp = new QLabel(QStringLiteral("Temperature:"), ReadingsFrame);
    LabRH = new QLabel(QStringLiteral("Rel. Humidity:"), ReadingsFrame);
    LabDewPt = new QLabel(QStringLiteral("Dew Point: "), ReadingsFrame);
    for (QLabel* label : {LabTemp, LabRH, LabDewPt}) {
        label->setFont(fixed);
        readings->addWidget(label);
    }
    // Centred horizontally, x = 260 − 140 = 120. The top, 160 px, holds only until
    // ShowSensorReading moves the frame to the reading's frameTopTwips.
    ReadingsFrame->setGeometry(kWidth / 2 - 140, 2400 / kTwipsPerPixel, 280, 110);

    SonicClickReadSensorBtn = new SonicButton(QStringLiteral("Read Sensor"), this);
    SonicClickSkipAndContinueBtn = new SonicButton(QStringLiteral("Skip && Continue"), this);
    SonicClickHelpBtn = SonicButton::Help(this);
    SonicClickReadSensorBtn->setGeometry(20, 300, 150, 34);
    SonicClickSkipAndContinueBtn->setGeometry(kWidth - 220, 300, 150, 34);
    // The window's bold font needs more room for " ?" than the standard help button has.
    SonicClickHelpBtn->setFixedSize(40, 34);
    SonicClickHelpBtn->move(kWidth - 60, 300);
    for (QPushButton* b : {SonicClickReadSensorBtn, SonicClickSkipAndContinueBtn, SonicClickHelpBtn})
        ApplyLook(b, true);
    setFixedSize(kWidth, 350);

    connect(SonicClickReadSensorBtn, &QPushButton::clicked, this,
            [this] { SonicClickReadSensorBtn_Click(); });
    connect(SonicClickSkipAndContinueBtn, &QPushButton::clicked, this,
            [this] { SonicClickSkipAndContinueBtn_Click(); });
    connect(SonicClickHelpBtn, &QPushButton::clicked, this,
            [] { modHelp::ShowHelp(modHelp::kHelpAmbientSensor); });
}

// The base show runs first, so the window is on screen while the sensor is tried. One override
// cursor is popped only after the first reading has been shown.
void frmPsykraTest::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ShowSensorReading();
    QApplication::restoreOverrideCursor();
}

// Only the frame's top follows the reading; its x and size stay as the constructor set them.
void frmPsykraTest::ShowSensorReading() {
    modUtils::ReadAmbientSensor();
    const modUtils::SensorReadingTexts t = modUtils::SensorReadingTextsForLastReading();
    LabTemp->setText(t.temperature);
    LabRH->setText(t.humidity);
    LabDewPt->setText(t.dewPoint);
    FoundOrNot->setText(t.foundOrNot);
    ReadingsFrame->move(ReadingsFrame->x(), t.frameTopTwips / kTwipsPerPixel);
    SonicClickSkipAndContinueBtn->setText(t.closeCaption);
    HowToFind->setVisible(t.hintVisible);
    for (QLabel* label : {LabTemp, LabRH, LabDewPt}) label->setEnabled(t.readingsEnabled);
}

// Both buttons are disabled and given the disabled look for as long as the read lasts. They are
// re-enabled afterwards.
void frmPsykraTest::SonicClickReadSensorBtn_Click() {
    ApplyLook(SonicClickReadSensorBtn, false);
    ApplyLook(SonicClickSkipAndContinueBtn, false);
    ShowSensorReading();
    ApplyLook(SonicClickReadSensorBtn, true);
    ApplyLook(SonicClickSkipAndContinueBtn, true);
}

void frmPsykraTest::SonicClickSkipAndContinueBtn_Click() { accept(); }

// Routing Escape and the close box through accept() makes exec() return Accepted every time.
void frmPsykraTest::reject() { SonicClickSkipAndContinueBtn_Click(); }

// The argument map is ignored, and the dialog's result is not passed on.
QVariant frmPsykraTest::Run(QWidget* parent, const QVariantMap&) {
    frmPsykraTest form(parent);
    form.exec();
    return QVariant();
}

void RegisterPsykraTestForm() { RegisterForm(QStringLiteral("frmPsykraTest"), &frmPsykraTest::Run); }
