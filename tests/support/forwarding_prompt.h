#pragma once
// A prompt port that a test puts before its own for the time it lives: everything goes on to the
// port it was put before, but for what a derived port takes itself (one of the program's own
// windows, shown for real).
#include "platform/prompt.h"

class ForwardingPrompt : public PromptPort {
  public:
    explicit ForwardingPrompt(PromptPort& rest) : rest_(rest) { SetPromptPort(this); }
    ~ForwardingPrompt() override { SetPromptPort(&rest_); }
    int MsgBox(const QString& text, int style, const QString& title) override {
        return rest_.MsgBox(text, style, title);
    }
    QString InputBox(const QString& text, const QString& title, const QString& defaultText) override {
        return rest_.InputBox(text, title, defaultText);
    }
    QVariant ShowForm(const QString& formName, const QVariantMap& args) override {
        return rest_.ShowForm(formName, args);
    }
    void ShowModeless(const QString& formName, const QVariantMap& args) override {
        rest_.ShowModeless(formName, args);
    }
    void Beep() override { rest_.Beep(); }
    void CloseForm(const QString& formName) override { rest_.CloseForm(formName); }
    void SetBusyPointer(bool busy) override { rest_.SetBusyPointer(busy); }

  private:
    PromptPort& rest_;
};
