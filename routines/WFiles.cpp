#include "WFiles.h"

#include "VersionInfo.h"
#include "WErrors.h"
#include "WStrings.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

namespace {
std::mutex g_hooksMutex;
TQuestionHandler g_question;
TOpenUrlHandler g_openUrl;
TTextViewerHandler g_textViewer;
}  // namespace

void SetQuestionHandler(TQuestionHandler handler)
{
    std::lock_guard lock(g_hooksMutex);
    g_question = std::move(handler);
}

void SetOpenUrlHandler(TOpenUrlHandler handler)
{
    std::lock_guard lock(g_hooksMutex);
    g_openUrl = std::move(handler);
}

bool AskYesNo(const QString& caption, const QString& question)
{
    TQuestionHandler h;
    {
        std::lock_guard lock(g_hooksMutex);
        h = g_question;
    }
    return h ? h(caption, question) : false;
}

bool OpenUrl(const QUrl& url)
{
    TOpenUrlHandler h;
    {
        std::lock_guard lock(g_hooksMutex);
        h = g_openUrl;
    }
    if (h)
        return h(url);
    return QProcess::startDetached(QStringLiteral("xdg-open"), {url.toString()});
}

QString IncludeTrailingPathDelimiter(const QString& folder)
{
    if (folder.isEmpty() || folder.endsWith(u'/'))
        return folder;
    return folder + QLatin1Char('/');
}

bool MakePrivateFolder(const QString& path)
{
    const QString clean = QDir::cleanPath(path);
    QStringList missing;
    QString p = clean;
    while (!p.isEmpty() && !QFileInfo::exists(p)) {
        missing.prepend(p);
        const QString parent = QFileInfo(p).path();
        if (parent == p)
            break;
        p = parent;
    }
    for (const QString& dir : missing) {
        const QByteArray native = QFile::encodeName(dir);
        if (::mkdir(native.constData(), 0700) != 0 && !QFileInfo(dir).isDir())
            return false;
    }
    return QFileInfo(clean).isDir();
}

QString GetProgramFolder()
{
    if (QCoreApplication::instance())
        return IncludeTrailingPathDelimiter(QCoreApplication::applicationDirPath());
    return IncludeTrailingPathDelimiter(
        QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2));
}

namespace {
// A folder that only this user may enter: ours, not a symbolic link, mode 0700.
bool isPrivateFolder(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    if ((st.st_mode & 077) != 0 && ::chmod(QFile::encodeName(path).constData(), 0700) != 0)
        return false;
    return true;
}
}  // namespace

QString GetTempFolder()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (!cache.isEmpty()) {
        const QString folder = cache + QStringLiteral("/Tervalis/Horvane4/tmp");
        if (MakePrivateFolder(folder) && isPrivateFolder(folder))
            return folder + QLatin1Char('/');
    }
    // No usable cache folder: a folder of our own in the system's, checked so that no other user
    // can have prepared it (or a link in its place).
    const QString folder = QDir::tempPath() + QStringLiteral("/horvane4-") + QString::number(::geteuid());
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
    if (!isPrivateFolder(folder))
        throw WError(QStringLiteral("A pasta temporária \"%1\" não é privada deste usuário.").arg(folder));
    return folder + QLatin1Char('/');
}

