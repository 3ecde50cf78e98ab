// A key held down answers nothing shown after its press: its repeats and its release reach only
// the window, as it was shown, and the control that took the press, so a window that opens while
// the key is held (a dialog, a message box) or a control focused meanwhile takes nothing from it
// until it is pressed again. Real window-system input through the program's input watch.
#include <gtest/gtest.h>
#include <qpa/qwindowsysteminterface.h>

#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "tests/support/test_env.h"
#include "tests/support/window_input.h"

namespace {

class HeldKey : public testing::Test {
  protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&main_);
        first_ = new QPushButton(QStringLiteral("First"), &main_);
        second_ = new QPushButton(QStringLiteral("Second"), &main_);
        layout->addWidget(first_);
        layout->addWidget(second_);
        main_.show();
        WindowInput::Activate(main_);
        WindowInput::Deliver();
        first_->setFocus();
    }

    // The window takes the focus, as a window the program opens does.
    static void Shown(QWidget& window) {
        window.show();
        window.activateWindow();
        WindowInput::Activate(window);
        WindowInput::Deliver();
    }

    QDialog main_;  // its buttons take Return
    QPushButton* first_ = nullptr;
    QPushButton* second_ = nullptr;
};

// How the platform tells a held key's repeat: as a repeat, as a press of the key still down (the X
// server's detectable repeat), or as a release and a press of the same moment it did not pair.
enum class Told { AsRepeat, AsPressOfAKeyDown, AsReleaseAndPress };
void RepeatReturn(QWidget& target, Told told) {
    using Queued = QWindowSystemInterface::AsynchronousDelivery;
    static ulong moment = 1u << 30;  // apart from the platform's own times
    QWindow* window = target.window()->windowHandle();
    switch (told) {
        case Told::AsRepeat:
            return WindowInput::KeyRepeat(target, Qt::Key_Return);
        case Told::AsPressOfAKeyDown:
            QWindowSystemInterface::handleKeyEvent<Queued>(window, QEvent::KeyPress, Qt::Key_Return,
                                                           Qt::NoModifier, QStringLiteral("\r"));
            return;
        case Told::AsReleaseAndPress:
            moment += 40;
            for (const QEvent::Type type : {QEvent::KeyRelease, QEvent::KeyPress})
                QWindowSystemInterface::handleKeyEvent<Queued>(window, moment, type, Qt::Key_Return,
                                                               Qt::NoModifier, QStringLiteral("\r"));
            return;
    }
}

TEST_F(HeldKey, ItsRepeatsAndReleaseAnswerNothingShownAfterItsPress) {
    enum class Meanwhile { DialogOpens, MessageBoxOpens, FocusMoves, ShownAgain };
    struct Case {
        const char* name;
        Meanwhile meanwhile;
        Told told;
    };
    const Case cases[] = {
        {"a dialog opens, its default button focused", Meanwhile::DialogOpens, Told::AsRepeat},
        {"a message box opens", Meanwhile::MessageBoxOpens, Told::AsRepeat},
        {"another button of the window takes the focus", Meanwhile::FocusMoves, Told::AsRepeat},
        {"the window closes and shows again, its button focused", Meanwhile::ShownAgain, Told::AsRepeat},
        {"a message box opens, the repeats told as presses", Meanwhile::MessageBoxOpens,
         Told::AsPressOfAKeyDown},
        {"a message box opens, the repeats told as releases and presses", Meanwhile::MessageBoxOpens,
         Told::AsReleaseAndPress},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int firstClicks = 0;
        int answers = 0;  // of what shows after the press
        const auto counted = QObject::connect(first_, &QPushButton::clicked, [&] { ++firstClicks; });
        first_->setFocus();
        WindowInput::Deliver(5);  // a moment after the last case's keys
        WindowInput::KeyDown(*first_, Qt::Key_Return);
        WindowInput::Deliver();
        ASSERT_EQ(firstClicks, 1) << "the press itself went nowhere";

        std::unique_ptr<QWidget> opened;
        QWidget* target = second_;
        switch (c.meanwhile) {
            case Meanwhile::DialogOpens: {
                auto dialog = std::make_unique<QDialog>();
                auto* no = new QPushButton(QStringLiteral("No"), dialog.get());
                (new QVBoxLayout(dialog.get()))->addWidget(no);
                no->setDefault(true);
                QObject::connect(no, &QPushButton::clicked, [&] { ++answers; });
                Shown(*dialog);
                no->setFocus();
                target = no;
                opened = std::move(dialog);
                break;
            }
            case Meanwhile::MessageBoxOpens: {
                auto box = std::make_unique<QMessageBox>(
                    QMessageBox::Warning, QStringLiteral("Heater Watch Abort"),
                    QStringLiteral("The heater was switched off."), QMessageBox::Ok);
                QObject::connect(box.get(), &QMessageBox::buttonClicked, [&] { ++answers; });
                Shown(*box);
                target = box->button(QMessageBox::Ok);
                opened = std::move(box);
                break;
            }
            case Meanwhile::FocusMoves:
                QObject::connect(second_, &QPushButton::clicked, [&] { ++answers; });
                second_->setFocus();
                break;
            case Meanwhile::ShownAgain:  // a dialog reused: the same window, another showing
                main_.hide();
                WindowInput::Deliver();
                Shown(main_);
                first_->setFocus();
                QObject::connect(first_, &QPushButton::clicked, [&] { ++answers; });
                target = first_;
                break;
        }
        for (int repeat = 0; repeat < 3; ++repeat) RepeatReturn(*target, c.told);
        WindowInput::KeyUp(*target, Qt::Key_Return);
        WindowInput::Deliver();
        EXPECT_EQ(answers, 0) << "the held key answered what showed after its press";
        EXPECT_EQ(firstClicks, 1) << "a repeat reached the control that took the press elsewhere";

        // Pressed again later (X gives a repeat as a release and a press at the same moment).
        WindowInput::Deliver(5);
        WindowInput::Key(*target, Qt::Key_Return);
        WindowInput::Deliver();
        EXPECT_EQ(answers, 1) << "a fresh press did not answer";
        QObject::disconnect(counted);
        for (QPushButton* button : {first_, second_})
            QObject::disconnect(button, &QPushButton::clicked, nullptr, nullptr);
        opened.reset();
        main_.activateWindow();
        WindowInput::Activate(main_);
        WindowInput::Deliver();
    }
}

}  // namespace
