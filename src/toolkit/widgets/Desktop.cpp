#include "Desktop.h"

#include "Form.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>

void DragAcceptFiles(TForm& form, bool accept)
{
    form.Handle();
    form.AcceptDrops(accept);
}

std::string DragQueryFile(HDROP drop, unsigned index)
{
    return drop && index < drop->Names.size() ? drop->Names[index] : std::string();
}

void DragFinish(HDROP drop)
{
    delete drop;
}

namespace {
// The X server confines the pointer only through an active grab, and only to a window: so the
// rectangle gets an input-only window of its own, which draws nothing and exists only while
// the pointer is held inside it.
xcb_window_t confinementWindow = XCB_NONE;

xcb_connection_t* X11Connection()
{
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

void FreePointer(xcb_connection_t* c)
{
    if (confinementWindow == XCB_NONE) return;
    xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
    xcb_destroy_window(c, confinementWindow);
    confinementWindow = XCB_NONE;
    xcb_flush(c);
}

// The native top-level window that holds the rectangle's centre, or the active one.
xcb_window_t OwnerWindow(const TRect& rect)
{
    const QPoint centre((rect.Left + rect.Right) / 2, (rect.Top + rect.Bottom) / 2);
    const QWindow* window = QGuiApplication::topLevelAt(centre);
    if (!window) window = QGuiApplication::focusWindow();
    return window ? xcb_window_t(window->winId()) : XCB_NONE;
}

void ConfinePointer(xcb_connection_t* c, const TRect& rect)
{
    FreePointer(c);
    const xcb_window_t owner = OwnerWindow(rect);
    if (owner == XCB_NONE || rect.Width() <= 0 || rect.Height() <= 0) return;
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
    if (!grabbed) FreePointer(c);
}
}  // namespace

void ClipCursor(const TRect* rect)
{
    if (ClipCursorSeam) return ClipCursorSeam(rect);
    xcb_connection_t* c = X11Connection();
    if (!c) return;  // no X11 display (offscreen, Wayland): the pointer cannot be held
    if (rect)
        ConfinePointer(c, *rect);
    else
        FreePointer(c);
}

int ScreenBitsPerPixel()
{
    if (ScreenBitsPerPixelSeam != 0)
        return ScreenBitsPerPixelSeam;
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->depth() : 24;
}
