#include "Form.h"

#include "BitmapImage.h"
#include "Control.h"
#include "FormWidget.h"
#include "Guard.h"
#include "Label.h"
#include "QtConvert.h"
#include "WindowPlacement.h"
#include "WindowSystem.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMimeData>
#include <QScreen>
#include <QWindow>

#include <algorithm>

TForm::TForm(TObject* /*owner*/) : widget_(new FormWidget(*this))
{
    widget_->setAttribute(Qt::WA_DeleteOnClose, false);
    widget_->setAutoFillBackground(true);
    SetColor(color_);
}

TForm::~TForm()
{
    // Newest first, so a control inside a panel goes before the panel that holds its widget.
    while (!controls_.empty()) controls_.pop_back();
    delete widget_;
}

QWidget* TForm::ClientWidget() const { return widget_; }

std::vector<std::string> TForm::Captions() const
{
    std::vector<std::string> captions;
    for (const auto& control : controls_)
        if (const auto* label = dynamic_cast<const TLabel*>(control.get())) captions.push_back(label->Caption());
    return captions;
}

void TForm::AlignBottom(TControl* control)
{
    bottomAligned_.push_back(control);
    ClientResized();
}

int TForm::Left() const { return OnWayland() ? place_.X : widget_->pos().x(); }
int TForm::Top() const { return OnWayland() ? place_.Y : widget_->pos().y(); }
int TForm::ClientWidth() const { return widget_->width(); }
int TForm::ClientHeight() const { return widget_->height(); }

namespace {
QSize ClientSizeFor(TPoint outer)
{
    return {std::max(outer.X - TForm::kFrameWidth, 0), std::max(outer.Y - TForm::kFrameHeight, 0)};
}
}  // namespace

MINMAXINFO TForm::TrackingSizes()
{
    // As the desktop fills it in before the form's message map may change it: the largest
    // window is the virtual screen with the frame around it.
    MINMAXINFO info{};
    info.ptMaxTrackSize = {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize desktop = screen->virtualSize();
        info.ptMaxTrackSize = {desktop.width() + kFrameWidth, desktop.height() + kFrameHeight};
    }
    TMessage message{WM_GETMINMAXINFO, 0, reinterpret_cast<intptr_t>(&info), 0};
    Dispatch(message);
    return info;
}

void TForm::SetBounds(int left, int top, int width, int height)
{
    const MINMAXINFO limits = TrackingSizes();
    // The minimum wins over the maximum, as on the desktop.
    width = std::max(std::min(width, limits.ptMaxTrackSize.X), limits.ptMinTrackSize.X);
    height = std::max(std::min(height, limits.ptMaxTrackSize.Y), limits.ptMinTrackSize.Y);
    place_ = {left, top};
    widget_->move(left, top);
    SizeClient(limits, ClientSizeFor({width, height}));
    ClientResized();
}

// Sizes the client area and tells the window manager the sizes the user may drag it to: the
// tracking sizes, or this size alone for a dialog frame, which cannot be resized.
void TForm::SizeClient(const MINMAXINFO& limits, QSize client)
{
    const bool fixed = borderStyle_ == TBorderStyle::bsDialog;
    widget_->setMinimumSize(fixed ? client : ClientSizeFor(limits.ptMinTrackSize));
    widget_->setMaximumSize(fixed ? client : ClientSizeFor(limits.ptMaxTrackSize));
    widget_->resize(client);
}

void TForm::SetClientSize(int width, int height)
{
    SetBounds(Left(), Top(), width + kFrameWidth, height + kFrameHeight);
}

void TForm::ClientResized()
{
    if (ClientWidth() == lastResizeWidth_ && ClientHeight() == lastResizeHeight_) return;
    lastResizeWidth_ = ClientWidth();
    lastResizeHeight_ = ClientHeight();
    for (TControl* control : bottomAligned_)
        control->SetBounds(0, ClientHeight() - control->Height(), ClientWidth(), control->Height());
    if (OnResize) OnResize(this);
}

void TForm::SetCaption(const std::string& caption) { widget_->setWindowTitle(ToQString(caption)); }

void TForm::SetIcon(const TBitmap& picture) { widget_->setWindowIcon(QIcon(GlyphPixmap(picture))); }

void TForm::SetColor(TColor color)
{
    color_ = color;
    QPalette palette = widget_->palette();
    palette.setColor(QPalette::Window, ToQColor(color));
    widget_->setPalette(palette);
}

void TForm::SetFont(const TFont& font)
{
    font.ApplyTo(*widget_);
    SetColor(color_);
}

void TForm::SetBorderStyle(TBorderStyle style)
{
    borderStyle_ = style;
    widget_->setWindowFlags(style == TBorderStyle::bsDialog
                                ? Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                : Qt::Window);
    SizeClient(TrackingSizes(), widget_->size());
}

uintptr_t TForm::Handle()
{
    if (widget_->testAttribute(Qt::WA_WState_Created)) return widget_->winId();
    // Creating the window sizes it, which runs the resize event once.
    SizeClient(TrackingSizes(), widget_->size());
    const uintptr_t handle = widget_->winId();
    lastResizeWidth_ = lastResizeHeight_ = -1;
    ClientResized();
    return handle;
}

