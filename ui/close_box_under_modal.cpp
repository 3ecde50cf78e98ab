#include "ui/close_box_under_modal.h"

#include <qpa/qwindowsysteminterface.h>
#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/answers_for_the_tick.h"

namespace {

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

class CloseBoxWatch : public QObject, public QAbstractNativeEventFilter {
  public:
    explicit CloseBoxWatch(xcb_connection_t* connection)
        : protocols_(Atom(connection, "WM_PROTOCOLS")), deleteWindow_(Atom(connection, "WM_DELETE_WINDOW")) {}

    void Keep(QWidget& window) {
        windows_.push_back(&window);
        window.installEventFilter(this);
    }

    // Qt goes on with the request as it would: a window a modal one blocks drops it.
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
        const auto* request = static_cast<const xcb_client_message_event_t*>(message);
        if (request->format != 32 || request->type != protocols_ || request->data.data32[0] != deleteWindow_)
            return false;
        QWindow* modal = QGuiApplication::modalWindow();
        for (int which = 0; which < int(windows_.size()); ++which) {
            QWindow* window = windows_[size_t(which)] ? windows_[size_t(which)]->windowHandle() : nullptr;
            if (window && modal && window != modal && window->winId() == request->window)
                AnswersForTheTick::Keep(kCloseBox, true, which);
        }
        return false;
    }

  protected:
    // The modal window has gone: the close box clicked under it is the window system's again, taken
    // between the ticks as every close box is.
    // Until the window has taken it: another modal window that blocks it first has it given again.
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::WindowUnblocked && type != QEvent::Close) return false;
        for (int which = 0; which < int(windows_.size()); ++which) {
            QWidget* kept = windows_[size_t(which)];
            if (kept != watched || !AnswersForTheTick::Kept(kCloseBox, which).isValid()) continue;
            if (type == QEvent::Close)
                AnswersForTheTick::Drop(kCloseBox, which);
            else if (QWindow* window = kept->windowHandle())
                QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::AsynchronousDelivery>(
                    window);
        }
        return false;
    }

  private:
    // A close box clicked under a modal window is kept for its window (AnswersForTheTick).
    static constexpr auto kCloseBox = AnswersForTheTick::Asker::CloseBoxUnderModal;
    xcb_atom_t protocols_;
    xcb_atom_t deleteWindow_;
    std::vector<QPointer<QWidget>> windows_;  // `which` of the answers kept
};

}  // namespace

void KeepCloseBoxUnderModal(QWidget& window) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) return;
    static CloseBoxWatch* watch = nullptr;
    if (!watch) {
        watch = new CloseBoxWatch(x11->connection());
        watch->setParent(qGuiApp);
        qGuiApp->installNativeEventFilter(watch);
    }
    watch->Keep(window);
}
