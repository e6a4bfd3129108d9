// Punch import against the real database: the passes, refused files, bad lines, limits, a failing
// filing, a stop halfway, two workstations at once, a 1,000-line file and the wizard offscreen.
#include "ImportSupport.h"
#include "TestSessao.h"
#include "TfrmImportacaoMarcacoes.h"
#include "TfrmMarcacoes.h"

#include "TWComboDate.h"
#include "TWComboFile.h"
#include "TWStringGrid.h"
#include "TWWizard.h"
#include "WDialogs.h"
#include "WindowTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLabel>
#include <QCheckBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

#include <algorithm>
#include <future>
#include <thread>

using testui::Controle;

using namespace importtest;

class ImportDb : public ImportSuite {};

TEST_F(ImportDb, AfdStoresEachPunchOnceAndReimportChangesNothing)
{
    int n = 0;
    QByteArray file = afdFile({P1, P2}, QDate(2019, 1, 2), QDate(2019, 1, 10), &n);
    file.insert(0, "'exported by the clock\r\n\r\n");
    file += "0000000992Company record\n";  // LF only and no final line end after the next one
    file += afdPunch(1000, P1, QDateTime(QDate(2019, 1, 11), QTime(8, 2)));
    ++n;
    const QString path = writeFile(QStringLiteral("afd.txt"), file);

    // the records after the trailer are read, and the check says the file is not sound there
    const TResultadoVerificacao check = VerificarArquivo(params(path));
    EXPECT_EQ(check.Mensagens,
              (QStringList{QStringLiteral("AVISO: LINHA NÃO RECONHECIDA: 0000000992Company record"),
                           QStringLiteral("AVISO: REGISTRO DEPOIS DO TRAILER (TRAILER NA LINHA 60)")}));
    EXPECT_EQ(check.Linhas, (QList<qint64>{61, 62}));
    EXPECT_FALSE(check.ReferenciasInvalidas);
    EXPECT_EQ(check.Avisos, 2);

    QStringList log;
    const TResultadoImportacao r = import(params(path), &log);
    EXPECT_EQ(r.Validas, n);
    EXPECT_EQ(r.Ignoradas, 0);
    EXPECT_EQ(log.size(), n);
    EXPECT_EQ(r.Datas.size(), 8);
    EXPECT_EQ(r.Datas.first(), QStringLiteral("02/01/2019"));
    EXPECT_EQ(log.first(), QStringLiteral(" 12345678901   02/01/2019 08:02    Ana Teste: ENTRADA OK"));
    EXPECT_EQ(count(QStringLiteral("mrc_status IN (1, 2)")), n);
    EXPECT_EQ(count(QStringLiteral("mrc_func IS NULL")), 0);
    expectInvariants();
    // the day was computed: four punches of a full day worked
    EXPECT_GT(db().scalar(QStringLiteral("SELECT dbo.sdt_minutes(cal_trab) FROM dbo.calculo WHERE cal_func = 1001 "
                                         "AND cal_data = '2019-01-02'"))
                  .toInt(),
              7 * 60);

    const QString before = state();
    log.clear();
    const TResultadoImportacao again = import(params(path), &log);
    EXPECT_EQ(again.Validas, 0);
    EXPECT_EQ(again.Ignoradas, n);
    EXPECT_TRUE(again.Datas.isEmpty());
    for (const QString& l : log)
        EXPECT_TRUE(l.endsWith(QStringLiteral(": MARCAÇÃO JÁ IMPORTADA"))) << l.toStdString();
    EXPECT_EQ(state(), before);
    expectInvariants();

    // a cumulative file (the same punches and new ones) adds only the new ones
    file += "\r\n" + afdPunch(1001, P1, QDateTime(QDate(2019, 1, 11), QTime(12, 1)));
    const TResultadoImportacao more = import(params(writeFile(QStringLiteral("afd2.txt"), file)));
    EXPECT_EQ(more.Validas, 1);
    EXPECT_EQ(more.Ignoradas, n);
    expectInvariants();
}

// A punch of a worker not registered yet is kept (status 8 by PIS, 4 by badge); once he is
// registered, importing the file again files that very row into his day, and a third import
// finds it already imported.
TEST_F(ImportDb, PunchOfAWorkerRegisteredLaterIsFiledOnce)
{
    const QString pis = QStringLiteral("12121212121");
    const QDate day(2019, 1, 7);
    QByteArray afd;
    const QTime times[4] = {QTime(8, 1), QTime(12, 0), QTime(13, 2), QTime(17, 3)};
    for (int k = 0; k < 4; ++k)
        afd += afdPunch(k + 1, pis, QDateTime(day, times[k])) + "\r\n";
    const QString afdPath = writeFile(QStringLiteral("later.txt"), afd);

    db().exec(QStringLiteral(
        "INSERT INTO dbo.configponto (cfgp_grupo, cfgp_icracha, cfgp_tcracha, cfgp_idia, cfgp_tdia, "
        "cfgp_imes, cfgp_tmes, cfgp_iano, cfgp_tano, cfgp_ihora, cfgp_thora, cfgp_iminuto, cfgp_tminuto) "
        "VALUES (1000, 1, 6, 8, 2, 10, 2, 12, 2, 15, 2, 17, 2)"));
    const QString badgePath =
        writeFile(QStringLiteral("later-badge.txt"), "000778 080119 0802\r\n000778 080119 1201\r\n");

    QStringList log;
    TResultadoImportacao r = import(params(afdPath), &log);
    EXPECT_EQ(r.Validas, 0);
    EXPECT_EQ(log.first(), QStringLiteral(" 12121212121   07/01/2019 08:01    PIS INVÁLIDO"));
    r = import(params(badgePath, false));
    EXPECT_EQ(r.Validas, 0);
    EXPECT_EQ(
        count(QStringLiteral("mrc_pis = '12121212121' AND mrc_status = 8 AND mrc_func IS NULL AND mrc_dataap IS NULL")),
        4);
    EXPECT_EQ(count(QStringLiteral("mrc_cracha = 778 AND mrc_status = 4 AND mrc_func IS NULL AND mrc_dataap IS NULL")),
              2);

    // an unknown worker imported twice is still one row per punch
    import(params(afdPath));
    EXPECT_EQ(count(QStringLiteral("mrc_pis = '12121212121'")), 4);

    // the PIS becomes a new employee's; badge 778 is given to Bruno
    db().exec(
        QStringLiteral("INSERT INTO dbo.funcionarios (func_ind, func_empresa, func_nome, func_dt_adm, func_pwd, "
                       "func_tabparam, func_valordsr, func_pis) VALUES (2101, 1000, 'Carla Nova', '2018-01-01', '', "
                       "1000, '1900-01-01 07:20', '012121212121')"));
    db().exec(QStringLiteral(
        "INSERT INTO dbo.hora (hr_func, hr_tipo, hr_datainicial, hr_horario) VALUES (2101, 0, '2018-01-01', 1001)"));
    db().exec(QStringLiteral(
        "INSERT INTO dbo.crachas (cra_func, cra_numero, cra_datainicial) VALUES (1002, 778, '2019-01-01')"));
    buildDays(QStringLiteral("SELECT 2101"));
    const QString keysBefore =
        db().scalar(QStringLiteral("SELECT string_agg(mrc_ind::text, ',' ORDER BY mrc_ind) FROM dbo.marcacoes"))
            .toString();

    log.clear();
    r = import(params(afdPath), &log);
    EXPECT_EQ(r.Validas, 4);
    EXPECT_EQ(log, (QStringList{QStringLiteral(" 12121212121   07/01/2019 08:01    Carla Nova: ENTRADA OK"),
                                QStringLiteral(" 12121212121   07/01/2019 12:00    Carla Nova: SAIDA OK"),
                                QStringLiteral(" 12121212121   07/01/2019 13:02    Carla Nova: ENTRADA OK"),
                                QStringLiteral(" 12121212121   07/01/2019 17:03    Carla Nova: SAIDA OK")}));
    r = import(params(badgePath, false));
    EXPECT_EQ(r.Validas, 2);
    // the stored rows were filed, none added
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT string_agg(mrc_ind::text, ',' ORDER BY mrc_ind) FROM dbo.marcacoes"))
                  .toString(),
              keysBefore);
    EXPECT_EQ(count(QStringLiteral("mrc_pis = '12121212121' AND mrc_func = 2101 AND mrc_dataap = '2019-01-07' "
                                   "AND mrc_status IN (1, 2)")),
              4);
    EXPECT_EQ(db().scalar(QStringLiteral(
                              "SELECT string_agg(mrc_marc_index::text, ',' ORDER BY mrc_datahora) FROM dbo.marcacoes "
                              "WHERE mrc_func = 2101"))
                  .toString(),
              QStringLiteral("1,2,3,4"));
    EXPECT_EQ(count(QStringLiteral(
                  "mrc_cracha = 778 AND mrc_func = 1002 AND mrc_dataap = '2019-01-08' AND mrc_status IN (1, 2)")),
              2);
    // the day was computed from the four punches
    EXPECT_EQ(db().scalar(QStringLiteral(
                              "SELECT apo_marcacao1 FROM dbo.aponta WHERE apo_func = 2101 AND apo_data = '2019-01-07'"))
                  .toDateTime(),
              QDateTime(day, times[0]));
    EXPECT_GT(db().scalar(QStringLiteral("SELECT dbo.sdt_minutes(cal_trab) FROM dbo.calculo WHERE cal_func = 2101 "
                                         "AND cal_data = '2019-01-07'"))
                  .toInt(),
              7 * 60);
    expectInvariants();

    // a third import finds every punch already imported and changes nothing
    const QString before = state();
    log.clear();
    r = import(params(afdPath), &log);
    EXPECT_EQ(r.Validas, 0);
    EXPECT_EQ(r.Ignoradas, 4);
    for (const QString& l : log)
        EXPECT_TRUE(l.endsWith(QStringLiteral("Carla Nova: MARCAÇÃO JÁ IMPORTADA"))) << l.toStdString();
    EXPECT_EQ(import(params(badgePath, false)).Ignoradas, 2);
    EXPECT_EQ(state(), before);
    expectInvariants();
    db().exec(QStringLiteral("DELETE FROM dbo.configponto WHERE cfgp_grupo = 1000"));
}

