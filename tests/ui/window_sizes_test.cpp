// Every window the program registers opens, through its own runner and under a main window, at a
// size that shows its fields on a display without a window manager (the offscreen platform): the
// window at least its layout's minimum size, and every control in it whole inside it and at least
// its own minimum size.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <map>
#include <utility>

#include "core/globals.h"
#include "platform/prompt.h"
#include "tests/instrument/das_test_env.h"
#include "tests/support/fakes.h"
#include "tests/support/test_env.h"
#include "tests/support/window_grab.h"
#include "tests/support/window_input.h"
#include "ui/frmMain.h"
#include "ui/program_main.h"

namespace {

// What a window's opening asks is answered the way that changes nothing: No, Cancel or OK.
class NothingChanges : public PromptPort {
  public:
    NothingChanges() : before_(&prompt()) { SetPromptPort(this); }
    ~NothingChanges() override { SetPromptPort(before_); }
    int MsgBox(const QString&, int style, const QString&) override {
        switch (style & Vb::kButtonMask) {
            case Vb::vbOKOnly:
                return Vb::vbOK;
            case Vb::vbYesNo:
                return Vb::vbNo;
            case Vb::vbAbortRetryIgnore:
                return Vb::vbAbort;
            default:
                return Vb::vbCancel;
        }
    }
    QString InputBox(const QString&, const QString&, const QString&) override { return QString(); }
    QVariant ShowForm(const QString&, const QVariantMap&) override { return QVariant(); }
    void ShowModeless(const QString&, const QVariantMap&) override {}
    void Beep() override {}

  private:
    PromptPort* before_;
};

QString NameOf(const QWidget& w) {
    const QString name = w.objectName();
    return QString::fromLatin1(w.metaObject()->className()) + (name.isEmpty() ? QString() : " " + name);
}

// The window's fields: what it holds in its frames, group boxes and tab pages. The parts of a
// control (a spin box's text box, a tab bar's arrows) are the control's own to size, and what a
// scroll area holds scrolls into view.
bool IsAField(const QWidget& child, const QWidget& window) {
    for (const QWidget* w = child.parentWidget(); w && w != &window; w = w->parentWidget()) {
        const QMetaObject* kind = w->metaObject();
        const bool container = kind == &QWidget::staticMetaObject || kind == &QFrame::staticMetaObject ||
                               qobject_cast<const QGroupBox*>(w) || qobject_cast<const QStackedWidget*>(w) ||
                               qobject_cast<const QTabWidget*>(w);
        if (!container) return false;
    }
    return true;
}

// An up-down control drawn as its two arrows beside the box it steps (the arrows of a tool button,
// a spin box whose own text box has no width) shows all it has at the size of its arrows: its size
// hint asks room for a text it does not show.
bool IsAnUpDown(const QWidget& control) {
    if (const auto* arrow = qobject_cast<const QToolButton*>(&control))
        return arrow->arrowType() != Qt::NoArrow;
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(&control)) {
        const auto* text = spin->findChild<const QLineEdit*>();
        return text && text->width() == 0;
    }
    return false;
}

void ExpectItShowsItsFields(QWidget& window) {
    SCOPED_TRACE(NameOf(window).toStdString());
    if (QLayout* layout = window.layout()) {
        const QSize least = layout->totalMinimumSize();
        EXPECT_GE(window.width(), least.width()) << "narrower than its fields";
        EXPECT_GE(window.height(), least.height()) << "shorter than its fields";
    }
    for (QWidget* child : window.findChildren<QWidget*>()) {
        if (child->isWindow() || !child->isVisibleTo(&window) || !IsAField(*child, window)) continue;
        const QRect at(child->mapTo(&window, QPoint(0, 0)), child->size());
        EXPECT_TRUE(window.rect().contains(at))
            << NameOf(*child).toStdString() << " reaches out of the window";
        if (IsAnUpDown(*child)) continue;
        // A box that scrolls shows what it holds a line at a time: its size hint asks room for
        // both scroll bars.
        if (const auto* box = qobject_cast<const QAbstractScrollArea*>(child)) {
            EXPECT_GE(box->height(), box->fontMetrics().lineSpacing() + 2 * box->frameWidth())
                << NameOf(*child).toStdString() << " shows not a line";
            continue;
        }
        // A picture button shows all it has when its picture fits inside its frame: its size hint
        // asks the style's padding around it besides.
        if (const auto* picture = qobject_cast<const QToolButton*>(child);
            picture && picture->toolButtonStyle() == Qt::ToolButtonIconOnly && !picture->icon().isNull()) {
            const QSize least = picture->iconSize() + QSize(2, 2);
            EXPECT_GE(picture->width(), least.width()) << NameOf(*child).toStdString() << " cuts its picture";
            EXPECT_GE(picture->height(), least.height())
                << NameOf(*child).toStdString() << " cuts its picture";
            continue;
        }
        const QSize hint = child->minimumSizeHint();
        EXPECT_GE(child->width(), hint.width()) << NameOf(*child).toStdString() << " is cut";
        EXPECT_GE(child->height(), hint.height()) << NameOf(*child).toStdString() << " is cut";
    }
}

