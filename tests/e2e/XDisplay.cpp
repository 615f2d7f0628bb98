#include "XDisplay.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

#include <poll.h>
#include <unistd.h>

namespace {

// Reads the display number that Xvfb writes once it accepts connections.
std::string ReadDisplayNumber(int fd)
{
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd waiting{fd, POLLIN, 0};
        if (::poll(&waiting, 1, 100) <= 0)
            continue;
        char c = 0;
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
    if (::pipe(fds) != 0)
        throw std::runtime_error("no pipe");
    const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24";
    server_ = std::make_unique<Process>(
        std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", size, "-nolisten",
                                 "tcp"},
        environment, ".");
    ::close(fds[1]);
    try {
        name_ = ":" + ReadDisplayNumber(fds[0]);
    } catch (...) {
        ::close(fds[0]);
        throw;
    }
    ::close(fds[0]);
    connection_ = xcb_connect(name_.c_str(), nullptr);
    if (xcb_connection_has_error(connection_) != 0)
        throw std::runtime_error("cannot connect to " + name_);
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
        const char rgb[3] = {static_cast<char>(pixel >> 16), static_cast<char>(pixel >> 8), static_cast<char>(pixel)};
        out.write(rgb, 3);
    }
}

xcb_window_t XDisplay::CreateWindow(int x, int y, int width, int height, uint32_t rgb)
{
    const xcb_window_t window = xcb_generate_id(connection_);
    const uint32_t values[] = {rgb, XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_EXPOSURE};
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, screen_->root, static_cast<int16_t>(x),
                      static_cast<int16_t>(y), static_cast<uint16_t>(width), static_cast<uint16_t>(height), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK,
                      values);
    xcb_map_window(connection_, window);
    xcb_flush(connection_);
    return window;
}

void XDisplay::ResizeWindow(xcb_window_t window, int width, int height)
{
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
        if ((event->response_type & 0x7F) == XCB_BUTTON_PRESS)
            arrived = true;
        std::free(event);
    }
    return arrived;
}
