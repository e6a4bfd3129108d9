// Files that are no AFD, the newer layout whatever the AFD box says, damaged AFDs, a PIS cut
// short, the summary a clerk acts on, a badge field from position 0, one layout row per group,
// and the wizard's side of all of it, offscreen.
#include "ImportSupport.h"
#include "TestSessao.h"
#include "TfrmImportacaoMarcacoes.h"
#include "WindowTestSupport.h"

#include "CarriedScripts.h"
#include "PgConnection.h"
#include "TWComboFile.h"
#include "TWWizard.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QLabel>

using testui::Controle;

using namespace importtest;

namespace {

QByteArray at(int nsr, const QString& pis, int day, int hour, int minute = 0)
{
    return afdPunch(nsr, pis, QDateTime(QDate(2019, 1, day), QTime(hour, minute))) + "\r\n";
}

// The trailer with the counts of records of types 2 to 5.
QByteArray trailer(int n2, int n3, int n4 = 0, int n5 = 0)
{
    QByteArray out("999999999");
    for (int n : {n2, n3, n4, n5})
        out += QByteArray::number(n).rightJustified(9, '0');
    return out + "9\r\n";
}

// An ACJEF as this program writes it: header, schedule records (type 2, 30 positions) and day
// records (type 3, 91 positions), then the trailer.
QByteArray acjef()
{
    QByteArray f = "000000001"
                   "1"
                   "1" +
                   QByteArray(14, '1') + QByteArray(12, '0') + QByteArray("EMPRESA TESTE").leftJustified(150, ' ') +
                   "01012019"
                   "31012019"
                   "010220191200\r\n";
    f += "000000002"
         "2"
         "0001"
         "0800"
         "1200"
         "1300"
         "1700"
         "\r\n";
    for (int d = 2; d <= 4; ++d)
        f += QByteArray("00000000") + QByteArray::number(d + 1) + "3" + "0" + P1.toLatin1() +
             QByteArray::number(d).rightJustified(2, '0') + "012019" + "0800" + "0001" + "0800" + "0000" +
             QByteArray(45, '0') + "\r\n";
    return f + "999999999000000005\r\n";
}

void insertLayout(PgConnection& db, const QString& columns, const QString& values)
{
    db.exec(QStringLiteral("INSERT INTO dbo.configponto (cfgp_grupo, %1) VALUES (1000, %2)").arg(columns, values));
}

}  // namespace

class ImportStructure : public ImportSuite {
protected:
    void TearDown() override
    {
        db().exec(QStringLiteral("DELETE FROM dbo.configponto WHERE cfgp_grupo = 1000"));
        ImportSuite::TearDown();
    }
    // Refused by the check and by the import, with nothing stored.
    void expectRefused(const TParametrosImportacao& p, const QString& message, const char* name)
    {
        const TResultadoVerificacao check = VerificarArquivo(p);
        EXPECT_EQ(check.Recusa, message) << name;
        EXPECT_EQ(check.Mensagens, QStringList{message}) << name;
        try {
            import(p);
            ADD_FAILURE() << name << " was imported";
        } catch (const WError& e) {
            EXPECT_EQ(e.message(), message) << name;
        }
        EXPECT_EQ(count(QStringLiteral("true")), 0) << name;
        EXPECT_FALSE(TDescDsrBracket::tableExists(db())) << name;
    }
};

TEST_F(ImportStructure, FilesThatAreNotAnAfdAreRefused)
{
    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"acjef.txt", acjef()},
        // a PDF whose stream happens to have "3" in column 10 and a date after it
        {"pdf.txt", "%PDF-1.4\r\n1 0 obj  3251220180815 endobj\r\nstream   3251220180815xx\r\n%%EOF\r\n"},
        {"program.txt", "int main()\r\n{  return3251220180815;\r\n}\r\n"},
    };
    for (const Case& c : cases) {
        TParametrosImportacao p = params(writeFile(QString::fromLatin1(c.name), c.bytes));
        p.Inicio = QDate();  // no bounds: impossible dates would otherwise be stored
        p.Termino = QDate();
        expectRefused(p, ImportacaoTextos::NaoAfd, c.name);
    }
    EXPECT_TRUE(ImportacaoTextos::NaoAfd.startsWith(QStringLiteral("O arquivo não é um AFD")));

    // The 595 variant: each punch record carries a four-character CRC.
    const QByteArray crc = afdHeader() + "\r\n" + afdPunch(2, P1, QDateTime(QDate(2019, 1, 2), QTime(8, 0))) +
                           "1A2B\r\n" + afdPunch(3, P2, QDateTime(QDate(2019, 1, 2), QTime(8, 1))) + "ffe0\r\n" +
                           trailer(0, 2);
    const QString path = writeFile(QStringLiteral("595.txt"), crc);
    EXPECT_TRUE(VerificarArquivo(params(path)).Mensagens.isEmpty());
    EXPECT_EQ(import(params(path)).Validas, 2);
    expectInvariants();
}

