#pragma once
// The main window: every control and every piece of state of Tintara. Its methods are grouped
// by subsystem: shell/ (messages, creation, layout, settings), tint/ (the tint and its
// controls) and files/ (open, preview, convert, save); its constructor, which builds the
// controls from the stored layout, is in forms/.
#include "Application.h"
#include "ColourRule.h"
#include "ComboBox.h"
#include "Desktop.h"
#include "Dialogs.h"
#include "Edit.h"
#include "Form.h"
#include "Image.h"
#include "Label.h"
#include "Panel.h"
#include "ScrollBar.h"
#include "SpeedButton.h"
#include "StatusBar.h"

#include <array>
#include <string>

class TFormMain : public TForm {
public:
    explicit TFormMain(TObject* Owner);
    ~TFormMain() override;

    // The window's size as laid out, which is also the smallest it may be made.
    static constexpr int DesignedWidth = 600, DesignedHeight = 406;

    // Published controls, created from the stored layout.
    TImage* ImageGrade = nullptr;
    TScrollBar* ScrollBarCb = nullptr;
    TScrollBar* ScrollBarCr = nullptr;
    TEdit* EditCb = nullptr;
    TEdit* EditCr = nullptr;
    TLabel* LabelCb = nullptr;
    TLabel* LabelCr = nullptr;
    TComboBox* ComboBoxSample = nullptr;
    TSpeedButton* SpeedButtonBack = nullptr;
    TSpeedButton* SpeedButtonSave = nullptr;
    TLabel* LabelSample = nullptr;
    TPanel* PanelPicture = nullptr;
    TImage* ImagePicture = nullptr;
    TSpeedButton* SpeedButtonOpen = nullptr;
    TSpeedButton* SpeedButtonChange = nullptr;
    TStatusBar* StatusBar = nullptr;
    TImage* ImageSrc = nullptr;
    TSavePictureDialog* SavePictureDialog = nullptr;
    TOpenPictureDialog* OpenPictureDialog = nullptr;
    TImage* ImageKorvel = nullptr;
    TImage* ImageArrowL = nullptr;
    TImage* ImageArrowR = nullptr;
    TImage* ImageArrowU = nullptr;
    TImage* ImageArrowD = nullptr;
    TSpeedButton* SpeedButtonReLoad = nullptr;

    // Published event handlers.
    void FormResize(TObject* Sender);
    void SpeedButtonBackClick(TObject* Sender);
    void SpeedButtonOpenClick(TObject* Sender);
    void SpeedButtonSaveClick(TObject* Sender);
    void ImageKorvelClick(TObject* Sender);
    void ScrollBarCbChange(TObject* Sender);
    void EditCbExit(TObject* Sender);
    void EditCbKeyPress(TObject* Sender, char& Key);
    void ScrollBarCrChange(TObject* Sender);
    void EditCrExit(TObject* Sender);
    void EditCrKeyPress(TObject* Sender, char& Key);
    void FormCreate(TObject* Sender);
    void ImageGradeMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void ImageGradeMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void ImageGradeMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void SpeedButtonChangeClick(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void ComboBoxSampleDrawItem(TComboBox* Control, int Index, const TRect& Rect, TComboBox::TOwnerDrawState State);
    void ComboBoxSampleChange(TObject* Sender);
    void SpeedButtonReLoadClick(TObject* Sender);

    // The message map.
    void Dispatch(TMessage& Message) override;

    // Read-only views of the state, for tests and benchmarks.
    int Cb() const { return FCb; }
    int Cr() const { return FCr; }
    bool Dragging() const { return FDragging; }
    int PictureAreaWidth() const { return FPictureAreaWidth; }
    int PictureAreaHeight() const { return FPictureAreaHeight; }
    const TintTable& TintTableNow() const { return FTintTable; }

private:
    int FPictureAreaWidth = 0;
    int FPictureAreaHeight = 0;
    std::array<int, 3> FSampleCb{};
    std::array<int, 3> FSampleCr{};
    std::array<std::string, 3> FSampleName;
    int FCb = 0;
    int FCr = 0;
    bool FDragging = false;
    TintTable FTintTable{};
    bool FSettingsUnsaved = false;  // a close failed to store the settings

    void WMGetMinMaxInfo(TMessage& Message);
    void WMDropFiles(TMessage Message);
    void FitPicture();
    void OpenCommandLineFile();
    void OpenPictureFile(std::string name);
    void ReadSourcePicture(const std::string& fileName);
    void ShowOpenedPicture();
    void UpdateCb();
    void UpdateCr();
    void UpdateTint();
    void PlaceMarkerColumns();  // the markers' left edges from FCb
    void PlaceMarkerRows();     // the markers' top edges from FCr and the plane's height

    // The steps of FormCreate that other subsystems own.
    void FillSampleTable();
    void ReadSettings();

    // Test access to the private state.
    friend class TFormMainProbe;
};

extern TFormMain* FormMain;
