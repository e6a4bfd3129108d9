#include "WFileDialogs.h"

#include "TWRegistry.h"
#include "WErrors.h"
#include "WFiles.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QStandardPaths>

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

namespace {
const QString SecaoPasta = QStringLiteral("Opcoes");
const QString UltimaPasta = QStringLiteral("Ultima pasta de arquivos");

// The folder itself or, with orParent, the folder a file (or a folder gone since) was in; a relative
// name would be read against the program's working folder, so it names none.
QString existingFolder(const QString& path, bool orParent)
{
    const QFileInfo info(QDir::cleanPath(path.trimmed()));
    if (path.trimmed().isEmpty() || info.isRelative())
        return {};
    if (info.isDir())
        return info.absoluteFilePath();
    const QFileInfo parent(info.absolutePath());
    return orParent && parent.isDir() ? parent.absoluteFilePath() : QString();
}

QString& lastFolder()
{
    static QString folder;
    return folder;
}
}  // namespace

QString FileDialogFolder(const QString& wanted)
{
    if (const QString f = existingFolder(wanted, true); !f.isEmpty())
        return f;
    if (lastFolder().isEmpty())
        lastFolder() = TWRegistry(HorvaneRegistryRoot).ReadValue(SecaoPasta, UltimaPasta);
    if (const QString f = existingFolder(lastFolder(), false); !f.isEmpty())
        return f;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

void RememberFileDialogFolder(const QString& chosen)
{
    if (chosen.trimmed().isEmpty())
        return;
    const QFileInfo info(QDir::cleanPath(chosen.trimmed()));
    const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    if (folder == lastFolder())
        return;
    lastFolder() = folder;
    TWRegistry(HorvaneRegistryRoot).WriteValue(SecaoPasta, UltimaPasta, folder);
}

bool BrowseForFolder(QWidget* owner, QString& folder, const QString& title, int flags, const QString& root)
{
    QFileDialog dialog(owner, title.isEmpty() ? QStringLiteral("Selecione a Pasta") : title);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    const QFileInfo current(QDir::cleanPath(folder));
    if (!folder.isEmpty() && QFileInfo(current.absolutePath()).isDir()) {
        // Open on the folder's parent with the folder itself selected.
        dialog.setDirectory(current.absolutePath());
        dialog.selectFile(current.fileName());
    } else {
        dialog.setDirectory(FileDialogFolder(root));
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    folder = IncludeTrailingPathDelimiter(dialog.selectedFiles().constFirst());
    RememberFileDialogFolder(folder);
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
    dialog.setDirectory(FileDialogFolder(initialFolder));
    if (!fileName.isEmpty())
        dialog.selectFile(fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    fileName = dialog.selectedFiles().constFirst();
    RememberFileDialogFolder(fileName);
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
