/*
 * Styles a push button with one of two Qt style sheets: a tinted gradient with white bold text
 * when enabled, and a pale one with grey text when disabled. It swaps between them whenever the
 * enabled state changes.
 */
#include "core/forms/sonic_button.h"

#include <QEvent>

namespace {
// Tint brightness 20 (enabled) and 50 (disabled) of the instrument's blue-grey.
const char* kEnabledLook =
    "QPushButton { color: #FFFFFF; font-weight: bold; border: 1px solid #1E3250; border-radius: 4px;"
    " padding: 3px 8px; background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
    " stop:0 #5C7CA8, stop:0.5 #3A5A86, stop:1 #2A4670); }"
    "QPushButton:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
    " stop:0 #6E8EBA, stop:0.5 #4A6A96, stop:1 #34527E); }"
    "QPushButton:pressed { background: #23395C; }"
    "QPushButton:focus { border: 1px solid #F0C040; }";
const char* kDisabledLook =
    "QPushButton { color: #808080; font-weight: bold; border: 1px solid #9AA8BC; border-radius: 4px;"
    " padding: 3px 8px; background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
    " stop:0 #D6DEEA, stop:1 #BCC8D8); }";
}  // namespace

SonicButton::SonicButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
    setMinimumHeight(28);
    ApplyLook();
}

SonicButton* SonicButton::Help(QWidget* parent) {
    auto* button = new SonicButton(QStringLiteral(" ?"), parent);
    button->setFixedSize(34, 28);
    return button;
}

void SonicButton::changeEvent(QEvent* event) {
    // Reapplies the look on every enabled change, including one passed down from a parent being
    // disabled, before the base handler runs.
    if (event->type() == QEvent::EnabledChange) ApplyLook();
    QPushButton::changeEvent(event);
}

void SonicButton::ApplyLook() {
    setStyleSheet(QString::fromLatin1(isEnabled() ? kEnabledLook : kDisabledLook));
}
