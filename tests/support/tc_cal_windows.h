#pragma once
// The thermocouple calibration's windows as the operator finds them on the screen.
#include <QApplication>
#include <QPushButton>

#include "calibration/forms/frmTcCalForms.h"

// "Starting Tc Calibration", modal to the other windows, when it shows.
inline frmTcCalWait* SettlingWindow() {
    auto* form = qobject_cast<frmTcCalWait*>(QApplication::activeModalWidget());
    return form && form->isVisible() ? form : nullptr;
}
// The deviation list, when it shows.
inline frmTcCalSetup* DeviationWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<frmTcCalSetup*>(w); form && form->isVisible()) return form;
    return nullptr;
}
// The deviation list asks for Finish.
inline bool FinishShown() {
    return DeviationWindow() && DeviationWindow()->SonicClickContinueBtn->text() == "Finish";
}
