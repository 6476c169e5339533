// The three sample tints and the owner-drawn list that offers them.
#include "UnitMain.h"

void TFormMain::FillSampleTable()
{
    FSampleCb[0] = -22;
    FSampleCr[0] = 16;
    FSampleName[0] = "日焼け色";
    FSampleCb[1] = 0;
    FSampleCr[1] = 0;
    FSampleName[1] = "白黒";
    FSampleCb[2] = 5;
    FSampleCr[2] = 16;
    FSampleName[2] = "セピア色";
}

void TFormMain::ComboBoxSampleDrawItem(TComboBox* Control, int Index, const TRect& Rect,
                                       TComboBox::TOwnerDrawState /*State*/)
{
    TCanvas& canvas = *Control->Canvas();
    canvas.FillRect(Rect);
    const TColor background = canvas.Brush.Color;
    canvas.Brush.Color = TintColour(FSampleCb[Index], FSampleCr[Index]);
    canvas.Rectangle(Rect.Left + 1, Rect.Top + 1, Rect.Left + 35, Rect.Bottom - 1);
    canvas.Brush.Color = background;
    canvas.TextOut(Rect.Left + 40, Rect.Top, FSampleName[Index]);
}

void TFormMain::ComboBoxSampleChange(TObject* /*Sender*/)
{
    const int i = ComboBoxSample->ItemIndex();
    FCb = FSampleCb[i];
    FCr = FSampleCr[i];
    UpdateTint();
}