TEST_F(ImportDb, UnreadableFilesAreRefusedBeforeAnything)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        bool afd;
        QString message;
    } cases[] = {
        {"671.txt",
         afdHeader() + "\r\n00000000132019-01-02T08:00:00-0300123456789012ABCD\r\n"
                       "00000000132019-01-02T12:00:00-0300123456789012ABCD\r\n",
         true, ImportacaoTextos::AfdNovo},
        // REP-P punches (type 7) only: nothing would be read and the run would look clean
        {"repp.txt", afdHeader() + "\r\n00000000172019-01-02T08:00:00-0300123456789012\r\n", true,
         ImportacaoTextos::AfdNovo},
        // an old-layout file with one newer record at its end
        {"mixed.txt",
         afdPunch(2, P1, QDateTime(QDate(2019, 1, 2), QTime(8, 0))) +
             "\r\n00000000132019-01-02T12:00:00-0300123456789012ABCD",
         true, ImportacaoTextos::AfdNovo},
        {"none.txt", afdHeader() + "\r\n0000000022xxxx\r\n999999999000000000000000000000000000000000000009\r\n", true,
         ImportacaoTextos::SemMarcacaoAfd},
        {"empty.txt", QByteArray(), true, ImportacaoTextos::SemMarcacaoAfd},
        {"blank.txt", "\r\n  \r\n'só comentário\r\n", false, ImportacaoTextos::SemMarcacao},
    };
    for (const Case& c : cases) {
        const QString path = writeFile(QString::fromLatin1(c.name), c.bytes);
        const TResultadoVerificacao check = VerificarArquivo(params(path, c.afd));
        EXPECT_EQ(check.Recusa, c.message) << c.name;
        EXPECT_TRUE(check.Problemas()) << c.name;
        try {
            import(params(path, c.afd));
            ADD_FAILURE() << c.name << " was imported";
        } catch (const WError& e) {
            EXPECT_EQ(e.message(), c.message) << c.name;
        }
        EXPECT_EQ(count(QStringLiteral("true")), 0) << c.name;
        EXPECT_FALSE(TDescDsrBracket::tableExists(db())) << c.name;
    }
}

TEST_F(ImportDb, BadLinesGiveTheirMessagesAndLoseNothing)
{
    QByteArray f = "\xEF\xBB\xBF";  // a UTF-8 mark before the first record
    f += afdPunch(2, P1, QDateTime(QDate(2019, 1, 3), QTime(8, 0))) + "\r\n";
    f += "0000000033310220190800012345678901\r\n";                                                        // 31/02
    f += "0000000043030120192461012345678901\r\n";                                                        // 24:61
    f += "00000000530301201\r\n";                                                                         // short
    f += "00000000630A0120190800012345678901\r\n";                                                        // non-digit
    f += afdPunch(7, QStringLiteral("11111111111"), QDateTime(QDate(2019, 1, 3), QTime(8, 0))) + "\r\n";  // unknown PIS
    f += "0000000083030120190815\r\n";   // no PIS at all
    f += "\t \r\n\x1A\r\n";              // blank after trimming, Ctrl-Z
    f += "'coment\xE1rio \x80\xFF\r\n";  // bytes above 127 in a comment
    QByteArray longLine = afdPunch(9, P1, QDateTime(QDate(2019, 1, 3), QTime(12, 0)));
    longLine += QByteArray(10 * 1024 * 1024, '\xE9');  // a 10 MB line whose start is a good punch
    f += longLine + "\r\n";
    f += afdPunch(10, P2, QDateTime(QDate(2019, 1, 3), QTime(8, 0)));
    const QString path = writeFile(QStringLiteral("bad.txt"), f);

    const TResultadoVerificacao check = VerificarArquivo(params(path));
    EXPECT_TRUE(check.Recusa.isEmpty());
    EXPECT_TRUE(check.ReferenciasInvalidas);
    EXPECT_EQ(check.Mensagens,
              (QStringList{QStringLiteral("DATA/HORA INVÁLIDA: 0000000033310220190800012345678901"),
                           QStringLiteral("DATA/HORA INVÁLIDA: 0000000043030120192461012345678901"),
                           QStringLiteral("DATA/HORA INVÁLIDA: 00000000530301201"),
                           QStringLiteral("DATA/HORA INVÁLIDA: 00000000630A0120190800012345678901"),
                           QStringLiteral("PIS INVÁLIDO: 11111111111"), QStringLiteral("PIS INVÁLIDO: ")}));

    QStringList log;
    const TResultadoImportacao r = import(params(path), &log);
    EXPECT_EQ(r.Validas, 3);
    EXPECT_EQ(r.Ignoradas, 2);  // the unknown PIS and the punch without one
    EXPECT_TRUE(log.contains(QStringLiteral(" 11111111111   03/01/2019 08:00    PIS INVÁLIDO")));
    EXPECT_TRUE(log.contains(
        QStringLiteral(" 12345678901   29/12/1899 00:00    0000000033310220190800012345678901: DATA/HORA INVÁLIDA")));
    EXPECT_TRUE(log.contains(QStringLiteral("               03/01/2019 08:15    PIS INVÁLIDO")));
    EXPECT_EQ(log.size(), 9);
    // the unknown PIS is kept for a later assignment; the line without a PIS stores nothing
    EXPECT_EQ(count(QStringLiteral("mrc_pis = '11111111111' AND mrc_status = 8 AND mrc_func IS NULL")), 1);
    EXPECT_EQ(count(QStringLiteral("mrc_pis IS NULL AND mrc_cracha IS NULL")), 0);
    EXPECT_EQ(count(QStringLiteral("mrc_func = 1001 AND mrc_datahora = '2019-01-03 12:00'")), 1);
    expectInvariants();
}

