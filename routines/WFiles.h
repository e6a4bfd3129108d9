#pragma once
// Files, folders and system routines shared by tavrino4 and update. Folder texts end with "/".
// QtCore only: the few windows (folder picker, open dialog, message boxes, opening documents through
// the desktop) live in routines_gui, which installs itself into the hooks below at start-up.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

// Standard folders
QString GetProgramFolder();
// A private per-user folder (0700) below the user's cache folder, never the shared /tmp.
QString GetTempFolder();
// The user's data folder ($XDG_DATA_HOME, ~/.local/share/); "" when there is none.
QString GetAppDataFolder();
QString GetMyDocumentsFolder();
QString IncludeTrailingPathDelimiter(const QString& folder);
// The program's data folder (XDG Documents + "/Horvane/") and its logs folder, each ending with "/";
// computed only, created by whoever writes into them.
QString PastaDados();
QString PastaLogs();
// Creates path and its missing parents, each new folder 0700. False when it cannot.
bool MakePrivateFolder(const QString& path);

// Files and names
// Last modification; an invalid date-time when the file does not exist.
QDateTime FileDateTime(const QString& path);
// Name without folder and without its last extension ("a.tar.gz" -> "a.tar").
QString FileNameWithoutExt(const QString& path);
using TFileExistsFunc = std::function<bool(const QString&)>;
// Path itself (when allowSame) or name_0001.ext, name_0002.ext, ...: the first one that does not exist.
QString UniqueFileName(const QString& path, bool allowSame, const TFileExistsFunc& exists = {});

// Flags of ShellDeletePath, named as the shell's.
enum ShellDeleteFlags {
    FOF_SILENT = 0x0004,
    FOF_NOCONFIRMATION = 0x0010,
    FOF_ALLOWUNDO = 0x0040,  // into the trash
};
bool DeleteFileOrRecycle(const QString& path, bool toRecycleBin, bool silent);
// True when nothing of that name exists; false on an error or when the user says No.
bool ShellDeletePath(const QString& path, int flags);

// Starts a program (an executable file, arguments as a list, never through a shell) or opens a
// document or URL with the user's default application.
bool ShellExecuteFile(const QString& file, const QStringList& params = QStringList(),
                      const QString& folder = QString());
// Opens a file that came from outside (database, network) as a document. Programs, scripts and
// .desktop files are refused with a WError: such a file is never started.
bool OpenDocument(const QString& path);
// Opens a text file in the user's text editor; when the desktop opens none, in the program's own
// viewer (see SetTextViewerHandler). False when neither showed it.
bool OpenInNotepad(const QString& path);
// The program's own viewer of text files (installed by programs with windows); it gets the
// absolute path and answers whether it showed the file.
using TTextViewerHandler = std::function<bool(const QString& path)>;
void SetTextViewerHandler(TTextViewerHandler handler);
// Starts the program's own executable again and ends this instance.
void RestartProgram();

// Dialog filters "Desc|*.ext|Desc|*.*"
int FilterIndexOfExtension(const QString& filter, const QString& ext);
// The same filter in Qt's form "Desc (*.ext *.EXT);;Desc (*)": Linux names are case-sensitive, so
// each pattern is listed in both cases, and "*.*" (which misses names without a dot) becomes "*".
QString QtDialogFilter(const QString& filter);

// Version information of the program files (the constants CMake generates into VersionInfo.h);
// "" for other files and unset fields, "?????" for an unknown field name.
QString ReadVersionInfo(const QString& file, const QString& name);
QString GetCompanyName();
QString GetInternalName();
QString GetCompanyFirstWord();
// The four numbers of the file version through Fmt ("%d.%d.%d.%d"); "" for other files.
QString FormatFileVersion(const QString& file, const QString& fmt);

// Program resources (Qt resources), asked for by name: ":/<name>" or "<name>" in any top-level prefix.
QString ResourcePath(const QString& name);
std::optional<QByteArray> LoadResourceData(const QString& name);
// Lines of the resource into list; a missing resource leaves list unchanged. False when missing.
bool LoadResourceStrings(const QString& name, QStringList& list);

// Hooks for the pieces that need windows; the GUI library installs its own at start-up.
// Without one, questions answer No and URLs go to xdg-open.
using TQuestionHandler = std::function<bool(const QString& caption, const QString& question)>;
using TOpenUrlHandler = std::function<bool(const QUrl& url)>;
void SetQuestionHandler(TQuestionHandler handler);
void SetOpenUrlHandler(TOpenUrlHandler handler);
// A Yes/No question; true on Yes.
bool AskYesNo(const QString& caption, const QString& question);
bool OpenUrl(const QUrl& url);
