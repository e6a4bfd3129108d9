#include "WFileDialogs.h"

#include "WErrors.h"
#include "WFiles.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>

void InstallGuiRoutines()
{
    SetQuestionHandler([](const QString& caption, const QString& question) {
        QMessageBox box(QMessageBox::Question, caption, question, QMessageBox::Yes | QMessageBox::No,
                        QApplication::activeWindow());
        box.setTextFormat(Qt::PlainText);  // the question may quote names or file contents
        box.setDefaultButton(QMessageBox::No);
        box.exec();
        return box.standardButton(box.clickedButton()) == QMessageBox::Yes;
    });
    SetOpenUrlHandler([](const QUrl& url) { return QDesktopServices::openUrl(url); });
}

bool BrowseForFolder(QWidget* owner, QString& folder, const QString& title, int flags, const QString& root)
{
    QFileDialog dialog(owner, title.isEmpty() ? QStringLiteral("Selecione a Pasta") : title);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    if (!folder.isEmpty()) {
        // Open on the folder's parent with the folder itself selected.
        const QFileInfo current(QDir::cleanPath(folder));
        dialog.setDirectory(current.absolutePath());
        dialog.selectFile(current.fileName());
    } else if (!root.isEmpty())
        dialog.setDirectory(root);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    folder = IncludeTrailingPathDelimiter(dialog.selectedFiles().constFirst());
    return true;
}

bool OpenFileDialog(const QString& initialFolder, const QString& title, const QString& defaultExt, QString& fileName,
                    const QString& filter, QWidget* owner)
{
    const QString delphiFilter =
        filter.isEmpty() ? QStringLiteral("Arquivos *.%1|*.%1|Todos os Arquivos|*.*").arg(defaultExt) : filter;
    QFileDialog dialog(owner, title);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(defaultExt);
    const QStringList filters = QtDialogFilter(delphiFilter).split(QStringLiteral(";;"));
    dialog.setNameFilters(filters);
    const int index = FilterIndexOfExtension(delphiFilter, defaultExt);
    if (index >= 1 && index <= filters.size())
        dialog.selectNameFilter(filters[index - 1]);
    if (!initialFolder.isEmpty())
        dialog.setDirectory(initialFolder);
    if (!fileName.isEmpty())
        dialog.selectFile(fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    fileName = dialog.selectedFiles().constFirst();
    return true;
}

QPixmap LoadResourcePixmap(const QString& name)
{
    const auto data = LoadResourceData(name);
    QPixmap pixmap;
    if (!data || !pixmap.loadFromData(*data))
        throw WError(QStringLiteral("Recurso \"%1\" não encontrado.").arg(name));
    return pixmap;
}

void LoadResourceJpeg(const QString& name, QLabel* image)
{
    const QPixmap pixmap = LoadResourcePixmap(name);
    if (image)
        image->setPixmap(pixmap);
}
