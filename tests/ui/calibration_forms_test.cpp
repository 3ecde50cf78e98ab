// The calibration's own windows: the clean-surfaces prompt of the heater steps and the
// reference standards of a complete calibration, run as the prompt port runs them.
#include "calibration/forms/calibration_forms.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "platform/prompt.h"
#include "tests/ui/run_form.h"

namespace {

// The calibration windows, registered before each run.
QVariant RunCalibrationForm(const QString& name, const std::function<void(QDialog*)>& act,
                            const QVariantMap& args = {}) {
    RegisterCalibrationForms();
    return RunWith(name, act, args);
}

void Press(QDialog* dialog, const QString& objectName) {
    auto* button = dialog->findChild<QPushButton*>(objectName);
    ASSERT_NE(button, nullptr) << objectName.toStdString();
    button->click();
}

TEST(CalibrationForms, TheCleanSurfacesPromptAnswersOkOrCancel) {
    const struct {
        const char* button;
        bool result;
    } cases[] = {{"SonicClickOKBtn", true}, {"SonicClickCancelButton", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        QString caption;
        const QVariant answer = RunCalibrationForm("frmCalCleanTestFaces", [&](QDialog* d) {
            caption = d->windowTitle();
            Press(d, c.button);
        });
        EXPECT_EQ(caption, "Clean Test Surfaces");
        EXPECT_EQ(answer, QVariant(c.result));
    }
}

// The last entries are offered again; Escape does not close the window, OK does.
TEST(CalibrationForms, TheReferenceStandardsAreTakenOnlyWithOk) {
    const QVariantMap last{{"txtTcSerial", "TC-1234"}, {"OperatorName", "A. Operator"}};
    const QVariant answer = RunCalibrationForm(
        "frmTcCalSerialNum",
        [](QDialog* d) {
            EXPECT_EQ(d->windowTitle(), "System Calibration");
            EXPECT_EQ(d->findChild<QLineEdit*>("txtTcSerial")->text(), "TC-1234");
            d->findChild<QLineEdit*>("txtTIMserial")->setText("RC-77");
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(d, &escape);
            EXPECT_TRUE(d->isVisible());
            Press(d, "SonicClickOKBtn");
        },
        last);
    const QVariantMap entries = answer.toMap();
    EXPECT_EQ(entries.value("txtTcSerial"), "TC-1234");
    EXPECT_EQ(entries.value("txtTIMserial"), "RC-77");
    EXPECT_EQ(entries.value("txtTcCert"), "");
    EXPECT_EQ(entries.value("OperatorName"), "A. Operator");
}

}  // namespace
