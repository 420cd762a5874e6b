#include "platform/PointerPosition.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// One pointer event of the X server: device pixels from the top left of its window.
struct NativePointer {
    quint32 time = 0;
    quint32 window = 0;
    QEvent::Type type = QEvent::None;
    QPointF position;
};

class PointerWatch final : public QAbstractNativeEventFilter {
public:
    explicit PointerWatch(quint8 inputOpcode) : m_inputOpcode(inputOpcode) {}

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        switch (event->response_type & 0x7f) {
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE:
        case XCB_MOTION_NOTIFY: {
            // The three core events share the fields read here.
            const auto *e = static_cast<const xcb_button_press_event_t *>(message);
            keep(e->time, e->event, typeOf(event->response_type & 0x7f), QPointF(e->event_x, e->event_y));
            break;
        }
        case XCB_GE_GENERIC: {
            const auto *ge = static_cast<const xcb_ge_generic_event_t *>(message);
            if (m_inputOpcode == 0 || ge->extension != m_inputOpcode)
                break;
            if (ge->event_type != XCB_INPUT_BUTTON_PRESS && ge->event_type != XCB_INPUT_BUTTON_RELEASE &&
                ge->event_type != XCB_INPUT_MOTION)
                break;
            const auto *e = static_cast<const xcb_input_button_press_event_t *>(message);
            keep(e->time, e->event, typeOf(quint8(ge->event_type)),
                 QPointF(e->event_x / 65536.0, e->event_y / 65536.0));
            break;
        }
        default:
            break;
        }
        return false; // Qt handles every event as before
    }

    const NativePointer *find(quint32 time, quint32 window, QEvent::Type type) const {
        for (const NativePointer &p : m_kept) {
            if (p.time == time && p.window == window && p.type == type)
                return &p;
        }
        return nullptr;
    }

private:
    // Core and XInput 2 number their press, release and motion alike.
    static QEvent::Type typeOf(quint8 code) {
        switch (code) {
        case XCB_BUTTON_PRESS:
            return QEvent::MouseButtonPress;
        case XCB_BUTTON_RELEASE:
            return QEvent::MouseButtonRelease;
        default:
            return QEvent::MouseMove;
        }
    }
    void keep(quint32 time, quint32 window, QEvent::Type type, QPointF position) {
        m_kept[m_next] = NativePointer{time, window, type, position};
        m_next = (m_next + 1) % m_kept.size();
    }

    quint8 m_inputOpcode;
    // Qt queues the events it makes before it delivers them: the last few X events cover that queue.
    std::array<NativePointer, 64> m_kept{};
    size_t m_next = 0;
};

std::unique_ptr<PointerWatch> g_watch;

} // namespace

void WatchPointerEvents() {
    if (g_watch || !qGuiApp)
        return;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    // Qt takes the pointer through XInput 2 when the server has it; its events carry that extension's code.
    static const char kInput[] = "XInputExtension";
    quint8 opcode = 0;
    if (xcb_query_extension_reply_t *reply = xcb_query_extension_reply(
            connection, xcb_query_extension(connection, std::strlen(kInput), kInput), nullptr)) {
        opcode = reply->present ? reply->major_opcode : 0;
        std::free(reply);
    }
    g_watch = std::make_unique<PointerWatch>(opcode);
    qGuiApp->installNativeEventFilter(g_watch.get());
}

QPointF PointerPosition(const QWidget *receiver, const QMouseEvent *event) {
    const QPointF own = event->position();
    if (!g_watch)
        return own;
    const QWidget *host = receiver->internalWinId() ? receiver : receiver->nativeParentWidget();
    if (!host || !host->windowHandle())
        return own;
    // A double click is made of the X server's second press.
    const QEvent::Type type =
        event->type() == QEvent::MouseButtonDblClick ? QEvent::MouseButtonPress : event->type();
    const NativePointer *native =
        g_watch->find(quint32(event->timestamp()), quint32(host->internalWinId()), type);
    if (!native)
        return own;
    const QPointF exact = native->position / host->windowHandle()->devicePixelRatio();
    // Qt rounded this very position: anything further off is another event of the same millisecond.
    const QPointF rounded = receiver->mapTo(host, own);
    if (qAbs(exact.x() - rounded.x()) > 0.5 || qAbs(exact.y() - rounded.y()) > 0.5)
        return own;
    return receiver->mapFrom(host, exact);
}
