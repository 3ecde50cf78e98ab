#include "ui/operator_input.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QVariant>
#include <QWheelEvent>
#include <QWidget>
#include <map>
#include <optional>
#include <utility>

#include "platform/program_end.h"
#include "platform/windows_after_tick.h"

namespace {

// Set on a window as it shows: it was shown once the end had begun.
constexpr char kShownInTheEnd[] = "orvalisShownInTheEnd";
// Set on a window as it shows: which showing it is (a window shown again is another showing).
constexpr char kShowing[] = "orvalisShowing";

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

// The window (as it was shown) and the control that took a key's press.
struct KeyTaker {
    QPointer<QWidget> window;
    QVariant showing;
    QPointer<QWidget> control;
    bool controlKnown = false;  // the press reached a control (not only the shortcuts' test)
};

class OperatorInputFilter : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::Show && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) {
            watched->setProperty(kShownInTheEnd, EndBegun());
            watched->setProperty(kShowing, ++showings_);
        }
        if (!IsInput(type) || !watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (EndBegun() && !widget->window()->property(kShownInTheEnd).toBool()) return true;
        // Only what the window system delivers is the operator's; the shortcuts' test of a key is
        // made by its delivery. An input passed on to a widget's parents is seen again for each:
        // it is stamped once. One sent by code is nobody's the stamp can vouch for.
        if (!event->spontaneous() && type != QEvent::ShortcutOverride) {
            PressStamp::SentPastTheWindowSystem();
            return false;
        }
        const std::optional<Given> given = GivenBy(event);
        if (!given) return false;
        // The shortcuts' test goes to the window's focus; the key itself then to its control.
        const bool atControl = type != QEvent::ShortcutOverride;
        if (given != last_) {
            last_ = given;
            current_ = Repeated(*given);
            reachedControl_ = false;
            dropped_ = !TakenByItsPresser(current_, *widget);
            // A dropped release still ends its press.
            if (!dropped_ || current_.input == PressStamp::Input::Release)
                InputGiven(current_.input, current_.which);
        }
        if (atControl && !std::exchange(reachedControl_, true) && !dropped_)
            dropped_ = !TakenByItsControl(current_, *widget);
        if (!dropped_) return false;
        // Nothing takes it: no window's key handling, no shortcut.
        event->accept();
        return true;
    }

  private:
    static bool IsKey(const Given& given) {
        return given.type == QEvent::KeyPress || given.type == QEvent::KeyRelease;
    }

    // The keyboard's repeat of a held key, whether or not the platform says so: a press of a key
    // already down, or one that comes with the release before it (X gives a repeat as a release and
    // a press at the same time, and the platform tells them apart only when it has read both).
    Given Repeated(Given given) {
        if (!IsKey(given)) return given;
        if (given.input == PressStamp::Input::Release) {
            const auto down = keysDown_.find(given.which);
            if (down != keysDown_.end()) released_ = {given.which, given.timestamp, down->second};
            return given;
        }
        // A press whose release never came here (given elsewhere) is not held any more once its
        // window has gone or been shown again. However long since its last repeat (the display held
        // up, the program busy), a key still down on its window repeats: a window opened meanwhile
        // takes nothing from it.
        const auto down = keysDown_.find(given.which);
        const bool held = down != keysDown_.end() && down->second.window &&
                          down->second.window->isVisible() &&
                          down->second.showing == down->second.window->property(kShowing);
        if (given.input != PressStamp::Input::Press) return given;
        if (held) {
            given.input = PressStamp::Input::Repeat;
        } else if (released_ && released_->which == given.which && released_->timestamp == given.timestamp &&
                   released_->taker.window && released_->taker.window->isVisible()) {
            keysDown_[given.which] = released_->taker;
            given.input = PressStamp::Input::Repeat;
        }
        return given;
    }

    // A key's repeat and its release go only to the window, as it was shown, that took its press:
    // a window opened (or shown again) while the key was held takes nothing from it until it is
    // pressed again.
    bool TakenByItsPresser(const Given& given, QWidget& widget) {
        if (!IsKey(given)) return true;
        QWidget* window = widget.window();
        if (given.input == PressStamp::Input::Press) {
            keysDown_[given.which] = {window, window->property(kShowing), nullptr, false};
            return true;
        }
        const auto down = keysDown_.find(given.which);
        if (down == keysDown_.end()) return false;
        const bool taken =
            down->second.window == window && down->second.showing == window->property(kShowing);
        // A release's first delivery is to its control: asked there, it ends the press after.
        if (given.input != PressStamp::Input::Release) return taken;
        const bool atItsControl = taken && TakenByItsControl(given, widget);
        keysDown_.erase(down);
        return atItsControl;
    }
    // ... and only to the control that took the press (a focus moved while it was held).
    bool TakenByItsControl(const Given& given, QWidget& control) {
        if (!IsKey(given)) return true;
        const auto down = keysDown_.find(given.which);
        if (down == keysDown_.end()) return given.input != PressStamp::Input::Repeat;
        KeyTaker& taker = down->second;
        if (given.input == PressStamp::Input::Press) {
            taker.control = &control;
            taker.controlKnown = true;
            return true;
        }
        return !taker.controlKnown || taker.control == &control;
    }

    std::optional<Given> last_;
    Given current_{};  // the last input as the keyboard gave it (a repeat told as such)
    struct Released {
        int which;
        quint64 timestamp;
        KeyTaker taker;
    };
    std::optional<Released> released_;  // the last key released, and what took its press
    bool dropped_ = false;              // the last input goes nowhere (nor to its widget's parents)
    bool reachedControl_ = false;       // the last input has reached its first widget
    std::map<int, KeyTaker> keysDown_;
    qulonglong showings_ = 0;
};

}  // namespace

void WatchOperatorInput(QApplication& app) {
    static QPointer<OperatorInputFilter> watch;
    if (!watch) watch = new OperatorInputFilter(&app);
    // Installed again, a filter moves to act first.
    app.installEventFilter(watch);
}
