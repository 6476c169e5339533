// Bringing a picture into the window: the open dialog, a drop, the command line, reload and
// back; the preview copy; and fitting the preview into its panel.
#include "PictureFit.h"
#include "PicturePipeline.h"
#include "SysUtils.h"
#include "UnitMain.h"

void TFormMain::SpeedButtonOpenClick(TObject* /*Sender*/)
{
    if (!OpenPictureDialog->Execute()) return;
    if (!FileExists(OpenPictureDialog->FileName)) return;
    OpenPictureFile(OpenPictureDialog->FileName);
}

// The dropped name is taken whole: a name cut short could open another file.
void TFormMain::WMDropFiles(TMessage Message)
{
    const HDROP drop = reinterpret_cast<HDROP>(Message.WParam);
    const std::string name = DragQueryFile(drop, 0);
    try {
        if (FileExists(name)) OpenPictureFile(name);
    } catch (...) {
        // A drop that cannot be opened is ignored without a word.
    }
    DragFinish(drop);
}

// The first name on the command line (any others are ignored) opens as a dropped file does,
// except that a name that cannot be read is reported, as the open button reports it.
void TFormMain::OpenCommandLineFile()
{
    if (ParamCount() < 1) return;
    OpenPictureFile(ExpandFileName(ParamStr(1)));
}

// The name becomes the current file before it is read, so it stays current even when the
// reading fails. Taken by value: the open button passes the current file itself.
void TFormMain::OpenPictureFile(std::string name)
{
    OpenPictureDialog->FileName = name;
    ReadSourcePicture(name);
    ShowOpenedPicture();
}

// A picture that was opened, unless it is empty (0 x 0, a zero-byte bitmap file), enables the
// save, convert and reload buttons (for the rest of the run) and is fitted into the panel.
void TFormMain::ShowOpenedPicture()
{
    if (ImagePicture->Picture().Bitmap().Empty()) return;
    SpeedButtonSave->SetEnabled(true);
    SpeedButtonChange->SetEnabled(true);
    SpeedButtonReLoad->SetEnabled(true);
    FitPicture();
}

void TFormMain::SpeedButtonReLoadClick(TObject* /*Sender*/)
{
    if (!FileExists(OpenPictureDialog->FileName)) return;
    ReadSourcePicture(OpenPictureDialog->FileName);
}

void TFormMain::SpeedButtonBackClick(TObject* /*Sender*/)
{
    ImagePicture->Picture().Bitmap() = BitmapOf(ImageSrc->Picture());
}

// A complete read replaces the source picture (a failed one keeps it), then the preview
// becomes its copy.
void TFormMain::ReadSourcePicture(const std::string& fileName)
{
    ImageSrc->Picture() = ReadPicture(fileName, ScreenBitsPerPixel());
    ImagePicture->Picture().Bitmap() = BitmapOf(ImageSrc->Picture());
}

void TFormMain::FitPicture()
{
    const TBitmap& preview = ImagePicture->Picture().Bitmap();
    const PictureBounds b = FitPictureBounds(preview.Width(), preview.Height(), FPictureAreaWidth, FPictureAreaHeight);
    ImagePicture->SetBounds(b.left, b.top, b.width, b.height);
}
