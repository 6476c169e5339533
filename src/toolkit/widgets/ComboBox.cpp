#include "ComboBox.h"

#include "Guard.h"
#include "OwnColours.h"
#include "QtConvert.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontInfo>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QStylePainter>

namespace {
TRect ToTRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

class EntryDelegate : public QStyledItemDelegate {
public:
    explicit EntryDelegate(TComboBox& box) : box_(box) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        TComboBox::TOwnerDrawState state = 0;
        if (option.state & QStyle::State_Selected) state |= TComboBox::odSelected;
        if (option.state & QStyle::State_HasFocus) state |= TComboBox::odFocused;
        painter->save();
        box_.DrawEntry(*painter, index.row(), ToTRect(option.rect), state);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return {option.rect.width(), box_.ItemHeight()};
    }

private:
    TComboBox& box_;
};

// The classic drop-down list opens below its box (above it when there is no room below), as
// wide as the box and as high as its entries. Qt's own styles open it over the box instead.
class DropDownStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_ComboBox_Popup) return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

class ComboWidget : public QComboBox {
public:
    explicit ComboWidget(TComboBox& box) : box_(box) {}

    // Qt lays the list a pixel over the box's edge; the classic list starts just past it.
    void showPopup() override
    {
        QComboBox::showPopup();
        QWidget* list = view()->window();
        const QRect box(mapToGlobal(QPoint(0, 0)), size());
        if (list->y() == box.bottom())
            list->move(list->x(), box.bottom() + 1);
        else if (list->geometry().bottom() == box.top())
            list->move(list->x(), list->y() - 1);
    }

protected:
    // The frame and the arrow come from the style; the face's content is the program's.
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        option.currentText.clear();
        option.currentIcon = QIcon();
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        // The face is one entry high, centred in the box between the style's frame and arrow.
        QRect face = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
        face.setTop((height() - box_.ItemHeight()) / 2);
        face.setHeight(box_.ItemHeight());
        TComboBox::TOwnerDrawState state = TComboBox::odComboBoxEdit;
        if (hasFocus()) state |= TComboBox::odSelected | TComboBox::odFocused;
        box_.DrawEntry(painter, currentIndex(), ToTRect(face), state);
    }

private:
    TComboBox& box_;
};
}  // namespace

TComboBox::TComboBox(QWidget* parent, const std::vector<std::string>& items, int itemHeight)
    : TControl(parent, new ComboWidget(*this), Kind::Windowed), itemHeight_(itemHeight)
{
    QComboBox* box = Box();
    for (const std::string& item : items) box->addItem(ToQString(item));
    box->setItemDelegate(new EntryDelegate(*this));
    box->setCurrentIndex(-1);
    auto* style = new DropDownStyle;
    style->setParent(box);
    box->setStyle(style);
    KeepOwnColours(*box);
    QObject::connect(box, &QComboBox::activated, box, [this](int) {
        if (OnChange) RunGuarded([this] { OnChange(this); });
    });
}

QComboBox* TComboBox::Box() const { return static_cast<QComboBox*>(Widget()); }
int TComboBox::ItemIndex() const { return Box()->currentIndex(); }

void TComboBox::SetItemIndex(int index)
{
    const QSignalBlocker blocker(Box());
    Box()->setCurrentIndex(index);
}

void TComboBox::DrawEntry(QPainter& painter, int index, const TRect& rect, TOwnerDrawState state)
{
    TCanvas canvas(painter);
    canvas.Font.Name = ToStdString(Widget()->font().family());
    canvas.Font.Height = -QFontInfo(Widget()->font()).pixelSize();
    const bool selected = state & odSelected;
    canvas.Brush.Color = selected ? clHighlight : clWindow;
    canvas.Font.Color = selected ? clHighlightText : clWindowText;
    if (index < 0 || !OnDrawItem) {
        canvas.FillRect(rect);
        return;
    }
    canvas_ = &canvas;
    RunGuarded([&] { OnDrawItem(this, index, rect, state); });
    canvas_ = nullptr;
    if (state & odFocused) canvas.DrawFocusRect(rect);
}
