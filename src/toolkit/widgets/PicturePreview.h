#pragma once
// The preview pane of the picture dialogs: the selected file read with the toolkit's readers
// (kind by extension), drawn centred when it fits the pane and shrunk with its proportions
// kept when it does not, under a "width x height" line. Bitmaps, JPEG pictures and icons are
// drawn; a metafile shows its size only. "(なし)" when there is nothing to show (no file, a
// failed read, an empty picture).
#include <QImage>
#include <QWidget>

class QLabel;

class PicturePreview : public QWidget {
public:
    // Its object name, by which a dialog's pane is found.
    static constexpr const char* Name = "PicturePreview";

    explicit PicturePreview(QWidget* parent = nullptr);

    // Shows the file at `path`; a folder or a file that does not read shows "(なし)".
    void ShowFile(const QString& path);

    QString Caption() const;
    // The picture as drawn in the pane (null when none), and where.
    const QImage& Shown() const { return shown_; }
    QRect ShownRect() const;

    // Where a picture of `picture` pixels is drawn in an area of `area` pixels.
    static QRect PlaceIn(QSize picture, QSize area);

private:
    class Area;
    QLabel* caption_;
    Area* area_;
    QImage shown_;
};
