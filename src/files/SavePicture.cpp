// Saving the preview as a Windows bitmap file, whatever the name.
#include "FileIO.h"
#include "UnitMain.h"

void TFormMain::SpeedButtonSaveClick(TObject* /*Sender*/)
{
    if (!SavePictureDialog->Execute()) return;
    WriteFileAtomically(SavePictureDialog->FileName, ImagePicture->Picture().Bitmap().SaveToBytes());
}
