#include "TWRegistry.h"

#include "WFiles.h"
#include "WStrings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString sectionPath(const QString& section)
{
    QString s = section;
    s.replace(u'\\', u'/');
    while (s.startsWith(u'/'))
        s.remove(0, 1);
    while (s.endsWith(u'/'))
        s.chop(1);
    return s;
}

// The key stored for section/name: exact first, then each group and the name without regard to
// case. For a read, "" when nothing matches; for a write, the spelling already in the file where
// there is one (so a name spelt two ways stays one value) and the caller's spelling elsewhere.
QString resolveKey(QSettings& settings, const QString& section, const QString& name, bool forWrite)
{
    const QString group = sectionPath(section);
    const QString exact = group.isEmpty() ? name : group + QLatin1Char('/') + name;
    if (settings.contains(exact))
        return exact;
    QStringList resolved;
    bool existing = true;
    for (const QString& part : group.split(u'/', Qt::SkipEmptyParts)) {
        QString found;
        if (existing) {
            settings.beginGroup(resolved.join(u'/'));
            const QStringList groups = settings.childGroups();
            settings.endGroup();
            for (const QString& g : groups)
                if (g.compare(part, Qt::CaseInsensitive) == 0) {
                    found = g;
                    if (g == part)
                        break;
                }
        }
        if (found.isEmpty()) {
            if (!forWrite)
                return QString();
            existing = false;
            found = part;
        }
        resolved << found;
    }
    const QString prefix = resolved.join(u'/');
    const auto full = [&](const QString& k) { return prefix.isEmpty() ? k : prefix + QLatin1Char('/') + k; };
    if (existing) {
        settings.beginGroup(prefix);
        const QStringList keys = settings.childKeys();
        settings.endGroup();
        for (const QString& k : keys)
            if (k.compare(name, Qt::CaseInsensitive) == 0)
                return full(k);
    }
    return forWrite ? full(name) : QString();
}
}  // namespace

namespace {
QString& systemFile()
{
    static QString file = QStringLiteral("/etc/xdg/Tervalis/Horvane4.ini");
    return file;
}
unsigned& systemOwner()
{
    static unsigned owner = 0;
    return owner;
}
}  // namespace

QString SystemSettingsFile() { return systemFile(); }

void SetSystemSettingsFile(const QString& path, unsigned trustedOwner)
{
    systemFile() = path;
    systemOwner() = trustedOwner;
}

TWRegistry::TWRegistry(const QString& rootName) : m_rootName(rootName) {}

TWRegistry TWRegistry::SystemWide()
{
    TWRegistry r;
    struct stat st {};
    const QByteArray native = QFile::encodeName(systemFile());
    if (!native.isEmpty() && ::stat(native.constData(), &st) == 0 && S_ISREG(st.st_mode) &&
        st.st_uid == systemOwner() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0)
        r.m_file = systemFile();
    return r;
}

QString TWRegistry::FileName() const
{
    if (!m_file.isEmpty())
        return m_file;
    const QString root = sectionPath(m_rootName);
    if (root.isEmpty())
        return QString();
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty())
        return QString();
    return base + QLatin1Char('/') + root + QStringLiteral(".ini");
}

void TWRegistry::WriteValue(const QString& section, const QString& name, const QString& value) const
{
    const QString file = FileName();
    if (file.isEmpty() || name.isEmpty())
        return;
    if (!MakePrivateFolder(QFileInfo(file).path()))
        return;
    // Create the file 0600 before QSettings first writes it; its atomic save keeps the mode.
    if (!QFileInfo::exists(file)) {
        const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0)
            ::close(fd);
    }
    QSettings settings(file, QSettings::IniFormat);
    settings.setFallbacksEnabled(false);
    const QString key = resolveKey(settings, section, name, true);
    settings.setValue(key, QVariant(value));
    settings.sync();  // at once, as another program may read it; a failure is dropped silently
    if (QFileInfo::exists(file))
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void TWRegistry::WriteValue(const QString& section, const QString& name, const char* value) const
{
    WriteValue(section, name, QString::fromUtf8(value));
}

void TWRegistry::WriteValue(const QString& section, const QString& name, int value) const
{
    WriteValue(section, name, QString::number(value));
}

void TWRegistry::WriteValue(const QString& section, const QString& name, qint64 value) const
{
    WriteValue(section, name, QString::number(value));
}

void TWRegistry::WriteValue(const QString& section, const QString& name, double value) const
{
    WriteValue(section, name, VariantText(QVariant(value)));
}

void TWRegistry::WriteValue(const QString& section, const QString& name, const QDate& value) const
{
    WriteValue(section, name, value.isValid() ? value.toString(QStringLiteral("dd/MM/yyyy")) : QString());
}

void TWRegistry::WriteValue(const QString& section, const QString& name, const QDateTime& value) const
{
    WriteValue(section, name, value.isValid() ? value.toString(QStringLiteral("dd/MM/yyyy H:mm")) : QString());
}

QString TWRegistry::ReadValue(const QString& section, const QString& name, const QString& defaultValue,
                              bool defaultIfEmpty) const
{
    const QString file = FileName();
    if (file.isEmpty())
        return QString();
    if (name.isEmpty() || !QFileInfo::exists(file))
        return defaultValue;
    QSettings settings(file, QSettings::IniFormat);
    settings.setFallbacksEnabled(false);
    const QString key = resolveKey(settings, section, name, false);
    if (key.isEmpty())
        return defaultValue;
    const QVariant v = settings.value(key);
    // A hand-edited value with unquoted commas reads back as a list: give its text.
    const QString text = v.typeId() == QMetaType::QStringList ? v.toStringList().join(u',') : v.toString();
    if (defaultIfEmpty && text.isEmpty())
        return defaultValue;
    return text;
}

void TWRegistry::ReadList(const QString& section, const QString& name, QChar delim, const QString& defaultText,
                          QStringList& list) const
{
    list = ExtractWords(ReadValue(section, name, defaultText), delim);
}

QStringList TWRegistry::ReadList(const QString& section, const QString& name, QChar delim,
                                 const QString& defaultText) const
{
    QStringList list;
    ReadList(section, name, delim, defaultText, list);
    return list;
}

void TWRegistry::WriteList(const QString& section, const QString& name, QChar delim, const QStringList& list) const
{
    WriteValue(section, name, JoinWords(list, delim));
}