TEST_F(ImportStructure, NewerLayoutIsRefusedWhateverTheAfdBox)
{
    // a configured layout that would read dates out of the newer records
    insertLayout(db(),
                 QStringLiteral("cfgp_ipis, cfgp_tpis, cfgp_iano, cfgp_tano, cfgp_imes, cfgp_tmes, cfgp_idia, "
                                "cfgp_tdia, cfgp_ihora, cfgp_thora, cfgp_iminuto, cfgp_tminuto"),
                 QStringLiteral("35, 12, 11, 4, 16, 2, 19, 2, 22, 2, 25, 2"));
    const QByteArray nova = afdHeader() + "\r\n00000000132019-01-02T08:00:00-0300012345678901ABCD\r\n"
                                          "00000000132019-01-02T12:00:00-0300012345678901ABCD\r\n";
    const QString path = writeFile(QStringLiteral("671.txt"), nova);
    expectRefused(params(path, false), ImportacaoTextos::AfdNovo, "671 with the box unticked");
    expectRefused(params(path, true), ImportacaoTextos::AfdNovo, "671 with the box ticked");

    // what is plainly an AFD of the 1510 layout, and what is not
    EXPECT_TRUE(
        ArquivoPareceAfd(writeFile(QStringLiteral("a.txt"), afdFile({P1}, QDate(2019, 1, 2), QDate(2019, 1, 2)))));
    EXPECT_TRUE(ArquivoPareceAfd(writeFile(QStringLiteral("b.txt"), at(5, P1, 2, 8) + at(6, P1, 2, 12))));
    EXPECT_FALSE(ArquivoPareceAfd(path));
    EXPECT_FALSE(ArquivoPareceAfd(writeFile(QStringLiteral("c.txt"), acjef())));
    EXPECT_FALSE(ArquivoPareceAfd(writeFile(QStringLiteral("d.txt"), "000501 160119 0800\r\n000502 160119 0800\r\n")));
}

