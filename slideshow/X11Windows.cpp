/*
 * Asks the X server about windows over the xcb connection Qt already holds, so the functions work
 * only on Qt's X11 platform. Each request waits for its reply at once, and a ReplyPtr frees it.
 * ActiveWindow and ActivateWindow both work through the first screen's root window and the
 * _NET_ACTIVE_WINDOW atom.
 */
#include "slideshow/X11Windows.h"

#include <QGuiApplication>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include <xcb/xcb.h>

namespace x11 {

namespace {

// xcb returns replies in memory that the caller releases with free, hence this deleter.
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply>
ReplyPtr<Reply> Owned(Reply* reply)
{
    return ReplyPtr<Reply>(reply, &std::free);
}

xcb_connection_t* Connection()
{
    // Null when no QGuiApplication exists or its platform is not X11.
    const auto* x11 = qGuiApp == nullptr ? nullptr : qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 == nullptr ? nullptr : x11->connection();
}

xcb_window_t RootWindow(xcb_connection_t* connection)
{
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

xcb_atom_t Atom(xcb_connection_t* connection, std::string_view name)
{
    // only_if_exists is 0, so the server creates an unknown name; a failed request gives
    // XCB_ATOM_NONE.
    const auto reply = Owned(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.data()), nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

} // namespace

std::optional<WindowSize> QueryWindowSize(WindowId id)
{
    xcb_connection_t* connection = Connection();
    if (connection == nullptr || id == 0)
        return std::nullopt;
    const auto reply = Owned(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr));
    if (!reply)
        return std::nullopt;
    return WindowSize{reply->width, reply->height};
}

WindowId ActiveWindow()
{
    xcb_connection_t* connection = Connection();
    if (connection == nullptr)
        return 0;
    const xcb_atom_t activeAtom = Atom(connection, "_NET_ACTIVE_WINDOW");
    if (activeAtom == XCB_ATOM_NONE)
        return 0;
    // Asks for one 32-bit unit from offset 0, room for a single window id.
    const auto reply = Owned(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, RootWindow(connection), activeAtom, XCB_ATOM_WINDOW, 0, 1),
        nullptr));
    // The length is in bytes, so at least 4 means one whole id.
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
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = id;
    event.type = Atom(connection, "_NET_ACTIVE_WINDOW");
    event.data.data32[0] = 2; // the request comes from a pager, which managers always honour
    event.data.data32[1] = XCB_CURRENT_TIME;
    // Sent to the root window with the substructure masks, where window managers take such
    // requests.
    xcb_send_event(connection, 0, RootWindow(connection),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    // No reply is awaited, so the flush is what sends the request now.
    xcb_flush(connection);
}

} // namespace x11