QString GetAppDataFolder()
{
    return IncludeTrailingPathDelimiter(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
}

QString GetMyDocumentsFolder()
{
    return IncludeTrailingPathDelimiter(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

QString PastaDados() { return IncludeTrailingPathDelimiter(GetMyDocumentsFolder()) + QStringLiteral("Horvane/"); }
QString PastaLogs() { return PastaDados() + QStringLiteral("Logs/"); }

QDateTime FileDateTime(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QDateTime();
    return info.lastModified();
}

QString FileNameWithoutExt(const QString& path) { return QFileInfo(path).completeBaseName(); }

QString UniqueFileName(const QString& path, bool allowSame, const TFileExistsFunc& exists)
{
    const TFileExistsFunc test = exists ? exists : [](const QString& p) { return QFileInfo::exists(p); };
    if (allowSame && !test(path))
        return path;
    // Folder and name without the last extension, then the counter, then that extension.
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    const qsizetype cut = dot > slash ? dot : path.size();
    const QString stem = path.left(cut);
    const QString ext = path.mid(cut);
    for (qint64 n = 1;; ++n) {
        const QString candidate = stem + QLatin1Char('_') + IntToStrZero(n, 4) + ext;
        if (!test(candidate))
            return candidate;
    }
}

bool ShellDeletePath(const QString& path, int flags)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return true;
    try {
        const bool toTrash = (flags & FOF_ALLOWUNDO) != 0;
        if (!(flags & FOF_NOCONFIRMATION)) {
            const QString question = toTrash ? QStringLiteral("Deseja enviar \"%1\" para a lixeira?").arg(path)
                                             : QStringLiteral("Deseja excluir \"%1\" definitivamente?").arg(path);
            if (!AskYesNo(QStringLiteral("Confirmação"), question))
                return false;
        }
        if (toTrash)
            return QFile::moveToTrash(path);
        if (info.isDir() && !info.isSymLink())
            return QDir(path).removeRecursively();
        return QFile::remove(path);
    } catch (...) {
        return false;
    }
}

bool DeleteFileOrRecycle(const QString& path, bool toRecycleBin, bool silent)
{
    if (!toRecycleBin)
        return QFile::remove(path);
    return ShellDeletePath(path, FOF_ALLOWUNDO | (silent ? FOF_SILENT | FOF_NOCONFIRMATION : 0));
}

namespace {
bool looksLikeUrl(const QString& s)
{
    const QUrl url(s);
    return url.isValid() && url.scheme().size() > 1 && !url.isLocalFile() && !s.startsWith(u'/');
}

bool isProgramFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    if (info.isExecutable())
        return true;
    static const QStringList programSuffixes = {
        QStringLiteral("desktop"), QStringLiteral("sh"),       QStringLiteral("bash"), QStringLiteral("run"),
        QStringLiteral("bin"),     QStringLiteral("appimage"), QStringLiteral("jar"),  QStringLiteral("exe"),
        QStringLiteral("com"),     QStringLiteral("bat"),      QStringLiteral("cmd"),  QStringLiteral("scr"),
        QStringLiteral("msi"),     QStringLiteral("pif"),      QStringLiteral("vbs"),  QStringLiteral("ps1"),
    };
    if (programSuffixes.contains(info.suffix(), Qt::CaseInsensitive))
        return true;
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) {
        const QByteArray head = f.read(4);
        if (head.startsWith("#!") || head == QByteArray("\x7f"
                                                        "ELF",
                                                        4))
            return true;
    }
    return false;
}
}  // namespace

bool ShellExecuteFile(const QString& file, const QStringList& params, const QString& folder)
{
    if (file.isEmpty())
        return false;
    if (looksLikeUrl(file))
        return OpenUrl(QUrl(file));
    const QFileInfo info(file);
    if (info.isFile() && info.isExecutable())
        return QProcess::startDetached(info.absoluteFilePath(), params, folder);
    if (!info.exists() && !file.contains(u'/')) {
        const QString program = QStandardPaths::findExecutable(file);
        if (!program.isEmpty())
            return QProcess::startDetached(program, params, folder);
    }
    if (!info.exists())
        return false;
    return OpenUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
}

bool OpenDocument(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        throw WError(QStringLiteral("O arquivo \"%1\" não foi encontrado.").arg(path));
    if (isProgramFile(path))
        throw WError(QStringLiteral("O arquivo \"%1\" é um programa e não será aberto.").arg(info.fileName()));
    return OpenUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
}

void SetTextViewerHandler(TTextViewerHandler handler)
{
    std::lock_guard lock(g_hooksMutex);
    g_textViewer = std::move(handler);
}

bool OpenInNotepad(const QString& path)
{
    if (OpenDocument(path))
        return true;
    TTextViewerHandler h;
    {
        std::lock_guard lock(g_hooksMutex);
        h = g_textViewer;
    }
    return h && h(QFileInfo(path).absoluteFilePath());
}

void RestartProgram()
{
    QProcess::startDetached(QCoreApplication::applicationFilePath(), {});
    QCoreApplication::quit();
}

int FilterIndexOfExtension(const QString& filter, const QString& ext)
{
    const QString e = ext.toLower();
    const QStringList fields = filter.toLower().split(u'|');
    for (int n = 1; n <= fields.size(); ++n) {
        const QString& field = fields[n - 1];
        const qsizetype dot = field.lastIndexOf(u'.');
        const qsizetype slash = qMax(field.lastIndexOf(u'/'), field.lastIndexOf(u'\\'));
        const QString fieldExt = dot > slash ? field.mid(dot + 1) : QString();
        if (fieldExt == e)
            return n / 2;
    }
    return 0;
}

QString QtDialogFilter(const QString& filter)
{
    const QStringList fields = filter.split(u'|');
    QStringList result;
    for (qsizetype i = 0; i + 1 < fields.size(); i += 2) {
        QStringList patterns;
        for (QString p : fields[i + 1].split(u';', Qt::SkipEmptyParts)) {
            p = p.trimmed();
            if (p == QLatin1String("*.*"))
                p = QStringLiteral("*");
            for (const QString& variant : {p, p.toLower(), p.toUpper()})
                if (!patterns.contains(variant))
                    patterns << variant;
        }
        result << fields[i].trimmed() + QStringLiteral(" (") + patterns.join(u' ') + QLatin1Char(')');
    }
    return result.join(QStringLiteral(";;"));
}

