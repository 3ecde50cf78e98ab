#include "ui/operator_input.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include "platform/program_end.h"
#include "platform/windows_after_tick.h"

namespace {

// Set on a window as it shows: it was shown once the end had begun.
constexpr char kShownInTheEnd[] = "orvalisShownInTheEnd";

bool IsInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::ContextMenu:
            return true;
        default:
            return false;
    }
}

class OperatorInputFilter : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::Show && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
            watched->setProperty(kShownInTheEnd, EndBegun());
        if (!IsInput(type) || !watched->isWidgetType()) return false;
        if (EndBegun() && !static_cast<QWidget*>(watched)->window()->property(kShownInTheEnd).toBool())
            return true;
        // Only what the window system delivers is the operator's (an event passed on to a widget's
        // parents is seen again for each: stamping it again changes nothing).
        if (!event->spontaneous()) return false;
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
            InputPressed(true);
        else if (type == QEvent::KeyPress)
            InputPressed(false);
        else if (type == QEvent::MouseButtonRelease)
            InputReleased();
        return false;
    }
};

}  // namespace

void WatchOperatorInput(QApplication& app) {
    static QPointer<OperatorInputFilter> watch;
    if (!watch) watch = new OperatorInputFilter(&app);
    // Installed again, a filter moves to act first.
    app.installEventFilter(watch);
}
