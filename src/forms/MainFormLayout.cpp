/*
 * Builds the main window in code. CreateControls makes every control at its stored bounds and
 * keeps each in its field on the form. The colour plane is drawn rather than read from a resource.
 * CreateDialogs sets up the open and save dialogs with their filters. ConnectHandlers binds the
 * events to the form's methods. The constructor runs these steps in order, because the tab order
 * and the handlers both read the control fields that CreateControls fills.
 */
#include "ColourPlane.h"
#include "DevicePixels.h"
#include "FormPictures.h"
#include "Tints.h"
#include "UnitMain.h"

namespace {
using namespace std::placeholders;

// Left, top, width and height, in the order SetBounds takes them.
struct Bounds {
    int left, top, width, height;
};

// Description and pattern list alternate, separated by '|'. The first entry gathers every
// extension listed, JPEG among them.
const char* kOpenFilter =
    "すべてのﾌｧｲﾙ (*.bmp;*.jpg;*.jpeg;*.ico;*.emf;*.wmf)|*.bmp;*.jpg;*.jpeg;*.ico;*.emf;*.wmf"
    "|ﾋﾞｯﾄﾏｯﾌﾟ (*.bmp)|*.bmp|ｱｲｺﾝ (*.ico)|*.ico|ｴﾝﾊﾝｽ ﾒﾀﾌｧｲﾙ (*.emf)|*.emf|ﾒﾀﾌｧｲﾙ (*.wmf)|*.wmf"
    "|JPEGファイル(*.jpeg;*.jpg)|*.jpeg;*.jpg";
// The save filter offers the same kinds except JPEG. Whatever entry is picked, the save button
// writes a Windows bitmap.
const char* kSaveFilter =
    "すべてのﾌｧｲﾙ (*.bmp;*.ico;*.emf;*.wmf)|*.bmp;*.ico;*.emf;*.wmf|ﾋﾞｯﾄﾏｯﾌﾟ (*.bmp)|*.bmp"
    "|ｱｲｺﾝ (*.ico)|*.ico|ｴﾝﾊﾝｽ ﾒﾀﾌｧｲﾙ (*.emf)|*.emf|ﾒﾀﾌｧｲﾙ (*.wmf)|*.wmf";

// Draws the colour plane into a fresh 24-bit bitmap; DrawColourPlane gets each row's pixel memory
// through the callback, which returns ScanLine(y).
TBitmap ColourPlaneBitmap(int width, int height)
{
    TBitmap plane(width, height, 24);
    DrawColourPlane(width, height, [&](int y) { return plane.ScanLine(y); });
    return plane;
}

// On a scaled screen the plane is computed at its device pixels, then stretched as the stored
// picture is.
TBitmap DeviceColourPlane(double ratio)
{
    // Each edge is converted by DeviceEdge on its own, so both the width and the height of the
    // plane follow the screen's ratio.
    return ColourPlaneBitmap(DeviceEdge(kColourPlaneWidth, ratio), DeviceEdge(kColourPlaneHeight, ratio));
}

// An empty picture leaves the control's picture as it is, so ImageSrc and ImagePicture start
// without one; stretch is set after the picture.
TImage* Image(TFormMain& f, QWidget* parent, const char* name, Bounds b, const TBitmap& picture, bool stretch)
{
    TImage* image = f.AddControl<TImage>(parent);
    image->Name = name;
    image->SetBounds(b.left, b.top, b.width, b.height);
    if (!picture.Empty()) image->Picture().Bitmap() = picture;
    image->SetStretch(stretch);
    return image;
}

// Adds a tool button whose hint is shown and whose glyph FormPicture reads by name.
TSpeedButton* SpeedButton(TFormMain& f, const char* name, Bounds b, const char* hint, const char* glyph)
{
    TSpeedButton* button = f.AddControl<TSpeedButton>(nullptr);
    button->Name = name;
    button->SetBounds(b.left, b.top, b.width, b.height);
    button->SetHint(hint, true);
    button->SetGlyph(FormPicture(glyph));
    return button;
}

TLabel* Label(TFormMain& f, const char* name, Bounds b, const char* caption)
{
    TLabel* label = f.AddControl<TLabel>(nullptr, caption);
    label->Name = name;
    label->SetBounds(b.left, b.top, b.width, b.height);
    return label;
}

// Names and places a control that AddControl has already made with its own constructor arguments,
// for the kinds that have no helper above.
template <class C>
C* Named(C* control, const char* name, Bounds b)
{
    control->Name = name;
    control->SetBounds(b.left, b.top, b.width, b.height);
    return control;
}

void CreateControls(TFormMain& f)
{
    const TBitmap none;
    // Each marker stroke is read once and shared by the two arrows of its direction.
    const TBitmap strokeH = FormPicture("arrow_h.bmp"), strokeV = FormPicture("arrow_v.bmp");
    // The plane is drawn at kColourPlaneWidth x kColourPlaneHeight and stretched into the
    // control's bounds, which are 300 pixels high.
    f.ImageGrade = Image(f, nullptr, "ImageGrade", {8, 8, kColourPlaneWidth, 300},
                         ColourPlaneBitmap(kColourPlaneWidth, kColourPlaneHeight), true);
    // On a scaled screen the control gets its plane from DeviceColourPlane, drawn at device
    // pixels, instead of stretching this one.
    f.ImageGrade->SetDevicePicture(DeviceColourPlane);
    f.LabelCb = Label(f, "LabelCb", {14, 340, 108, 12}, "Cb (色相 -128～127)");
    f.LabelCr = Label(f, "LabelCr", {198, 340, 106, 12}, "Cr (色相 -128～127)");
    f.SpeedButtonBack = SpeedButton(f, "SpeedButtonBack", {480, 8, 24, 24}, "カラー画像に戻す", "back.bmp");
    // The back button starts hidden. The reload button sits at the same place with the same glyph
    // and does the back button's work after a fresh read.
    f.SpeedButtonBack->SetVisible(false);
    f.SpeedButtonSave = SpeedButton(f, "SpeedButtonSave", {424, 8, 24, 24}, "作成した画像を保存します", "save.bmp");
    // Save, convert and reload start disabled; opening a picture that is not empty enables them.
    f.SpeedButtonSave->SetEnabled(false);
    f.LabelSample = Label(f, "LabelSample", {400, 340, 36, 12}, "色見本");
    f.LabelSample->SetHint("オススメ色サンプルです", true);
    f.SpeedButtonOpen = SpeedButton(f, "SpeedButtonOpen", {400, 8, 24, 24}, "画像ファイルを開きます", "open.bmp");
    f.SpeedButtonChange = SpeedButton(f, "SpeedButtonChange", {456, 8, 24, 24}, "モノトーンにする", "change.bmp");
    f.SpeedButtonChange->SetEnabled(false);
    f.ImageKorvel = Image(f, nullptr, "ImageKorvel", {510, 4, 79, 33}, FormPicture("logo.bmp"), true);
    f.ImageKorvel->SetHint("バージョン情報", true);
    // The four strokes make a cross around column 8 and row 304. L and R lie left and right of it,
    // and U and D lie above and below. They are not stretched, so each keeps its own size.
    f.ImageArrowL = Image(f, nullptr, "ImageArrowL", {0, 304, 8, 3}, strokeH, false);
    f.ImageArrowR = Image(f, nullptr, "ImageArrowR", {16, 304, 8, 3}, strokeH, false);
    f.ImageArrowU = Image(f, nullptr, "ImageArrowU", {8, 288, 3, 8}, strokeV, false);
    f.ImageArrowD = Image(f, nullptr, "ImageArrowD", {8, 312, 3, 8}, strokeV, false);
    f.SpeedButtonReLoad =
        SpeedButton(f, "SpeedButtonReLoad", {480, 8, 24, 25}, "再読み込みしカラー画像に戻す", "back.bmp");
    f.SpeedButtonReLoad->SetEnabled(false);
    // ImageSrc is a hidden holder for the opened picture. The preview is copied from it, so back
    // and convert always start from the picture as read.
    f.ImageSrc = Image(f, nullptr, "ImageSrc", {80, 16, 49, 49}, none, false);
    f.ImageSrc->SetVisible(false);
    f.PanelPicture = Named(f.AddControl<TPanel>(nullptr), "PanelPicture", {400, 40, 184, 288});
    // The preview starts 1 pixel inside the panel's bevel and is stretched; FitPicture later
    // resizes it to keep the picture's proportions.
    f.ImagePicture = Image(f, f.PanelPicture->Widget(), "ImagePicture", {1, 1, 182, 286}, none, true);
    // The Cb bar spans kCbMin..kCbMax directly and is as wide as the colour plane above it.
    f.ScrollBarCb = Named(f.AddControl<TScrollBar>(nullptr, TScrollBar::TScrollBarKind::sbHorizontal, kCbMin, kCbMax),
                          "ScrollBarCb", {8, 312, kColourPlaneWidth, 16});
    // The Cr bar holds -Cr, so its range is -kCrMax..-kCrMin, that is -128..127, with the largest
    // Cr at the top. A position of -16 stands for Cr 16.
    f.ScrollBarCr = Named(f.AddControl<TScrollBar>(nullptr, TScrollBar::TScrollBarKind::sbVertical, -kCrMax, -kCrMin),
                          "ScrollBarCr", {376, 8, 16, 300});
    f.EditCb = Named(f.AddControl<TEdit>(nullptr, "0"), "EditCb", {128, 336, 57, 20});
    f.EditCr = Named(f.AddControl<TEdit>(nullptr, "0"), "EditCr", {312, 336, 57, 20});
    // The items repeat the values of kSampleTints as text, in a different order: suntan, sepia,
    // then bw. A list index is therefore not an index into kSampleTints, and a change to a tint
    // must be made in both places.
    f.ComboBoxSample = Named(f.AddControl<TComboBox>(nullptr,
                                                     std::vector<std::string>{"日焼け色 (Cb = -22, Cr = 16)",
                                                                              "セピア色 (Cb = 5, Cr = 16)",
                                                                              "白黒 (Cb = 0, Cr = 0)"},
                                                     16),
                             "ComboBoxSample", {440, 336, 145, 22});
    f.StatusBar = Named(f.AddControl<TStatusBar>(nullptr), "StatusBar", {0, 360, 592, 19});
    f.AlignBottom(f.StatusBar);
}

// The dialogs are components rather than controls: they have no bounds and appear only when the
// open and save buttons call Execute.
void CreateDialogs(TFormMain& f)
{
    f.SavePictureDialog = f.AddComponent<TSavePictureDialog>();
    f.SavePictureDialog->Filter = kSaveFilter;
    f.OpenPictureDialog = f.AddComponent<TOpenPictureDialog>();
    f.OpenPictureDialog->Filter = kOpenFilter;
}

// Binds each event to the TFormMain method of the same name on this form. The placeholders pass
// the event's arguments through in order: two for close and key press, four for mouse move and
// draw item, five for mouse down and up.
void ConnectHandlers(TFormMain& f)
{
    f.OnClose = std::bind(&TFormMain::FormClose, &f, _1, _2);
    f.OnCreate = std::bind(&TFormMain::FormCreate, &f, _1);
    f.OnResize = std::bind(&TFormMain::FormResize, &f, _1);
    f.ImageGrade->OnMouseDown = std::bind(&TFormMain::ImageGradeMouseDown, &f, _1, _2, _3, _4, _5);
    f.ImageGrade->OnMouseMove = std::bind(&TFormMain::ImageGradeMouseMove, &f, _1, _2, _3, _4);
    f.ImageGrade->OnMouseUp = std::bind(&TFormMain::ImageGradeMouseUp, &f, _1, _2, _3, _4, _5);
    f.SpeedButtonBack->OnClick = std::bind(&TFormMain::SpeedButtonBackClick, &f, _1);
    f.SpeedButtonSave->OnClick = std::bind(&TFormMain::SpeedButtonSaveClick, &f, _1);
    f.SpeedButtonOpen->OnClick = std::bind(&TFormMain::SpeedButtonOpenClick, &f, _1);
    f.SpeedButtonChange->OnClick = std::bind(&TFormMain::SpeedButtonChangeClick, &f, _1);
    f.ImageKorvel->OnClick = std::bind(&TFormMain::ImageKorvelClick, &f, _1);
    f.SpeedButtonReLoad->OnClick = std::bind(&TFormMain::SpeedButtonReLoadClick, &f, _1);
    f.ScrollBarCb->OnChange = std::bind(&TFormMain::ScrollBarCbChange, &f, _1);
    f.ScrollBarCr->OnChange = std::bind(&TFormMain::ScrollBarCrChange, &f, _1);
    f.EditCb->OnExit = std::bind(&TFormMain::EditCbExit, &f, _1);
    f.EditCb->OnKeyPress = std::bind(&TFormMain::EditCbKeyPress, &f, _1, _2);
    f.EditCr->OnExit = std::bind(&TFormMain::EditCrExit, &f, _1);
    f.EditCr->OnKeyPress = std::bind(&TFormMain::EditCrKeyPress, &f, _1, _2);
    f.ComboBoxSample->OnChange = std::bind(&TFormMain::ComboBoxSampleChange, &f, _1);
    f.ComboBoxSample->OnDrawItem = std::bind(&TFormMain::ComboBoxSampleDrawItem, &f, _1, _2, _3, _4);
}
}  // namespace

// The main window is built from its stored layout.
TFormMain::TFormMain(TObject* Owner) : TForm(Owner)
{
    SetCaption("Tintara");
    SetIcon(FormPicture("icon.bmp"));
    SetFont(TFont{});
    SetBounds(204, 375, DesignedWidth, DesignedHeight);
    CreateControls(*this);
    // Tab runs through the bars, the edits, the sample list and the preview panel; the speed
    // buttons and images are left out.
    SetTabOrder({ScrollBarCb, ScrollBarCr, EditCb, EditCr, ComboBoxSample, PanelPicture});
    CreateDialogs(*this);
    ConnectHandlers(*this);
}
