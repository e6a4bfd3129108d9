// Punch-file parsing without a database: both layouts, the streaming reader's line ends and odd
// bytes, the layout exchange file, and the texts of the log and the summary.
#include "ImportarMarcacoes.h"
#include "TImportacaoMarcacoes.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

QString parsed(const TImportacaoMarcacoes& p, const QString& line, TMarcacao m = {})
{
    p.LerLinha(line, m);
    const QString kind = m.Tipo == TMarcacao::Punch     ? m.DataHora.toString(QStringLiteral("dd/MM/yyyy hh:mm"))
                         : m.Tipo == TMarcacao::Invalid ? QStringLiteral("-1")
                                                        : QStringLiteral("0");
    return QStringLiteral("%1|%2|%3").arg(m.Cracha).arg(m.Pis, kind);
}

TLayoutMarcacao badgeLayout()
{
    // "CCCCCC DDMMYY HHNN"
    TLayoutMarcacao l;
    l.Cracha = {1, 6};
    l.Dia = {8, 2};
    l.Mes = {10, 2};
    l.Ano = {12, 2};
    l.Hora = {15, 2};
    l.Minuto = {17, 2};
    return l;
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

QStringList readAll(const QString& path, TArquivoMarcacoes** keep = nullptr)
{
    TArquivoMarcacoes r(path);
    QStringList out;
    QString l;
    while (r.LerLinha(l))
        out << l;
    return out;
}

}  // namespace

TEST(ImportParser, AfdRecords)
{
    const TImportacaoMarcacoes afd(true, TLayoutMarcacao{});
    struct Case {
        const char* line;
        const char* expected;
    } cases[] = {
        {"0000000013251220180815012345678901", "-1|12345678901|25/12/2018 08:15"},
        {"0000000013251220180815001234567890", "-1|01234567890|25/12/2018 08:15"},  // one zero only
        {"0000000012251220180815012345678901", "7||0"},  // other record: badge untouched, PIS emptied
        {"0000000014251220180815012345678901", "7||0"},
        {"0000000013310220190815012345678901", "-1|12345678901|-1"},  // 31/02
        {"0000000013251220182461012345678901", "-1|12345678901|-1"},  // 24:61
        {"0000000013251320180815012345678901", "-1|12345678901|-1"},  // month 13
        {"00000000132512A0180815012345678901", "-1|12345678901|-1"},  // non-digit
        {"000000001325122018081", "-1||-1"},                          // cut short inside the minute
        {"0000000013251220180815", "-1||25/12/2018 08:15"},           // no PIS
        {"000000003", "7||0"},                                        // type at 10 missing
        {"0000000013+2122018-815012345678901", "-1|12345678901|-1"},  // a sign is no date
        // damaged records: every date and time position a digit, the year a real one
        {"000000001319 2 0110815012345678901", "-1|12345678901|-1"},  // blanks in the date
        {"0000000013+1+220110815012345678901", "-1|12345678901|-1"},  // signs in the date
        {"0000000013251200110815012345678901", "-1|12345678901|-1"},  // year 0011
        {"000000001325122018 815012345678901", "-1|12345678901|-1"},  // a blank in the hour
        {"0000000013251218990815012345678901", "-1|12345678901|-1"},  // before the first year the day tables hold
    };
    for (const Case& c : cases) {
        TMarcacao m;
        m.Cracha = 7;
        EXPECT_EQ(parsed(afd, QString::fromLatin1(c.line), m), QString::fromLatin1(c.expected)) << c.line;
    }
}

