/*
 * Runs a private Xvfb server and drives it through one XCB connection to its first screen. The
 * constructor starts the server, learns its display number over a pipe and connects, so it must
 * succeed before any other method is used. Every other method sends requests over that connection
 * and frees each reply it gets. Requests that change windows or settings are flushed at once, so
 * the server has them before the caller's next check. Screenshots read the root window, so they
 * show whatever any client has drawn.
 */
#include "XDisplay.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

#include <xcb/screensaver.h>

#include <poll.h>
#include <unistd.h>

namespace {

// Reads the display number that Xvfb writes once it accepts connections.
std::string ReadDisplayNumber(int fd)
{
    // Bytes are collected one at a time until the newline, so "1\n" gives "1" and the display
    // becomes ":1"; the whole wait is capped at ten seconds.
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd waiting{fd, POLLIN, 0};
        // Polling for at most 100 ms lets a silent server still reach the deadline check; a
        // timeout or poll error just retries.
        if (::poll(&waiting, 1, 100) <= 0)
            continue;
        char c = 0;
        // End of file, which comes once no write end is left open (for example after Xvfb exits),
        // or a read error ends the wait early and falls through to the throw.
        if (::read(fd, &c, 1) != 1)
            break;
        if (c == '\n')
            return number;
        number += c;
    }
    throw std::runtime_error("Xvfb did not start");
}

} // namespace

XDisplay::XDisplay(const std::vector<std::string>& environment)
{
    int fds[2];
    // Xvfb gets the write end by its number through -displayfd and writes the display number there
    // once it accepts connections.
    if (::pipe(fds) != 0)
        throw std::runtime_error("no pipe");
    const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24";
    server_ = std::make_unique<Process>(
        std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", size, "-nolisten",
                                 "tcp"},
        environment, ".");
    ::close(fds[1]);
    // The read happens only after this process has closed its own write end, so a dead server
    // gives end of file instead of a wait until the deadline.
    try {
        name_ = ":" + ReadDisplayNumber(fds[0]);
    } catch (...) {
        ::close(fds[0]);
        throw;
    }
    ::close(fds[0]);
    // Failure is checked with xcb_connection_has_error, since xcb_connect reports a failed
    // connection that way rather than with a null result.
    connection_ = xcb_connect(name_.c_str(), nullptr);
    if (xcb_connection_has_error(connection_) != 0)
        throw std::runtime_error("cannot connect to " + name_);
    // The first root matches the single screen 0 the server was told to create.
    screen_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
}

XDisplay::~XDisplay()
{
    if (connection_ != nullptr)
        xcb_disconnect(connection_);
}

XDisplay::Image XDisplay::Screenshot(int x, int y, int width, int height)
{
    Image image;
    // Reads every plane of the rectangle as a Z pixmap; the coordinates are narrowed to the 16-bit
    // fields X uses.
    auto* reply = xcb_get_image_reply(
        connection_,
        xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, screen_->root, static_cast<int16_t>(x),
                      static_cast<int16_t>(y), static_cast<uint16_t>(width), static_cast<uint16_t>(height), ~0u),
        nullptr);
    if (reply == nullptr)
        throw std::runtime_error("no screenshot");
    // A 24-bit Xvfb screen keeps 32 bits per pixel, blue first.
    const auto* data = reinterpret_cast<const uint32_t*>(xcb_get_image_data(reply));
    image.width = width;
    image.height = height;
    // The reply is taken to hold exactly width × height 32-bit pixels, so 320 × 240 copies 76800
    // values.
    image.pixels.assign(data, data + static_cast<size_t>(width) * static_cast<size_t>(height));
    for (uint32_t& pixel : image.pixels)
        pixel &= 0xFFFFFF;
    std::free(reply);
    return image;
}

void XDisplay::Image::Save(const std::string& path) const
{
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << width << ' ' << height << "\n255\n";
    for (const uint32_t pixel : pixels) {
        // PPM wants red, green, blue bytes: 0xFF00FF becomes FF 00 FF.
        const char rgb[3] = {static_cast<char>(pixel >> 16), static_cast<char>(pixel >> 8), static_cast<char>(pixel)};
        out.write(rgb, 3);
    }
}

xcb_window_t XDisplay::CreateWindow(int x, int y, int width, int height, uint32_t rgb)
{
    const xcb_window_t window = xcb_generate_id(connection_);
    // X takes the values in the order of their mask bits, so the background pixel must come before
    // the event mask.
    const uint32_t values[] = {rgb, XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_EXPOSURE};
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, screen_->root, static_cast<int16_t>(x),
                      static_cast<int16_t>(y), static_cast<uint16_t>(width), static_cast<uint16_t>(height), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK,
                      values);
    // Mapping makes the window visible; the flush makes it exist on the server before its id is
    // returned.
    xcb_map_window(connection_, window);
    xcb_flush(connection_);
    return window;
}

