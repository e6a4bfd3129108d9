#include "TWLog.h"

#include "WErrors.h"
#include "WFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>
#include <unistd.h>

TWLog::TWLog() = default;

TWLog::~TWLog()
{
    try {
        Save();
    } catch (...) {
        // Nothing can be reported from a destructor; the run itself has ended.
    }
}

void TWLog::SetSection(const QString& title)
{
    if (title == m_section)
        return;
    m_section = title;
    m_sectionPending = true;
}

void TWLog::Add(const QString& message)
{
    if (m_directory.isEmpty())
        m_directory = GetTempFolder();
    if (!m_hasLines) {
        m_count = 0;
        m_lines.clear();
        m_hasLines = true;
        const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTime();
        m_fileName = IncludeTrailingPathDelimiter(m_directory) + m_prefix +
                     now.toString(QStringLiteral("yyyy-MM-dd HHmm")) + QStringLiteral(".txt");
        // A run started within the same minute as the last one continues its file.
        QFile existing(m_fileName);
        if (existing.exists()) {
            if (!existing.open(QIODevice::ReadOnly))
                throw WError(QStringLiteral("Não foi possível ler o arquivo de log \"%1\": %2")
                                 .arg(m_fileName, existing.errorString()));
            QString text = QString::fromUtf8(existing.readAll());
            text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
            m_lines = text.split(u'\n');
            if (!m_lines.isEmpty() && m_lines.last().isEmpty())
                m_lines.removeLast();
        }
    }
    if (m_sectionPending && !m_section.isEmpty()) {
        m_lines << m_section << QString(m_section.size(), u'-') << QString();
    }
    m_sectionPending = false;
    ++m_count;
    if (m_includeHour) {
        const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTime();
        m_lines << now.toString(QStringLiteral("HH:mm")) + QStringLiteral("  \"") + message + QLatin1Char('"');
    } else {
        m_lines << message;
    }
}

void TWLog::Save()
{
    if (!m_hasLines)
        return;
    const QString folder = QFileInfo(m_fileName).path();
    // Run logs name employees and what was done: the folder is the user's alone (0700), the file 0600.
    if (!MakePrivateFolder(folder))
        throw WError(QStringLiteral("Não foi possível criar a pasta de log \"%1\".").arg(folder));
    // A shared folder (sticky, like /tmp) is everyone's by design and keeps its mode: the file's own
    // 0600 keeps the log private there.
    struct stat st {};
    const bool shared = ::stat(QFile::encodeName(folder).constData(), &st) == 0 && (st.st_mode & S_ISVTX);
    if (!shared && QFileInfo(folder).ownerId() == ::geteuid())
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QSaveFile file(m_fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw WError(
            QStringLiteral("Não foi possível gravar o arquivo de log \"%1\": %2").arg(m_fileName, file.errorString()));
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write((m_lines.join(u'\n') + u'\n').toUtf8());
    if (!file.commit())
        throw WError(
            QStringLiteral("Não foi possível gravar o arquivo de log \"%1\": %2").arg(m_fileName, file.errorString()));
    m_lines.clear();
    m_hasLines = false;
}

void TWLog::Show(const QString& question)
{
    if (m_count == 0)
        return;
    if (!question.isEmpty()) {
        const bool yes =
            m_question ? m_question(QStringLiteral("Log"), question) : AskYesNo(QStringLiteral("Log"), question);
        if (!yes)
            return;
    }
    Save();
    if (m_opener)
        m_opener(m_fileName);
    else
        OpenInNotepad(m_fileName);
}
