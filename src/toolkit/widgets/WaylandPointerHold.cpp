#include "WaylandPointerHold.h"

#include "DevicePixels.h"

#include "pointer-constraints-unstable-v1-client-protocol.h"

#include <QGuiApplication>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>
#include <qpa/qplatformwindow.h>

#include <wayland-client.h>

#include <cstring>

namespace {
// The compositor's objects that a hold needs. They are bound once, on an event queue of our
// own, so that binding them never dispatches the events that Qt waits for on its queue.
struct Globals {
    wl_event_queue* queue = nullptr;
    wl_compositor* compositor = nullptr;
    zwp_pointer_constraints_v1* constraints = nullptr;
    // Qt may be asked for its pointer only where the compositor offers a seat: without one Qt
    // has no input device, and the question fails.
    bool seat = false;
};

void AddGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t /*version*/)
{
    auto& g = *static_cast<Globals*>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0)
        g.compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 1));
    else if (std::strcmp(interface, zwp_pointer_constraints_v1_interface.name) == 0)
        g.constraints = static_cast<zwp_pointer_constraints_v1*>(
            wl_registry_bind(registry, name, &zwp_pointer_constraints_v1_interface, 1));
    else if (std::strcmp(interface, wl_seat_interface.name) == 0)
        g.seat = true;
}

void RemoveGlobal(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener = {AddGlobal, RemoveGlobal};

Globals& Bound(wl_display* display)
{
    static Globals g = [display] {
        Globals bound;
        bound.queue = wl_display_create_queue(display);
        auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
        wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), bound.queue);
        wl_registry* registry = wl_display_get_registry(wrapper);
        wl_proxy_wrapper_destroy(wrapper);
        wl_registry_add_listener(registry, &kRegistryListener, &bound);
        wl_display_roundtrip_queue(display, bound.queue);
        wl_registry_destroy(registry);
        return bound;
    }();
    return g;
}

wl_display* WaylandDisplay()
{
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    return native ? static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display")) : nullptr;
}

zwp_confined_pointer_v1* confined = nullptr;
}  // namespace

void HoldPointerWayland(QWindow& window, const TRect& area)
{
    wl_display* display = WaylandDisplay();
    if (!display) return;
    const Globals& g = Bound(display);
    if (!g.compositor || !g.constraints || !g.seat) return;
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    auto* pointer = static_cast<wl_pointer*>(native->nativeResourceForIntegration("wl_pointer"));
    auto* surface = static_cast<wl_surface*>(native->nativeResourceForWindow("surface", &window));
    const QPlatformWindow* platformWindow = window.handle();
    if (!pointer || !surface || !platformWindow) return;
    // The surface counts Qt's logical pixels times Qt's own scale factor (QT_SCALE_FACTOR): the
    // window's device pixel ratio without the compositor's buffer scale. It begins with the
    // title bar and borders that Qt draws.
    const double ratio = window.devicePixelRatio() / platformWindow->devicePixelRatio();
    const QMargins frame = platformWindow->frameMargins();
    const TRect inSurface = DeviceRect(area, ratio);
    wl_region* region = wl_compositor_create_region(g.compositor);
    wl_region_add(region, frame.left() + inSurface.Left, frame.top() + inSurface.Top, inSurface.Width(),
                  inSurface.Height());
    confined = zwp_pointer_constraints_v1_confine_pointer(g.constraints, surface, pointer, region,
                                                           ZWP_POINTER_CONSTRAINTS_V1_LIFETIME_ONESHOT);
    wl_region_destroy(region);
    wl_display_flush(display);
}

void FreePointerWayland()
{
    if (!confined) return;
    zwp_confined_pointer_v1_destroy(confined);
    confined = nullptr;
    wl_display* display = WaylandDisplay();
    if (!display) return;
    wl_display_flush(display);
    // Drops the confinement's own events (confined, unconfined), which nobody listens to.
    wl_display_dispatch_queue_pending(display, Bound(display).queue);
}
