#pragma once
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "platform/prompt.h"

// The prompt port on real windows. Named forms run as they registered (RegisterForm);
// a form with no registration is reported (ReportUnknownForm) and answered empty. Modeless
// windows open, change and close as every window a tick changes does (ChangeShownWindow); one
// closed before its opening was made is never shown.
class QtPrompt : public PromptPort {
  public:
    int MsgBox(const QString& text, int style, const QString& title) override;
    QString InputBox(const QString& prompt, const QString& title, const QString& defaultText) override;
    QVariant ShowForm(const QString& formName, const QVariantMap& args) override;
    void ShowModeless(const QString& formName, const QVariantMap& args) override;
    void Beep() override;
    void CloseForm(const QString& formName) override;
    void SetBusyPointer(bool busy) override;

    void SetParent(QWidget* parent) { parent_ = parent; }

  private:
    QVariant RunForm(const QString& formName, const QVariantMap& args);
    QWidget* parent_ = nullptr;
    // Modeless forms whose runner handed back their window, by name.
    QHash<QString, QPointer<QWidget>> modeless_;
    // Modeless forms whose opening waits to be made, by name: set once it is dropped.
    QHash<QString, std::shared_ptr<bool>> opening_;
    bool busy_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // for the changes it waits to make
};
