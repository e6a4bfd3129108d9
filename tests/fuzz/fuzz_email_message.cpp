// The e-mail message builder. The input's lines are, in order: sender address, sender name, subject,
// "To" list, "Cc" list, message id, an attachment's file name, a flag line (HTML body when it starts with
// "1", read receipt when its second character is "1"); the rest is the body. "\n" inside a field is
// written "\\n", so fields can carry line breaks. Oracle: every header line, of the message and of each
// part, is one of the builder's headers or a folded continuation.

#include "FuzzSupport.h"
#include "TWSendEmail.h"
#include "WErrors.h"

#include <QFile>

#include <cstddef>
#include <cstdint>

namespace {
const char* const kHeaders[] = {"Date: ",
                                "From: ",
                                "To: ",
                                "Cc: ",
                                "Subject: ",
                                "Message-ID: ",
                                "Disposition-Notification-To: ",
                                "MIME-Version: ",
                                "Content-Type: ",
                                "Content-Transfer-Encoding: ",
                                "Content-Disposition: "};

void checkHeaders(const QByteArray& block)
{
    QList<QByteArray> lines = block.split('\n');
    if (lines.last().isEmpty())
        lines.removeLast();
    for (const QByteArray& line : lines) {
        if (!line.endsWith('\r') || line.indexOf('\r') != line.size() - 1)
            __builtin_trap();  // a bare CR or LF
        if (line.startsWith(' ') || line.startsWith('\t'))
            continue;
        bool known = false;
        for (const char* h : kHeaders)
            known = known || line.startsWith(h);
        if (!known)
            __builtin_trap();
    }
}

QString field(const QList<QByteArray>& lines, int i)
{
    return QString::fromUtf8(lines.value(i)).replace(QStringLiteral("\\n"), QStringLiteral("\n"));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<QByteArray> lines = input.split('\n');
    TEmailMessage m;
    m.FromAddress = field(lines, 0);
    m.FromName = field(lines, 1);
    m.Subject = field(lines, 2);
    m.To = TWSendEmail::SplitAddresses(field(lines, 3));
    m.Cc = TWSendEmail::SplitAddresses(field(lines, 4));
    m.MessageId = field(lines, 5);
    QString attachment = field(lines, 6);
    attachment.replace(u'/', u'_').replace(QChar(0), u'_');
    const QByteArray flags = lines.value(7);
    m.BodyType = flags.startsWith('1') ? TBodyType::btHtml : TBodyType::btText;
    m.ReadReceipt = flags.size() > 1 && flags[1] == '1';
    m.Body = QString::fromUtf8(lines.mid(8).join('\n'));
    m.Date = QDateTime(QDate(2026, 12, 16), QTime(10, 30));
    QString scratch;
    if (!attachment.isEmpty() && attachment != QLatin1String(".") && attachment != QLatin1String("..") &&
        attachment.toUtf8().size() < 200) {
        const QString path = fuzz::ScratchFile(data, size > 64 ? 64 : size, "x");
        scratch = QFileInfo(path).path() + u'/' + attachment;
        QFile::remove(scratch);
        if (QFile::copy(path, scratch))
            m.Attachments << scratch;
    }
    QByteArray message;
    try {
        message = TWSendEmail::BuildMessage(m);
    } catch (const WError&) {
        if (!scratch.isEmpty())
            QFile::remove(scratch);
        return 0;
    }
    if (!scratch.isEmpty())
        QFile::remove(scratch);
    const qsizetype end = message.indexOf("\r\n\r\n");
    if (end < 0)
        __builtin_trap();
    checkHeaders(message.left(end + 2));
    // Each part's own headers, in a message with attachments.
    static const QByteArray multipart = "\r\nContent-Type: multipart/mixed; boundary=\"";
    const qsizetype b = message.indexOf(multipart);
    if (b >= 0 && b < end) {
        const qsizetype from = b + multipart.size();
        const QByteArray boundary = "\r\n--" + message.mid(from, message.indexOf('"', from) - from) + "\r\n";
        for (qsizetype at = message.indexOf(boundary); at >= 0; at = message.indexOf(boundary, at + 1)) {
            const qsizetype start = at + boundary.size();
            const qsizetype stop = message.indexOf("\r\n\r\n", start);
            if (stop < 0)
                __builtin_trap();
            checkHeaders(message.mid(start, stop + 2 - start));
        }
    }
    return 0;
}
