#pragma once
// Desktop services of the classic platform: dropped files, pointer confinement and the screen's
// colour depth.
#include "Classes.h"

#include <string>
#include <vector>

class TForm;
// Makes the form a drop target for files from the desktop.
void DragAcceptFiles(TForm& form, bool accept);
// The name of dropped file number `index`, whole; empty when there is no such file.
std::string DragQueryFile(HDROP drop, unsigned index);
// Releases a drop.
void DragFinish(HDROP drop);

class TPictureDialog;

// The desktop the widgets ask for the screen's depth, the pointer's confinement and the picture
// dialogs. This class is the real one; a test gives the application one of its own
// (TApplication::SetDesktop) that answers some of these itself.
class TDesktop {
public:
    virtual ~TDesktop() = default;
    virtual int ScreenBitsPerPixel() const;
    virtual void ClipCursor(const TRect* rect);
    // Shows the dialog modally (defined with the dialogs); false when the user cancels.
    virtual bool ExecutePictureDialog(TPictureDialog& dialog);
};

// The desktop set on the application, or the real one when none is.
TDesktop& CurrentDesktop();

// The primary screen's colour depth in bits per pixel (24 when there is no screen): pictures
// are read for it. Asks CurrentDesktop().
int ScreenBitsPerPixel();

// Confines the pointer to a screen rectangle (right and bottom exclusive); null frees it. The
// rectangle is in Qt's device-independent pixels and lies in one top-level window; the pointer
// is held on the device pixels whose logical pixels lie in the rectangle: on X11 through a
// grab confined to a window, on Wayland through the compositor's pointer constraints. Where
// neither is offered the pointer stays free. Asks CurrentDesktop().
void ClipCursor(const TRect* rect);
