#pragma once
// The window pieces of the files and folders routines (QtWidgets): the folder picker, the open
// dialog, the resource picture, and the hooks that give the QtCore routines their question box
// and desktop opening. Only programs with windows link this (routines_gui).
#include <QPixmap>
#include <QString>

class QLabel;
class QWidget;

// Installs the Yes/No box (QMessageBox, question icon, title from the caller) and opening through
// QDesktopServices into the routines' hooks. Call once after QApplication exists.
void InstallGuiRoutines();

// The folder a file dialog opens in: the one asked for when it exists (a file's own folder when a file
// is named), else the last folder a file dialog of the program was closed on, else the user's documents
// (or home) folder: never, by chance, the folder the program was started from.
QString FileDialogFolder(const QString& wanted = QString());
// Notes the folder of what was chosen in a file dialog (a file or a folder) for the next dialogs,
// this run and the next ("Opcoes"/"Ultima pasta de arquivos" of the settings store).
void RememberFileDialogFolder(const QString& chosen);

// Folder picker; "Selecione a Pasta" when no title is given. On OK, folder is set (ending with "/").
bool BrowseForFolder(QWidget* owner, QString& folder, const QString& title = QString(), int flags = 0,
                     const QString& root = QString());
// Open dialog. Filter in the form "Desc|*.ext|Desc|*.*"; without one "Arquivos *.ext|*.ext|Todos os Arquivos|*.*".
bool OpenFileDialog(const QString& initialFolder, const QString& title, const QString& defaultExt, QString& fileName,
                    const QString& filter = QString(), QWidget* owner = nullptr);
// The picture resource of that name; raises WError when it is missing or not a picture.
QPixmap LoadResourcePixmap(const QString& name);
void LoadResourceJpeg(const QString& name, QLabel* image);
