#pragma once
// The window system that Qt runs on, where the toolkit must behave differently on it.

// Wayland: the compositor alone knows and sets where windows are, and holds the pointer only
// through its pointer-constraints protocol.
bool OnWayland();
