#include "TWSendEmail.h"

#include "WCodec.h"
#include "WErrors.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringDecoder>

#include <curl/curl.h>

namespace {

const char kNaoDefinidas[] = "Configurações para envio de e-mail não definidas";

bool hasLineBreak(const QString& s) { return s.contains(u'\r') || s.contains(u'\n'); }

// A header field takes one line; a NUL is refused as well: libcurl and the server read the text only up to
// it, and it would reach the header raw.
void refuseLineBreak(const QString& s, const char* what)
{
    if (hasLineBreak(s))
        throw WError(
            QStringLiteral("%1 do e-mail com quebra de linha: \"%2\"").arg(QString::fromUtf8(what), s.simplified()));
    if (s.contains(QChar(0)))
        throw WError(QStringLiteral("%1 do e-mail com caractere nulo (código 0): \"%2\"")
                         .arg(QString::fromUtf8(what), QString(s).remove(QChar(0))));
}

bool isAscii(const QString& s)
{
    for (const QChar c : s)
        if (c.unicode() > 126 || c.unicode() < 32)
            return false;
    return true;
}

QByteArray base64Lines(const QByteArray& data)
{
    const QByteArray b = data.toBase64();
    QByteArray out;
    out.reserve(b.size() + b.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < b.size(); i += 76) {
        out += b.mid(i, 76);
        out += "\r\n";
    }
    return out;
}

// "Name <a@b>" with the name as an encoded word (quoted when plain), or the bare address.
QByteArray headerAddress(const QString& address)
{
    const QString a = address.trimmed();
    const qsizetype lt = a.lastIndexOf(u'<');
    if (lt <= 0)
        return a.toUtf8();
    QString name = a.left(lt).trimmed();
    if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"'))
        name = name.mid(1, name.size() - 2);
    const QByteArray addr = a.mid(lt).toUtf8();
    if (name.isEmpty())
        return addr;
    if (isAscii(name)) {
        name.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
        return '"' + name.toUtf8() + "\" " + addr;
    }
    return TWSendEmail::EncodeWord(name) + ' ' + addr;
}

QByteArray addressList(const QStringList& list)
{
    QByteArray out;
    for (const QString& a : list) {
        if (!out.isEmpty())
            out += ",\r\n ";
        out += headerAddress(a);
    }
    return out;
}

QByteArray quotedParam(const QString& value)
{
    if (isAscii(value) && !value.contains(u'"') && !value.contains(u'\\'))
        return '"' + value.toUtf8() + '"';
    return '"' + TWSendEmail::EncodeWord(value) + '"';
}

struct Upload {
    QByteArray data;
    qsizetype pos = 0;
};

size_t readUpload(char* buffer, size_t size, size_t n, void* p)
{
    auto* u = static_cast<Upload*>(p);
    const qsizetype take = std::min<qsizetype>(qsizetype(size * n), u->data.size() - u->pos);
    memcpy(buffer, u->data.constData() + u->pos, size_t(take));
    u->pos += take;
    return size_t(take);
}

size_t discard(char*, size_t size, size_t n, void*) { return size * n; }

int debugReply(CURL*, curl_infotype type, char* data, size_t size, void* p)
{
    if (type == CURLINFO_HEADER_IN) {
        QString line = QString::fromUtf8(data, qsizetype(size)).trimmed();
        if (!line.isEmpty())
            static_cast<QStringList*>(p)->append(line);
    }
    return 0;
}

}  // namespace

struct TWSendEmail::Impl {
    CURL* curl = nullptr;
    QStringList replies;
    // the last reply with the transfer's final code (a failed command is followed by QUIT's)
    QString reply(long code) const
    {
        const QString prefix = QString::number(code);
        for (qsizetype i = replies.size() - 1; i >= 0; --i)
            if (code > 0 && replies[i].startsWith(prefix))
                return replies[i];
        return replies.isEmpty() ? QString() : replies.last();
    }
    char error[CURL_ERROR_SIZE] = {};
    ~Impl()
    {
        if (curl)
            curl_easy_cleanup(curl);
    }
};

