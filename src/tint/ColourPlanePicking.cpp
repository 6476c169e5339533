// Picking the tint by dragging on the colour plane, with the pointer held inside the plane.
#include "ColourPlane.h"
#include "MarkerGeometry.h"
#include "UnitMain.h"

#include <algorithm>

void TFormMain::ImageGradeMouseDown(TObject* /*Sender*/, TMouseButton /*Button*/, TShiftState Shift, int /*X*/,
                                    int /*Y*/)
{
    if (!Shift.contains(TShiftFlag::ssLeft)) return;
    FDragging = true;
    const TPoint corner = ClientToScreen({ImageGrade->Left(), ImageGrade->Top()});
    const TRect confinement{corner.X, corner.Y, corner.X + kColourPlaneWidth, corner.Y + ImageGrade->Height()};
    ClipCursor(&confinement);
}

void TFormMain::ImageGradeMouseMove(TObject* /*Sender*/, TShiftState /*Shift*/, int X, int Y)
{
    if (!FDragging) return;
    const int height = ImageGrade->Height();
    X = std::clamp(X, 0, ImageGrade->Width());
    Y = std::clamp(Y, 0, height);
    FCb = CbAtColumn(X);
    FCr = CrAtRow(Y, height);
    UpdateTint();
}

void TFormMain::ImageGradeMouseUp(TObject* /*Sender*/, TMouseButton /*Button*/, TShiftState /*Shift*/, int /*X*/,
                                  int /*Y*/)
{
    if (!FDragging) return;
    FDragging = false;
    ClipCursor(nullptr);
    UpdateTint();
}
