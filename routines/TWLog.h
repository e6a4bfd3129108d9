#pragma once
// Run log: collects the messages of one long run (an import, an export, the legal files) and saves
// them as "LOG" + "yyyy-mm-dd hhnn" + ".txt" in Directory, named after the first message's minute.
// A second run within the same minute continues that file. Without a Directory the private
// temporary folder is used.
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

class TWLog {
public:
    using Clock = std::function<QDateTime()>;
    using Question = std::function<bool(const QString& caption, const QString& question)>;
    using Opener = std::function<bool(const QString& path)>;

    TWLog();
    ~TWLog();  // saves pending lines
    TWLog(const TWLog&) = delete;
    TWLog& operator=(const TWLog&) = delete;

    QString Directory() const { return m_directory; }
    void setDirectory(const QString& directory) { m_directory = directory; }
    bool IncludeHour() const { return m_includeHour; }
    void setIncludeHour(bool includeHour) { m_includeHour = includeHour; }
    QString PrefixoFile() const { return m_prefix; }
    void setPrefixoFile(const QString& prefix) { m_prefix = prefix; }

    void Add(const QString& message);
    void SetSection(const QString& title);
    // Raises WError when the file cannot be written.
    void Save();
    // Saves and opens the file in the text editor; with a question, only when the user says Yes.
    void Show(const QString& question = QString());

    QString FileName() const { return m_fileName; }
    int MessageCount() const { return m_count; }
    const QStringList& Lines() const { return m_lines; }
    bool HasPendingLines() const { return m_hasLines; }

    // For tests and special callers: the clock, the question box and the way the file is opened.
    void setClock(Clock clock) { m_clock = std::move(clock); }
    void setQuestion(Question question) { m_question = std::move(question); }
    void setOpener(Opener opener) { m_opener = std::move(opener); }

private:
    QString m_directory;
    bool m_includeHour = true;
    QString m_prefix = QStringLiteral("LOG");
    QStringList m_lines;
    bool m_hasLines = false;
    QString m_fileName;
    int m_count = 0;
    QString m_section;
    bool m_sectionPending = false;
    Clock m_clock;
    Question m_question;
    Opener m_opener;
};
