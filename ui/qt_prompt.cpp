#include "ui/qt_prompt.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <cstdio>

#include "platform/windows_after_tick.h"

namespace {
QMessageBox::StandardButtons ButtonsOf(int style) {
    switch (style & Vb::kButtonMask) {
        case Vb::vbOKCancel:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case Vb::vbAbortRetryIgnore:
            return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
        case Vb::vbYesNoCancel:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        case Vb::vbYesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case Vb::vbRetryCancel:
            return QMessageBox::Retry | QMessageBox::Cancel;
        default:
            return QMessageBox::Ok;
    }
}

QMessageBox::Icon IconOf(int style) {
    switch (style & Vb::kIconMask) {
        case Vb::vbCritical:
            return QMessageBox::Critical;
        case Vb::vbQuestion:
            return QMessageBox::Question;
        case Vb::vbExclamation:
            return QMessageBox::Warning;
        case Vb::vbInformation:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

// A window that waits inside a tick with the heater driven holds every check of the heater
// until it is answered; the tick's watch makes the heater safe, and stderr says which it was.
void SayIfItHoldsTheHeatedTick(const QString& window) {
    if (WindowWouldHoldHeatedTick())
        std::fprintf(stderr, "Orvalis: \"%s\" waits inside a tick with the heater driven\n",
                     qPrintable(window));
}

int AnswerOf(int button) {
    switch (button) {
        case QMessageBox::Ok:
            return Vb::vbOK;
        case QMessageBox::Cancel:
            return Vb::vbCancel;
        case QMessageBox::Abort:
            return Vb::vbAbort;
        case QMessageBox::Retry:
            return Vb::vbRetry;
        case QMessageBox::Ignore:
            return Vb::vbIgnore;
        case QMessageBox::Yes:
            return Vb::vbYes;
        case QMessageBox::No:
            return Vb::vbNo;
        default:
            return Vb::vbCancel;
    }
}
}  // namespace

namespace {
// A message box without a title of its own carries the program's name.
QString CaptionOf(const QString& title) { return title.isEmpty() ? QApplication::applicationName() : title; }
}  // namespace

int QtPrompt::MsgBox(const QString& text, int style, const QString& title) {
    SayIfItHoldsTheHeatedTick(title.isEmpty() ? text.left(60) : title);
    QMessageBox box(IconOf(style), CaptionOf(title), text, ButtonsOf(style), parent_);
    const auto buttons = ButtonsOf(style);
    QList<QMessageBox::StandardButton> order;
    for (auto b : {QMessageBox::Ok, QMessageBox::Yes, QMessageBox::Abort, QMessageBox::Retry, QMessageBox::No,
                   QMessageBox::Ignore, QMessageBox::Cancel})
        if (buttons.testFlag(b)) order << b;
    const int defaultIndex = (style & Vb::vbDefaultButton3) ? 2 : (style & Vb::vbDefaultButton2) ? 1 : 0;
    if (defaultIndex < order.size()) box.setDefaultButton(order[defaultIndex]);
    if (style & Vb::vbSystemModal) box.setWindowFlag(Qt::WindowStaysOnTopHint);
    return AnswerOf(box.exec());
}

QString QtPrompt::InputBox(const QString& prompt, const QString& title, const QString& defaultText) {
    SayIfItHoldsTheHeatedTick(title);
    bool ok = false;
    const QString text = QInputDialog::getText(parent_, title, prompt, QLineEdit::Normal, defaultText, &ok);
    return ok ? text : QString();
}

QVariant QtPrompt::ShowForm(const QString& formName, const QVariantMap& args) {
    SayIfItHoldsTheHeatedTick(formName);
    return RunForm(formName, args);
}

QVariant QtPrompt::RunForm(const QString& formName, const QVariantMap& args) {
    const FormRunner* run = FindForm(formName);
    if (!run) {
        ReportUnknownForm(formName);
        return QVariant();
    }
    return (*run)(parent_, args);
}

// A modeless window the program opens, changes or closes is shown so once the clicks and keys
// given during the tick that asked for it have reached the windows as they were.
void QtPrompt::ShowModeless(const QString& formName, const QVariantMap& args) {
    auto dropped = std::make_shared<bool>(false);
    opening_.insert(formName, dropped);
    ChangeShownWindow([alive = std::weak_ptr<bool>(alive_), this, formName, args, dropped] {
        if (alive.expired() || *dropped) return;
        if (opening_.value(formName) == dropped) opening_.remove(formName);
        const QVariant shown = RunForm(formName, args);
        if (shown.canConvert<QWidget*>()) modeless_.insert(formName, shown.value<QWidget*>());
    });
}

void QtPrompt::CloseForm(const QString& formName) {
    // Closed before it was shown (the operator's answer to the window before it ended its work):
    // it never shows.
    if (const std::shared_ptr<bool> opening = opening_.take(formName)) *opening = true;
    ChangeShownWindow([alive = std::weak_ptr<bool>(alive_), this, formName] {
        if (alive.expired()) return;
        const QPointer<QWidget> form = modeless_.take(formName);
        if (form) form->close();
    });
}

void QtPrompt::SetBusyPointer(bool busy) {
    if (busy == busy_) return;
    busy_ = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void QtPrompt::Beep() { QApplication::beep(); }
