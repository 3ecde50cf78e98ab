#include "ui/operator_input.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWheelEvent>
#include <QWidget>
#include <optional>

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

// The input as PressStamp takes it; `which` tells the pointer's buttons (negative) and the keys
// apart. Empty for what is no press, release or notch.
struct Given {
    PressStamp::Input input;
    int which = 0;
    QEvent::Type type;
    quint64 timestamp = 0;
    bool operator==(const Given& o) const {
        return input == o.input && which == o.which && type == o.type && timestamp == o.timestamp;
    }
};
std::optional<Given> GivenBy(const QEvent* event) {
    using PressStamp::Input;
    const QEvent::Type type = event->type();
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease: {
            const auto* mouse = static_cast<const QMouseEvent*>(event);
            const Input input = type == QEvent::MouseButtonPress     ? Input::Press
                                : type == QEvent::MouseButtonRelease ? Input::Release
                                                                     : Input::Repeat;
            return Given{input, -int(mouse->button()), type, mouse->timestamp()};
        }
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            const auto* key = static_cast<const QKeyEvent*>(event);
            // A key held down repeats as releases and presses: each is its first press again. The
            // shortcuts are tried before the key reaches a window: their test stamps the press.
            const Input input = key->isAutoRepeat()          ? Input::Repeat
                                : type == QEvent::KeyRelease ? Input::Release
                                                             : Input::Press;
            return Given{input, key->key(), type == QEvent::ShortcutOverride ? QEvent::KeyPress : type,
                         key->timestamp()};
        }
        case QEvent::Wheel:
            return Given{Input::Wheel, 0, type, static_cast<const QWheelEvent*>(event)->timestamp()};
        default:
            return std::nullopt;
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
        // Only what the window system delivers is the operator's; the shortcuts' test of a key is
        // made by its delivery. An input passed on to a widget's parents is seen again for each:
        // it is stamped once.
        if (!event->spontaneous() && type != QEvent::ShortcutOverride) return false;
        const std::optional<Given> given = GivenBy(event);
        if (!given || given == last_) return false;
        last_ = given;
        InputGiven(given->input, given->which);
        return false;
    }

  private:
    std::optional<Given> last_;
};

}  // namespace

void WatchOperatorInput(QApplication& app) {
    static QPointer<OperatorInputFilter> watch;
    if (!watch) watch = new OperatorInputFilter(&app);
    // Installed again, a filter moves to act first.
    app.installEventFilter(watch);
}
