#pragma once
#include <QHash>
#include <QPointer>
#include <QWidget>

#include "platform/prompt.h"

// The prompt port on real windows. Named forms run as they registered (RegisterForm);
// a form with no registration is reported (ReportUnknownForm) and answered empty.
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
    bool busy_ = false;
};
