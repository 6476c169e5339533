/*
 * Holds the value types and callback signatures that the widgets share. Events are std::function
 * members that the widgets call with themselves as Sender. Rectangles are exclusive at their right
 * and bottom edges, and colours pack red, green and blue into one integer.
 */
#pragma once
// The toolkit's basic types: the object root, event signatures, geometry, colours, messages.
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

class TObject {
public:
    // The virtual destructor lets a control be deleted through a TObject pointer.
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// Packed colour: red in bits 0-7, green 8-15, blue 16-23.
using TColor = uint32_t;
// RGB(10, 36, 106), the value of clHighlight, packs to 0x6A240A.
constexpr TColor RGB(int r, int g, int b) { return TColor(r) | TColor(g) << 8 | TColor(b) << 16; }
inline constexpr TColor clBlack = RGB(0, 0, 0);
inline constexpr TColor clWhite = RGB(255, 255, 255);
inline constexpr TColor clMaroon = RGB(128, 0, 0);
inline constexpr TColor clRed = RGB(255, 0, 0);
inline constexpr TColor clBlue = RGB(0, 0, 255);
inline constexpr TColor clWindowText = clBlack;
inline constexpr TColor clBtnFace = RGB(212, 208, 200);
inline constexpr TColor clBtnShadow = RGB(128, 128, 128);
inline constexpr TColor clBtnHighlight = clWhite;
inline constexpr TColor clWindow = clWhite;
inline constexpr TColor clHighlight = RGB(10, 36, 106);
inline constexpr TColor clHighlightText = clWhite;

struct TPoint {
    int X = 0, Y = 0;
    bool operator==(const TPoint&) const = default;
};

// Right and bottom are exclusive.
struct TRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    // With exclusive edges, a rectangle from Left 2 to Right 5 is 3 wide. Right equal to Left
    // gives a width of 0.
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool operator==(const TRect&) const = default;
};

enum class TMouseButton { mbLeft, mbRight, mbMiddle };
// TShiftState is a set, so each flag appears at most once.
enum class TShiftFlag { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle };
using TShiftState = std::set<TShiftFlag>;

using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char& Key)>;

enum class TCloseAction { caNone, caHide, caFree, caMinimize };
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;

// mrNone is zero, meaning that no modal result has been set.
enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2 };

// A window message as the form's dispatcher receives it.
inline constexpr unsigned WM_GETMINMAXINFO = 0x0024;
inline constexpr unsigned WM_DROPFILES = 0x0233;

struct TMessage {
    unsigned Msg = 0;
    uintptr_t WParam = 0;
    // WParam and LParam are pointer-sized so that a message can carry a pointer, as WM_DROPFILES
    // does with its HDROP in WParam.
    intptr_t LParam = 0;
    intptr_t Result = 0;
};

// The files of one drop, handed to the form's dispatcher with WM_DROPFILES (WParam).
struct TDropFiles {
    // The names are whole paths, read back one at a time through DragQueryFile.
    std::vector<std::string> Names;
};
using HDROP = TDropFiles*;

struct MINMAXINFO {
    TPoint ptReserved, ptMaxSize, ptMaxPosition, ptMinTrackSize, ptMaxTrackSize;
};