// Opens the form through its runner under the owner and looks at the first window it shows, once
// it shows; whatever the runner shows is then closed, so that a modal runner returns.
void OpenAndLook(const QString& name, const QVariantMap& args, QWidget& owner,
                 const std::function<void(QWidget&)>& look) {
    const FormRunner* run = FindForm(name);
    ASSERT_NE(run, nullptr);
    const QWidgetList before = QApplication::topLevelWidgets();
    bool looked = false;
    QTimer closer;
    closer.setInterval(0);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || before.contains(w)) continue;
            if (!std::exchange(looked, true)) look(*w);
            if (auto* dialog = qobject_cast<QDialog*>(w))
                dialog->done(QDialog::Rejected);
            else
                w->close();
        }
    });
    closer.start();
    (*run)(&owner, args);
    WindowInput::Deliver();
    closer.stop();
    // A window loaded once and closed is gone before the next opening.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(looked) << "no window showed";
}

class WindowSizes : public ::testing::Test {
  protected:
    void SetUp() override {
        SetUpInstrumentParams();
        gbEnglishUnits = true;
        gbFullOperation = true;
        // What the windows write goes to the data root.
        gsDataFileName = "Sample1";
        gsDataFilePath = root_.root() + "/Sample1_TIM.txt";
        modDasCalls::InitializeDAS();
        RegisterProgramForms();
        owner_.resize(1024, 720);
        owner_.show();
    }
    void TearDown() override {
        modDasCalls::StopADReads();
        modDasCalls::ResetDasState();
    }

    ReferenceLook look_;
    TempDataRoot root_;
    FakeMainWindow window_;
    SimulatedBoards boards_;
    NothingChanges answers_;
    QWidget owner_;
};

// What a window is opened with, where it needs more than nothing: a notice that shows on request.
const std::map<QString, QVariantMap> kOpenedWith = {
    {"frmChillerSerialPortWait", {{"Visible", true}}},
    {"frmConverterWindow", {{"Visible", true}}},
    {"frmResistWaitForTemp", {{"Visible", true}}},
};

TEST_F(WindowSizes, EveryWindowOpensAtTheSizeOfItsFields) {
    for (const QString& name : RegisteredForms()) {
        SCOPED_TRACE(name.toStdString());
        const auto with = kOpenedWith.find(name);
        OpenAndLook(name, with == kOpenedWith.end() ? QVariantMap() : with->second, owner_,
                    &ExpectItShowsItsFields);
    }
}

// The main window at the size it opens with: its fields and every panel of its status bar whole
// inside it.
TEST_F(WindowSizes, TheMainWindowOpensAtTheSizeOfItsFields) {
    frmMain main;
    main.show();
    WindowInput::Deliver();
    ExpectItShowsItsFields(main);
    for (const QLabel* panel : main.statusBar()->findChildren<QLabel*>()) {
        const QRect at(panel->mapTo(&main, QPoint(0, 0)), panel->size());
        EXPECT_TRUE(main.rect().contains(at))
            << panel->objectName().toStdString() << " reaches out of the window";
    }
}

// A result saved at a limited sample temperature is told whole on the status bar, beside the
// calibration's status, and the window keeps its size.
TEST_F(WindowSizes, ALongStatusMessageShowsWhole) {
    frmMain main;
    main.show();
    WindowInput::Deliver();
    const QSize opened = main.size();
    const QString text =
        QString::fromUtf8("Result saved at a limited sample temperature: 28 °C (25 °C commanded)");
    main.SetStatusText(2, QStringLiteral("Days Remaining to Calibration: 120"));
    main.SetStatusText(1, text);
    WindowInput::Deliver();
    const auto* panel = main.statusBar()->findChild<QLabel*>(QStringLiteral("StatusPanel1"));
    ASSERT_NE(panel, nullptr);
    EXPECT_GE(panel->contentsRect().width(), panel->fontMetrics().horizontalAdvance(text))
        << "cut at the panel's edge";
    EXPECT_EQ(main.size(), opened);
    for (const QLabel* p : main.statusBar()->findChildren<QLabel*>()) {
        EXPECT_GE(p->contentsRect().width(), p->fontMetrics().horizontalAdvance(p->text()))
            << p->objectName().toStdString() << " cut";
        const QRect at(p->mapTo(&main, QPoint(0, 0)), p->size());
        EXPECT_TRUE(main.rect().contains(at))
            << p->objectName().toStdString() << " reaches out of the window";
    }
}

}  // namespace
