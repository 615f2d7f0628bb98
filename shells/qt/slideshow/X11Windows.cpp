/*
 * Thin helpers over the XCB connection that Qt's X11 platform uses. They query window sizes and
 * roots, embed a widget into a foreign window, read and request the active window, hide windows
 * from the taskbar and pager, and suspend the server's own screensaver. Each public function first
 * fetches the connection, and does nothing or returns an empty result when the application is not
 * on X11. Replies are wrapped in ReplyPtr, so the malloc'd buffers XCB returns are freed with
 * std::free.
 */
#include "shells/qt/slideshow/X11Windows.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include <xcb/screensaver.h>
#include <xcb/xcb.h>

namespace x11 {

namespace {

// XCB hands back each reply as a malloc'd block that the caller must free; a null reply, as on an
// error, gives an empty pointer.
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply>
ReplyPtr<Reply> Owned(Reply* reply)
{
    return ReplyPtr<Reply>(reply, &std::free);
}

xcb_connection_t* Connection()
{
    // Null when there is no QGuiApplication or it does not run on the xcb platform; every caller
    // treats that as having no X11.
    const auto* x11 = qGuiApp == nullptr ? nullptr : qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 == nullptr ? nullptr : x11->connection();
}

xcb_window_t RootWindow(xcb_connection_t* connection)
{
    // The root of the first screen listed in the connection setup; IsRootWindow, by contrast,
    // checks every screen.
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

xcb_atom_t Atom(xcb_connection_t* connection, std::string_view name)
{
    // With only_if_exists at 0 the server creates the atom if it lacks it, so XCB_ATOM_NONE comes
    // back only on an error reply.
    const auto reply = Owned(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.data()), nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

std::vector<xcb_atom_t> AtomListProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property)
{
    // The length is counted in 32-bit units, so at most 64 atoms are read and any beyond them are
    // dropped.
    constexpr uint32_t kMaxAtoms = 64;
    const auto reply = Owned(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_ATOM, 0, kMaxAtoms), nullptr));
    // A missing property comes back with type None and so yields an empty list, as does one of any
    // other type or format.
    if (!reply || reply->type != XCB_ATOM_ATOM || reply->format != 32)
        return {};
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    // The value length is in bytes, so three atoms give 12 bytes, and dividing by 4 gives back 3
    // elements.
    return {atoms, atoms + xcb_get_property_value_length(reply.get()) / sizeof(xcb_atom_t)};
}

} // namespace

std::optional<WindowSize> QueryWindowSize(WindowId id)
{
    xcb_connection_t* connection = Connection();
    // Id 0 is never a window, so it is refused without asking the server.
    if (connection == nullptr || id == 0)
        return std::nullopt;
    // Width and height are the inside size, without the border; an error reply, as for a destroyed
    // window, gives nullopt.
    const auto reply = Owned(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr));
    if (!reply)
        return std::nullopt;
    return WindowSize{reply->width, reply->height};
}

bool IsRootWindow(WindowId id)
{
    xcb_connection_t* connection = Connection();
    if (connection == nullptr)
        return false;
    // rem counts the screens left, so every screen's root is compared, not only the first one.
    for (auto screen = xcb_setup_roots_iterator(xcb_get_setup(connection)); screen.rem > 0;
         xcb_screen_next(&screen)) {
        if (screen.data->root == id)
            return true;
    }
    return false;
}

WindowId DefaultRootWindow()
{
    xcb_connection_t* connection = Connection();
    return connection == nullptr ? 0 : RootWindow(connection);
}

bool EmbedInto(QWidget& window, WindowId host)
{
    if (Connection() == nullptr)
        return false;
    // A null result, when the platform cannot wrap the id, is reported as failure and leaves
    // `window` untouched.
    QWindow* foreign = QWindow::fromWinId(host);
    if (foreign == nullptr)
        return false;
    // The host's stand-in must outlive our window, which becomes its child: the application
    // keeps it to the end.
    static_cast<QObject*>(foreign)->setParent(QCoreApplication::instance());
    window.winId(); // the native window must exist before it can be given a foreign parent
    window.windowHandle()->setParent(foreign);
    return true;
}

WindowId ActiveWindow()
{
    xcb_connection_t* connection = Connection();
    if (connection == nullptr)
        return 0;
    const xcb_atom_t activeAtom = Atom(connection, "_NET_ACTIVE_WINDOW");
    if (activeAtom == XCB_ATOM_NONE)
        return 0;
    // Reads one 32-bit item of the root window's _NET_ACTIVE_WINDOW property.
    const auto reply = Owned(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, RootWindow(connection), activeAtom, XCB_ATOM_WINDOW, 0, 1),
        nullptr));
    // At least 4 bytes are needed for one window id; an unset property has type None and answers
    // 0.
    if (!reply || reply->type != XCB_ATOM_WINDOW || xcb_get_property_value_length(reply.get()) < 4)
        return 0;
    WindowId window = 0;
    std::memcpy(&window, xcb_get_property_value(reply.get()), sizeof window);
    return window;
}

void ActivateWindow(WindowId id)
{
    xcb_connection_t* connection = Connection();
    if (connection == nullptr || id == 0)
        return;
    // Zero-initialised, so the unused data words go out as zero.
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = id;
    event.type = Atom(connection, "_NET_ACTIVE_WINDOW");
    event.data.data32[0] = 2; // the request comes from a pager, which managers always honour
    event.data.data32[1] = XCB_CURRENT_TIME;
    // Sent to the root with both substructure masks, so that a window manager selecting them
    // receives the request.
    xcb_send_event(connection, 0, RootWindow(connection),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(connection);
}

void SkipTaskbarAndPager(WindowId id)
{
    xcb_connection_t* connection = Connection();
    if (connection == nullptr || id == 0)
        return;
    // The states of a window that is not mapped are the client's to set; Qt adds its own to
    // what the property holds when it maps the window.
    const xcb_atom_t stateAtom = Atom(connection, "_NET_WM_STATE");
    // Existing states are kept, and each skip state is appended only when absent, so repeated
    // calls leave one of each.
    std::vector<xcb_atom_t> states = AtomListProperty(connection, id, stateAtom);
    for (const xcb_atom_t skip :
         {Atom(connection, "_NET_WM_STATE_SKIP_TASKBAR"), Atom(connection, "_NET_WM_STATE_SKIP_PAGER")}) {
        if (std::find(states.begin(), states.end(), skip) == states.end())
            states.push_back(skip);
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, stateAtom, XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(states.size()), states.data());
    xcb_flush(connection);
}

// Passing false lifts a suspension this object made; with none in force, nothing is sent.
ScreenSaverSuspender::~ScreenSaverSuspender() { SetSaverRunning(false); }

void ScreenSaverSuspender::SetSaverRunning(bool running)
{
    xcb_connection_t* connection = Connection();
    // suspended_ records the last value sent, so repeating the same request sends nothing.
    if (connection == nullptr || running == suspended_)
        return;
    // A request of an extension the server lacks would close the whole connection.
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_screensaver_id);
    if (extension == nullptr || !extension->present)
        return;
    // 1 suspends the server's saver and 0 lifts it; the server also lifts it when this client's
    // connection closes.
    xcb_screensaver_suspend(connection, running ? 1 : 0);
    xcb_flush(connection);
    suspended_ = running;
}

} // namespace x11