TPoint TForm::ClientToScreen(TPoint point) const
{
    const QPoint p = widget_->mapToGlobal(QPoint(point.X, point.Y));
    return {p.x(), p.y()};
}

void TForm::PlaceOnFirstShow()
{
    if (placed_) return;
    placed_ = true;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || OnWayland()) return;
    if (position_ == TPosition::poScreenCenter) {
        const QRect area = screen->geometry();
        SetBounds(std::max((area.width() - Width()) / 2, 0), std::max((area.height() - Height()) / 2, 0),
                  Width(), Height());
    } else {
        PlaceOnScreen();
    }
    // Left and Top are the frame's place: the window manager is asked to put the frame's corner
    // there. Qt takes a move of a window that exists already for the place of its client area
    // (the frame is unknown until the window is shown), which would put the frame above and left
    // of it: the title bar off a screen's top edge, and a place at close that creeps by the
    // frame's size from one run to the next. The native window takes the form's geometry first,
    // as showing would otherwise give it that geometry as a client area's again.
    QWindow& window = *widget_->windowHandle();
    window.setGeometry(widget_->geometry());
    window.setFramePosition(widget_->pos());
}

void TForm::PlaceOnScreen()
{
    std::vector<TRect> areas;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect a = screen->availableGeometry();
        areas.push_back({a.left(), a.top(), a.left() + a.width(), a.top() + a.height()});
    }
    const TRect now{Left(), Top(), Left() + Width(), Top() + Height()};
    const TRect place = OnScreenPlace(now, areas);
    if (place != now) SetBounds(place.Left, place.Top, place.Width(), place.Height());
}

void TForm::Show()
{
    Handle();
    PlaceOnFirstShow();
    widget_->show();
    widget_->raise();
    widget_->activateWindow();
}

void TForm::Hide() { widget_->hide(); }
bool TForm::Showing() const { return widget_->isVisible(); }

void TForm::Close()
{
    if (modalLoop_) {
        SetModalResult(modalResult_ == mrNone ? mrCancel : modalResult_);
        return;
    }
    if (CloseQuery()) {
        widget_->hide();
        if (endsLoop_) QCoreApplication::quit();
    }
}

bool TForm::CloseQuery()
{
    TCloseAction action = TCloseAction::caHide;
    if (!OnClose) return true;
    bool completed = false;
    RunGuarded([&] {
        OnClose(this, action);
        completed = true;
    });
    return completed && action != TCloseAction::caNone;
}

int TForm::ShowModal()
{
    modalResult_ = mrNone;
    widget_->setWindowModality(Qt::ApplicationModal);
    Show();
    QEventLoop loop;
    modalLoop_ = &loop;
    loop.exec();
    modalLoop_ = nullptr;
    widget_->hide();
    return modalResult_;
}

void TForm::SetModalResult(int result)
{
    modalResult_ = result;
    if (modalLoop_ && result != mrNone) modalLoop_->quit();
}

void TForm::PressDefaultButton()
{
    if (defaultButton_) defaultButton_();
}

void TForm::Dispatch(TMessage& /*message*/) {}

void TForm::DoCreate()
{
    if (OnCreate) RunGuarded([this] { OnCreate(this); });
}

void TForm::AcceptDrops(bool accept) { widget_->setAcceptDrops(accept); }

void TForm::SetTabOrder(std::initializer_list<const TControl*> order)
{
    const TControl* previous = nullptr;
    for (const TControl* control : order) {
        if (previous) QWidget::setTabOrder(previous->Widget(), control->Widget());
        previous = control;
    }
}

void TForm::DropFiles(std::vector<std::string> names)
{
    TMessage message{WM_DROPFILES, reinterpret_cast<uintptr_t>(new TDropFiles{std::move(names)}), 0, 0};
    RunGuarded([&] { Dispatch(message); });
}

void FormWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The minimum is advertised in the size hints, but another client can still make the
    // window smaller when no window manager holds it: it goes back to its minimum at once, and
    // the layout never sees the smaller size.
    if (event->size().width() < minimumWidth() || event->size().height() < minimumHeight()) {
        resize(event->size().expandedTo(minimumSize()));
        return;
    }
    RunGuarded([this] { form_.ClientResized(); });
}

void FormWidget::closeEvent(QCloseEvent* event)
{
    event->ignore();
    form_.Close();
}

void FormWidget::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        RunGuarded([this] { form_.PressDefaultButton(); });
        return;
    }
    QWidget::keyPressEvent(event);
}

static std::vector<std::string> LocalFiles(const QMimeData* mime)
{
    std::vector<std::string> names;
    if (!mime || !mime->hasUrls()) return names;
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile()) names.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
    return names;
}

void FormWidget::dragEnterEvent(QDragEnterEvent* event)
{
    if (!LocalFiles(event->mimeData()).empty()) event->acceptProposedAction();
}

void FormWidget::dropEvent(QDropEvent* event)
{
    std::vector<std::string> names = LocalFiles(event->mimeData());
    if (names.empty()) return;
    event->acceptProposedAction();
    form_.DropFiles(std::move(names));
}
