#pragma once
// The look of the manual chiller prompts: light blue, bold serif text.
#include <QWidget>

#include "platform/program_fonts.h"

inline void ApplyChillerPromptStyle(QWidget* w) {
    w->setStyleSheet(QStringLiteral("QDialog { background-color: #C0C0FF; } "
                                    "QLabel { font-family: %1; font-weight: bold; }")
                         .arg(ProgramFonts::StyleSheetFamilies(ProgramFonts::Serif())));
}
