#include "Dialogs.h"

#include "Desktop.h"
#include "PicturePreview.h"
#include "QtConvert.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

#include <unistd.h>

namespace {
// "text|patterns|…" as Qt's name filters. Qt reads the patterns from the last parenthesised,
// blank-separated group, which it hides (HideNameFilterDetails), so the list shows each text
// exactly as written: "text (a;b)" becomes "text (a;b) (a b)", shown as "text (a;b)".
struct NameFilters {
    QStringList filters;  // as given to Qt
    QStringList texts;    // as shown

    explicit NameFilters(const std::string& filter)
    {
        const QStringList parts = ToQString(filter).split('|');
        for (int i = 0; i + 1 < parts.size(); i += 2) {
            filters << parts[i] + " (" + QString(parts[i + 1]).replace(';', ' ') + ")";
            texts << parts[i].simplified();
        }
    }

    // The 1-based entry of a filter as Qt reports it (whole or as shown); 0 when unknown.
    int IndexOf(const QString& selected) const
    {
        const qsizetype index = filters.indexOf(selected);
        return int(index >= 0 ? index : texts.indexOf(selected.simplified())) + 1;
    }
};

// Whether Qt's dialog ignores a name because its folder takes no name that long (Qt's own test).
bool TooLongForItsFolder(const QString& path)
{
    const QFileInfo info(path);
    if (info.exists() || info.isDir()) return false;
    const long maxLength = pathconf(QFile::encodeName(info.path()).constData(), _PC_NAME_MAX);
    return maxLength >= 0 && info.fileName().size() > maxLength;
}

// Qt's dialog takes no name longer than its folder allows: it disables its accept button and
// ignores Enter. The classic dialog returns whatever name was typed, and creating the file is
// what refuses it, with that step's own message. This one does the same: its accept button
// stays enabled while the name box holds a name, and such a name is returned as typed.
class PictureFileDialog : public QFileDialog {
public:
    PictureFileDialog(QWidget* parent, AcceptMode mode) : QFileDialog(parent)
    {
        setOptions(DontUseNativeDialog | DontConfirmOverwrite | HideNameFilterDetails);
        setAcceptMode(mode);  // makes the accept button anew
        nameBox_ = findChild<QLineEdit*>("fileNameEdit");
        if (auto* buttons = findChild<QDialogButtonBox*>("buttonBox"))
            acceptButton_ = buttons->button(mode == AcceptOpen ? QDialogButtonBox::Open : QDialogButtonBox::Save);
        if (acceptButton_) acceptButton_->installEventFilter(this);
    }

    void accept() override
    {
        const QStringList files = selectedFiles();
        if (!files.isEmpty() && TooLongForItsFolder(files.first()))
            QDialog::accept();
        else
            QFileDialog::accept();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == acceptButton_ && event->type() == QEvent::EnabledChange && !acceptButton_->isEnabled() &&
            nameBox_ && !nameBox_->text().isEmpty())
            acceptButton_->setEnabled(true);
        return QFileDialog::eventFilter(watched, event);
    }

private:
    QLineEdit* nameBox_ = nullptr;
    QAbstractButton* acceptButton_ = nullptr;
};

// The preview pane goes beside the file list, which spans the middle row of Qt's dialog grid.
void AddPreview(QFileDialog& dialog)
{
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    if (!grid) return;
    auto* preview = new PicturePreview(&dialog);
    grid->addWidget(preview, 1, grid->columnCount(), Qt::AlignTop);
    QObject::connect(&dialog, &QFileDialog::currentChanged, preview, &PicturePreview::ShowFile);
    // Wide enough for the list, the pane and the longest filter text in full.
    dialog.resize(dialog.sizeHint().expandedTo(QSize(880, 480)));
}
}  // namespace

bool TPictureDialog::Execute() { return CurrentDesktop().ExecutePictureDialog(*this); }

bool TDesktop::ExecutePictureDialog(TPictureDialog& picture)
{
    const bool open = picture.DialogMode() == TPictureDialog::Mode::Open;
    PictureFileDialog dialog(QApplication::activeWindow(), open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    const NameFilters filters(picture.Filter);
    dialog.setNameFilters(filters.filters);
    if (picture.FilterIndex >= 1 && picture.FilterIndex <= filters.filters.size())
        dialog.selectNameFilter(filters.filters[picture.FilterIndex - 1]);
    if (!picture.InitialDir.empty()) dialog.setDirectory(QFile::decodeName(picture.InitialDir.c_str()));
    if (!picture.FileName.empty()) dialog.selectFile(QFile::decodeName(picture.FileName.c_str()));
    AddPreview(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    picture.FileName = QFile::encodeName(dialog.selectedFiles().first()).toStdString();
    picture.FilterIndex = filters.IndexOf(dialog.selectedNameFilter());
    return true;
}
