#pragma once
// A top-level window built from a stored layout, with the classic form's events, modal
// showing and an overridable message dispatcher.
//
// Geometry: the outer size is the client size plus kFrameWidth x kFrameHeight, whatever frame
// the desktop draws, and Left/Top are the frame's place; the layouts were drawn that way. All
// are in Qt's device-independent pixels: on a scaled screen Qt multiplies them by its ratio.
// Where the window system keeps the places of windows to itself (Wayland), Left/Top are the
// place last set, so that they read back as they were stored.
#include "Classes.h"
#include "Fonts.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

class QEventLoop;
class QSize;
class QWidget;
class FormWidget;
class TBitmap;
class TControl;

class TForm : public TObject {
public:
    static constexpr int kFrameWidth = 8;
    static constexpr int kFrameHeight = 27;

    enum class TBorderStyle { bsSizeable, bsDialog };
    enum class TPosition { poDesigned, poScreenCenter };

    explicit TForm(TObject* owner);
    ~TForm() override;
    TForm(const TForm&) = delete;
    TForm& operator=(const TForm&) = delete;

    // Creates a control owned by this form, inside `parent` (the form's client area when null).
    template <class C, class... Args>
    C* AddControl(QWidget* parent, Args&&... args)
    {
        auto control = std::make_unique<C>(parent ? parent : ClientWidget(), std::forward<Args>(args)...);
        C* raw = control.get();
        controls_.push_back(std::move(control));
        return raw;
    }
    // Creates a component without a place (a dialog) owned by this form.
    template <class C>
    C* AddComponent()
    {
        auto component = std::make_unique<C>();
        C* raw = component.get();
        components_.push_back(std::move(component));
        return raw;
    }
    // Keeps the control along the bottom edge, full client width (the status bar's alignment).
    void AlignBottom(TControl* control);

    int Left() const;
    int Top() const;
    int Width() const { return ClientWidth() + kFrameWidth; }
    int Height() const { return ClientHeight() + kFrameHeight; }
    int ClientWidth() const;
    int ClientHeight() const;
    void SetLeft(int left) { SetBounds(left, Top(), Width(), Height()); }
    void SetTop(int top) { SetBounds(Left(), top, Width(), Height()); }
    void SetWidth(int width) { SetBounds(Left(), Top(), width, Height()); }
    void SetHeight(int height) { SetBounds(Left(), Top(), Width(), height); }
    // Moves and sizes the window at once (also while hidden); a change of size runs OnResize
    // before this returns. The size stays within the tracking sizes of WM_GETMINMAXINFO.
    void SetBounds(int left, int top, int width, int height);
    void SetClientSize(int width, int height);

    void SetCaption(const std::string& caption);
    // The window's icon, drawn from a glyph-style picture (its bottom-left colour is clear).
    void SetIcon(const TBitmap& picture);
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    void SetFont(const TFont& font);
    void SetBorderStyle(TBorderStyle style);
    void SetPosition(TPosition position) { position_ = position; }

    // The native window, created on first use.
    uintptr_t Handle();
    TPoint ClientToScreen(TPoint point) const;

    void Show();
    void Hide();
    bool Showing() const;
    // Closes as the user would: OnClose decides; a modal form ends its modal state.
    void Close();
    int ShowModal();
    int ModalResult() const { return modalResult_; }
    void SetModalResult(int result);
    // The button that Enter presses.
    void SetDefaultButton(std::function<void()> press) { defaultButton_ = std::move(press); }


    TNotifyEvent OnCreate;
    TNotifyEvent OnResize;
    TCloseEvent OnClose;

    // The message map. The default handles nothing (the desktop's default handling).
    virtual void Dispatch(TMessage& message);

    // Runs the creation event (the application calls this once construction is complete).
    void DoCreate();
    void AcceptDrops(bool accept);
    // The order in which Tab moves the focus through these controls.
    static void SetTabOrder(std::initializer_list<const TControl*> order);
    // Closing this form ends the message loop (the application's main form).
    void EndLoopOnClose() { endsLoop_ = true; }

    QWidget* ClientWidget() const;
    // The captions of the form's labels.
    std::vector<std::string> Captions() const;

private:
    friend class FormWidget;
    MINMAXINFO TrackingSizes();
    void SizeClient(const MINMAXINFO& limits, QSize client);
    void ClientResized();
    bool CloseQuery();  // false: the close is abandoned
    void DropFiles(std::vector<std::string> names);
    // On the first show: a centred form is centred; any other is moved onto a screen when part
    // of it would not be seen there.
    void PlaceOnFirstShow();
    void PlaceOnScreen();
    void PressDefaultButton();

    FormWidget* widget_;
    std::vector<std::unique_ptr<TControl>> controls_;
    std::vector<std::unique_ptr<TObject>> components_;
    std::vector<TControl*> bottomAligned_;
    TColor color_ = clBtnFace;
    TBorderStyle borderStyle_ = TBorderStyle::bsSizeable;
    TPosition position_ = TPosition::poDesigned;
    bool placed_ = false;  // PlaceOnFirstShow has run
    TPoint place_;         // the place last set
    int lastResizeWidth_ = -1, lastResizeHeight_ = -1;
    int modalResult_ = mrNone;
    QEventLoop* modalLoop_ = nullptr;
    std::function<void()> defaultButton_;
    bool endsLoop_ = false;
};
