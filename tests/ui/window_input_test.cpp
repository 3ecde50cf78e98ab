// The window tests' input road: a click or key queued on the platform's input queue reaches
// the widget only when the event loop takes user input, as a real operator's does.
#include "tests/support/window_input.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

struct SmallWindow {
    QDialog window;
    QPushButton* button = new QPushButton(QStringLiteral("Press me"), &window);
    QLineEdit* box = new QLineEdit(&window);
    int clicks = 0;
    bool closed = false;
    SmallWindow() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(button);
        layout->addWidget(box);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        QObject::connect(&window, &QDialog::rejected, [this] { closed = true; });
        window.show();
        WindowInput::Activate(window);
        WindowInput::Deliver();
        box->setFocus();
    }
};

TEST(WindowInput, AClickAKeyAndTheCloseBoxArriveWhenTheLoopTakesInput) {
    SmallWindow w;
    WindowInput::Click(*w.button);
    WindowInput::Key(*w.box, Qt::Key_A);
    // A wait that lets in no user input (as a tick's) holds them.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    EXPECT_EQ(w.clicks, 0);
    EXPECT_TRUE(w.box->text().isEmpty());
    EXPECT_TRUE(WindowInput::InputWaiting());
    WindowInput::Deliver();
    EXPECT_EQ(w.clicks, 1);
    EXPECT_EQ(w.box->text(), QStringLiteral("a"));
    WindowInput::CloseBox(w.window);
    WindowInput::Deliver();
    EXPECT_TRUE(w.closed);
}

TEST(WindowInput, APressHeldAcrossAWaitActsAtItsRelease) {
    SmallWindow w;
    WindowInput::Press(*w.button);
    WindowInput::Deliver();
    EXPECT_EQ(w.clicks, 0);
    EXPECT_TRUE(w.button->isDown());
    WindowInput::Release(*w.button);
    WindowInput::Deliver();
    EXPECT_EQ(w.clicks, 1);
}

}  // namespace