TEST_F(ImportStructure, DamagedAfdIsImportedWithWarnings)
{
    const QByteArray h = afdHeader() + "\r\n";
    const QByteArray shifted = afdPunch(9, P2, QDateTime(QDate(2019, 1, 3), QTime(8, 0))).mid(1) + "\r\n";
    struct Case {
        const char* name;
        QByteArray bytes;
        int validas;         // punches filed
        QStringList avisos;  // "line|text"
        qint64 naoLidas;
    } cases[] = {
        {"sound", h + at(2, P1, 2, 8) + at(3, P1, 2, 12) + trailer(0, 2), 2, {}, 0},
        {"punches alone", at(2, P1, 2, 8) + at(3, P1, 2, 12), 2, {}, 0},
        {"no trailer",
         h + at(2, P1, 2, 8) + at(3, P1, 2, 12),
         2,
         {"3|AVISO: ARQUIVO SEM TRAILER: O ARQUIVO PODE ESTAR INCOMPLETO (CÓPIA FEITA ENQUANTO O RELÓGIO GRAVAVA?)"},
         0},
        {"NSR out of order",
         h + at(2, P1, 2, 8) + at(4, P1, 2, 12) + at(3, P1, 2, 13) + trailer(0, 3),
         3,
         {"4|AVISO: NSR 000000003 FORA DE ORDEM (DEPOIS DO NSR 000000004)"},
         0},
        {"NSR repeated",
         h + at(2, P1, 2, 8) + at(3, P1, 2, 12) + at(3, P1, 2, 13) + trailer(0, 3),
         3,
         {"4|AVISO: NSR 000000003 REPETIDO"},
         0},
        {"second header",
         h + at(2, P1, 2, 8) + h + at(3, P1, 2, 12) + trailer(0, 2),
         2,
         {"3|AVISO: SEGUNDO CABEÇALHO (O PRIMEIRO ESTÁ NA LINHA 1)"},
         0},
        {"records after the trailer",
         h + at(2, P1, 2, 8) + trailer(0, 1) + at(3, P1, 2, 12) + at(4, P1, 2, 13),
         3,
         {"4|AVISO: REGISTRO DEPOIS DO TRAILER (TRAILER NA LINHA 3)"},
         0},
        {"trailer counts",
         h + at(2, P1, 2, 8) + at(3, P1, 2, 12) + trailer(1, 5),
         2,
         {"4|AVISO: TOTAIS DO TRAILER NÃO CONFEREM (TIPO 2: 1 NO TRAILER, 0 NO ARQUIVO; TIPO 3: 5 NO TRAILER, 2 NO "
          "ARQUIVO)"},
         0},
        {"record shifted one column",
         h + at(2, P1, 2, 8) + shifted + at(10, P1, 2, 12) + trailer(0, 3),
         2,
         {"3|AVISO: LINHA NÃO RECONHECIDA: " + QString::fromLatin1(shifted.trimmed()),
          "5|AVISO: TOTAIS DO TRAILER NÃO CONFEREM (TIPO 3: 3 NO TRAILER, 2 NO ARQUIVO)"},
         1},
        {"unknown record type",
         h + at(2, P1, 2, 8) + "0000000036020120190800\r\n" + at(4, P1, 2, 12) + trailer(0, 2),
         2,
         {"3|AVISO: LINHA NÃO RECONHECIDA: 0000000036020120190800"},
         1},
    };
    for (const Case& c : cases) {
        db().exec(QStringLiteral("DELETE FROM dbo.marcacoes"));
        buildDays(QStringLiteral("SELECT func_ind FROM dbo.funcionarios"));
        const QString path = writeFile(QStringLiteral("damaged.txt"), c.bytes);
        const TResultadoVerificacao check = VerificarArquivo(params(path));
        QStringList avisos;
        for (qsizetype i = 0; i < check.Mensagens.size(); ++i)
            avisos << QStringLiteral("%1|%2").arg(check.Linhas.value(i)).arg(check.Mensagens[i]);
        EXPECT_EQ(avisos, c.avisos) << c.name;
        EXPECT_EQ(check.Avisos, c.avisos.size()) << c.name;
        EXPECT_FALSE(check.ReferenciasInvalidas) << c.name;
        EXPECT_EQ(check.Problemas(), !c.avisos.isEmpty()) << c.name;
        EXPECT_EQ(check.LinhasNaoLidas, c.naoLidas) << c.name;
        // what is readable is imported all the same
        const TResultadoImportacao r = import(params(path));
        EXPECT_EQ(r.Validas, c.validas) << c.name;
        EXPECT_EQ(r.LinhasNaoLidas, c.naoLidas) << c.name;
        EXPECT_EQ(Conclusao(r).contains(
                      QStringLiteral("LINHAS NÃO LIDAS: %1 (veja a verificação do arquivo)").arg(c.naoLidas)),
                  c.naoLidas > 0)
            << c.name;
        expectInvariants();
    }

    // A file of junk lines of as many kinds lists a hundred of them and says how many more there are.
    QByteArray junk = at(1, P1, 2, 8);
    for (int i = 0; i < 150; ++i)
        junk += "lixo " + QByteArray(i + 1, 'x') + "\r\n";
    const TResultadoVerificacao many = VerificarArquivo(params(writeFile(QStringLiteral("junk.txt"), junk)));
    ASSERT_EQ(many.Mensagens.size(), 101);
    EXPECT_EQ(many.Mensagens.last(), QStringLiteral("AVISO: MAIS 50 AVISOS NÃO LISTADOS"));
    EXPECT_EQ(many.LinhasNaoLidas, 150);
}

// A sound file straight from a clock of the later layout: company, employees, clock set and
// event records with the responsible's CPF and the CRC beside the punches, no header nor trailer.
TEST_F(ImportStructure, LaterClockFileIsSound)
{
    QFile f(QStringLiteral(TK_AFD595));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray registros = f.readAll();
    const QString path = writeFile(QStringLiteral("595.txt"), registros);
    EXPECT_TRUE(ArquivoPareceAfd(path));
    const TResultadoVerificacao check = VerificarArquivo(params(path));
    EXPECT_TRUE(check.Mensagens.isEmpty()) << check.Mensagens.join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(check.Avisos, 0);
    EXPECT_EQ(check.LinhasNaoLidas, 0);
    EXPECT_EQ(check.Registros, 16);
    EXPECT_FALSE(check.Problemas());
    const TResultadoImportacao r = import(params(path));
    EXPECT_EQ(r.Validas, 16);
    EXPECT_EQ(r.LinhasNaoLidas, 0);
    EXPECT_FALSE(Conclusao(r).join(QLatin1Char('\n')).contains(QStringLiteral("NÃO LIDAS")));
    expectInvariants();

    // Its trailer counts types 2 to 6; the trailer without the header says the beginning is lost.
    QByteArray t("999999999");
    for (int n : {1, 16, 1, 2, 2})
        t += QByteArray::number(n).rightJustified(9, '0');
    t += "9\r\n";
    const TResultadoVerificacao semCabecalho =
        VerificarArquivo(params(writeFile(QStringLiteral("t.txt"), registros + t)));
    EXPECT_EQ(semCabecalho.Mensagens,
              QStringList{QStringLiteral("AVISO: ARQUIVO SEM CABEÇALHO: O INÍCIO DO ARQUIVO PODE TER SIDO PERDIDO")});
    EXPECT_EQ(semCabecalho.Linhas, QList<qint64>{23});
    EXPECT_TRUE(semCabecalho.Problemas());
    const TResultadoVerificacao inteiro =
        VerificarArquivo(params(writeFile(QStringLiteral("h.txt"), afdHeader() + "\r\n" + registros + t)));
    EXPECT_TRUE(inteiro.Mensagens.isEmpty()) << inteiro.Mensagens.join(QStringLiteral(" / ")).toStdString();
}

