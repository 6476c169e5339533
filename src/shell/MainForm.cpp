// The main window's message map, creation handler and about-box opening; its constructor
// lives with its stored layout in forms/.
#include "UnitAbout.h"
#include "UnitMain.h"

TFormMain* FormMain = nullptr;

TFormMain::~TFormMain() = default;

void TFormMain::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_GETMINMAXINFO:
        WMGetMinMaxInfo(Message);
        break;
    case WM_DROPFILES:
        WMDropFiles(Message);
        break;
    default:
        TForm::Dispatch(Message);
    }
}

void TFormMain::WMGetMinMaxInfo(TMessage& Message)
{
    auto* info = reinterpret_cast<MINMAXINFO*>(Message.LParam);
    info->ptMinTrackSize = {DesignedWidth, DesignedHeight};
}

void TFormMain::FormCreate(TObject* /*Sender*/)
{
    DragAcceptFiles(*this, true);
    FDragging = false;
    ComboBoxSample->SetItemIndex(0);
    FillSampleTable();
    ReadSettings();
    UpdateTint();
    OpenCommandLineFile();
}

void TFormMain::ImageKorvelClick(TObject* /*Sender*/)
{
    FormAbout->ShowModal();
}
