#pragma once
// The prompt port of the test, but for the messages of the titles given: each is answered by the
// port it was put before (the test's expectations), and shown besides as the program shows it, a
// modal message box over the window given, which takes the window system's input while it is up.
// While it is up, `whileUp` runs (what the operator does meanwhile: the button he pressed comes
// up); then it is answered.
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "tests/support/forwarding_prompt.h"

class ShownRefusals : public ForwardingPrompt {
  public:
    ShownRefusals(PromptPort& rest, QWidget& over, QStringList titles)
        : ForwardingPrompt(rest), over_(&over), titles_(std::move(titles)) {}

    int MsgBox(const QString& text, int style, const QString& title) override {
        const int answer = ForwardingPrompt::MsgBox(text, style, title);
        if (!titles_.contains(title)) return answer;
        QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, over_);
        QTimer::singleShot(0, &box, [this, &box] {
            if (whileUp) whileUp();
            box.accept();
        });
        box.exec();
        return answer;
    }

    std::function<void()> whileUp;

  private:
    QPointer<QWidget> over_;
    QStringList titles_;
};
