#pragma once
// The gauge zeroing's own windows over either program's rig: owned by a main window that
// start-up leaves disabled while it zeroes, they take the prompts in place of the scripted
// operator, and the operator's input reaches them through the window system.
#include <QWidget>
#include <utility>

#include "calibration/forms/gauge_forms.h"
#include "platform/prompt.h"
#include "sequencer/sequencer_globals.h"
#include "sim/instrument.h"
#include "ui/qt_prompt.h"

template <class Rig>
class GaugeZeroingWindows : public Rig {
  protected:
    // After the rig's own set-up.
    void ShowTheWindows() {
        RegisterGaugeForms();
        mainWindow_.show();
        mainWindow_.setEnabled(false);  // as start-up leaves it until the ready state
        windows_.SetParent(&mainWindow_);
        SetPromptPort(&windows_);
    }
    void TearDown() override {
        SetPromptPort(&this->prompt_);
        Rig::TearDown();
    }

    // When the regulator was last commanded, and what its output carries.
    static std::pair<int, double> RegulatorCommand() {
        return {gPressCmdTime, Sim::TheInstrument().Now().analogOut[1]};
    }
    // The main window's form of the kind, while it shows.
    template <class Form>
    Form* Showing() const {
        Form* form = mainWindow_.template findChild<Form*>();
        return form && form->isVisible() ? form : nullptr;
    }

    QWidget mainWindow_;
    QtPrompt windows_;
};
