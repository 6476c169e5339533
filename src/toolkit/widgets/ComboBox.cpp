#include "ComboBox.h"

#include "Guard.h"
#include "OwnColours.h"
#include "QtConvert.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontInfo>
#include <QPainter>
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

class ComboWidget : public QComboBox {
public:
    explicit ComboWidget(TComboBox& box) : box_(box) {}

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

std::vector<std::string> TComboBox::Items() const
{
    std::vector<std::string> items;
    for (int i = 0; i < Box()->count(); ++i) items.push_back(ToStdString(Box()->itemText(i)));
    return items;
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