// The records of both layouts by type and length; what is unknown is told once per kind of line.
TEST(AfdStructure, RecordsOfBothLayoutsAndUnknownLinesOncePerKind)
{
    const QString iso = QStringLiteral("2019-01-02T08:00:00-0300");
    auto registro = [](int nsr, char tipo, const QString& inicio, int tamanho, QChar resto = QLatin1Char('0')) {
        return (QStringLiteral("%1").arg(nsr, 9, 10, QLatin1Char('0')) + QLatin1Char(tipo) + inicio)
            .leftJustified(tamanho, resto);
    };
    struct Caso {
        const char* nome;
        QString linha;
        bool conhecido;
    };
    const QString d = QStringLiteral("020120190800");
    const QList<Caso> casos{
        {"company", registro(2, '2', d + "1" + QString(26, '1') + "PADARIA", 299, QLatin1Char(' ')), true},
        {"company, its blanks dropped", registro(2, '2', d + "1" + QString(26, '1') + "PADARIA", 56), true},
        {"company with CPF and CRC", registro(2, '2', d, 313) + "1A2B", true},
        {"clock set", registro(2, '4', d + d, 34), true},
        {"clock set with CRC", registro(2, '4', d + d, 34) + "ffe0", true},
        {"clock set with CPF and CRC", registro(2, '4', d + d, 45) + "ABCD", true},
        {"clock set with letters for its CRC", registro(2, '4', d + d, 49, QLatin1Char('X')), false},
        {"employee", registro(2, '5', d + "I012345678901ANA", 87, QLatin1Char(' ')).trimmed(), true},
        {"employee with CPF and CRC", registro(2, '5', d + "I012345678901ANA", 102, QLatin1Char(' ')) + "0F0F", true},
        {"event", registro(2, '6', d + "01", 24), true},
        {"event too long", registro(2, '6', d + "01", 25), false},
        {"company, ISO", registro(2, '2', iso, 331), true},
        {"clock set, ISO", registro(2, '4', iso + iso, 73), true},
        {"employee, ISO", registro(2, '5', iso, 118), true},
        {"event, ISO", registro(2, '6', iso + "01", 36), true},
        {"program punch, ISO", registro(2, '7', iso, 137), true},
        {"event, ISO, cut", registro(2, '6', iso, 30), false},
        {"type 8", registro(2, '8', d, 24), false},
    };
    for (const Caso& c : casos) {
        TEstruturaAfd e;
        EXPECT_EQ(e.Linha(1, c.linha), c.conhecido) << c.nome << " " << c.linha.size();
        e.Fim(1);
        EXPECT_EQ(e.Avisos().size(), c.conhecido ? 0 : 1) << c.nome;
    }
    // the ISO layout's header and trailer (counts of types 2 to 7)
    TEstruturaAfd nova;
    EXPECT_TRUE(nova.Linha(1, registro(0, '1', QStringLiteral("1"), 302)));
    EXPECT_TRUE(nova.Linha(2, registro(1, '2', iso, 331)));
    EXPECT_TRUE(
        nova.Linha(3, QStringLiteral("999999999") + QStringLiteral("000000001") + QString(45, QLatin1Char('0')) + "9"));
    nova.Fim(3);
    EXPECT_TRUE(nova.Avisos().isEmpty()) << nova.Avisos().value(0).Texto.toStdString();

    // three unknown lines of one kind and one of another: two warnings, four lines not read
    TEstruturaAfd e;
    for (int i = 1; i <= 3; ++i)
        EXPECT_FALSE(e.Linha(i, registro(i, '8', d, 30)));
    EXPECT_FALSE(e.Linha(4, registro(4, '8', d, 31)));
    EXPECT_TRUE(e.Linha(5, registro(5, '6', d + "01", 24)));
    e.Fim(5);
    ASSERT_EQ(e.Avisos().size(), 2);
    EXPECT_EQ(e.Avisos()[0].Linha, 1);
    EXPECT_EQ(e.Avisos()[1].Linha, 4);
    EXPECT_TRUE(e.Avisos()[0].Texto.startsWith(QStringLiteral("AVISO: LINHA NÃO RECONHECIDA: 000000001802012019")));
    EXPECT_EQ(e.NaoReconhecidas(), 4);
}