TEST(ImportParser, ConfiguredLayout)
{
    const TImportacaoMarcacoes p(false, badgeLayout());
    EXPECT_TRUE(p.TemCracha());
    struct Case {
        const char* line;
        const char* expected;
    } cases[] = {
        {"000501 020119 0801", "501||02/01/2019 08:01"},
        {"  12 3 020119 0801", "12||02/01/2019 08:01"},  // the badge stops at its first blank
        {"001A02 020119 0801", "-1||02/01/2019 08:01"},  // a letter: no badge
        {"000501 020119 2401", "501||-1"},               // hour 24
        {"000501 021319 0801", "501||-1"},               // month 13
        {"000501 310219 0801", "501||-1"},               // 31/02
        {"000501 29021\t0801", "501||-1"},
        {"000501", "501||-1"},
        {"000501 020119 080", "501||-1"},  // cut short inside the minute
        {"1234567890123456789012 020119 0801", "123456||-1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parsed(p, QString::fromLatin1(c.line)), QString::fromLatin1(c.expected)) << c.line;

    // A four-digit year stays; 19 becomes 2019; a PIS keeps its zeros.
    TLayoutMarcacao l;
    l.Pis = {1, 12};
    l.Dia = {14, 2};
    l.Mes = {17, 2};
    l.Ano = {20, 4};
    l.Hora = {25, 2};
    l.Minuto = {28, 2};
    const TImportacaoMarcacoes pis(false, l);
    EXPECT_FALSE(pis.TemCracha());
    EXPECT_EQ(parsed(pis, QStringLiteral("012345678901 02/01/2019 08:01")),
              QStringLiteral("-1|012345678901|02/01/2019 08:01"));
    EXPECT_EQ(parsed(pis, QStringLiteral("0123 5678901 02/01/0019 08:01")), QStringLiteral("-1|0123|02/01/2019 08:01"));

    // No layout at all: nothing reads.
    const TImportacaoMarcacoes none(false, TLayoutMarcacao{});
    EXPECT_EQ(parsed(none, QStringLiteral("000501 020119 0801")), QStringLiteral("-1||-1"));

    // The cut: start below 1 counts as 1, a start past the end gives nothing, trims control characters.
    EXPECT_EQ(TImportacaoMarcacoes::Cortar(QStringLiteral("\t12 \x01"), {0, 5}), QStringLiteral("12"));
    EXPECT_EQ(TImportacaoMarcacoes::Cortar(QStringLiteral("abc"), {9, 2}), QString());
    EXPECT_EQ(TImportacaoMarcacoes::Cortar(QStringLiteral("abc"), {2, 0}), QString());
    EXPECT_EQ(TImportacaoMarcacoes::Cortar(QStringLiteral("abcdef"), {5, 10}), QStringLiteral("ef"));
    EXPECT_EQ(TImportacaoMarcacoes::ComoInteiro(QStringLiteral("$1F")), -1);
    EXPECT_EQ(TImportacaoMarcacoes::ComoInteiro(QStringLiteral("-")), -1);
    EXPECT_EQ(TImportacaoMarcacoes::ComoInteiro(QStringLiteral("9223372036854775807")), 9223372036854775807LL);
    EXPECT_EQ(TImportacaoMarcacoes::ComoInteiro(QStringLiteral("9223372036854775808")), -1);
}

TEST(ImportParser, NewerAfdLayoutIsRecognised)
{
    EXPECT_TRUE(
        TImportacaoMarcacoes::LinhaAfdNova(QStringLiteral("00000000132024-05-10T08:15:00-0300123456789012ABCD")));
    EXPECT_TRUE(TImportacaoMarcacoes::LinhaAfdNova(QStringLiteral("00000000172024-05-10T08:15:00-0300123456789012")));
    EXPECT_FALSE(TImportacaoMarcacoes::LinhaAfdNova(QStringLiteral("0000000013251220180815012345678901")));
    EXPECT_FALSE(TImportacaoMarcacoes::LinhaAfdNova(QStringLiteral("00000000142024-05-10T08:15:00-0300")));
}

TEST(ImportParser, ReaderLineEndsAndBytes)
{
    QTemporaryDir dir;
    // CR LF, LF, CR alone, no final end
    EXPECT_EQ(readAll(writeFile(dir, "a.txt", "a\r\nb\nc\rd")), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(readAll(writeFile(dir, "b.txt", "a\r\n\r\nb\r\n")), (QStringList{"a", "", "b"}));
    EXPECT_EQ(readAll(writeFile(dir, "c.txt", "")), QStringList());
    // UTF-8 byte-order mark: dropped, the rest read as UTF-8
    EXPECT_EQ(readAll(writeFile(dir, "d.txt",
                                "\xEF\xBB\xBF"
                                "ab\xC3\xA7\n")),
              (QStringList{QStringLiteral("abç")}));
    // Windows-1252 above 127, NUL and Ctrl-Z kept as characters
    const QStringList cp = readAll(writeFile(dir, "e.txt", QByteArray("\xE7\x80\x81\x00z\x1A", 6)));
    ASSERT_EQ(cp.size(), 1);
    EXPECT_EQ(cp[0], QString(QStringLiteral("ç€")) + QChar(0x81) + QChar(0) + QStringLiteral("z") + QChar(0x1A));
    EXPECT_TRUE(LinhaIgnorada(QString(QChar(0x1A))));
    EXPECT_TRUE(LinhaIgnorada(QStringLiteral(" \t ")));
    EXPECT_TRUE(LinhaIgnorada(QStringLiteral("'comentário")));
    EXPECT_FALSE(LinhaIgnorada(QStringLiteral(" 1")));
    // A CR LF split across the reader's chunks still is one line end.
    QByteArray big(65535, 'x');
    big += "\r\nnext";
    const QStringList two = readAll(writeFile(dir, "f.txt", big));
    ASSERT_EQ(two.size(), 2);
    EXPECT_EQ(two[1], QStringLiteral("next"));
    // A 10 MB line is kept only up to its useful start; the next line still reads.
    QByteArray huge = "0000000013251220180815012345678901";
    huge += QByteArray(10 * 1024 * 1024, '7');
    huge += "\nlast";
    TArquivoMarcacoes r(writeFile(dir, "g.txt", huge));
    QString l;
    ASSERT_TRUE(r.LerLinha(l));
    EXPECT_EQ(l.size(), TArquivoMarcacoes::MaxLineChars);
    EXPECT_TRUE(r.LinhaCortada());
    EXPECT_TRUE(l.startsWith(QStringLiteral("0000000013251220180815012345678901")));
    ASSERT_TRUE(r.LerLinha(l));
    EXPECT_EQ(l, QStringLiteral("last"));
    EXPECT_FALSE(r.LerLinha(l));
    EXPECT_EQ(r.Posicao(), r.Tamanho());
}

TEST(ImportParser, ExchangeFile)
{
    QTemporaryDir dir;
    TLayoutMarcacao l = badgeLayout();
    l.Pis = {30, 11};
    const QString path = dir.filePath(QStringLiteral("layout.ini"));
    SalvarArquivoConfiguracao(path, l);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("[Ponto Eletronico]\r\n"
                                      "Arquivo Posicao Inicial1=0\r\nArquivo Posicao Tamanho1=0\r\n"
                                      "Arquivo Posicao Inicial2=1\r\nArquivo Posicao Tamanho2=6\r\n"
                                      "Arquivo Posicao Inicial3=8\r\nArquivo Posicao Tamanho3=2\r\n"
                                      "Arquivo Posicao Inicial4=10\r\nArquivo Posicao Tamanho4=2\r\n"
                                      "Arquivo Posicao Inicial5=12\r\nArquivo Posicao Tamanho5=2\r\n"
                                      "Arquivo Posicao Inicial6=15\r\nArquivo Posicao Tamanho6=2\r\n"
                                      "Arquivo Posicao Inicial7=17\r\nArquivo Posicao Tamanho7=2\r\n"
                                      "Arquivo Posicao Inicial8=0\r\nArquivo Posicao Tamanho8=0\r\n"));
    // Read back over another layout: badge, day, month, year, hour and minute come back, PIS stays.
    TLayoutMarcacao back;
    back.Pis = {2, 3};
    back.Cracha = {50, 50};
    LerArquivoConfiguracao(path, back);
    EXPECT_EQ(back.Cracha.Inicio, 1);
    EXPECT_EQ(back.Cracha.Tamanho, 6);
    EXPECT_EQ(back.Minuto.Inicio, 17);
    EXPECT_EQ(back.Pis.Inicio, 2);
    EXPECT_EQ(back.Pis.Tamanho, 3);

    // Only keys 2..7, other case, blanks around "=", LF ends; a missing key reads 0.
    const QString partial = writeFile(dir, "p.ini",
                                      "[ponto eletronico]\n arquivo posicao inicial2 = 1 \nARQUIVO POSICAO TAMANHO2=6\n"
                                      "Arquivo Posicao Inicial3=8\n");
    TLayoutMarcacao q;
    q.Dia.Tamanho = 9;
    LerArquivoConfiguracao(partial, q);
    EXPECT_EQ(q.Cracha.Inicio, 1);
    EXPECT_EQ(q.Cracha.Tamanho, 6);
    EXPECT_EQ(q.Dia.Inicio, 8);
    EXPECT_EQ(q.Dia.Tamanho, 0);
}

TEST(ImportParser, LogAndSummaryTexts)
{
    TMarcacao m;
    m.Pis = QStringLiteral("12345678901");
    m.Tipo = TMarcacao::Punch;
    m.DataHora = QDateTime(QDate(2019, 1, 2), QTime(8, 1));
    EXPECT_EQ(LinhaResultado(m, TextoStatus(1, QStringLiteral("Ana"), {})),
              QStringLiteral(" 12345678901   02/01/2019 08:01    Ana: ENTRADA OK"));
    m.Cracha = 501;
    m.Tipo = TMarcacao::Invalid;
    EXPECT_EQ(LinhaResultado(m, QStringLiteral("x: DATA/HORA INVÁLIDA")),
              QStringLiteral("         501   29/12/1899 00:00    x: DATA/HORA INVÁLIDA"));
    m.Cracha = 1234567890123LL;
    EXPECT_TRUE(LinhaResultado(m, QString()).startsWith(QStringLiteral("1234567890123   ")));

    struct Case {
        int status;
        const char* text;
    } cases[] = {{1, "Ana: ENTRADA OK"},
                 {2, "Ana: SAIDA OK"},
                 {3, "Ana: MARCAÇÃO FORA DA FAIXA"},
                 {4, "CRACHÁ INVÁLIDO"},
                 {5, ""},
                 {6, ""},
                 {7, "Ana: MARCAÇÃO JÁ IMPORTADA"},
                 {8, "PIS INVÁLIDO"},
                 {9, ""},
                 {20, "linha: ERRO>falhou"}};
    for (const Case& c : cases)
        EXPECT_EQ(TextoStatus(c.status, QStringLiteral("Ana"), QStringLiteral("linha"), QStringLiteral("falhou")),
                  QString::fromUtf8(c.text));

    TResultadoImportacao r;
    r.Validas = 3;
    r.Ignoradas = 2;
    EXPECT_EQ(Conclusao(r), (QStringList{ImportacaoTextos::ComoFicaram, QStringLiteral("TOTAL DE MARCAÇÕES: 5"),
                                         QStringLiteral("TOTAL DE MARCAÇÕES VÁLIDAS: 3"),
                                         QStringLiteral("TOTAL DE MARCAÇÕES IGNORADAS: 2")}));
    r.Datas = QStringList{QStringLiteral("03/01/2019"), QStringLiteral("02/01/2019")};
    EXPECT_EQ(Conclusao(r).mid(4), (QStringList{QString(), QStringLiteral("DATAS IMPORTADAS:"),
                                                QStringLiteral("03/01/2019"), QStringLiteral("02/01/2019")}));
}
