#pragma once
// Holding the pointer inside part of a window on an X server, for a drag.
#include "Classes.h"

class QWindow;

// Holds the pointer inside `area`, the window's logical pixels relative to its client area,
// until FreePointerX11, which must come first when the pointer is held already. Does nothing off
// X11 or when the server refuses.
void HoldPointerX11(QWindow& window, const TRect& area);
void FreePointerX11();
