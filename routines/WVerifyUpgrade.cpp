/*
 * Decides which program files are out of date and hands them to a separate updater program.
 * CheckForUpdates downloads a text list, compares each line with the file on disk and collects the
 * missing or older ones; StartUpdate writes that collection to the download list and launches the
 * updater. The entries and the last error live in the object, so the check has to run before the
 * start. The outcome of each check also goes to the registry, when one is set.
 */
#include "WVerifyUpgrade.h"

#include "TWRegistry.h"
#include "WFiles.h"
#include "WUpdateRoutines.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>

namespace {
const QString kSection = QStringLiteral("Atualizacoes");

// The formats are tried in order and the first that fits wins. "05/03/2024 8:07" fits the first,
// "5/3/2024 8:07" needs the second for its single digits, and a time with seconds needs the third.
// An invalid date is returned when none fits.
QDateTime parseServerDate(const QString& text)
{
    for (const char* format : {"dd/MM/yyyy H:mm", "d/M/yyyy H:mm", "dd/MM/yyyy H:mm:ss"}) {
        const QDateTime dt = QDateTime::fromString(text.trimmed(), QString::fromLatin1(format));
        if (dt.isValid())
            return dt;
    }
    return {};
}
}  // namespace

void TWVerifyAppUpgrade::ReadSettings(const TWRegistry& registry)
{
    Server = registry.ReadValue(kSection, QStringLiteral("Servidor"), UpdateServerDefault, true);
    CaFile = registry.ReadValue(kSection, QStringLiteral("Certificados"));
}

QString TWVerifyAppUpgrade::FilesListUrl() const
{
    QString server = Server;
    while (server.endsWith(u'/'))
        server.chop(1);
    return server + QStringLiteral("/suporte/") + AddressSuporte + u'/' + GetInternalName() + u'/' + FilesList;
}

// Common exit for a check that got no usable list. "Ultima verificacao" is left alone, so it keeps
// the time of the last check that did read one.
TWVerifyAppUpgrade::Result TWVerifyAppUpgrade::notFetched(const QString& why)
{
    m_error = why;
    if (WRegistry) {
        WRegistry->WriteValue(kSection, QStringLiteral("Ultima tentativa"), QDateTime::currentDateTime());
        WRegistry->WriteValue(kSection, QStringLiteral("Falha da ultima tentativa"), why);
    }
    return Result::NotFetched;
}

TWVerifyAppUpgrade::Result TWVerifyAppUpgrade::CheckForUpdates()
{
    // Cleared before the fetch, so a failed check leaves no entries from an earlier one for
    // StartUpdate to write.
    m_entries.clear();
    m_error.clear();
    QByteArray body;
    // Any answer but 200 (an error page, another server's 404) counts as nothing fetched.
    const TFetchResult r = HttpsGet(FilesListUrl(), CaFile, &body, {}, ConnectTimeout, TotalTimeout, 4 << 20);
    const QString text = QString::fromUtf8(body);
    if (!r.ok)
        return notFetched(r.error.isEmpty() ? QStringLiteral("o servidor não respondeu") : r.error);
    if (text.trimmed().isEmpty())
        return notFetched(QStringLiteral("o servidor enviou uma lista de arquivos vazia"));
    // Catches an error page sent with status 200, which the status test lets through.
    if (text.contains(QStringLiteral("Error Message")))
        return notFetched(QStringLiteral("o servidor respondeu com uma página de erro"));
    const QString folder = ProgramFolder.isEmpty() ? GetProgramFolder() : IncludeTrailingPathDelimiter(ProgramFolder);
    for (QString line : text.split(u'\n')) {
        // Trimming also removes the carriage return of lines that end in CR LF.
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        const QStringList f = line.split(u';');
        const QString name = f[0].trimmed().replace(u'\\', u'/');
        // A name that could leave the program folder never reaches the download list.
        if (!ValidRelativeName(name))
            continue;
        // value() gives an empty string for a missing field, so a line holding only a name is
        // still accepted.
        const QString date = f.value(1), description = f.value(2);
        const QFileInfo local(folder + name);
        if (!local.exists()) {
            // A missing file is offered whatever its date says, and the date text is passed on as
            // published.
            m_entries << name + u';' + date + u';' + description;
            continue;
        }
        const QDateTime server = parseServerDate(date);
        if (!server.isValid())
            continue;  // one bad line must not stop the check
        QDateTime mine = local.lastModified();
        mine.setTime(QTime(mine.time().hour(), mine.time().minute()));
        // Only a strictly older file is offered: a local 14:30:45 is cut to 14:30:00 and does not
        // count as older than a published 14:30. The date is rewritten with two digits, so
        // "5/3/2024 8:07" becomes "05/03/2024 08:07".
        if (mine < server)
            m_entries << name + u';' + server.toString(QStringLiteral("dd/MM/yyyy hh:mm")) + u';' + description;
    }
    if (WRegistry) {
        // One reading of the clock serves both keys, so after a successful check they hold the
        // same time.
        const QDateTime now = QDateTime::currentDateTime();
        WRegistry->WriteValue(kSection, QStringLiteral("Ultima verificacao"), now);
        WRegistry->WriteValue(kSection, QStringLiteral("Ultima tentativa"), now);
        WRegistry->WriteValue(kSection, QStringLiteral("Falha da ultima tentativa"), QString());
    }
    return m_entries.isEmpty() ? Result::NothingNew : Result::FilesOffered;
}

// The list is written before the updater starts, and it stays on disk if the start fails.
bool TWVerifyAppUpgrade::StartUpdate(QString* error) const
{
    const QString path = UpdateDownloadListPath(AppName);
    QSaveFile f(path);
    // The folder must exist before the open. QSaveFile writes to a temporary file and replaces the
    // target only in commit, so a failure at any step leaves an earlier list intact.
    const bool written = QDir().mkpath(QFileInfo(path).path()) && f.open(QIODevice::WriteOnly) &&
                         f.write((m_entries.join(u'\n') + u'\n').toUtf8()) >= 0 && f.commit();
    if (!written) {
        if (error)
            *error = QStringLiteral("Não foi possível gravar a lista de arquivos a atualizar (%1).").arg(path);
        return false;
    }
    const QString folder = ProgramFolder.isEmpty() ? GetProgramFolder() : IncludeTrailingPathDelimiter(ProgramFolder);
    if (!QFileInfo(folder + Updater).isExecutable() ||
        !QProcess::startDetached(folder + Updater, {AppName, AppExecutavel}, folder)) {
        if (error)
            *error = QStringLiteral("Não foi possível iniciar o atualizador (%1).").arg(folder + Updater);
        return false;
    }
    return true;
}

void TWVerifyAppUpgrade::DisableAutoCheck() const
{
    if (WRegistry)
        WRegistry->WriteValue(kSection, QStringLiteral("Verificar automaticamente"), QStringLiteral("0"));
}

// field counts from 1 while section() counts from 0, hence the subtraction. A field past the end
// gives an empty string.
QString TWVerifyAppUpgrade::EntryField(const QString& entry, int field)
{
    return entry.section(u';', field - 1, field - 1);
}
