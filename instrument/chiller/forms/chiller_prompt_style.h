#pragma once
// The look of the manual chiller prompts: light blue, bold serif text.
#include <QWidget>

inline void ApplyChillerPromptStyle(QWidget* w) {
    w->setStyleSheet(
        QStringLiteral("QDialog { background-color: #C0C0FF; } "
                       "QLabel { font-family: Cambria, serif; font-weight: bold; }"));
}
