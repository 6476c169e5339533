/*
 * Provides the classic desktop calls. The drop helpers read and free the TDropFiles that a form's
 * WM_DROPFILES carries. CurrentDesktop chooses between a desktop set on the application and a
 * static real one, and the free ClipCursor and ScreenBitsPerPixel go through it.
 * TDesktop::ClipCursor releases any hold, then confines the pointer within the top-level window
 * under the rectangle.
 */
#include "Desktop.h"

#include "Application.h"
#include "Form.h"
#include "WaylandPointerHold.h"
#include "WindowSystem.h"
#include "X11PointerHold.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

void DragAcceptFiles(TForm& form, bool accept)
{
    form.Handle();
    form.AcceptDrops(accept);
}

std::string DragQueryFile(HDROP drop, unsigned index)
{
    // A null drop or an index past the last name gives an empty string.
    return drop && index < drop->Names.size() ? drop->Names[index] : std::string();
}

void DragFinish(HDROP drop)
{
    // Each drop is deleted here exactly once; its names cannot be read after that.
    delete drop;
}

namespace {
// The top-level window that holds the rectangle's centre, or the one with the focus.
QWindow* OwnerWindow(const TRect& rect)
{
    // For {100, 50, 300, 150} the centre is (200, 100).
    const QPoint centre((rect.Left + rect.Right) / 2, (rect.Top + rect.Bottom) / 2);
    QWindow* window = QGuiApplication::topLevelAt(centre);
    return window ? window : QGuiApplication::focusWindow();
}

// The rectangle relative to the window's client area.
TRect LocalTo(const QWindow& window, const TRect& rect)
{
    const QPoint origin = window.mapToGlobal(QPoint(0, 0));
    return {rect.Left - origin.x(), rect.Top - origin.y(), rect.Right - origin.x(), rect.Bottom - origin.y()};
}
}  // namespace

TDesktop& CurrentDesktop()
{
    // The real desktop is built on first use and serves whenever the application has none set.
    static TDesktop real;
    TDesktop* set = Application->Desktop();
    return set ? *set : real;
}

void ClipCursor(const TRect* rect) { CurrentDesktop().ClipCursor(rect); }

int ScreenBitsPerPixel() { return CurrentDesktop().ScreenBitsPerPixel(); }

void TDesktop::ClipCursor(const TRect* rect)
{
    // Both holds are released first, so a null, empty or windowless rectangle leaves the pointer
    // free, and a new rectangle replaces the old hold.
    FreePointerX11();
    FreePointerWayland();
    QWindow* window = rect ? OwnerWindow(*rect) : nullptr;
    if (!window || rect->Width() <= 0 || rect->Height() <= 0) return;
    if (OnWayland())
        HoldPointerWayland(*window, LocalTo(*window, *rect));
    else
        HoldPointerX11(*window, LocalTo(*window, *rect));
}

int TDesktop::ScreenBitsPerPixel() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Reports 24 when there is no primary screen.
    return screen ? screen->depth() : 24;
}
