// The current tint and the controls that show it: the four markers around the picked point,
// the edit boxes, the scroll bars and the window's background. Every step reads FCb and FCr
// afresh, because setting a bar's position can run its change handler, which writes them.
#include "MarkerGeometry.h"
#include "SysUtils.h"
#include "UnitMain.h"

namespace {
constexpr char kCarriageReturn = 13;
}

void TFormMain::PlaceMarkerColumns()
{
    const int xv = MarkerColumn(FCb);
    ImageArrowL->SetLeft(xv - 8);
    ImageArrowR->SetLeft(xv + 15);
    ImageArrowU->SetLeft(xv + 7);
    ImageArrowD->SetLeft(xv + 7);
}

void TFormMain::PlaceMarkerRows()
{
    const int yv = MarkerRow(FCr, ImageGrade->Height());
    ImageArrowL->SetTop(yv + 7);
    ImageArrowR->SetTop(yv + 7);
    ImageArrowU->SetTop(yv - 8);
    ImageArrowD->SetTop(yv + 15);
}

void TFormMain::UpdateCb()
{
    PlaceMarkerColumns();
    EditCb->SetText(IntToStr(FCb));
    ScrollBarCb->SetPosition(FCb);
    SetColor(TintColour(FCb, FCr));
}

void TFormMain::UpdateCr()
{
    PlaceMarkerRows();
    EditCr->SetText(IntToStr(FCr));
    ScrollBarCr->SetPosition(-FCr);
    SetColor(TintColour(FCb, FCr));
}

void TFormMain::UpdateTint()
{
    PlaceMarkerRows();
    PlaceMarkerColumns();
    EditCb->SetText(IntToStr(FCb));
    EditCr->SetText(IntToStr(FCr));
    ScrollBarCr->SetPosition(-FCr);
    ScrollBarCb->SetPosition(FCb);
    SetColor(TintColour(FCb, FCr));
}

void TFormMain::ScrollBarCbChange(TObject* /*Sender*/)
{
    FCb = ScrollBarCb->Position();
    UpdateCb();
}

void TFormMain::ScrollBarCrChange(TObject* /*Sender*/)
{
    FCr = -ScrollBarCr->Position();
    UpdateCr();
}

void TFormMain::EditCbExit(TObject* /*Sender*/)
{
    FCb = StrToInt(EditCb->Text());
    UpdateCb();
}

void TFormMain::EditCrExit(TObject* /*Sender*/)
{
    FCr = StrToInt(EditCr->Text());
    UpdateCr();
}

void TFormMain::EditCbKeyPress(TObject* Sender, char& Key)
{
    if (Key == kCarriageReturn) EditCbExit(Sender);
}

void TFormMain::EditCrKeyPress(TObject* Sender, char& Key)
{
    if (Key == kCarriageReturn) EditCrExit(Sender);
}