TEST_F(ImportStructure, CutPisIsNoPis)
{
    // the copy was taken while the clock wrote the third record: it ends inside the PIS
    const QByteArray whole = at(1, P1, 7, 8) + at(2, P2, 7, 8) + at(3, P1, 7, 12);
    const QByteArray cut = whole.left(whole.size() - 2 - 5);
    const QString cutPath = writeFile(QStringLiteral("cut.txt"), cut);
    EXPECT_EQ(VerificarArquivo(params(cutPath)).Mensagens, QStringList{QStringLiteral("PIS INVÁLIDO: 123456")});
    QStringList log;
    const TResultadoImportacao r = import(params(cutPath), &log);
    EXPECT_EQ(r.Validas, 2);
    EXPECT_EQ(r.Ignoradas, 1);
    EXPECT_EQ(log.last(), QStringLiteral("      123456   07/01/2019 12:00    PIS INVÁLIDO"));
    EXPECT_EQ(count(QStringLiteral("true")), 2) << "the cut record stored a row";
    // the whole file later files the punch; nothing of the cut one is left behind
    EXPECT_EQ(import(params(writeFile(QStringLiteral("whole.txt"), whole))).Validas, 1);
    EXPECT_EQ(count(QStringLiteral("true")), 3);
    EXPECT_EQ(count(QStringLiteral("mrc_func IS NULL")), 0);
    expectInvariants();

    // A configured layout whose PIS field ends the line: fewer than eleven digits at the end are a cut PIS.
    db().exec(QStringLiteral("DELETE FROM dbo.marcacoes"));
    buildDays(QStringLiteral("SELECT func_ind FROM dbo.funcionarios"));
    insertLayout(db(),
                 QStringLiteral("cfgp_idia, cfgp_tdia, cfgp_imes, cfgp_tmes, cfgp_iano, cfgp_tano, cfgp_ihora, "
                                "cfgp_thora, cfgp_iminuto, cfgp_tminuto, cfgp_ipis, cfgp_tpis"),
                 QStringLiteral("1, 2, 3, 2, 5, 2, 8, 2, 10, 2, 13, 12"));
    const QString cfg = writeFile(QStringLiteral("cfg.txt"), "070119 0800 12345678901\r\n070119 1200 1234567\r\n"
                                                             "070119 1300 012345678901\r\n");
    EXPECT_EQ(VerificarArquivo(params(cfg, false)).Mensagens, QStringList{QStringLiteral("PIS INVÁLIDO: 1234567")});
    EXPECT_EQ(import(params(cfg, false)).Validas, 2);
    EXPECT_EQ(count(QStringLiteral("mrc_pis = '1234567'")), 0);
    expectInvariants();
}

TEST_F(ImportStructure, SummaryTellsWhatToDo)
{
    const QByteArray f = afdHeader() + "\r\n" + at(2, P1, 7, 8) + at(3, QStringLiteral("11111111111"), 7, 8) +
                         at(4, QStringLiteral("22222222222"), 7, 8) + at(5, QStringLiteral("11111111111"), 7, 12) +
                         "0000000063310220190800012345678901\r\n" + at(7, P1, 7, 12) + trailer(0, 6);
    const QString path = writeFile(QStringLiteral("s.txt"), f);
    // every message carries the line it was first met on
    const TResultadoVerificacao check = VerificarArquivo(params(path));
    EXPECT_EQ(check.Mensagens,
              (QStringList{QStringLiteral("PIS INVÁLIDO: 11111111111"), QStringLiteral("PIS INVÁLIDO: 22222222222"),
                           QStringLiteral("DATA/HORA INVÁLIDA: 0000000063310220190800012345678901")}));
    EXPECT_EQ(check.Linhas, (QList<qint64>{3, 4, 6}));

    TResultadoImportacao r = import(params(path));
    EXPECT_EQ(
        Conclusao(r),
        (QStringList{ImportacaoTextos::ComoFicaram, QStringLiteral("TOTAL DE MARCAÇÕES: 5"),
                     QStringLiteral("TOTAL DE MARCAÇÕES VÁLIDAS: 2"), QStringLiteral("TOTAL DE MARCAÇÕES IGNORADAS: 3"),
                     QStringLiteral("   3 de PIS inválido"), QStringLiteral("   0 ignoradas por outros motivos"),
                     QStringLiteral("PIS INVÁLIDO: 2 (dígito verificador errado, PIS cortado ou ilegível: "
                                    "confira o PIS cadastrado no relógio)"),
                     QStringLiteral("LINHAS NÃO LIDAS: 1 (veja a verificação do arquivo)"), QString(),
                     QStringLiteral("DATAS IMPORTADAS:"), QStringLiteral("07/01/2019")}));
    r = import(params(path));
    EXPECT_EQ(
        Conclusao(r).mid(3, 4),
        (QStringList{QStringLiteral("TOTAL DE MARCAÇÕES IGNORADAS: 5"), QStringLiteral("   2 já importadas"),
                     QStringLiteral("   3 de PIS inválido"), QStringLiteral("   0 ignoradas por outros motivos")}));

    // by badge: the badges nobody holds
    insertLayout(db(),
                 QStringLiteral("cfgp_icracha, cfgp_tcracha, cfgp_idia, cfgp_tdia, cfgp_imes, cfgp_tmes, cfgp_iano, "
                                "cfgp_tano, cfgp_ihora, cfgp_thora, cfgp_iminuto, cfgp_tminuto"),
                 QStringLiteral("1, 6, 8, 2, 10, 2, 12, 2, 15, 2, 17, 2"));
    const QString badges = writeFile(QStringLiteral("b.txt"), "000501 160119 0800\r\n000777 160119 0800\r\n"
                                                              "000777 160119 1200\r\n000778 160119 0800\r\n");
    const QStringList porCracha = Conclusao(import(params(badges, false)));
    EXPECT_EQ(porCracha.mid(3, 3),
              (QStringList{QStringLiteral("TOTAL DE MARCAÇÕES IGNORADAS: 3"), QStringLiteral("   3 de crachá inválido"),
                           QStringLiteral("   0 ignoradas por outros motivos")}));
    EXPECT_TRUE(porCracha.contains(
        QStringLiteral("CRACHÁ INVÁLIDO: 2 (associe o crachá ao funcionário e importe o arquivo novamente)")));
    expectInvariants();
}

