#include "X11PointerHold.h"

#include "DevicePixels.h"

#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {
// The X server confines the pointer only through an active grab, and only to a window: so the
// area gets an input-only window of its own, which draws nothing and exists only while the
// pointer is held inside it.
xcb_window_t confinementWindow = XCB_NONE;

xcb_connection_t* X11Connection()
{
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Where the window's client area lies on the root window, in the server's (device) pixels.
// Asked of the server, which knows it whatever frame a window manager has put around it.
bool RootPosition(xcb_connection_t* c, xcb_window_t window, TPoint& position)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_translate_coordinates_reply_t* reply =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, root, 0, 0), nullptr);
    if (!reply) return false;
    position = {reply->dst_x, reply->dst_y};
    std::free(reply);
    return true;
}

void Confine(xcb_connection_t* c, xcb_window_t owner, const TRect& rect)
{
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    confinementWindow = xcb_generate_id(c);
    const uint32_t overrideRedirect = 1;  // no window manager frame or placement
    xcb_create_window(c, 0, confinementWindow, screen->root, int16_t(rect.Left), int16_t(rect.Top),
                      uint16_t(rect.Width()), uint16_t(rect.Height()), 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, &overrideRedirect);
    // Beneath every other window: it only bounds the pointer and never takes its events, even
    // should something else end the grab before the release.
    const uint32_t below = XCB_STACK_MODE_BELOW;
    xcb_configure_window(c, confinementWindow, XCB_CONFIG_WINDOW_STACK_MODE, &below);
    xcb_map_window(c, confinementWindow);
    // The press that asks for the confinement holds the server's implicit grab, which a new
    // grab cannot replace; releasing it first leaves the pointer free for our grab. While our
    // grab lasts the server sends only core pointer events, all to the grabbing window, so
    // the top-level window that holds the rectangle grabs and goes on receiving the moves
    // and the release.
    xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
    const uint16_t events = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                            XCB_EVENT_MASK_POINTER_MOTION;
    const auto cookie = xcb_grab_pointer(c, 0, owner, events, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                                         confinementWindow, XCB_NONE, XCB_CURRENT_TIME);
    xcb_grab_pointer_reply_t* reply = xcb_grab_pointer_reply(c, cookie, nullptr);
    const bool grabbed = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(reply);
    if (!grabbed) FreePointerX11();
}
}  // namespace

void HoldPointerX11(QWindow& window, const TRect& area)
{
    xcb_connection_t* c = X11Connection();
    if (!c) return;  // not on X11 (offscreen): the pointer cannot be held
    const xcb_window_t owner = xcb_window_t(window.winId());
    TPoint origin;
    if (!RootPosition(c, owner, origin)) return;
    // On X11 Qt's scale is all in the window's device pixel ratio.
    const TRect device = DeviceRect(area, window.devicePixelRatio());
    if (device.Width() <= 0 || device.Height() <= 0) return;
    Confine(c, owner,
            {origin.X + device.Left, origin.Y + device.Top, origin.X + device.Right, origin.Y + device.Bottom});
}

void FreePointerX11()
{
    xcb_connection_t* c = X11Connection();
    if (!c || confinementWindow == XCB_NONE) return;
    xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
    xcb_destroy_window(c, confinementWindow);
    confinementWindow = XCB_NONE;
    xcb_flush(c);
}
