#include "Dialogs.h"

#include "QtConvert.h"

#include <QApplication>
#include <QFileDialog>

namespace {
// "text|patterns|…" as Qt's name filters: "text (patterns separated by blanks)".
QStringList NameFilters(const std::string& filter)
{
    const QStringList parts = ToQString(filter).split('|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i] + " (" + QString(parts[i + 1]).replace(';', ' ') + ")";
    return filters;
}
}  // namespace

bool TPictureDialog::Execute()
{
    if (ExecuteSeam) return ExecuteSeam(*this);
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(mode_ == Mode::Open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    const QStringList filters = NameFilters(Filter);
    dialog.setNameFilters(filters);
    if (FilterIndex >= 1 && FilterIndex <= filters.size()) dialog.selectNameFilter(filters[FilterIndex - 1]);
    if (!InitialDir.empty()) dialog.setDirectory(ToQString(InitialDir));
    if (!FileName.empty()) dialog.selectFile(ToQString(FileName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    FileName = ToStdString(dialog.selectedFiles().first());
    FilterIndex = int(filters.indexOf(dialog.selectedNameFilter())) + 1;
    return true;
}
