// The main window's layout on every change of its size.
#include "ResizeLayout.h"
#include "UnitMain.h"

void TFormMain::FormResize(TObject* /*Sender*/)
{
    // Every position comes from the window's outer size; the picture area's size is kept in fields
    // as well as applied to the panel.
    const MainLayout l = MainLayoutFor(Width(), Height());
    FPictureAreaWidth = l.pictureAreaWidth;
    PanelPicture->SetWidth(l.panelWidth);
    ComboBoxSample->SetWidth(l.comboBoxWidth);
    ImageKorvel->SetLeft(l.logoLeft);
    FPictureAreaHeight = l.pictureAreaHeight;
    PanelPicture->SetHeight(l.panelHeight);
    LabelSample->SetTop(l.labelSampleTop);
    ComboBoxSample->SetTop(l.comboBoxTop);
    LabelCb->SetTop(l.labelCbTop);
    EditCr->SetTop(l.editCrTop);
    LabelCr->SetTop(l.labelCrTop);
    EditCb->SetTop(l.editCbTop);
    ScrollBarCb->SetTop(l.scrollBarCbTop);
    ImageGrade->SetHeight(l.gradeHeight);
    ScrollBarCr->SetHeight(l.scrollBarCrHeight);
    const TBitmap& preview = ImagePicture->Picture().Bitmap();
    // Refits only when the preview bitmap has some size; an empty one is skipped.
    if (preview.Width() != 0 || preview.Height() != 0) FitPicture();
    // Runs last, after the grade image and the Cr bar have taken their new heights.
    UpdateCr();
}
