#pragma once
// Desktop services of the classic platform: dropped files, pointer confinement and the screen's
// colour depth.
#include "Classes.h"

#include <functional>
#include <string>
#include <vector>

class TForm;
// Makes the form a drop target for files from the desktop.
void DragAcceptFiles(TForm& form, bool accept);
// The name of dropped file number `index`, whole; empty when there is no such file.
std::string DragQueryFile(HDROP drop, unsigned index);
// Releases a drop.
void DragFinish(HDROP drop);

// The primary screen's colour depth in bits per pixel (24 when there is no screen): pictures
// are read for it.
int ScreenBitsPerPixel();
// Seam: when set, ScreenBitsPerPixel answers this depth instead of the screen's.
inline int ScreenBitsPerPixelSeam = 0;

// Confines the pointer to a screen rectangle (right and bottom exclusive); null frees it. The
// rectangle is in Qt's device-independent pixels and lies in one top-level window; the pointer
// is held on the device pixels whose logical pixels lie in the rectangle: on X11 through a
// grab confined to a window, on Wayland through the compositor's pointer constraints. Where
// neither is offered the pointer stays free.
void ClipCursor(const TRect* rect);
// Seam: when set, ClipCursor reports here instead of confining the real pointer.
inline std::function<void(const TRect* rect)> ClipCursorSeam;
