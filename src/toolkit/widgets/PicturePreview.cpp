#include "PicturePreview.h"

#include "Desktop.h"
#include "Icon.h"
#include "Messages.h"
#include "Picture.h"
#include "SmoothScale.h"

#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {
const QSize kAreaSize(200, 200);

struct Preview {
    QImage shown;  // as drawn in the area; null when nothing is drawn
    QSize size;    // of the picture; empty when there is nothing to show
};

// An icon's first image, as the desktop draws it (Qt's icon reader), sized for the area.
QImage IconImage(const QString& path, QSize place)
{
    const QImage icon(path, "ICO");
    return icon.isNull() ? icon : icon.scaled(place, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The preview of a picture file read with the toolkit's readers: a bitmap or an icon is drawn, a
// metafile shows its size only; nothing when the file does not read or is empty. The full-size
// pixels are dropped once the shown copy is made.
Preview PreviewOf(const QString& path)
{
    try {
        TPicture picture;
        picture.LoadFromFile(QFile::encodeName(path).toStdString(), ScreenBitsPerPixel());
        const TGraphic& graphic = *picture.Graphic();
        const TBitmap* bitmap = graphic.AsBitmap();
        if (graphic.Empty() || (bitmap && bitmap->Empty())) return {};
        const QSize size(graphic.Width(), graphic.Height());
        const QSize place = PicturePreview::PlaceIn(size, kAreaSize).size();
        if (bitmap) return {SmoothScaled(*bitmap, place), size};
        if (dynamic_cast<const TIcon*>(&graphic)) return {IconImage(path, place), size};
        return {QImage(), size};
    } catch (...) {
        return {};
    }
}
}  // namespace

class PicturePreview::Area : public QFrame {
public:
    explicit Area(PicturePreview& pane) : pane_(pane)
    {
        setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        setFixedSize(kAreaSize + QSize(2 * frameWidth(), 2 * frameWidth()));
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QFrame::paintEvent(event);
        if (pane_.shown_.isNull()) return;
        QPainter painter(this);
        painter.drawImage(pane_.ShownRect().topLeft(), pane_.shown_);
    }

private:
    PicturePreview& pane_;
};

PicturePreview::PicturePreview(QWidget* parent)
    : QWidget(parent), caption_(new QLabel(QString::fromUtf8(Msg::NoPreview))), area_(new Area(*this))
{
    setObjectName(Name);
    caption_->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(caption_);
    layout->addWidget(area_);
    layout->addStretch();
}

void PicturePreview::ShowFile(const QString& path)
{
    const Preview preview = QFileInfo(path).isFile() ? PreviewOf(path) : Preview();
    shown_ = preview.shown;
    caption_->setText(preview.size.isEmpty()
                          ? QString::fromUtf8(Msg::NoPreview)
                          : QStringLiteral("%1 x %2").arg(preview.size.width()).arg(preview.size.height()));
    area_->update();
}

QString PicturePreview::Caption() const { return caption_->text(); }

QRect PicturePreview::ShownRect() const
{
    return shown_.isNull() ? QRect() : PlaceIn(shown_.size(), kAreaSize).translated(area_->contentsRect().topLeft());
}

QRect PicturePreview::PlaceIn(QSize picture, QSize area)
{
    const QSize size = picture.width() <= area.width() && picture.height() <= area.height()
                           ? picture
                           : picture.scaled(area, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    return QRect(QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2), size);
}
