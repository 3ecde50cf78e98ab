#pragma once
#include <QHash>
#include <functional>

#include "platform/prompt.h"

class QWidget;

// The prompt port on real windows. Named forms register a function that builds
// and runs them; a form with no registration is reported and answered empty.
class QtPrompt : public PromptPort {
  public:
    using FormRunner = std::function<QVariant(QWidget* parent, const QVariantMap& args)>;

    int MsgBox(const QString& text, int style, const QString& title) override;
    QString InputBox(const QString& prompt, const QString& title, const QString& defaultText) override;
    QVariant ShowForm(const QString& formName, const QVariantMap& args) override;
    void ShowModeless(const QString& formName, const QVariantMap& args) override;
    void Beep() override;

    void RegisterForm(const QString& formName, FormRunner runner) {
        forms_.insert(formName, std::move(runner));
    }
    void SetParent(QWidget* parent) { parent_ = parent; }

  private:
    QHash<QString, FormRunner> forms_;
    QWidget* parent_ = nullptr;
};