TEST_F(ImportStructure, BadgeFieldFromPositionZeroIsABadgeField)
{
    // start 0 with a length: the parser cuts from position 1, the check and the import read a badge
    insertLayout(db(),
                 QStringLiteral("cfgp_icracha, cfgp_tcracha, cfgp_idia, cfgp_tdia, cfgp_imes, cfgp_tmes, cfgp_iano, "
                                "cfgp_tano, cfgp_ihora, cfgp_thora, cfgp_iminuto, cfgp_tminuto"),
                 QStringLiteral("0, 6, 8, 2, 10, 2, 12, 2, 15, 2, 17, 2"));
    const QString path = writeFile(QStringLiteral("b0.txt"), "000501 160119 0800\r\n000777 160119 0800\r\n");
    EXPECT_EQ(VerificarArquivo(params(path, false)).Mensagens, QStringList{QStringLiteral("CRACHÁ INVÁLIDO: 777")});
    QStringList log;
    const TResultadoImportacao r = import(params(path, false), &log);
    EXPECT_EQ(r.Validas, 1);
    EXPECT_EQ(log, (QStringList{QStringLiteral("         501   16/01/2019 08:00    Ana Teste: ENTRADA OK"),
                                QStringLiteral("         777   16/01/2019 08:00    CRACHÁ INVÁLIDO")}));
    EXPECT_EQ(count(QStringLiteral("mrc_cracha = 777 AND mrc_status = 4")), 1);
    expectInvariants();
}

TEST_F(ImportStructure, OneLayoutRowPerGroup)
{
    // a database from before the index, where two first saves at once stored two rows
    db().exec(QStringLiteral("DROP INDEX IF EXISTS dbo.ix_configponto"));
    insertLayout(db(), QStringLiteral("cfgp_icracha, cfgp_tcracha"), QStringLiteral("1, 6"));
    insertLayout(db(), QStringLiteral("cfgp_icracha, cfgp_tcracha"), QStringLiteral("2, 7"));
    const int lowest =
        db().scalar(QStringLiteral("SELECT min(cfgp_ind) FROM dbo.configponto WHERE cfgp_grupo = 1000")).toInt();
    // the tables script, as every upgrade runs it
    const QString text = CarriedScriptText(QStringLiteral("sqlscript_tables"));
    ASSERT_FALSE(text.isEmpty());
    QStringList batch;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.left(5).toUpper() == QLatin1String("PRINT"))
            continue;
        if (line.toUpper() == QLatin1String("GO")) {
            if (!batch.join(QString()).trimmed().isEmpty())
                db().exec(batch.join(QLatin1Char('\n')));
            batch.clear();
            continue;
        }
        batch << raw;
    }
    if (!batch.join(QString()).trimmed().isEmpty())
        db().exec(batch.join(QLatin1Char('\n')));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT string_agg(cfgp_ind || ':' || cfgp_icracha, ',') FROM dbo.configponto "
                                         "WHERE cfgp_grupo = 1000"))
                  .toString(),
              QStringLiteral("%1:1").arg(lowest));
    try {
        insertLayout(db(), QStringLiteral("cfgp_icracha"), QStringLiteral("3"));
        ADD_FAILURE() << "a second layout row of the group was stored";
    } catch (const WError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("ix_configponto"))) << e.message().toStdString();
    }
    // another group has its own row
    db().exec(QStringLiteral(
        "INSERT INTO dbo.grupos (gru_ind, gru_descricao) VALUES (1999, 'Outro') ON CONFLICT DO NOTHING"));
    db().exec(QStringLiteral("INSERT INTO dbo.configponto (cfgp_grupo) VALUES (1999)"));
    db().exec(QStringLiteral("DELETE FROM dbo.grupos WHERE gru_ind = 1999"));
}