TWSendEmail::TWSendEmail() : d(std::make_unique<Impl>()) {}
TWSendEmail::~TWSendEmail() { Disconnect(); }

void TWSendEmail::Disconnect()
{
    if (d->curl) {
        curl_easy_cleanup(d->curl);
        d->curl = nullptr;
    }
    m_connected = false;
}

void TWSendEmail::setHtmlFile(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw WError(QStringLiteral("Não foi possível abrir o arquivo %1: %2").arg(fileName, f.errorString()));
    const QByteArray bytes = f.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (utf8.hasError())
        text = Decode1252(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Template = text.split(u'\n');
    BodyType = TBodyType::btHtml;
}

QStringList TWSendEmail::SplitAddresses(const QString& list)
{
    QStringList out;
    QString cur;
    bool quoted = false;
    for (const QChar c : list) {
        if (c == u'"')
            quoted = !quoted;
        if (!quoted && (c == u',' || c == u';')) {
            if (!cur.trimmed().isEmpty())
                out << cur.trimmed();
            cur.clear();
            continue;
        }
        cur += c;
    }
    if (!cur.trimmed().isEmpty())
        out << cur.trimmed();
    return out;
}

QString TWSendEmail::BareAddress(const QString& address)
{
    const qsizetype lt = address.lastIndexOf(u'<');
    const qsizetype gt = address.lastIndexOf(u'>');
    if (lt >= 0 && gt > lt)
        return address.mid(lt + 1, gt - lt - 1).trimmed();
    return address.trimmed();
}

QByteArray TWSendEmail::EncodeWord(const QString& text)
{
    if (isAscii(text))
        return text.toUtf8();
    // words of at most 75 characters, never splitting a character's bytes
    QByteArray out;
    QByteArray chunk;
    const auto flush = [&] {
        if (chunk.isEmpty())
            return;
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        QString ch(text[i]);
        if (text[i].isHighSurrogate() && i + 1 < text.size())
            ch += text[++i];
        const QByteArray b = ch.toUtf8();
        if (chunk.size() + b.size() > 45)
            flush();
        chunk += b;
    }
    flush();
    return out;
}

QString TWSendEmail::ContentTypeFor(const QString& fileName)
{
    static const QList<std::pair<const char*, const char*>> types = {
        {"pdf", "application/pdf"},
        {"txt", "text/plain"},
        {"htm", "text/html"},
        {"html", "text/html"},
        {"csv", "text/csv"},
        {"xml", "application/xml"},
        {"zip", "application/zip"},
        {"xls", "application/vnd.ms-excel"},
        {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {"png", "image/png"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"gif", "image/gif"}};
    const QString ext = QFileInfo(fileName).suffix().toLower();
    for (const auto& [e, t] : types)
        if (ext == QLatin1String(e))
            return QString::fromLatin1(t);
    return QStringLiteral("application/octet-stream");
}

QByteArray TWSendEmail::BuildMessage(const TEmailMessage& m)
{
    refuseLineBreak(m.FromAddress, "Remetente");
    refuseLineBreak(m.FromName, "Nome do remetente");
    refuseLineBreak(m.Subject, "Assunto");
    for (const QString& a : m.To + m.Cc)
        refuseLineBreak(a, "Destinatário");
    refuseLineBreak(m.MessageId, "Identificação");

    QByteArray h;
    const QDateTime date = m.Date.isValid() ? m.Date : QDateTime::currentDateTime();
    h += "Date: " + date.toString(Qt::RFC2822Date).toLatin1() + "\r\n";
    h +=
        "From: " +
        headerAddress(m.FromName.isEmpty() ? m.FromAddress : m.FromName + QStringLiteral(" <") + m.FromAddress + u'>') +
        "\r\n";
    if (!m.To.isEmpty())
        h += "To: " + addressList(m.To) + "\r\n";
    if (!m.Cc.isEmpty())
        h += "Cc: " + addressList(m.Cc) + "\r\n";
    h += "Subject: " + EncodeWord(m.Subject) + "\r\n";
    const QString domain = BareAddress(m.FromAddress).section(u'@', 1);
    h += "Message-ID: <" +
         (m.MessageId.isEmpty() ? QString::number(QRandomGenerator::global()->generate64(), 36) + u'.' +
                                      QString::number(date.toMSecsSinceEpoch(), 36) + u'@' +
                                      (domain.isEmpty() ? QStringLiteral("localhost") : domain)
                                : m.MessageId)
             .toUtf8() +
         ">\r\n";
    if (m.ReadReceipt)
        h += "Disposition-Notification-To: <" + BareAddress(m.FromAddress).toUtf8() + ">\r\n";
    h += "MIME-Version: 1.0\r\n";

    const QByteArray textType = m.BodyType == TBodyType::btHtml ? "text/html" : "text/plain";
    QByteArray bodyText = m.Body.toUtf8();
    bodyText.replace("\r\n", "\n").replace('\n', "\r\n");
    const QByteArray textPart = "Content-Type: " + textType +
                                "; charset=UTF-8\r\n"
                                "Content-Transfer-Encoding: base64\r\n\r\n" +
                                base64Lines(bodyText);
    if (m.Attachments.isEmpty())
        return h + textPart;

    const QByteArray boundary = "=_tavrino_" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    QByteArray out = h + "Content-Type: multipart/mixed; boundary=\"" + boundary +
                     "\"\r\n\r\n"
                     "This is a multi-part message in MIME format.\r\n";
    out += "--" + boundary + "\r\n" + textPart;
    for (const QString& path : m.Attachments) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            throw WError(QStringLiteral("Não foi possível abrir o anexo %1: %2").arg(path, f.errorString()));
        const QString name = QFileInfo(path).fileName();
        out += "--" + boundary + "\r\n";
        out += "Content-Type: " + ContentTypeFor(name).toLatin1() + "; name=" + quotedParam(name) + "\r\n";
        out += "Content-Disposition: attachment; filename=" + quotedParam(name) + "\r\n";
        out += "Content-Transfer-Encoding: base64\r\n\r\n" + base64Lines(f.readAll());
    }
    out += "--" + boundary + "--\r\n";
    return out;
}

void TWSendEmail::Connect()
{
    if (Port.trimmed().isEmpty() || FromAddress.trimmed().isEmpty() || FromName.trimmed().isEmpty())
        throw WError(QString::fromUtf8(kNaoDefinidas));
    while (Values.size() < Names.size())
        Values << QString();
    Disconnect();
    refuseLineBreak(FromAddress, "Remetente");
    refuseLineBreak(FromName, "Nome do remetente");
    const bool login = Port.trimmed() != QLatin1String("25") && !UserName.isEmpty();
    if (login && CriptographMethod == TMetodoCriptografia::mcNone)
        throw WError(QStringLiteral("O servidor de e-mail pede usuário e senha: escolha a criptografia SSL ou TLS "
                                    "para que a senha não siga aberta pela rede."));

    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    d->curl = ready ? curl_easy_init() : nullptr;
    if (!d->curl)
        throw WError(QStringLiteral("Não foi possível iniciar o envio de e-mail."));
    CURL* c = d->curl;
    const bool implicitTls = CriptographMethod == TMetodoCriptografia::mcSSL && Port.trimmed() == QLatin1String("465");
    const QByteArray url = (implicitTls ? "smtps://" : "smtp://") + Host.trimmed().toUtf8() + ':' +
                           QByteArray::number(Port.trimmed().toInt());
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(c, CURLOPT_USE_SSL,
                     long(CriptographMethod == TMetodoCriptografia::mcNone ? CURLUSESSL_NONE : CURLUSESSL_ALL));
    curl_easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, AllowSelfSigned ? 0L : 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, AllowSelfSigned ? 0L : 2L);
    if (!CaFile.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, QFile::encodeName(CaFile).constData());
    if (login) {
        curl_easy_setopt(c, CURLOPT_USERNAME, UserName.toUtf8().constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, Password.toUtf8().constData());
    }
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 15L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, long(TimeoutSeconds > 0 ? TimeoutSeconds : 30));
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, d->error);
    // only the server's replies are kept (what is sent holds the login)
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, debugReply);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &d->replies);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, discard);

    // connection, TLS and login checked at once
    d->error[0] = 0;
    d->replies.clear();
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, "NOOP");
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    const CURLcode rc = curl_easy_perform(c);
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, nullptr);
    curl_easy_setopt(c, CURLOPT_NOBODY, 0L);
    if (rc != CURLE_OK) {
        const QString detail = d->error[0] ? QString::fromUtf8(d->error) : QString::fromUtf8(curl_easy_strerror(rc));
        long code = 0;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &code);
        const QString reply = d->reply(code);
        Disconnect();
        throw WError(QStringLiteral("Não foi possível conectar ao servidor de e-mail %1 (porta %2): %3%4")
                         .arg(Host.trimmed(), Port.trimmed(), detail,
                              reply.isEmpty() ? QString() : QStringLiteral(" (") + reply + u')'));
    }
    m_connected = true;
}