// Date and time fields with blanks, signs or a year of two digits in its four positions: read
// leniently they are minutes of January that the file does not hold. Each is a damaged line, listed
// by the check and logged by the import, and nothing of it is stored.
TEST_F(ImportDb, DamagedDateFieldsAreDamagedLines)
{
    QByteArray f = afdPunch(1, P1, QDateTime(QDate(2019, 1, 8), QTime(8, 0))) + "\r\n";
    f += "000000002310 1 0190800012345678901\r\n";  // blanks: 10, " 1", " 019"
    f += "0000000033+3+120190800012345678901\r\n";  // signs: "+3", "+1"
    f += "0000000043030100190800012345678901\r\n";  // year 0019
    const QString path = writeFile(QStringLiteral("damaged.txt"), f);

    const TResultadoVerificacao check = VerificarArquivo(params(path));
    EXPECT_TRUE(check.ReferenciasInvalidas);
    EXPECT_EQ(check.Mensagens, (QStringList{QStringLiteral("DATA/HORA INVÁLIDA: 000000002310 1 0190800012345678901"),
                                            QStringLiteral("DATA/HORA INVÁLIDA: 0000000033+3+120190800012345678901"),
                                            QStringLiteral("DATA/HORA INVÁLIDA: 0000000043030100190800012345678901")}));
    EXPECT_EQ(check.LinhasNaoLidas, 3);

    QStringList log;
    const TResultadoImportacao r = import(params(path), &log);
    EXPECT_EQ(r.Validas, 1);
    EXPECT_EQ(r.Ignoradas, 0);
    EXPECT_EQ(r.LinhasNaoLidas, 3);
    EXPECT_TRUE(log.contains(
        QStringLiteral(" 12345678901   29/12/1899 00:00    0000000043030100190800012345678901: DATA/HORA INVÁLIDA")));
    EXPECT_EQ(count(QStringLiteral("true")), 1);
    EXPECT_EQ(count(QStringLiteral("mrc_datahora <> '2019-01-08 08:00'")), 0);
    expectInvariants();
}

// Bytes above 127 and a NUL inside the fields of punch records (not only in comments).
TEST_F(ImportDb, ForeignBytesInsideRecords)
{
    QByteArray f = afdPunch(1, P1, QDateTime(QDate(2019, 1, 8), QTime(8, 0))) + "\r\n";
    f += QByteArray("0000000023080120190900") + "01234567890\xE9" + "\r\n";  // é in the PIS
    f += QByteArray("0000000033080120190905") +
         QByteArray("0123\0"
                    "5678901",
                    12) +
         "\r\n";  // NUL in the PIS
    f += QByteArray("000000004308\x80"
                    "120190800012345678901") +
         "\r\n";  // a cp1252 byte in the month
    const QString path = writeFile(QStringLiteral("bytes.txt"), f);
    const QString accented = QStringLiteral("1234567890\u00E9");
    const QString withNul = QStringLiteral("123") + QChar(u'\0') + QStringLiteral("5678901");

    EXPECT_EQ(VerificarArquivo(params(path)).Mensagens,
              (QStringList{QStringLiteral("PIS INVÁLIDO: ") + accented, QStringLiteral("PIS INVÁLIDO: ") + withNul,
                           QStringLiteral("DATA/HORA INVÁLIDA: 000000004308\u20AC120190800012345678901")}));
    QStringList log;
    const TResultadoImportacao r = import(params(path), &log);
    EXPECT_EQ(r.Validas, 1);
    EXPECT_EQ(r.Ignoradas, 2);
    ASSERT_EQ(log.size(), 4);
    EXPECT_EQ(log[1], QStringLiteral(" ") + accented + QStringLiteral("   08/01/2019 09:00    PIS INVÁLIDO"));
    EXPECT_TRUE(log[2].endsWith(QStringLiteral("08/01/2019 09:05    PIS INVÁLIDO"))) << log[2].toStdString();
    // the accented PIS is kept for a later assignment as read; the one with a NUL stores nothing
    EXPECT_EQ(count(QStringLiteral("mrc_pis = '1234567890\u00E9' AND mrc_status = 8")), 1);
    EXPECT_EQ(count(QStringLiteral("true")), 2);
    expectInvariants();
}

TEST_F(ImportDb, PeriodLimitsAndNumberFilter)
{
    // Period 10/01 - 20/01: the day before the start is imported, two days before is not; up to the
    // end plus two days at 00:00 is imported, a minute later is not.
    QByteArray f;
    const QDateTime cases[] = {QDateTime(QDate(2019, 1, 9), QTime(8, 0)), QDateTime(QDate(2019, 1, 8), QTime(23, 59)),
                               QDateTime(QDate(2019, 1, 22), QTime(0, 0)), QDateTime(QDate(2019, 1, 22), QTime(0, 1)),
                               QDateTime(QDate(2019, 1, 15), QTime(8, 0))};
    int nsr = 1;
    for (const QDateTime& t : cases)
        f += afdPunch(nsr++, P1, t) + "\r\n";
    // an unknown PIS the day before the start: imported, yet not looked up by the check
    f += afdPunch(nsr++, QStringLiteral("11111111111"), QDateTime(QDate(2019, 1, 9), QTime(9, 0))) + "\r\n";
    const QString path = writeFile(QStringLiteral("limits.txt"), f);
    TParametrosImportacao p = params(path);
    p.Inicio = QDate(2019, 1, 10);
    p.Termino = QDate(2019, 1, 20);
    EXPECT_TRUE(VerificarArquivo(p).Mensagens.isEmpty());
    QStringList log;
    const TResultadoImportacao r = import(p, &log);
    EXPECT_EQ(log, (QStringList{QStringLiteral(" 12345678901   09/01/2019 08:00    Ana Teste: ENTRADA OK"),
                                QStringLiteral(" 12345678901   08/01/2019 23:59    : DATA FORA DO PERÍODO"),
                                // after the exit band of the day before
                                QStringLiteral(" 12345678901   22/01/2019 00:00    Ana Teste: MARCAÇÃO FORA DA FAIXA "
                                               "(depois das faixas do expediente 001 de 21/01/2019: 05:00-10:00, "
                                               "10:01-12:40, 12:41-15:00, 15:01-23:59)"),
                                QStringLiteral(" 12345678901   22/01/2019 00:01    : DATA FORA DO PERÍODO"),
                                QStringLiteral(" 12345678901   15/01/2019 08:00    Ana Teste: ENTRADA OK"),
                                QStringLiteral(" 11111111111   09/01/2019 09:00    PIS INVÁLIDO")}));
    EXPECT_EQ(r.Validas + r.Ignoradas, 4);
    EXPECT_EQ(count(QStringLiteral("mrc_datahora = '2019-01-22 00:00' AND mrc_status = 3 AND mrc_dataap IS NULL")), 1);

    // Badge layout with the badge filter: only that badge is imported.
    db().exec(QStringLiteral(
        "INSERT INTO dbo.configponto (cfgp_grupo, cfgp_icracha, cfgp_tcracha, cfgp_idia, cfgp_tdia, "
        "cfgp_imes, cfgp_tmes, cfgp_iano, cfgp_tano, cfgp_ihora, cfgp_thora, cfgp_iminuto, cfgp_tminuto) "
        "VALUES (1000, 1, 6, 8, 2, 10, 2, 12, 2, 15, 2, 17, 2)"));
    const QString badges = writeFile(QStringLiteral("badges.txt"), "000501 160119 0800\r\n000502 160119 0800\r\n"
                                                                   "000777 160119 0800\r\n");
    TParametrosImportacao b = params(badges, false);
    const TResultadoVerificacao check = VerificarArquivo(b);
    EXPECT_EQ(check.Mensagens, QStringList{QStringLiteral("CRACHÁ INVÁLIDO: 777")});
    b.FiltroNumero = TParametrosImportacao::Cracha;
    b.Numero = QStringLiteral("502");
    log.clear();
    const TResultadoImportacao rb = import(b, &log);
    EXPECT_EQ(rb.Validas, 1);
    EXPECT_EQ(log, (QStringList{QStringLiteral("         501   16/01/2019 08:00    : CRACHÁ FORA DO FILTRO"),
                                QStringLiteral("         502   16/01/2019 08:00    Bruno Teste: ENTRADA OK"),
                                QStringLiteral("         777   16/01/2019 08:00    : CRACHÁ FORA DO FILTRO")}));
    EXPECT_EQ(count(QStringLiteral("mrc_cracha = 502 AND mrc_func = 1002 AND mrc_status = 1")), 1);
    expectInvariants();
}

