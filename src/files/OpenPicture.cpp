// Bringing a picture into the window: the open dialog, a drop, reload and back; the preview
// copy; and fitting the preview into its panel.
#include "PictureFit.h"
#include "PicturePipeline.h"
#include "SysUtils.h"
#include "UnitMain.h"

namespace {
// An empty preview (both sides 0) enables nothing and is not fitted.
bool IsEmpty(const TBitmap& preview) { return preview.Width() == 0 && preview.Height() == 0; }
}  // namespace

void TFormMain::SpeedButtonOpenClick(TObject* /*Sender*/)
{
    if (!OpenPictureDialog->Execute()) return;
    if (!FileExists(OpenPictureDialog->FileName)) return;
    ReadSourcePicture(OpenPictureDialog->FileName);
    ShowOpenedPicture();
}

// The dropped name is taken whole: a name cut short could open another file.
void TFormMain::WMDropFiles(TMessage Message)
{
    const HDROP drop = reinterpret_cast<HDROP>(Message.WParam);
    const std::string name = DragQueryFile(drop, 0);
    try {
        if (FileExists(name)) {
            OpenPictureDialog->FileName = name;
            ReadSourcePicture(name);
            ShowOpenedPicture();
        }
    } catch (...) {
        // A drop that cannot be opened is ignored without a word.
    }
    DragFinish(drop);
}

// A picture that the open button or a drop brought in, unless it is empty, enables the save,
// convert and reload buttons (for the rest of the run) and is fitted into the panel.
void TFormMain::ShowOpenedPicture()
{
    if (IsEmpty(ImagePicture->Picture().Bitmap())) return;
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
