#include "PicturePreview.h"

#include "BitmapImage.h"
#include "Desktop.h"
#include "Picture.h"

#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {
const QSize kAreaSize(200, 200);

struct Read {
    QImage shown;  // as drawn in the area; null when there is nothing to show
    QSize size;    // of the picture
};

// A picture file's bitmap, sized for the area; nothing when the file does not read or has no
// bitmap (icons, metafiles). The full-size pixels are dropped once the shown copy is made.
Read ReadPicture(const QString& path)
{
    try {
        TPicture picture;
        picture.LoadFromFile(QFile::encodeName(path).toStdString(), ScreenBitsPerPixel());
        const TBitmap* bitmap = picture.Graphic()->AsBitmap();
        if (!bitmap || bitmap->Empty()) return {};
        const QSize size(bitmap->Width(), bitmap->Height());
        return {SmoothScaled(*bitmap, PicturePreview::PlaceIn(size, kAreaSize).size()), size};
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
    : QWidget(parent), caption_(new QLabel(QStringLiteral("(なし)"))), area_(new Area(*this))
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
    const Read read = QFileInfo(path).isFile() ? ReadPicture(path) : Read();
    shown_ = read.shown;
    caption_->setText(shown_.isNull() ? QStringLiteral("(なし)")
                                      : QStringLiteral("%1 x %2").arg(read.size.width()).arg(read.size.height()));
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