TEST_F(ImportDb, FailingFilingIsLoggedAndTheRestGoesOn)
{
    db().exec(QStringLiteral(
        "CREATE FUNCTION dbo.tk_test_falha() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
        "IF NEW.mrc_datahora = '2019-01-04 12:00' THEN RAISE EXCEPTION 'falha de teste'; END IF; RETURN NEW; END $$"));
    db().exec(QStringLiteral("CREATE TRIGGER tk_test_falha BEFORE INSERT ON dbo.marcacoes FOR EACH ROW "
                             "EXECUTE FUNCTION dbo.tk_test_falha()"));
    QByteArray f;
    f += afdPunch(1, P1, QDateTime(QDate(2019, 1, 4), QTime(8, 0))) + "\r\n";
    f += afdPunch(2, P1, QDateTime(QDate(2019, 1, 4), QTime(12, 0))) + "\r\n";
    f += afdPunch(3, P1, QDateTime(QDate(2019, 1, 4), QTime(13, 0))) + "\r\n";
    QStringList log;
    const TResultadoImportacao r = import(params(writeFile(QStringLiteral("fail.txt"), f)), &log);
    db().exec(QStringLiteral("DROP TRIGGER tk_test_falha ON dbo.marcacoes; DROP FUNCTION dbo.tk_test_falha()"));
    EXPECT_EQ(r.Validas, 2);
    EXPECT_EQ(r.Ignoradas, 1);
    ASSERT_EQ(log.size(), 3);
    EXPECT_TRUE(log[1].contains(QStringLiteral("0000000023040120191200012345678901: ERRO>falha de teste")))
        << log[1].toStdString();
    // the failed punch left neither a row nor a slot
    EXPECT_EQ(count(QStringLiteral("mrc_datahora = '2019-01-04 12:00'")), 0);
    expectInvariants();

    // A punch so slow that the statement time-out cancels the whole run: the run leaves nothing,
    // its punches are filed one call each, and only the slow one fails.
    db().exec(QStringLiteral(
        "CREATE FUNCTION dbo.tk_test_lenta() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
        "IF NEW.mrc_datahora = '2019-01-07 12:00' THEN PERFORM pg_sleep(1); END IF; RETURN NEW; END $$"));
    db().exec(QStringLiteral("CREATE TRIGGER tk_test_lenta BEFORE INSERT ON dbo.marcacoes FOR EACH ROW "
                             "EXECUTE FUNCTION dbo.tk_test_lenta()"));
    QByteArray g;
    g += afdPunch(1, P1, QDateTime(QDate(2019, 1, 7), QTime(8, 0))) + "\r\n";
    g += afdPunch(2, P1, QDateTime(QDate(2019, 1, 7), QTime(12, 0))) + "\r\n";
    g += afdPunch(3, P1, QDateTime(QDate(2019, 1, 7), QTime(13, 0))) + "\r\n";
    db().exec(QStringLiteral("SET statement_timeout = '500ms'"));
    log.clear();
    const TResultadoImportacao slow = import(params(writeFile(QStringLiteral("slow.txt"), g)), &log);
    db().exec(QStringLiteral("SET statement_timeout = '10000s'"));
    db().exec(QStringLiteral("DROP TRIGGER tk_test_lenta ON dbo.marcacoes; DROP FUNCTION dbo.tk_test_lenta()"));
    EXPECT_EQ(slow.Validas, 2);
    EXPECT_EQ(slow.Ignoradas, 1);
    ASSERT_EQ(log.size(), 3);
    EXPECT_TRUE(log[1].contains(QStringLiteral("0000000023070120191200012345678901: ERRO>"))) << log[1].toStdString();
    EXPECT_EQ(count(QStringLiteral("mrc_datahora = '2019-01-07 12:00'")), 0);
    EXPECT_EQ(count(QStringLiteral("mrc_datahora::date = '2019-01-07' AND mrc_status IN (1, 2)")), 2);
    expectInvariants();
}

