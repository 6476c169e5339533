// The three sample tints and the owner-drawn list that offers them.
#include "Tints.h"
#include "UnitMain.h"

void TFormMain::FillSampleTable()
{
    // Index i of the three arrays is sample i, which is also combo box item i as the draw and
    // change handlers read them; this must run before the list is drawn.
    for (size_t i = 0; i < kSampleTints.size(); ++i) {
        FSampleCb[i] = kSampleTints[i].tint.Cb;
        FSampleCr[i] = kSampleTints[i].tint.Cr;
        FSampleName[i] = kSampleTints[i].name;
    }
}

void TFormMain::ComboBoxSampleDrawItem(TComboBox* Control, int Index, const TRect& Rect,
                                       TComboBox::TOwnerDrawState /*State*/)
{
    TCanvas& canvas = *Control->Canvas();
    canvas.FillRect(Rect);
    // The brush is saved and restored so that the name is drawn on the list's own background
    // rather than the tint; the swatch is 34 pixels wide, inset by one.
    const TColor background = canvas.Brush.Color;
    canvas.Brush.Color = TintColour(FSampleCb[Index], FSampleCr[Index]);
    canvas.Rectangle(Rect.Left + 1, Rect.Top + 1, Rect.Left + 35, Rect.Bottom - 1);
    canvas.Brush.Color = background;
    canvas.TextOut(Rect.Left + 40, Rect.Top, FSampleName[Index]);
}

void TFormMain::ComboBoxSampleChange(TObject* /*Sender*/)
{
    const int i = ComboBoxSample->ItemIndex();
    // A sample sets both chroma values together, then UpdateTint refreshes every control at once.
    FCb = FSampleCb[i];
    FCr = FSampleCr[i];
    UpdateTint();
}