namespace {
bool isOwnProgramFile(const QString& file)
{
    if (file.isEmpty())
        return true;
    const QFileInfo info(file);
    if (!info.exists())
        return false;
    const QString own = QCoreApplication::instance() ? QCoreApplication::applicationFilePath()
                                                     : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (info.canonicalFilePath() == QFileInfo(own).canonicalFilePath())
        return true;
    // tavrino4 and update are built together and share one version block.
    const QString base = info.completeBaseName();
    const bool programName = base.compare(QLatin1String("tavrino4"), Qt::CaseInsensitive) == 0 ||
                             base.compare(QLatin1String("update"), Qt::CaseInsensitive) == 0;
    return programName && IncludeTrailingPathDelimiter(info.canonicalPath()) ==
                              IncludeTrailingPathDelimiter(QFileInfo(GetProgramFolder()).canonicalFilePath());
}
}  // namespace

QString ReadVersionInfo(const QString& file, const QString& name)
{
    static const char* const known[] = {"CompanyName",    "FileDescription", "FileVersion",      "InternalName",
                                        "LegalCopyright", "LegalTradeMarks", "OriginalFilename", "ProductName",
                                        "ProductVersion", "Comments"};
    QString field;
    for (const char* k : known)
        if (name.compare(QLatin1String(k), Qt::CaseInsensitive) == 0)
            field = QLatin1String(k);
    if (field.isEmpty())
        return QStringLiteral("?????");
    if (!isOwnProgramFile(file))
        return QString();
    if (field == QLatin1String("CompanyName"))
        return QStringLiteral(TAVRINO_COMPANY_NAME);
    if (field == QLatin1String("InternalName"))
        return QStringLiteral(TAVRINO_INTERNAL_NAME);
    if (field == QLatin1String("ProductName") || field == QLatin1String("FileDescription"))
        return QStringLiteral(TAVRINO_PRODUCT_NAME);
    if (field == QLatin1String("FileVersion") || field == QLatin1String("ProductVersion"))
        return QStringLiteral(TAVRINO_FILE_VERSION);
    if (field == QLatin1String("OriginalFilename"))
        return file.isEmpty() ? QFileInfo(QCoreApplication::applicationFilePath()).fileName()
                              : QFileInfo(file).fileName();
    return QString();
}

QString GetCompanyName() { return ReadVersionInfo(QString(), QStringLiteral("CompanyName")); }
QString GetInternalName() { return ReadVersionInfo(QString(), QStringLiteral("InternalName")); }
QString GetCompanyFirstWord() { return ExtractWord(1, GetCompanyName(), u' '); }

QString FormatFileVersion(const QString& file, const QString& fmt)
{
    if (!isOwnProgramFile(file))
        return QString();
    const QStringList parts = QStringLiteral(TAVRINO_FILE_VERSION).split(u'.');
    QString result;
    int next = 0;
    for (qsizetype i = 0; i < fmt.size(); ++i) {
        if (fmt[i] == u'%' && i + 1 < fmt.size() && fmt[i + 1] == u'd') {
            int v = 0;
            if (next < parts.size())
                TryStrToInt(parts[next], v);
            ++next;
            result += QString::number(v);
            ++i;
        } else if (fmt[i] == u'%' && i + 1 < fmt.size() && fmt[i + 1] == u'%') {
            result += u'%';
            ++i;
        } else {
            result += fmt[i];
        }
    }
    return result;
}

QString ResourcePath(const QString& name)
{
    if (name.isEmpty())
        return QString();
    if (name.startsWith(QLatin1String(":/")))
        return QFileInfo(name).isFile() ? name : QString();
    const QString top = QStringLiteral(":/") + name;
    if (QFileInfo(top).isFile())
        return top;
    const QStringList prefixes = QDir(QStringLiteral(":/")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& prefix : prefixes) {
        const QString candidate = QStringLiteral(":/") + prefix + QLatin1Char('/') + name;
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return QString();
}

std::optional<QByteArray> LoadResourceData(const QString& name)
{
    const QString path = ResourcePath(name);
    if (path.isEmpty())
        return std::nullopt;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}

bool LoadResourceStrings(const QString& name, QStringList& list)
{
    const auto data = LoadResourceData(name);
    if (!data)
        return false;
    QString text = QString::fromUtf8(*data);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    list = lines;
    return true;
}
