/*
 * Holds an INI file in memory as ordered sections of ordered entries. The constructor parses the
 * whole file, the read and write methods work on the lists alone, and nothing reaches the disk
 * until UpdateFile is called. Lookups go through find, which changes nothing, or ensure, which
 * adds a missing section. Parsing and writing both keep section names and keys unique without
 * regard to case, so stopping at the first match is enough everywhere.
 */
#include "TWIniFile.h"

#include "WCodec.h"
#include "WErrors.h"

#include <QFile>
#include <QSaveFile>

TWIniFile::TWIniFile(const QString& fileName) : m_fileName(fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QString text = Decode1252(f.readAll());
    Section* current = nullptr;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();  // also drops the CR of CR LF
        // Comments are not stored, so a later UpdateFile writes the file without them.
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // A repeated header continues the section already stored, so its new keys join the
            // earlier ones.
            current = &ensure(line.mid(1, line.size() - 2).trimmed());
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        // Skips lines without "=", lines with nothing before it, and entries ahead of the first
        // header.
        if (eq <= 0 || !current)
            continue;
        const QString key = line.left(eq).trimmed();
        QString value = line.mid(eq + 1).trimmed();
        // Like the profile API: one pair of surrounding quotes is dropped.
        if (value.size() >= 2 &&
            ((value.startsWith(u'"') && value.endsWith(u'"')) || (value.startsWith(u'\'') && value.endsWith(u'\''))))
            value = value.mid(1, value.size() - 2);
        bool replaced = false;
        for (Entry& e : current->entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0) {
                replaced = true;  // the first one wins, as the profile API reads it
                break;
            }
        if (!replaced)
            current->entries.append({key, value});
    }
}

const TWIniFile::Section* TWIniFile::find(const QString& section) const
{
    for (const Section& s : m_sections)
        if (s.name.compare(section, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

// The reference points into m_sections and holds only until a section is added or removed; take it
// anew after that.
TWIniFile::Section& TWIniFile::ensure(const QString& section)
{
    for (Section& s : m_sections)
        if (s.name.compare(section, Qt::CaseInsensitive) == 0)
            return s;
    m_sections.append({section, {}});
    return m_sections.last();
}

// A key stored with empty text returns that empty text, not the default; ValueExists tells the two
// cases apart.
QString TWIniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    if (const Section* s = find(section))
        for (const Entry& e : s->entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0)
                return e.value;
    return defaultValue;
}

bool TWIniFile::ValueExists(const QString& section, const QString& key) const
{
    if (const Section* s = find(section))
        for (const Entry& e : s->entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

int TWIniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const
{
    bool ok = false;
    // A missing key reads as empty text, which fails to convert just as "12abc" does, so both end
    // in the default.
    const int v = ReadString(section, key).trimmed().toInt(&ok);
    return ok ? v : defaultValue;
}

bool TWIniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const
{
    // Any whole number but 0 is true. A word such as "true" is no number and gives the default.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

QStringList TWIniFile::ReadSections() const
{
    QStringList out;
    for (const Section& s : m_sections)
        out << s.name;
    return out;
}

QStringList TWIniFile::ReadSection(const QString& section) const
{
    QStringList out;
    if (const Section* s = find(section))
        for (const Entry& e : s->entries)
            out << e.key;
    return out;
}

void TWIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    Section& s = ensure(section);
    for (Entry& e : s.entries)
        if (e.key.compare(key, Qt::CaseInsensitive) == 0) {
            // The entry keeps its place and the spelling its key had first.
            e.value = value;
            return;
        }
    s.entries.append({key, value});
}

void TWIniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteString(section, key, QString::number(value));
}

void TWIniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TWIniFile::EraseSection(const QString& section)
{
    for (int i = 0; i < m_sections.size(); ++i)
        if (m_sections[i].name.compare(section, Qt::CaseInsensitive) == 0) {
            // Names are unique, so one removal is enough; leaving at once also avoids walking on
            // over shifted positions.
            m_sections.removeAt(i);
            return;
        }
}

void TWIniFile::DeleteKey(const QString& section, const QString& key)
{
    Section& s = ensure(section);
    for (int i = 0; i < s.entries.size(); ++i)
        if (s.entries[i].key.compare(key, Qt::CaseInsensitive) == 0) {
            s.entries.removeAt(i);
            return;
        }
}

void TWIniFile::UpdateFile() const
{
    QString text;
    for (const Section& s : m_sections) {
        text += QLatin1Char('[') + s.name + QStringLiteral("]\r\n");
        for (const Entry& e : s.entries)
            text += e.key + QLatin1Char('=') + e.value + QStringLiteral("\r\n");
        text += QStringLiteral("\r\n");
    }
    // QSaveFile writes to a temporary file and replaces the target only in commit, so a failure at
    // any of the three steps leaves the former file as it was and raises the error.
    QSaveFile f(m_fileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(Encode1252(text)) < 0 || !f.commit())
        throw WError(QStringLiteral("Não foi possível gravar o arquivo %1").arg(m_fileName));
}