TEmailReply TWSendEmail::Send(const QString& to, const QString& cc, const QString& bcc, const QString& attachment1,
                              const QString& attachment2)
{
    refuseLineBreak(to, "Destinatário");
    refuseLineBreak(cc, "Cópia");
    refuseLineBreak(bcc, "Cópia oculta");
    if (!m_connected)
        Connect();
    QString body = Template.join(QStringLiteral("\r\n"));
    for (qsizetype i = 0; i < Names.size(); ++i)
        if (!Names[i].isEmpty())
            body.replace(Names[i], i < Values.size() ? Values[i] : QString());
    TEmailMessage m;
    m.FromAddress = FromAddress.trimmed();
    m.FromName = FromName.trimmed();
    m.Subject = Subject;
    m.To = SplitAddresses(to);
    m.Cc = SplitAddresses(cc);
    m.BodyType = BodyType;
    m.Body = body;
    for (const QString& a : {attachment1, attachment2})
        if (!a.isEmpty())
            m.Attachments << a;
    Upload up{BuildMessage(m)};

    curl_slist* rcpt = nullptr;
    for (const QString& a : m.To + m.Cc + SplitAddresses(bcc))
        rcpt = curl_slist_append(rcpt, ('<' + BareAddress(a).toUtf8() + '>').constData());
    TEmailReply reply;
    if (!rcpt) {
        reply.Text = QStringLiteral("Nenhum destinatário");
        return reply;
    }
    CURL* c = d->curl;
    const QByteArray from = '<' + BareAddress(m.FromAddress).toUtf8() + '>';
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, readUpload);
    curl_easy_setopt(c, CURLOPT_READDATA, &up);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(up.data.size()));
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    d->error[0] = 0;
    d->replies.clear();
    const CURLcode rc = curl_easy_perform(c);
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, nullptr);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 0L);
    curl_slist_free_all(rcpt);
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &reply.Code);
    reply.Ok = rc == CURLE_OK;
    reply.Text = d->reply(reply.Code);
    if (!reply.Ok) {
        const QString detail = d->error[0] ? QString::fromUtf8(d->error) : QString::fromUtf8(curl_easy_strerror(rc));
        reply.Text = reply.Text.isEmpty() ? detail : reply.Text + QStringLiteral(" (") + detail + u')';
    }
    return reply;
}