// An employee held by another session past the lock timeout: the run of punches stops at his
// punch, is sent again from there, and in the end each of his punches is logged as an error while
// everybody else's are filed; once he is free, importing again files his and nothing else.
TEST_F(ImportDb, EmployeeHeldElsewhereEndsInErrorsAndTheRestIsFiled)
{
    QByteArray f;
    int nsr = 1;
    for (int h = 8; h <= 17; h += 3) {
        f += afdPunch(nsr++, P1, QDateTime(QDate(2019, 1, 9), QTime(h, 0))) + "\r\n";
        f += afdPunch(nsr++, P2, QDateTime(QDate(2019, 1, 9), QTime(h, 1))) + "\r\n";
    }
    const QString path = writeFile(QStringLiteral("held.txt"), f);
    PgConnection other;
    other.open(dbParams());
    other.begin();
    other.exec(QStringLiteral("SELECT pg_advisory_xact_lock(9101, 1002)"));
    db().exec(QStringLiteral("SET lock_timeout = '40ms'"));
    QStringList log;
    const TResultadoImportacao r = import(params(path), &log);
    db().exec(QStringLiteral("RESET lock_timeout"));
    other.rollback();
    EXPECT_EQ(r.Validas, 4);
    EXPECT_EQ(r.Ignoradas, 4);
    ASSERT_EQ(log.size(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(log[i].contains(QStringLiteral(": ERRO>")), i % 2 == 1) << log[i].toStdString();
    EXPECT_EQ(count(QStringLiteral("mrc_func = 1001 AND mrc_status IN (1, 2)")), 4);
    EXPECT_EQ(count(QStringLiteral("mrc_pis = '98765432100'")), 0);
    expectInvariants();

    const TResultadoImportacao again = import(params(path));
    EXPECT_EQ(again.Validas, 4);
    EXPECT_EQ(again.Ignoradas, 4);
    EXPECT_EQ(count(QStringLiteral("mrc_func = 1002 AND mrc_status IN (1, 2)")), 4);
    expectInvariants();
}

// Another import of the same group holds the group's turn (a workstation in the middle of its
// run): an import behind it waits the bound every writer waits (8 s unless the session set its own)
// and then stops with a message saying that another import of the group is running; what it filed
// before stays. So for a run called alone, for the import on one connection and for the import on
// several connections, whose own connection takes the turn for each round of runs.
TEST_F(ImportDb, AnImportBehindAnotherImportOfItsGroupIsBusyWithinTheBound)
{
    const QStringList pis = addEmployees(25);
    int n = 0;
    const QString many =
        writeFile(QStringLiteral("turno.txt"), afdFile(pis, QDate(2019, 1, 2), QDate(2019, 1, 15), &n));
    const QString few = writeFile(QStringLiteral("turno1.txt"), afdFile({P1}, QDate(2019, 1, 21), QDate(2019, 1, 21)));
    const QString busy = QStringLiteral("Outra importação de marcações do grupo Grupo está em andamento");

    struct Outcome {
        QString state, message;
        qint64 ms = -1;
    };
    std::vector<Outcome> outcomes(3);
    QElapsedTimer held;
    std::promise<void> firstRunFiled;
    std::promise<void> turnTaken;
    std::shared_future<void> taken = turnTaken.get_future().share();
    auto session = [this](PgConnection& c) {
        c.open(dbParams());
        // a wait without a bound ends here instead of hanging the test
        c.exec(QStringLiteral("SET statement_timeout = '25s'"));
    };
    auto importing = [&](Outcome& o, const QString& file, int connections,
                         std::function<bool(const QString&)> progress) {
        try {
            PgConnection c;
            session(c);
            TParametrosImportacao p = params(file);
            p.Conn = &c;
            p.Conexoes = connections;
            if (progress)
                p.Progresso = [progress](qint64, qint64, const QString& linha) { return progress(linha); };
            try {
                ImportarArquivo(p, {});
                o.state = QStringLiteral("done");
            } catch (const PgError& e) {
                o.state = e.sqlState();
                o.message = e.message();
            } catch (const WError& e) {
                o.state = QStringLiteral("WError");
                o.message = e.message();
            }
        } catch (const std::exception& e) {
            o.state = QStringLiteral("setup");
            o.message = QString::fromUtf8(e.what());
        }
        o.ms = held.isValid() ? held.elapsed() : -1;
    };

    // several connections: the turn is taken from it once its first run is filed (the progress after a
    // run tells no line)
    bool signalled = false;
    std::thread several([&] {
        importing(outcomes[2], many, 3, [&](const QString& linha) {
            if (linha.isEmpty() && !signalled) {
                signalled = true;
                firstRunFiled.set_value();
                taken.wait();
            }
            return true;
        });
        if (!signalled)
            firstRunFiled.set_value();
    });
    firstRunFiled.get_future().wait();
    PgConnection holder;
    holder.open(dbParams());
    holder.exec(QStringLiteral("SELECT pg_advisory_lock(9103, $1)"), {Group});
    held.start();
    turnTaken.set_value();

    std::thread alone([&] {
        Outcome& o = outcomes[0];
        try {
            PgConnection c;
            session(c);
            c.exec(QStringLiteral("SELECT * FROM dbo.importar_marcacoes_lote($1, ARRAY[$2]::text[], "
                                  "ARRAY[NULL]::bigint[], ARRAY['2019-01-22 08:00']::timestamp[])"),
                   {Group, P1});
            o.state = QStringLiteral("done");
        } catch (const PgError& e) {
            o.state = e.sqlState();
            o.message = e.message();
        }
        o.ms = held.elapsed();
    });
    std::thread one([&] { importing(outcomes[1], few, 1, {}); });
    for (std::thread* t : {&alone, &one, &several})
        t->join();
    holder.exec(QStringLiteral("SELECT pg_advisory_unlock(9103, $1)"), {Group});

    const char* names[] = {"run called alone", "import on one connection", "import on several connections"};
    const char* states[] = {"55P03", "55P03", "55P03"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        const Outcome& o = outcomes[size_t(i)];
        EXPECT_EQ(o.state, QString::fromLatin1(states[i])) << o.message.toStdString();
        EXPECT_TRUE(o.message.startsWith(busy)) << o.message.toStdString();
        EXPECT_GE(o.ms, 7000);
        EXPECT_LT(o.ms, 15000);
    }
    // the first run of the long file stays filed; nothing of the others
    const int filed = count(QStringLiteral("mrc_func > 2000"));
    EXPECT_GT(filed, 0);
    EXPECT_LT(filed, n);
    EXPECT_EQ(count(QStringLiteral("mrc_func = 1001")), 0);
    expectInvariants();

    // the turn free again: the rest of the long file goes in
    const TResultadoImportacao rest = import(params(many));
    EXPECT_EQ(rest.Validas + rest.Ignoradas, n);
    EXPECT_EQ(count(QStringLiteral("mrc_func > 2000 AND mrc_status IN (1, 2)")), n);
    expectInvariants();
}

TEST_F(ImportDb, StopHalfwayLeavesFiledPunchesConsistent)
{
    const QString path = writeFile(QStringLiteral("stop.txt"), afdFile({P1, P2}, QDate(2019, 1, 2), QDate(2019, 1, 8)));
    TParametrosImportacao p = params(path);
    int lines = 0;
    p.Progresso = [&](qint64, qint64, const QString&) { return ++lines < 20; };
    const TResultadoImportacao r = import(p);
    EXPECT_TRUE(r.Interrompida);
    EXPECT_EQ(r.Validas, 19);  // the header is the first line; the twentieth is filed before the stop
    EXPECT_EQ(count(QStringLiteral("true")), 19);
    expectInvariants();
    // the rest comes in with the next run; the first ones are refused as already imported
    const TResultadoImportacao rest = import(params(path));
    EXPECT_EQ(rest.Ignoradas, 19);
    EXPECT_EQ(rest.Validas, 2 * 5 * 4 - 19);
    expectInvariants();
}

// Two workstations importing the same file at once: two worker processes of this test program
// (ImportWorker.Run), each on `connections` connections when given; `valid` sums the punches each
// reports as filed.
static void importOnTwoWorkstations(const QString& database, const QString& path, const QString& connections,
                                    int* valid)
{
    QProcess a, b;
    for (QProcess* pr : {&a, &b}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TK_IMPORT_WORKER_DB"), database);
        env.insert(QStringLiteral("TK_IMPORT_WORKER_FILE"), path);
        if (!connections.isEmpty())
            env.insert(QStringLiteral("TK_IMPORT_WORKER_CONNECTIONS"), connections);
        pr->setProcessEnvironment(env);
        pr->setProcessChannelMode(QProcess::MergedChannels);
        pr->start(QCoreApplication::applicationFilePath().isEmpty() ? QStringLiteral("/proc/self/exe")
                                                                    : QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--gtest_filter=ImportWorker.Run")});
    }
    for (QProcess* pr : {&a, &b}) {
        ASSERT_TRUE(pr->waitForFinished(300000));
        const QString out = QString::fromUtf8(pr->readAll());
        ASSERT_EQ(pr->exitCode(), 0) << out.toStdString();
        const qsizetype at = out.indexOf(QStringLiteral("VALIDAS="));
        ASSERT_GE(at, 0) << out.toStdString();
        *valid += out.mid(at + 8).section(QLatin1Char('\n'), 0, 0).toInt();
    }
}

// Two workstations importing the same file at once: two processes, each its own connection.
TEST_F(ImportDb, TwoWorkstationsAtOnceStoreEachPunchOnce)
{
    QStringList pis{P1, P2};
    pis += addEmployees(4);
    int n = 0;
    const QString path = writeFile(QStringLiteral("both.txt"), afdFile(pis, QDate(2019, 1, 2), QDate(2019, 1, 12), &n));
    int valid = 0;
    ASSERT_NO_FATAL_FAILURE(importOnTwoWorkstations(dbParams().database, path, QString(), &valid));
    EXPECT_EQ(valid, n);  // each punch filed by exactly one of the two
    EXPECT_EQ(count(QStringLiteral("mrc_status IN (1, 2)")), n);
    EXPECT_EQ(count(QStringLiteral("true")), n);
    expectInvariants();
}

// The same with a file of several runs, each workstation filing on three connections.
TEST_F(ImportDb, TwoWorkstationsOnSeveralConnectionsStoreEachPunchOnce)
{
    QStringList pis{P1, P2};
    pis += addEmployees(25);
    int n = 0;
    const QString path =
        writeFile(QStringLiteral("both3.txt"), afdFile(pis, QDate(2019, 1, 2), QDate(2019, 1, 12), &n));
    ASSERT_GT(n, 800);
    int valid = 0;
    ASSERT_NO_FATAL_FAILURE(importOnTwoWorkstations(dbParams().database, path, QStringLiteral("3"), &valid));
    EXPECT_EQ(valid, n);  // each punch filed by exactly one of the two
    EXPECT_EQ(count(QStringLiteral("mrc_status IN (1, 2)")), n);
    EXPECT_EQ(count(QStringLiteral("true")), n);
    expectInvariants();
}

// The worker process of the tests above; does nothing in a normal run.
TEST(ImportWorker, Run)
{
    const QString dbName = qEnvironmentVariable("TK_IMPORT_WORKER_DB");
    if (dbName.isEmpty())
        GTEST_SKIP() << "only as a worker";
    PgConnection conn;
    conn.open(testdb::adminParams(dbName));
    TParametrosImportacao p;
    p.Conn = &conn;
    p.Grupo = Group;
    p.Afd = true;
    p.Arquivo = qEnvironmentVariable("TK_IMPORT_WORKER_FILE");
    p.Conexoes = qEnvironmentVariableIntValue("TK_IMPORT_WORKER_CONNECTIONS");
    const TResultadoImportacao r = ImportarArquivo(p, {});
    printf("VALIDAS=%d\n", r.Validas);
}

TEST_F(ImportDb, ThousandLineFile)
{
    const QStringList pis = addEmployees(25);
    int n = 0;
    const QByteArray bytes = afdFile(pis, QDate(2019, 1, 2), QDate(2019, 1, 15), &n);
    ASSERT_EQ(n, 1000);
    const QString path = writeFile(QStringLiteral("k.txt"), bytes);
    EXPECT_TRUE(VerificarArquivo(params(path)).Mensagens.isEmpty());
    const TResultadoImportacao r = import(params(path));
    EXPECT_EQ(r.Validas, 1000);
    EXPECT_EQ(count(QStringLiteral("mrc_func > 2000 AND mrc_status IN (1, 2)")), 1000);
    expectInvariants();
    const QString before = state();
    EXPECT_EQ(import(params(path)).Ignoradas, 1000);
    EXPECT_EQ(state(), before);
}

// The wizard driven through its pages, offscreen.
class ImportWizard : public ImportSuite {
protected:
    void SetUp() override
    {
        app();
        ImportSuite::SetUp();
        m_prevHook = SetMessageHook([this](QMessageBox::Icon, const QString& text, QMessageBox::StandardButtons) {
            m_messages << text;
            return m_answer;
        });
    }
    void TearDown() override
    {
        SetMessageHook(m_prevHook);
        ImportSuite::TearDown();
    }
    TfrmImportacaoMarcacoes* open(const QString& file, bool afd)
    {
        sessao.Conn = &db();
        sessao.Grupo = Group;
        sessao.Ap1 = Period1;
        sessao.Ap2 = Period2;
        auto* w = new TfrmImportacaoMarcacoes(sessao);
        Controle<TWComboFile>(w, "edArquivo")->setFileName(file);
        Controle<QCheckBox>(w, "cbIsAfd")->setChecked(afd);
        w->show();
        return w;
    }
    MessageHook m_prevHook;
    QStringList m_messages;
    QMessageBox::StandardButton m_answer = QMessageBox::Yes;
    TTestSessao sessao;
};

TEST_F(ImportWizard, CleanFileRunsThroughToTheSummary)
{
    int n = 0;
    const QString path =
        writeFile(QStringLiteral("w.txt"), afdFile({P1, P2}, QDate(2019, 1, 2), QDate(2019, 1, 3), &n));
    QPointer<TfrmImportacaoMarcacoes> w = open(path, true);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Importação de Marcações"));
    Controle<TWWizard>(w, "WWizard1")->btAvancar()->click();
    EXPECT_EQ(Controle<QStackedWidget>(w, "Notebook")->currentIndex(), 1);
    Controle<TWWizard>(w, "WWizard1")->btAvancar()->click();  // the check is clean: the import follows by itself
    EXPECT_EQ(Controle<QStackedWidget>(w, "Notebook")->currentIndex(), 4);
    EXPECT_TRUE(w->Importado());
    EXPECT_EQ(Controle<TWWizard>(w, "WWizard1")->CaptionCancel(), QStringLiteral("Fechar"));
    EXPECT_EQ(Controle<QPlainTextEdit>(w, "edResultadoConclusao")->toPlainText(),
              ImportacaoTextos::ComoFicaram +
                  QStringLiteral(
                      "\nTOTAL DE MARCAÇÕES: 16\nTOTAL DE MARCAÇÕES VÁLIDAS: 16\nTOTAL DE MARCAÇÕES IGNORADAS: 0\n\n"
                      "DATAS IMPORTADAS:\n02/01/2019\n03/01/2019"));
    EXPECT_EQ(Controle<QPlainTextEdit>(w, "edResultadoImportacao")->toPlainText().split(QLatin1Char('\n')).size(), n);
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(QLatin1Char('|')).toStdString();
    Controle<TWWizard>(w, "WWizard1")->btConcluir()->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
    expectInvariants();
}

// The line being read, shown while the check runs, is up to 200 characters: the window keeps its
// width through a check of long lines and after it.
TEST_F(ImportWizard, LongLinesDoNotWidenTheWindow)
{
    // the first line read is shown at once
    QByteArray f;
    for (int i = 1; i <= 30; ++i)
        f += afdPunch(i, P1, QDateTime(QDate(2019, 1, 7), QTime(8, i))) + QByteArray(240, 'X') + "\r\n";
    f += afdPunch(31, P1, QDateTime(QDate(2019, 1, 7), QTime(9, 0))) + "\r\n";
    QPointer<TfrmImportacaoMarcacoes> w = open(writeFile(QStringLiteral("longas.txt"), f), true);
    QCoreApplication::processEvents();
    const int width = w->width();
    int widest = width;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (w)
            widest = std::max({widest, w->width(), w->minimumSizeHint().width()});
    });
    watch.start();
    Controle<TWWizard>(w, "WWizard1")->btAvancar()->click();
    Controle<TWWizard>(w, "WWizard1")->btAvancar()->click();  // the check, then the import
    QCoreApplication::processEvents();
    watch.stop();
    EXPECT_EQ(Controle<QStackedWidget>(w, "Notebook")->currentIndex(), 4);
    EXPECT_EQ(widest, width);
    EXPECT_EQ(w->width(), width);
    EXPECT_LE(w->minimumSizeHint().width(), width);
    w->close();
}

TEST_F(ImportWizard, MissingFileAndUnknownPisStopAndAsk)
{
    QPointer<TfrmImportacaoMarcacoes> w = open(m_dir.filePath(QStringLiteral("nao.txt")), true);
    Controle<TWWizard>(w, "WWizard1")->btAvancar()->click();
    EXPECT_EQ(Controle<QStackedWidget>(w, "Notebook")->currentIndex(), 0);
    EXPECT_EQ(m_messages, QStringList{QStringLiteral("O Arquivo ") + m_dir.filePath(QStringLiteral("nao.txt")) +
                                      QStringLiteral(" não existe")});
    m_messages.clear();

    QByteArray f = afdPunch(1, P1, QDateTime(QDate(2019, 1, 7), QTime(8, 0))) + "\r\n" +
                   afdPunch(2, QStringLiteral("11111111111"), QDateTime(QDate(2019, 1, 7), QTime(8, 0)));
    Controle<TWComboFile>(w, "edArquivo")->setFileName(writeFile(QStringLiteral("u.txt"), f));
    Controle<TWWizard>(w, "WWizard1")->btAvancar()->click();
    Controle<TWWizard>(w, "WWizard1")->btAvancar()->click();
    ASSERT_EQ(Controle<QStackedWidget>(w, "Notebook")->currentIndex(), 2);  // stays on the check
    ASSERT_EQ(Controle<QListWidget>(w, "edResultado")->count(), 1);
    EXPECT_EQ(Controle<QListWidget>(w, "edResultado")->item(0)->text(), QStringLiteral("PIS INVÁLIDO: 11111111111"));
    m_answer = QMessageBox::No;
    Controle<TWWizard>(w, "WWizard1")->btAvancar()->click();
    EXPECT_EQ(Controle<QStackedWidget>(w, "Notebook")->currentIndex(), 2);
    EXPECT_EQ(count(QStringLiteral("true")), 0);
    m_answer = QMessageBox::Yes;
    Controle<TWWizard>(w, "WWizard1")->btAvancar()->click();
    EXPECT_EQ(Controle<QStackedWidget>(w, "Notebook")->currentIndex(), 4);
    EXPECT_EQ(m_messages.last(),
              QStringLiteral("Existem marcações inválidas (PIS ou crachás) que não estão associados a "
                             "nenhum funcionário.\n\nContinuar com a importação?"));
    EXPECT_TRUE(Controle<QPlainTextEdit>(w, "edResultadoConclusao")
                    ->toPlainText()
                    .startsWith(ImportacaoTextos::ComoFicaram +
                                QStringLiteral("\nTOTAL DE MARCAÇÕES: 2\nTOTAL DE MARCAÇÕES VÁLIDAS: 1\n"
                                               "TOTAL DE MARCAÇÕES IGNORADAS: 1")));
    w->close();
    expectInvariants();
}

// A file whose punches lie outside the open period (the month before it, and two days past its
// end): the check page names them with both ranges and how to bring them in; the import asks
// first, and No imports nothing. The summary counts what was left out outside the open period, and
// apart what was inside it but outside narrower dates chosen on the filter page.
TEST_F(ImportWizard, PunchesOutsideTheOpenPeriodAreNamedBeforeAndAfterTheImport)
{
    QByteArray f;
    int nsr = 1;
    for (const QDate& d : {QDate(2018, 12, 3), QDate(2018, 12, 28), QDate(2019, 1, 7), QDate(2019, 1, 15)})
        for (const QTime& t : {QTime(8, 0), QTime(12, 0)})
            f += afdPunch(nsr++, P1, QDateTime(d, t)) + "\r\n";
    f += afdPunch(nsr++, P1, QDateTime(QDate(2019, 2, 3), QTime(8, 0))) + "\r\n";
    const QString path = writeFile(QStringLiteral("fora.txt"), f);
    const QString como = QStringLiteral(
        "para trazê-las, abra o período delas em Apontamento > Abrir Apontamento (ou Iniciar Novo Apontamento, se o "
        "período ainda não foi iniciado) e importe o arquivo novamente");
    const QString fora =
        QStringLiteral("5 marcações fora do período aberto 01/01/2019 a 31/01/2019, de 03/12/2018 a 03/02/2019");
    struct Case {
        const char* name;
        QDate inicio;
        QMessageBox::StandardButton answer;
        int stored;
        QStringList summary;  // the lines after the totals
    } cases[] = {
        {"no", Period1, QMessageBox::No, 0, {}},
        {"yes",
         Period1,
         QMessageBox::Yes,
         4,
         {QStringLiteral("NÃO IMPORTADAS: ") + fora + QStringLiteral(" (") + como + QStringLiteral(")")}},
        {"narrower dates",
         QDate(2019, 1, 10),
         QMessageBox::Yes,
         2,
         {QStringLiteral("NÃO IMPORTADAS: ") + fora + QStringLiteral(" (") + como + QStringLiteral(")"),
          QStringLiteral("NÃO IMPORTADAS: 2 marcações fora das datas escolhidas 10/01/2019 a 31/01/2019, em "
                         "07/01/2019 (para trazê-las, importe o arquivo novamente com as datas delas)")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().exec(QStringLiteral("DELETE FROM dbo.marcacoes"));
        buildDays(QStringLiteral("SELECT func_ind FROM dbo.funcionarios"));
        m_messages.clear();
        QPointer<TfrmImportacaoMarcacoes> w = open(path, true);
        Controle<TWWizard>(w, "WWizard1")->btAvancar()->click();
        Controle<TWComboDate>(w, "edInicio")->setDate(c.inicio);
        Controle<TWWizard>(w, "WWizard1")->btAvancar()->click();
        ASSERT_EQ(Controle<QStackedWidget>(w, "Notebook")->currentIndex(), 2) << "the check stops to show them";
        ASSERT_EQ(Controle<QListWidget>(w, "edResultado")->count(), 1);
        EXPECT_EQ(Controle<QListWidget>(w, "edResultado")->item(0)->text(),
                  fora + QStringLiteral(": não serão importadas (") + como + QStringLiteral(")"));
        m_answer = c.answer;
        Controle<TWWizard>(w, "WWizard1")->btAvancar()->click();
        EXPECT_EQ(m_messages, QStringList{fora + QStringLiteral(": não serão importadas.\n\nPara trazê-las, abra o "
                                                                "período delas em Apontamento > Abrir Apontamento "
                                                                "(ou Iniciar Novo Apontamento, se o período ainda "
                                                                "não foi iniciado) e importe o arquivo novamente.\n\n"
                                                                "Continuar com a importação?")});
        EXPECT_EQ(count(QStringLiteral("true")), c.stored);
        if (c.answer == QMessageBox::No) {
            EXPECT_EQ(Controle<QStackedWidget>(w, "Notebook")->currentIndex(), 2);
        } else {
            EXPECT_EQ(Controle<QStackedWidget>(w, "Notebook")->currentIndex(), 4);
            const QStringList summary = Controle<QPlainTextEdit>(w, "edResultadoConclusao")->toPlainText().split(u'\n');
            ASSERT_GE(summary.size(), 2);
            EXPECT_EQ(summary[0], ImportacaoTextos::ComoFicaram);
            EXPECT_EQ(summary[1], QStringLiteral("TOTAL DE MARCAÇÕES: %1").arg(c.stored));
            EXPECT_EQ(summary.mid(4, c.summary.size()), c.summary) << summary.join(u'\n').toStdString();
        }
        w->close();
    }
    expectInvariants();
}

// The check page tells a PIS whose check digit is wrong from a right one no employee holds, and the
// log and the summary name each in the check page's words; both punches are still kept unfiled for
// a later assignment (status 8).
TEST_F(ImportWizard, EveryPageTellsAWrongPisFromAnUnregisteredOneInTheSameWords)
{
    const QByteArray f = afdPunch(1, P1, QDateTime(QDate(2019, 1, 7), QTime(8, 0))) + "\r\n" +
                         afdPunch(2, QStringLiteral("12908172633"), QDateTime(QDate(2019, 1, 7), QTime(8, 0))) +
                         "\r\n" + afdPunch(3, QStringLiteral("11111111111"), QDateTime(QDate(2019, 1, 7), QTime(8, 5)));
    QPointer<TfrmImportacaoMarcacoes> w = open(writeFile(QStringLiteral("p.txt"), f), true);
    Controle<TWWizard>(w, "WWizard1")->btAvancar()->click();
    Controle<TWWizard>(w, "WWizard1")->btAvancar()->click();
    ASSERT_EQ(Controle<QStackedWidget>(w, "Notebook")->currentIndex(), 2);
    QStringList itens;
    for (int i = 0; i < Controle<QListWidget>(w, "edResultado")->count(); ++i)
        itens << Controle<QListWidget>(w, "edResultado")->item(i)->text();
    EXPECT_EQ(itens, (QStringList{QStringLiteral("PIS SEM FUNCIONÁRIO CADASTRADO: 12908172633"),
                                  QStringLiteral("PIS INVÁLIDO: 11111111111")}));
    m_answer = QMessageBox::Yes;
    Controle<TWWizard>(w, "WWizard1")->btAvancar()->click();
    EXPECT_EQ(Controle<QStackedWidget>(w, "Notebook")->currentIndex(), 4);
    EXPECT_EQ(count(QStringLiteral("mrc_status = 8 AND mrc_func IS NULL")), 2);
    EXPECT_EQ(Controle<QPlainTextEdit>(w, "edResultadoImportacao")->toPlainText().split(u'\n'),
              (QStringList{QStringLiteral(" 12345678901   07/01/2019 08:00    Ana Teste: ENTRADA OK"),
                           QStringLiteral(" 12908172633   07/01/2019 08:00    PIS SEM FUNCIONÁRIO CADASTRADO"),
                           QStringLiteral(" 11111111111   07/01/2019 08:05    PIS INVÁLIDO")}));
    EXPECT_EQ(
        Controle<QPlainTextEdit>(w, "edResultadoConclusao")->toPlainText().split(u'\n'),
        (QStringList{ImportacaoTextos::ComoFicaram, QStringLiteral("TOTAL DE MARCAÇÕES: 3"),
                     QStringLiteral("TOTAL DE MARCAÇÕES VÁLIDAS: 1"), QStringLiteral("TOTAL DE MARCAÇÕES IGNORADAS: 2"),
                     QStringLiteral("   1 de PIS sem funcionário cadastrado"), QStringLiteral("   1 de PIS inválido"),
                     QStringLiteral("   0 ignoradas por outros motivos"),
                     QStringLiteral("PIS SEM FUNCIONÁRIO CADASTRADO: 1 (cadastre o PIS no funcionário e importe "
                                    "o arquivo novamente)"),
                     QStringLiteral("PIS INVÁLIDO: 1 (dígito verificador errado, PIS cortado ou ilegível: "
                                    "confira o PIS cadastrado no relógio)"),
                     QString(), QStringLiteral("DATAS IMPORTADAS:"), QStringLiteral("07/01/2019")}));
    w->close();
    expectInvariants();
}

// A badge or PIS that nobody holds is named in one wording on every page: the check page (with its
// number), the import's log, the summary (its count, and its share of the ignored punches), and the
// punch list's "Motivo" and what "Forçar Importação" says of it.
TEST_F(ImportWizard, EachReasonOfAPunchOfNobodyHasOneWordingOnEveryPage)
{
    db().exec(QStringLiteral(
        "INSERT INTO dbo.configponto (cfgp_grupo, cfgp_icracha, cfgp_tcracha, cfgp_idia, cfgp_tdia, "
        "cfgp_imes, cfgp_tmes, cfgp_iano, cfgp_tano, cfgp_ihora, cfgp_thora, cfgp_iminuto, cfgp_tminuto) "
        "VALUES (1000, 1, 6, 8, 2, 10, 2, 12, 2, 15, 2, 17, 2)"));
    const QDateTime t(QDate(2019, 1, 7), QTime(8, 0));
    struct Motivo {
        const char* nome;
        bool afd;
        QByteArray linha;
        const char* numero;
        const char* texto;
    };
    const QList<Motivo> motivos{
        {"a right PIS", true, afdPunch(1, QStringLiteral("12908172633"), t), "12908172633",
         "PIS SEM FUNCIONÁRIO CADASTRADO"},
        {"a wrong PIS", true, afdPunch(1, QStringLiteral("11111111111"), t), "11111111111", "PIS INVÁLIDO"},
        {"a badge", false, "000777 070119 0800", "777", "CRACHÁ INVÁLIDO"},
    };
    for (const Motivo& c : motivos) {
        SCOPED_TRACE(c.nome);
        db().exec(QStringLiteral("DELETE FROM dbo.marcacoes"));
        const QString texto = QString::fromUtf8(c.texto), numero = QString::fromLatin1(c.numero);
        const QString comNumero = texto + QStringLiteral(": ") + numero;
        QPointer<TfrmImportacaoMarcacoes> w = open(writeFile(QStringLiteral("m.txt"), c.linha + "\r\n"), c.afd);
        Controle<TWWizard>(w, "WWizard1")->btAvancar()->click();
        Controle<TWWizard>(w, "WWizard1")->btAvancar()->click();
        ASSERT_EQ(Controle<QStackedWidget>(w, "Notebook")->currentIndex(), 2);
        ASSERT_EQ(Controle<QListWidget>(w, "edResultado")->count(), 1);
        EXPECT_EQ(Controle<QListWidget>(w, "edResultado")->item(0)->text(), comNumero);
        m_answer = QMessageBox::Yes;
        Controle<TWWizard>(w, "WWizard1")->btAvancar()->click();
        ASSERT_EQ(Controle<QStackedWidget>(w, "Notebook")->currentIndex(), 4);
        EXPECT_TRUE(Controle<QPlainTextEdit>(w, "edResultadoImportacao")
                        ->toPlainText()
                        .endsWith(QStringLiteral("    ") + texto))
            << Controle<QPlainTextEdit>(w, "edResultadoImportacao")->toPlainText().toStdString();
        const QStringList resumo = Controle<QPlainTextEdit>(w, "edResultadoConclusao")->toPlainText().split(u'\n');
        EXPECT_TRUE(resumo.contains(QStringLiteral("   1 de ") + texto, Qt::CaseInsensitive))
            << resumo.join(u'\n').toStdString();
        EXPECT_TRUE(std::any_of(resumo.begin(), resumo.end(), [&](const QString& l) {
            return l.startsWith(texto + QStringLiteral(": 1 ("));
        })) << resumo.join(u'\n').toStdString();
        w->close();

        TfrmMarcacoes lista(sessao);
        lista.SetFiltro(0, QString(), 100, QDate(2019, 1, 7));
        lista.CarregarLista();
        TWStringGrid* g = lista.Grid();
        int linha = -1;
        for (int r = g->FixedRows(); r < g->RowCount(); ++r)
            if (!g->Cells(TfrmMarcacoes::colInd, r).trimmed().isEmpty())
                linha = r;
        ASSERT_GE(linha, 0);
        EXPECT_EQ(g->Cells(TfrmMarcacoes::colMotivo, linha).trimmed(), comNumero);
        g->SelectRow(linha);
        lista.AtualizarComandos();
        m_messages.clear();
        m_answer = QMessageBox::Ok;
        Controle<QAction>(&lista, "acForcarImportacao")->trigger();
        EXPECT_EQ(m_messages, QStringList{QStringLiteral("A marcação não entrou em nenhum dia do apontamento:\n"
                                                         "07/01/2019 08:00 Inválido: ") +
                                          comNumero});
    }
    db().exec(QStringLiteral("DELETE FROM dbo.configponto WHERE cfgp_grupo = 1000"));
}

TEST_F(ImportWizard, RefusedFileStaysOnTheCheck)
{
    const QString path =
        writeFile(QStringLiteral("n.txt"), afdHeader() + "\r\n00000000132019-01-02T08:00:00-0300123456789012ABCD\r\n");
    QPointer<TfrmImportacaoMarcacoes> w = open(path, true);
    Controle<TWWizard>(w, "WWizard1")->btAvancar()->click();
    Controle<TWWizard>(w, "WWizard1")->btAvancar()->click();
    ASSERT_EQ(Controle<QStackedWidget>(w, "Notebook")->currentIndex(), 2);
    ASSERT_EQ(Controle<QListWidget>(w, "edResultado")->count(), 1);
    EXPECT_EQ(Controle<QListWidget>(w, "edResultado")->item(0)->text(), ImportacaoTextos::AfdNovo);
    Controle<TWWizard>(w, "WWizard1")->btAvancar()->click();
    EXPECT_EQ(Controle<QStackedWidget>(w, "Notebook")->currentIndex(), 2);
    EXPECT_EQ(m_messages, QStringList{ImportacaoTextos::AfdNovo});
    EXPECT_EQ(count(QStringLiteral("true")), 0);
    w->close();
    expectInvariants();
}

TEST_F(ImportWizard, CancelDuringTheImportClosesAndKeepsWhatWasFiled)
{
    // long enough for several runs of punches: the window answers between runs
    QStringList pis{P1, P2};
    pis += addEmployees(10);
    int n = 0;
    const QString path = writeFile(QStringLiteral("c.txt"), afdFile(pis, QDate(2019, 1, 2), QDate(2019, 1, 20), &n));
    QPointer<TfrmImportacaoMarcacoes> w = open(path, true);
    Controle<TWWizard>(w, "WWizard1")->btAvancar()->click();
    EXPECT_EQ(Controle<QStackedWidget>(w, "Notebook")->currentIndex(), 1);
    // Cancel is pressed while the import runs (the check pass lets it through first: answer No there)
    int asked = 0;
    SetMessageHook([&](QMessageBox::Icon, const QString& text, QMessageBox::StandardButtons) {
        m_messages << text;
        ++asked;
        return text == QStringLiteral("Cancelar a importação?") ? QMessageBox::Yes : QMessageBox::No;
    });
    QTimer press;
    press.setInterval(0);
    QObject::connect(&press, &QTimer::timeout, [&] {
        if (w && w->Ocupado() && Controle<QStackedWidget>(w, "Notebook")->currentIndex() == 3 &&
            Controle<QProgressBar>(w, "pbImportacao")->value() > 100)
            Controle<TWWizard>(w, "WWizard1")->btCancelar()->click();
    });
    press.start();
    Controle<TWWizard>(w, "WWizard1")->btAvancar()->click();
    press.stop();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull()) << "a stopped import closes the window";
    EXPECT_TRUE(m_messages.contains(QStringLiteral("Cancelar a importação?")));
    const int stored = count(QStringLiteral("true"));
    EXPECT_GT(stored, 0);
    EXPECT_LT(stored, n);
    expectInvariants();
}

TEST_F(ImportWizard, BadgeLayoutOffersToAssociateAndCopy)
{
    db().exec(QStringLiteral(
        "INSERT INTO dbo.configponto (cfgp_grupo, cfgp_icracha, cfgp_tcracha, cfgp_idia, cfgp_tdia, "
        "cfgp_imes, cfgp_tmes, cfgp_iano, cfgp_tano, cfgp_ihora, cfgp_thora, cfgp_iminuto, cfgp_tminuto) "
        "VALUES (1000, 1, 6, 8, 2, 10, 2, 12, 2, 15, 2, 17, 2)"));
    const QString path = writeFile(QStringLiteral("b.txt"), "000501 160119 0800\r\n000777 160119 0800\r\n");
    sessao.Conn = &db();
    sessao.Grupo = Group;
    TImportacaoOpcoes opcoes;
    qint64 associated = 0;
    opcoes.AssociarFuncionario = [&](qint64 c) { associated = c; };
    QPointer<TfrmImportacaoMarcacoes> w = new TfrmImportacaoMarcacoes(sessao, opcoes);
    Controle<TWComboFile>(w, "edArquivo")->setFileName(path);
    w->show();
    // the layout window is not needed for an AFD file
    Controle<QCheckBox>(w, "cbIsAfd")->setChecked(true);
    w->findChild<QLabel*>(QStringLiteral("lbConfiguracao"))->linkActivated(QStringLiteral("#"));
    EXPECT_EQ(m_messages, QStringList{QStringLiteral("Não é necessário configurar quando o arquivo é do tipo AFD")});
    Controle<QCheckBox>(w, "cbIsAfd")->setChecked(false);
    Controle<TWWizard>(w, "WWizard1")->btAvancar()->click();
    Controle<TWWizard>(w, "WWizard1")->btAvancar()->click();
    ASSERT_EQ(Controle<QStackedWidget>(w, "Notebook")->currentIndex(), 2);
    ASSERT_EQ(Controle<QListWidget>(w, "edResultado")->count(), 1);
    EXPECT_EQ(Controle<QListWidget>(w, "edResultado")->item(0)->text(), QStringLiteral("CRACHÁ INVÁLIDO: 777"));
    EXPECT_TRUE(Controle<QAction>(w, "menuAssociar")->isVisible());
    EXPECT_FALSE(Controle<QAction>(w, "menuAssociar")->isEnabled());
    Controle<QListWidget>(w, "edResultado")->setCurrentRow(0);
    EXPECT_TRUE(Controle<QAction>(w, "menuAssociar")->isEnabled());
    Controle<QAction>(w, "menuAssociar")->trigger();
    EXPECT_EQ(associated, 777);
    for (QAction* a : Controle<QListWidget>(w, "edResultado")->actions())
        if (a->text() == QStringLiteral("Copiar"))
            a->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("777"));
    w->close();
}
