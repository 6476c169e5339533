#pragma once
// Desktop services of the classic platform: dropped files and pointer confinement.
#include "Classes.h"

#include <functional>
#include <string>
#include <vector>

// The files of one drop, handed to the form's dispatcher with WM_DROPFILES (WParam).
struct TDropFiles {
    std::vector<std::string> Names;
};
using HDROP = TDropFiles*;

class TForm;
// Makes the form a drop target for files from the desktop.
void DragAcceptFiles(TForm& form, bool accept);
// The name of dropped file number `index`, whole; empty when there is no such file.
std::string DragQueryFile(HDROP drop, unsigned index);
// Releases a drop.
void DragFinish(HDROP drop);

// Confines the pointer to a screen rectangle (right and bottom exclusive); null frees it.
void ClipCursor(const TRect* rect);
// Seam: when set, ClipCursor reports here instead of confining the real pointer.
inline std::function<void(const TRect* rect)> ClipCursorSeam;