// ---------------------------------------------------------------------------------------------

class ImportStructureWizard : public ImportStructure {
protected:
    void SetUp() override
    {
        app();
        ImportStructure::SetUp();
    }
    TfrmImportacaoMarcacoes* open(const QString& file, bool afd, const QString& logs = {})
    {
        sessao.Conn = &db();
        sessao.Grupo = Group;
        sessao.Ap1 = Period1;
        sessao.Ap2 = Period2;
        TImportacaoOpcoes opcoes;
        opcoes.PastaLogs = logs;
        auto* w = new TfrmImportacaoMarcacoes(sessao, opcoes);
        Controle<TWComboFile>(w, "edArquivo")->setFileName(file);
        Controle<QCheckBox>(w, "cbIsAfd")->setChecked(afd);
        w->show();
        return w;
    }
    void next(TfrmImportacaoMarcacoes* w) { Controle<TWWizard>(w, "WWizard1")->btAvancar()->click(); }
    TTestSessao sessao;
};

TEST_F(ImportStructureWizard, RefusedFilesNeverReachTheSummary)
{
    insertLayout(db(),
                 QStringLiteral("cfgp_icracha, cfgp_tcracha, cfgp_idia, cfgp_tdia, cfgp_imes, cfgp_tmes, cfgp_iano, "
                                "cfgp_tano, cfgp_ihora, cfgp_thora, cfgp_iminuto, cfgp_tminuto"),
                 QStringLiteral("1, 6, 8, 2, 10, 2, 12, 2, 15, 2, 17, 2"));
    struct Case {
        const char* name;
        QByteArray bytes;
        bool afd;
        QString message;
    } cases[] = {
        {"acjef.txt", acjef(), true, ImportacaoTextos::NaoAfd},
        {"671.txt", afdHeader() + "\r\n00000000132019-01-02T08:00:00-0300012345678901ABCD\r\n", false,
         ImportacaoTextos::AfdNovo},
    };
    for (const Case& c : cases) {
        testui::Messages box;
        QPointer<TfrmImportacaoMarcacoes> w = open(writeFile(QString::fromLatin1(c.name), c.bytes), c.afd);
        next(w);
        next(w);
        ASSERT_EQ(Controle<QStackedWidget>(w, "Notebook")->currentIndex(), 2) << c.name;
        ASSERT_EQ(Controle<QListWidget>(w, "edResultado")->count(), 1) << c.name;
        EXPECT_EQ(Controle<QListWidget>(w, "edResultado")->item(0)->text(), c.message) << c.name;
        next(w);
        EXPECT_EQ(Controle<QStackedWidget>(w, "Notebook")->currentIndex(), 2) << c.name;
        EXPECT_FALSE(w->Importado()) << c.name;
        EXPECT_EQ(box.texts, QStringList{c.message}) << c.name;
        EXPECT_EQ(count(QStringLiteral("true")), 0) << c.name;
        w->close();
    }
}

TEST_F(ImportStructureWizard, FocusChainStartsOnTheWizardBar)
{
    // on opening the focus is on "Avançar >" (Enter goes on), and Tab then reaches the page
    QPointer<TfrmImportacaoMarcacoes> w = open(writeFile(QStringLiteral("f.txt"), "000501 160119 0800\r\n"), false);
    QWidget* first = w->nextInFocusChain();
    while (first != w && !(first->isVisible() && first->isEnabled() && (first->focusPolicy() & Qt::TabFocus)))
        first = first->nextInFocusChain();
    EXPECT_EQ(first, Controle<TWWizard>(w, "WWizard1")->btAvancar());
    w->close();
}