void XDisplay::ResizeWindow(xcb_window_t window, int width, int height)
{
    // Width comes before height, again in mask bit order.
    const uint32_t size[] = {static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
    xcb_configure_window(connection_, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
    xcb_flush(connection_);
}

void XDisplay::DestroyWindow(xcb_window_t window)
{
    xcb_destroy_window(connection_, window);
    xcb_flush(connection_);
}

bool XDisplay::ButtonPressArrived()
{
    bool arrived = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        // The high bit marks events delivered through SendEvent, so masking it counts those
        // presses too; every queued event is drained and freed.
        if ((event->response_type & 0x7F) == XCB_BUTTON_PRESS)
            arrived = true;
        std::free(event);
    }
    return arrived;
}

xcb_atom_t XDisplay::Atom(const std::string& name)
{
    auto* reply = xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(name.size()), name.data()), nullptr);
    // With only_if_exists 0 the server creates a missing atom; a failed request gives
    // XCB_ATOM_NONE.
    const xcb_atom_t atom = reply != nullptr ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

std::string XDisplay::AtomName(xcb_atom_t atom)
{
    auto* reply = xcb_get_atom_name_reply(connection_, xcb_get_atom_name(connection_, atom), nullptr);
    if (reply == nullptr)
        return {};
    std::string name(xcb_get_atom_name_name(reply), static_cast<size_t>(xcb_get_atom_name_name_length(reply)));
    std::free(reply);
    return name;
}

std::string XDisplay::Title(xcb_window_t window)
{
    // Reads at most 256 units of WM_NAME of any type; a window without one gives an empty title.
    auto* reply = xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
        nullptr);
    if (reply == nullptr)
        return {};
    std::string title(static_cast<const char*>(xcb_get_property_value(reply)),
                      static_cast<size_t>(xcb_get_property_value_length(reply)));
    std::free(reply);
    return title;
}

xcb_window_t XDisplay::FindWindow(const std::string& title)
{
    const std::vector<xcb_window_t> windows = FindWindows(title);
    return windows.empty() ? 0 : windows.front();
}

std::vector<xcb_window_t> XDisplay::FindWindows(const std::string& title)
{
    std::vector<xcb_window_t> found;
    // Depth-first from the root with a stack, the root included; a window that vanished before its
    // tree was queried is skipped. An empty title matches every window.
    std::vector<xcb_window_t> pending{screen_->root};
    while (!pending.empty()) {
        const xcb_window_t window = pending.back();
        pending.pop_back();
        if (Title(window).starts_with(title))
            found.push_back(window);
        auto* tree = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr);
        if (tree == nullptr)
            continue;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        pending.insert(pending.end(), children, children + xcb_query_tree_children_length(tree));
        std::free(tree);
    }
    return found;
}

xcb_window_t XDisplay::Parent(xcb_window_t window)
{
    auto* tree = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr);
    if (tree == nullptr)
        return 0;
    const xcb_window_t parent = tree->parent;
    std::free(tree);
    return parent;
}

void XDisplay::RequestClose(xcb_window_t window)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    // Format 32 makes data32 the payload; an empty event mask delivers the message to the client
    // that created the window.
    event.format = 32;
    event.window = window;
    event.type = Atom("WM_PROTOCOLS");
    event.data.data32[0] = Atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_flush(connection_);
}

std::vector<std::string> XDisplay::WindowStates(xcb_window_t window)
{
    auto* reply = xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, Atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64), nullptr);
    if (reply == nullptr)
        return {};
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
    // The value length is in bytes, four per atom, so 8 bytes give two states.
    const std::vector<xcb_atom_t> stateAtoms(atoms, atoms + xcb_get_property_value_length(reply) / 4);
    std::free(reply);
    std::vector<std::string> names;
    for (const xcb_atom_t atom : stateAtoms)
        names.push_back(AtomName(atom));
    return names;
}

bool XDisplay::WindowManagerRunning()
{
    auto* reply = xcb_get_property_reply(
        connection_,
        xcb_get_property(connection_, 0, screen_->root, Atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 0, 1),
        nullptr);
    if (reply == nullptr)
        return false;
    // Exactly four bytes means one window id is set; a missing property has length zero and gives
    // false.
    const bool announced = xcb_get_property_value_length(reply) == 4;
    std::free(reply);
    return announced;
}

void XDisplay::SetScreenSaverTimeout(int seconds)
{
    // The interval of 0 keeps the server saver from cycling; seconds are narrowed to 16 bits.
    xcb_set_screen_saver(connection_, static_cast<int16_t>(seconds), 0, XCB_BLANKING_PREFERRED,
                         XCB_EXPOSURES_DEFAULT);
    xcb_flush(connection_);
}

bool XDisplay::ScreenSaverActive()
{
    // Asks the MIT-SCREEN-SAVER extension, which a server without it cannot answer.
    auto* reply = xcb_screensaver_query_info_reply(connection_, xcb_screensaver_query_info(connection_, screen_->root),
                                                   nullptr);
    if (reply == nullptr)
        throw std::runtime_error("the server has no screen saver extension");
    const bool active = reply->state == XCB_SCREENSAVER_STATE_ON;
    std::free(reply);
    return active;
}
