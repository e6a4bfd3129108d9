#include "TImportacaoMarcacoes.h"

#include "Documentos.h"
#include "PgConnection.h"
#include "WCodec.h"
#include "WErrors.h"

#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>

#include <limits>

namespace {

bool isTrimmed(QChar c) { return c.unicode() <= 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F); }

QString trimControl(const QString& s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && isTrimmed(s[b]))
        ++b;
    while (e > b && isTrimmed(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

bool digitos(const QString& s, qsizetype from, qsizetype n)
{
    if (from + n > s.size())
        return false;
    for (qsizetype i = from; i < from + n; ++i)
        if (s[i] < QLatin1Char('0') || s[i] > QLatin1Char('9'))
            return false;
    return true;
}

bool hexa(const QString& s, qsizetype from, qsizetype n)
{
    if (from + n > s.size())
        return false;
    for (qsizetype i = from; i < from + n; ++i) {
        const QChar c = s[i];
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F')) ||
              (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return false;
    }
    return true;
}

// The line without the blanks and control characters a copy may leave at its end.
QString semFinal(const QString& s)
{
    qsizetype e = s.size();
    while (e > 0 && isTrimmed(s[e - 1]))
        --e;
    return s.left(e);
}

QString trecho(const QString& linha)
{
    constexpr int kMax = 200;
    return linha.size() > kMax ? linha.left(kMax) + QStringLiteral("...") : linha;
}

constexpr int kMaxAvisos = 100;

// The line ends inside the field (it starts within the line and does not fit).
bool campoCortado(const QString& linha, const TCampoMarcacao& campo)
{
    const qsizetype start = std::max(campo.Inicio, 1) - 1;
    return campo.Tamanho > 0 && start < linha.size() && start + campo.Tamanho > linha.size();
}

const QString kSecao = QStringLiteral("Ponto Eletronico");
const QString kInicial = QStringLiteral("Arquivo Posicao Inicial");
const QString kTamanho = QStringLiteral("Arquivo Posicao Tamanho");

// The exchange file's pairs 2..7 in order.
TCampoMarcacao* campoTroca(TLayoutMarcacao& l, int n)
{
    switch (n) {
    case 2:
        return &l.Cracha;
    case 3:
        return &l.Dia;
    case 4:
        return &l.Mes;
    case 5:
        return &l.Ano;
    case 6:
        return &l.Hora;
    case 7:
        return &l.Minuto;
    default:
        return nullptr;
    }
}

}  // namespace

QString TMarcacao::DataHoraTexto() const
{
    if (Tipo == Punch && DataHora.isValid())
        return DataHora.toString(QStringLiteral("dd/MM/yyyy hh:mm"));
    return Tipo == Invalid ? QStringLiteral("29/12/1899 00:00") : QStringLiteral("30/12/1899 00:00");
}

TLayoutMarcacao TLayoutMarcacao::Afd()
{
    TLayoutMarcacao l;
    l.Tipo = {10, 1};
    l.Dia = {11, 2};
    l.Mes = {13, 2};
    l.Ano = {15, 4};
    l.Hora = {19, 2};
    l.Minuto = {21, 2};
    l.Pis = {23, 12};
    return l;
}

TLayoutMarcacao TLayoutMarcacao::DoGrupo(PgConnection& conn, int grupo)
{
    TLayoutMarcacao l;
    const PgResult r = conn.exec(
        QStringLiteral("SELECT CFGP_ICRACHA, CFGP_IPIS, CFGP_IDIA, CFGP_IMES, CFGP_IANO, CFGP_IHORA, CFGP_IMINUTO, "
                       "CFGP_TCRACHA, CFGP_TPIS, CFGP_TDIA, CFGP_TMES, CFGP_TANO, CFGP_THORA, CFGP_TMINUTO "
                       "FROM ConfigPonto WHERE CFGP_GRUPO = $1 ORDER BY CFGP_IND LIMIT 1"),
        {grupo});
    if (r.isEmpty())
        return l;
    TCampoMarcacao* campos[7] = {&l.Cracha, &l.Pis, &l.Dia, &l.Mes, &l.Ano, &l.Hora, &l.Minuto};
    for (int i = 0; i < 7; ++i) {
        campos[i]->Inicio = r.value(0, i).toInt(0);
        campos[i]->Tamanho = r.value(0, i + 7).toInt(0);
    }
    return l;
}

TImportacaoMarcacoes::TImportacaoMarcacoes(bool afd, PgConnection& conn, int grupo)
    : m_afd(afd), m_layout(afd ? TLayoutMarcacao::Afd() : TLayoutMarcacao::DoGrupo(conn, grupo))
{}

TImportacaoMarcacoes::TImportacaoMarcacoes(bool afd, const TLayoutMarcacao& layout)
    : m_afd(afd), m_layout(afd ? TLayoutMarcacao::Afd() : layout)
{
    if (!afd)
        m_layout.Tipo = {};
}

QString TImportacaoMarcacoes::Cortar(const QString& linha, const TCampoMarcacao& campo)
{
    if (campo.Tamanho <= 0)
        return {};
    const qsizetype start = std::max(campo.Inicio, 1) - 1;
    if (start >= linha.size())
        return {};
    return trimControl(linha.mid(start, campo.Tamanho));
}

qint64 TImportacaoMarcacoes::ComoInteiro(const QString& texto)
{
    if (texto.isEmpty())
        return -1;
    qsizetype i = 0;
    bool neg = false;
    if (texto[0] == QLatin1Char('+') || texto[0] == QLatin1Char('-')) {
        neg = texto[0] == QLatin1Char('-');
        i = 1;
    }
    if (i >= texto.size())
        return -1;
    quint64 v = 0;
    for (; i < texto.size(); ++i) {
        const char16_t c = texto[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        if (v > (quint64(std::numeric_limits<qint64>::max()) - (c - u'0')) / 10)
            return -1;
        v = v * 10 + (c - u'0');
    }
    return neg ? -qint64(v) : qint64(v);
}

void TImportacaoMarcacoes::LerLinha(const QString& linha, TMarcacao& m) const
{
    if (m_afd) {
        if (Cortar(linha, m_layout.Tipo) != QLatin1String("3")) {
            m.Tipo = TMarcacao::NoPunch;
            m.DataHora = QDateTime();
            m.Pis.clear();
            m.PisCortado = false;
            return;
        }
        m.Pis = Cortar(linha, m_layout.Pis);
        m.Cracha = -1;
        // a record cut inside its fixed twelve digits holds part of a PIS, possibly somebody else's
        m.PisCortado = !m.Pis.isEmpty() && campoCortado(linha, m_layout.Pis);
        if (m.Pis.startsWith(QLatin1Char('0')))
            m.Pis.remove(0, 1);
    } else {
        QString cracha = Cortar(linha, m_layout.Cracha);
        const qsizetype sp = cracha.indexOf(QLatin1Char(' '));
        if (sp >= 0)
            cracha.truncate(sp);
        m.Cracha = ComoInteiro(cracha);
        m.Pis = Cortar(linha, m_layout.Pis);
        const qsizetype ps = m.Pis.indexOf(QLatin1Char(' '));
        if (ps >= 0)
            m.Pis.truncate(ps);
        // a configured field may run past a line whose end blanks were dropped; a PIS has eleven
        // digits, so fewer read at the very end of the line are a cut one
        m.PisCortado = ps < 0 && !m.Pis.isEmpty() && m.Pis.size() < 11 && campoCortado(linha, m_layout.Pis);
    }
    // A date or time field must stand whole in the line: a line cut inside "0815" would
    // otherwise read as 08:01 and file a punch at the wrong minute. It holds digits only: a blank
    // or a sign inside it ("19 2 011", "+1+22011") is damage, not a date; the AFD's fixed fields
    // are digits in every position.
    const auto numero = [this, &linha](const TCampoMarcacao& campo) -> qint64 {
        const qsizetype inicio = std::max(campo.Inicio, 1) - 1;
        if (campo.Tamanho > 0 && inicio + campo.Tamanho > linha.size())
            return -1;
        const QString texto = m_afd ? linha.mid(inicio, campo.Tamanho) : Cortar(linha, campo);
        if (texto.isEmpty() || !digitos(texto, 0, texto.size()))
            return -1;
        return ComoInteiro(texto);
    };
    qint64 ano = numero(m_layout.Ano);
    const qint64 hora = numero(m_layout.Hora);
    const qint64 minuto = numero(m_layout.Minuto);
    const qint64 dia = numero(m_layout.Dia);
    const qint64 mes = numero(m_layout.Mes);
    // a configured layout may write the year with two digits; the AFD writes all four ("0011" is
    // no year of a punch)
    if (!m_afd && ano >= 0 && ano <= 99)
        ano += 2000;
    // a real date is one the day tables hold (1900 to 2078)
    const bool ok = ano >= 1900 && ano <= 2078 && mes >= 1 && mes <= 12 && dia >= 1 && dia <= 31 && hora >= 0 &&
                    hora <= 23 && minuto >= 0 && minuto <= 59 && QDate::isValid(int(ano), int(mes), int(dia));
    if (ok) {
        m.Tipo = TMarcacao::Punch;
        m.DataHora = MinutoRelogio(QDate(int(ano), int(mes), int(dia)), QTime(int(hora), int(minuto)));
    } else {
        m.Tipo = TMarcacao::Invalid;
        m.DataHora = QDateTime();
    }
}

namespace {
// "AAAA-MM-DDThh:mm" at the 0-based position.
bool dataHoraIso(const QString& linha, qsizetype de)
{
    static const char pattern[] = "dddd-dd-ddTdd:dd";
    if (linha.size() < de + 16)
        return false;
    for (int i = 0; i < 16; ++i) {
        const QChar c = linha[de + i];
        if (pattern[i] == 'd' ? !(c >= QLatin1Char('0') && c <= QLatin1Char('9')) : c != QLatin1Char(pattern[i]))
            return false;
    }
    return true;
}

// A record other than the header, the trailer and a punch, by its type and length. Dates as
// ddmmaaaa and hhmm: type 2 (company, 299 with the names' end blanks dropped), 4 (clock set, 34),
// 5 (employee, 87 likewise), and the later clocks' 2 (317), 4 (49), 5 (106) with the
// responsible's CPF and the CRC, 6 (event, 24); any of the older ones may carry the CRC too.
// ISO date-times: 2 (331), 4 (73), 5 (118), 6 (36) and 7 (program punch, 137).
bool registroConhecido(const QString& l, QChar tipo)
{
    const qsizetype n = l.size();
    if (dataHoraIso(l, 10)) {
        switch (tipo.unicode()) {
        case u'2':
            return n == 331;
        case u'4':
            return n == 73;
        case u'5':
            return n == 118;
        case u'6':
            return n == 36;
        case u'7':
            return n == 137;
        default:
            return false;
        }
    }
    const bool crc = n >= 4 && hexa(l, n - 4, 4);
    switch (tipo.unicode()) {
    case u'2':
        return (n >= 49 && n <= 303 && digitos(l, 10, 13)) || (n == 317 && digitos(l, 10, 12) && crc);
    case u'4':
        return digitos(l, 0, 34) && (n == 34 || ((n == 38 || n == 49) && crc));
    case u'5':
        return (n >= 36 && n <= 91 && digitos(l, 10, 12)) || (n == 106 && digitos(l, 10, 12) && crc);
    case u'6':
        return n == 24 && digitos(l, 0, 24);
    default:
        return false;
    }
}
}  // namespace

bool TImportacaoMarcacoes::LinhaAfdNova(const QString& linha)
{
    // "3" (clock punch) or "7" (program punch) at 10, then "AAAA-MM-DDThh:mm" at 11
    if (linha.size() < 26 || !digitos(linha, 0, 9))
        return false;
    const QChar tipo = linha[9];
    if (tipo != QLatin1Char('3') && tipo != QLatin1Char('7'))
        return false;
    return dataHoraIso(linha, 10);
}

bool TImportacaoMarcacoes::RegistroMarcacaoAfd(const QString& linha)
{
    const QString l = semFinal(linha);
    if (l.size() != 34 && l.size() != 38)
        return false;
    return digitos(l, 0, 34) && l[9] == QLatin1Char('3') && (l.size() == 34 || hexa(l, 34, 4));
}

void TEstruturaAfd::avisar(qint64 linha, const QString& texto)
{
    if (m_avisos.size() < kMaxAvisos)
        m_avisos.append({linha, QStringLiteral("AVISO: ") + texto});
    else
        ++m_avisosDemais;
}

bool TEstruturaAfd::Linha(qint64 numero, const QString& linhaLida)
{
    const QString l = semFinal(linhaLida);
    const QChar tipo = l.size() >= 10 ? l[9] : QChar();
    const bool nsr = digitos(l, 0, 9);
    if (l.startsWith(QLatin1String("0000000001"))) {
        if (m_linhaCabecalho) {
            avisar(numero, QStringLiteral("SEGUNDO CABEÇALHO (O PRIMEIRO ESTÁ NA LINHA %1)").arg(m_linhaCabecalho));
        } else {
            m_linhaCabecalho = numero;
            // a clock that writes the company's name in UTF-8 shifts the positions after it
            m_numeroRep = NumeroRepCabecalhoAfd(l);
            if (m_numeroRep.isEmpty())
                m_numeroRep = NumeroRepCabecalhoAfd(QString::fromUtf8(Encode1252(l)));
        }
        return true;
    }
    // the trailer: the counts of types 2 to 5 (2 to 6, 2 to 7 in the later layouts), then "9"
    int contagens = 0;
    if (l.startsWith(QLatin1String("999999999")))
        for (int c = 4; c <= 6 && !contagens; ++c) {
            const qsizetype fim = 10 + 9 * c;
            if (l.size() >= fim && l.size() <= fim + 4 && digitos(l, 9, 9 * c) && l[fim - 1] == QLatin1Char('9'))
                contagens = c;
        }
    if (contagens) {
        if (m_linhaTrailer) {
            avisar(numero, QStringLiteral("SEGUNDO TRAILER (O PRIMEIRO ESTÁ NA LINHA %1)").arg(m_linhaTrailer));
            return true;
        }
        m_linhaTrailer = numero;
        for (int t = 2; t < 2 + contagens; ++t) {
            const qint64 noTrailer = l.mid(9 + (t - 2) * 9, 9).toLongLong();
            if (noTrailer != m_contagem[t])
                m_totaisTrailer += QStringLiteral("%1TIPO %2: %3 NO TRAILER, %4 NO ARQUIVO")
                                       .arg(m_totaisTrailer.isEmpty() ? QString() : QStringLiteral("; "))
                                       .arg(t)
                                       .arg(noTrailer)
                                       .arg(m_contagem[t]);
        }
        if (!m_totaisTrailer.isEmpty())
            avisar(numero, QStringLiteral("TOTAIS DO TRAILER NÃO CONFEREM (%1)").arg(m_totaisTrailer));
        return true;
    }
    // type 3 is the parser's; the others must have their own shape
    const bool reconhecido = tipo == QLatin1Char('3') || (nsr && registroConhecido(l, tipo));
    if (!reconhecido) {
        ++m_naoReconhecidas;
        // one warning for each kind of line (its type and length): a file of a layout not known
        // here says so once, not at every record
        const QString tipoLinha = QStringLiteral("%1/%2").arg(nsr ? QString(tipo) : QStringLiteral("-")).arg(l.size());
        if (!m_tiposDesconhecidos.contains(tipoLinha)) {
            m_tiposDesconhecidos.insert(tipoLinha);
            avisar(numero, QStringLiteral("LINHA NÃO RECONHECIDA: ") + trecho(l));
        }
        return false;
    }
    if (m_linhaTrailer && !m_registroAposTrailer) {
        m_registroAposTrailer = true;
        avisar(numero, QStringLiteral("REGISTRO DEPOIS DO TRAILER (TRAILER NA LINHA %1)").arg(m_linhaTrailer));
    }
    if (!nsr)
        return true;
    if (tipo >= QLatin1Char('0') && tipo <= QLatin1Char('9'))
        ++m_contagem[tipo.unicode() - u'0'];
    const qint64 n = l.left(9).toLongLong();
    if (m_nsrs.contains(n))
        avisar(numero, QStringLiteral("NSR %1 REPETIDO").arg(l.left(9)));
    else if (n < m_ultimoNsr)
        avisar(numero, QStringLiteral("NSR %1 FORA DE ORDEM (DEPOIS DO NSR %2)")
                           .arg(l.left(9), QStringLiteral("%1").arg(m_ultimoNsr, 9, 10, QLatin1Char('0'))));
    m_nsrs.insert(n);
    m_ultimoNsr = std::max(m_ultimoNsr, n);
    return true;
}

void TEstruturaAfd::Fim(qint64 ultimaLinha)
{
    // a file of punch records alone is an extract; one that has a header and no trailer was cut
    if (m_linhaCabecalho && !m_linhaTrailer)
        avisar(ultimaLinha, QStringLiteral("ARQUIVO SEM TRAILER: O ARQUIVO PODE ESTAR INCOMPLETO (CÓPIA FEITA "
                                           "ENQUANTO O RELÓGIO GRAVAVA?)"));
    // a trailer closes a whole file: without the header its beginning was lost
    if (m_linhaTrailer && !m_linhaCabecalho)
        avisar(m_linhaTrailer, QStringLiteral("ARQUIVO SEM CABEÇALHO: O INÍCIO DO ARQUIVO PODE TER SIDO PERDIDO"));
    if (m_avisosDemais > 0) {
        m_avisos.append({0, QStringLiteral("AVISO: MAIS %1 AVISOS NÃO LISTADOS").arg(m_avisosDemais)});
        m_avisosDemais = 0;
    }
}

bool LinhaIgnorada(const QString& linha)
{
    const QString t = trimControl(linha);
    return t.isEmpty() || linha.startsWith(QLatin1Char('\''));
}

// ---------------------------------------------------------------------------------------------

TArquivoMarcacoes::TArquivoMarcacoes(const QString& fileName) : m_file(fileName)
{
    if (!m_file.open(QIODevice::ReadOnly))
        throw WError(QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(fileName, m_file.errorString()));
    m_size = m_file.size();
    fill();
    if (m_buf.startsWith("\xEF\xBB\xBF")) {
        m_utf8 = true;
        m_pos = 3;
        m_consumed = 3;
    }
}

TArquivoMarcacoes::~TArquivoMarcacoes() = default;

bool TArquivoMarcacoes::fill()
{
    if (m_eof)
        return false;
    if (m_pos > 0) {
        m_buf.remove(0, m_pos);
        m_pos = 0;
    }
    const qsizetype old = m_buf.size();
    constexpr qsizetype chunk = 1 << 16;
    m_buf.resize(old + chunk);
    const qint64 n = m_file.read(m_buf.data() + old, chunk);
    if (n <= 0) {
        m_buf.resize(old);
        m_eof = true;
        if (n < 0)
            throw WError(QStringLiteral("Erro ao ler o arquivo %1: %2").arg(m_file.fileName(), m_file.errorString()));
        return false;
    }
    m_buf.resize(old + n);
    return true;
}

bool TArquivoMarcacoes::LerLinha(QString& linha)
{
    QByteArray kept;
    m_cut = false;
    const qint64 lineStart = m_consumed;
    for (;;) {
        if (m_pos >= m_buf.size()) {
            m_buf.clear();
            m_pos = 0;
            if (!fill())
                break;
        }
        const char* start = m_buf.constData() + m_pos;
        const qsizetype avail = m_buf.size() - m_pos;
        qsizetype i = 0;
        while (i < avail && start[i] != '\n' && start[i] != '\r')
            ++i;
        // keep at most MaxLineChars bytes (a UTF-8 character may need up to 4)
        const qsizetype room = qsizetype(MaxLineChars) * (m_utf8 ? 4 : 1) - kept.size();
        if (room > 0)
            kept.append(start, std::min(i, room));
        if (i > room)
            m_cut = true;
        m_pos += i;
        m_consumed += i;
        if (i == avail)
            continue;  // the line goes on in the next chunk
        const char end = start[i];
        ++m_pos;
        ++m_consumed;
        if (end == '\r') {
            if (m_pos >= m_buf.size()) {
                m_buf.clear();
                m_pos = 0;
                fill();
            }
            if (m_pos < m_buf.size() && m_buf[m_pos] == '\n') {
                ++m_pos;
                ++m_consumed;
            }
        }
        ++m_lineNo;
        linha = m_utf8 ? QString::fromUtf8(kept) : Decode1252(kept);
        if (linha.size() > MaxLineChars) {
            linha.truncate(MaxLineChars);
            m_cut = true;
        }
        return true;
    }
    if (m_consumed == lineStart)
        return false;  // end of the file
    // the last line, without an end
    ++m_lineNo;
    linha = m_utf8 ? QString::fromUtf8(kept) : Decode1252(kept);
    if (linha.size() > MaxLineChars)
        linha.truncate(MaxLineChars);
    return true;
}

// ---------------------------------------------------------------------------------------------

void LerArquivoConfiguracao(const QString& fileName, TLayoutMarcacao& layout)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw WError(QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(fileName, f.errorString()));
    QByteArray bytes = f.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    const QString text = Decode1252(bytes);
    // keys of the section, compared without regard to case
    QHash<QString, QString> values;
    bool inSection = false;
    for (QString line : text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            inSection = line.mid(1, line.size() - 2).trimmed().compare(kSecao, Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (!inSection || eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed().toLower();
        if (!values.contains(key))
            values.insert(key, line.mid(eq + 1).trimmed());
    }
    auto read = [&](const QString& key) {
        bool ok = false;
        const int v = values.value(key.toLower()).toInt(&ok);
        return ok ? v : 0;
    };
    for (int n = 2; n <= 7; ++n) {
        TCampoMarcacao* c = campoTroca(layout, n);
        c->Inicio = read(kInicial + QString::number(n));
        c->Tamanho = read(kTamanho + QString::number(n));
    }
}

void SalvarArquivoConfiguracao(const QString& fileName, const TLayoutMarcacao& layout)
{
    TLayoutMarcacao l = layout;
    QString text = QLatin1Char('[') + kSecao + QStringLiteral("]\r\n");
    for (int n = 1; n <= 8; ++n) {
        const TCampoMarcacao* c = campoTroca(l, n);
        text += kInicial + QString::number(n) + QLatin1Char('=') + QString::number(c ? c->Inicio : 0) +
                QStringLiteral("\r\n");
        text += kTamanho + QString::number(n) + QLatin1Char('=') + QString::number(c ? c->Tamanho : 0) +
                QStringLiteral("\r\n");
    }
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(Encode1252(text)) < 0 || !f.commit())
        throw WError(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(fileName, f.errorString()));
}