TEST_F(ImportStructureWizard, PlainAfdWithTheBoxUntickedIsOfferedTheBox)
{
    const QString question =
        QStringLiteral("O arquivo selecionado é um AFD, mas a opção \"O arquivo selecionado é um AFD\" "
                       "não está marcada.\n\nMarcar a opção agora?");
    const QString path = writeFile(QStringLiteral("afd.txt"), afdFile({P1, P2}, QDate(2019, 1, 2), QDate(2019, 1, 2)));
    {
        testui::Messages box;
        box.answer = QMessageBox::No;
        QPointer<TfrmImportacaoMarcacoes> w = open(path, false);
        next(w);
        EXPECT_EQ(box.texts, QStringList{question});
        EXPECT_EQ(Controle<QStackedWidget>(w, "Notebook")->currentIndex(), 1);
        EXPECT_FALSE(Controle<QCheckBox>(w, "cbIsAfd")->isChecked());
        w->close();
    }
    testui::Messages box;
    QPointer<TfrmImportacaoMarcacoes> w = open(path, false);
    next(w);
    EXPECT_TRUE(Controle<QCheckBox>(w, "cbIsAfd")->isChecked());
    next(w);
    EXPECT_EQ(Controle<QStackedWidget>(w, "Notebook")->currentIndex(), 4);
    EXPECT_EQ(box.texts, QStringList{question});
    EXPECT_EQ(count(QStringLiteral("mrc_status IN (1, 2)")), 8);
    w->close();
    // a ticked box asks nothing; a configured-layout file is not taken for an AFD
    testui::Messages none;
    QPointer<TfrmImportacaoMarcacoes> t = open(path, true);
    next(t);
    t->close();
    QPointer<TfrmImportacaoMarcacoes> b = open(writeFile(QStringLiteral("b.txt"), "000501 160119 0800\r\n"), false);
    next(b);
    b->close();
    EXPECT_TRUE(none.texts.isEmpty()) << none.texts.join(QLatin1Char('|')).toStdString();
}

TEST_F(ImportStructureWizard, WarningsStopTheCheckAndTheLogIsKept)
{
    QTemporaryDir logs;
    const QByteArray f = afdHeader() + "\r\n" + at(2, P1, 7, 8) + "0000000036020120190800\r\n" + at(4, P1, 7, 12);
    testui::Messages box;
    QPointer<TfrmImportacaoMarcacoes> w = open(writeFile(QStringLiteral("w.txt"), f), true, logs.path());
    next(w);
    next(w);
    ASSERT_EQ(Controle<QStackedWidget>(w, "Notebook")->currentIndex(), 2) << "a damaged file does not run on by itself";
    ASSERT_EQ(Controle<QListWidget>(w, "edResultado")->count(), 2);
    EXPECT_EQ(w->TextoVerificacao(0), QStringLiteral("Linha 3: AVISO: LINHA NÃO RECONHECIDA: 0000000036020120190800"));
    EXPECT_EQ(w->TextoVerificacao(1),
              QStringLiteral("Linha 4: AVISO: ARQUIVO SEM TRAILER: O ARQUIVO PODE ESTAR INCOMPLETO "
                             "(CÓPIA FEITA ENQUANTO O RELÓGIO GRAVAVA?)"));
    EXPECT_TRUE(box.texts.isEmpty());
    box.answers = {QMessageBox::No};
    next(w);
    EXPECT_EQ(Controle<QStackedWidget>(w, "Notebook")->currentIndex(), 2);
    ASSERT_EQ(box.texts.size(), 1);
    EXPECT_EQ(box.texts[0],
              QStringLiteral("O arquivo parece danificado ou incompleto (veja os avisos da verificação). As "
                             "marcações legíveis serão importadas.\n\nContinuar com a importação?"));
    next(w);
    ASSERT_EQ(Controle<QStackedWidget>(w, "Notebook")->currentIndex(), 4);
    const QString log = Controle<QPlainTextEdit>(w, "edResultadoImportacao")->toPlainText();
    const QString summary = Controle<QPlainTextEdit>(w, "edResultadoConclusao")->toPlainText();
    EXPECT_TRUE(summary.contains(QStringLiteral("LINHAS NÃO LIDAS: 1"))) << summary.toStdString();

    // the run log holds the same lines and the summary
    ASSERT_FALSE(w->ArquivoLog().isEmpty());
    EXPECT_TRUE(w->ArquivoLog().startsWith(logs.path()));
    // the summary says where
    EXPECT_EQ(Controle<QLabel>(w, "lbArquivoLog")->text(),
              QStringLiteral("Log da importação gravado em ") + w->ArquivoLog());
    QFile file(w->ArquivoLog());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    for (const QString& l : log.split(QLatin1Char('\n')) + summary.split(QLatin1Char('\n')))
        EXPECT_TRUE(text.contains(l)) << l.toStdString();

    // going back shows the same log and summary, and nothing runs again
    const QString before = state();
    while (Controle<TWWizard>(w, "WWizard1")->btRecuar()->isEnabled() &&
           Controle<QStackedWidget>(w, "Notebook")->currentIndex() > 0)
        Controle<TWWizard>(w, "WWizard1")->btRecuar()->click();
    next(w);
    next(w);
    next(w);
    EXPECT_EQ(Controle<QPlainTextEdit>(w, "edResultadoImportacao")->toPlainText(), log);
    EXPECT_EQ(Controle<QPlainTextEdit>(w, "edResultadoConclusao")->toPlainText(), summary);
    EXPECT_EQ(state(), before);
    w->close();
}
