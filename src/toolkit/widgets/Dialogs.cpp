#include "Dialogs.h"

#include "PicturePreview.h"
#include "QtConvert.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QLibraryInfo>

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

bool TPictureDialog::Execute()
{
    if (ExecuteSeam) return ExecuteSeam(*this);
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite |
                      QFileDialog::HideNameFilterDetails);
    dialog.setAcceptMode(mode_ == Mode::Open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    const NameFilters filters(Filter);
    dialog.setNameFilters(filters.filters);
    if (FilterIndex >= 1 && FilterIndex <= filters.filters.size())
        dialog.selectNameFilter(filters.filters[FilterIndex - 1]);
    if (!InitialDir.empty()) dialog.setDirectory(QFile::decodeName(InitialDir.c_str()));
    if (!FileName.empty()) dialog.selectFile(QFile::decodeName(FileName.c_str()));
    AddPreview(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    FileName = QFile::encodeName(dialog.selectedFiles().first()).toStdString();
    FilterIndex = filters.IndexOf(dialog.selectedNameFilter());
    return true;
}
