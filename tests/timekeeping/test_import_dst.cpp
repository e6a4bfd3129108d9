// Punch minutes on the days Brazil's daylight saving started, with the process in
// America/Sao_Paulo: there the first hour of those days does not exist in local time, yet a clock
// writes it and the import must file it, and period bounds falling on those days must hold.
#include "ImportSupport.h"

#include <QTimeZone>

#include <cstdlib>
#include <ctime>

using namespace importtest;

namespace {

// Before anything in the process asks Qt for the local zone.
const bool kZona = [] {
    setenv("TZ", "America/Sao_Paulo", 1);
    tzset();
    return true;
}();

const QString Desconhecido = QStringLiteral("11111111111");

// An AFD punch record built from the wall-clock text, never through a local date-time.
QByteArray punch(int nsr, const QString& pis, const char* ddmmyyyyhhnn)
{
    return QStringLiteral("%1").arg(nsr, 9, 10, QLatin1Char('0')).toLatin1() + "3" + ddmmyyyyhhnn + "0" +
           pis.toLatin1() + "\r\n";
}

QString parsedText(const TImportacaoMarcacoes& p, const QString& line)
{
    TMarcacao m;
    p.LerLinha(line, m);
    return m.Tipo == TMarcacao::Punch ? m.DataHora.toString(QStringLiteral("dd/MM/yyyy hh:mm")) : QStringLiteral("-");
}

}  // namespace

TEST(ImportDst, ZoneIsInForce)
{
    ASSERT_TRUE(kZona);
    // the premise of the suite: these local minutes do not exist here
    EXPECT_FALSE(QDateTime(QDate(2018, 11, 4), QTime(0, 30)).isValid()) << QTimeZone::systemTimeZoneId().toStdString();
}

TEST(ImportDst, ParserKeepsTheClocksMinute)
{
    const TImportacaoMarcacoes afd(true, TLayoutMarcacao{});
    TLayoutMarcacao l;  // "CCCCCC DDMMYYYY HHNN"
    l.Cracha = {1, 6};
    l.Dia = {8, 2};
    l.Mes = {10, 2};
    l.Ano = {12, 4};
    l.Hora = {17, 2};
    l.Minuto = {19, 2};
    const TImportacaoMarcacoes cfg(false, l);
    for (const char* day : {"04112018", "15102017", "16102016", "18102015"})
        for (const char* hhnn : {"0000", "0030", "0059", "0100"}) {
            const QString d = QString::fromLatin1(day);
            const QString h = QString::fromLatin1(hhnn);
            const QString want = d.left(2) + QLatin1Char('/') + d.mid(2, 2) + QLatin1Char('/') + d.mid(4) +
                                 QLatin1Char(' ') + h.left(2) + QLatin1Char(':') + h.mid(2);
            EXPECT_EQ(parsedText(afd, QStringLiteral("000000001") + QLatin1Char('3') + d + h + QLatin1Char('0') + P1),
                      want);
            EXPECT_EQ(parsedText(cfg, QStringLiteral("000501 ") + d + QLatin1Char(' ') + h), want);
        }
}

class ImportDstDb : public ImportSuite {};

TEST_F(ImportDstDb, PunchesAndBoundsOnDaylightSavingDays)
{
    // 04/11/2018 00:00-00:59 do not exist in local time here.
    QByteArray f = punch(1, P1, "020420180800");  // far outside every window below
    f += punch(2, P1, "021120180800");
    f += punch(3, P1, "031120180800");
    f += punch(4, P1, "041120180000");
    f += punch(5, P1, "041120180030");
    f += punch(6, P1, "041120180059");
    f += punch(7, P1, "051120180800");
    f += punch(8, Desconhecido, "031120180900");  // the day before a start: not looked up
    f += punch(9, Desconhecido, "041120180015");
    const QString path = writeFile(QStringLiteral("dst.txt"), f);

    struct Case {
        const char* name;
        QDate inicio, termino;
        QStringList fora;        // minutes logged as outside the period
        QStringList arquivadas;  // minutes stored
        QStringList checagem;
    } cases[] = {
        {"period around the day",
         QDate(2018, 11, 1),
         QDate(2018, 11, 10),
         {"02/04/2018 08:00"},
         {"2018-11-02 08:00", "2018-11-03 08:00", "2018-11-04 00:00", "2018-11-04 00:30", "2018-11-04 00:59",
          "2018-11-05 08:00", "2018-11-03 09:00", "2018-11-04 00:15"},
         {"PIS INVÁLIDO: 11111111111"}},
        // the end plus two days is the daylight-saving day: 04/11 00:00 is the last minute imported
        {"end + 2 days on the day",
         QDate(2018, 10, 20),
         QDate(2018, 11, 2),
         {"02/04/2018 08:00", "04/11/2018 00:30", "04/11/2018 00:59", "05/11/2018 08:00", "04/11/2018 00:15"},
         {"2018-11-02 08:00", "2018-11-03 08:00", "2018-11-04 00:00", "2018-11-03 09:00"},
         {"PIS INVÁLIDO: 11111111111"}},
        // starting on the day: the day before is imported and not looked up, two days before is logged
        {"start on the day",
         QDate(2018, 11, 4),
         QDate(2018, 11, 30),
         {"02/04/2018 08:00", "02/11/2018 08:00"},
         {"2018-11-03 08:00", "2018-11-04 00:00", "2018-11-04 00:30", "2018-11-04 00:59", "2018-11-05 08:00",
          "2018-11-03 09:00", "2018-11-04 00:15"},
         {"PIS INVÁLIDO: 11111111111"}},
        // starting the day after: the day before the start is the daylight-saving day
        {"start the day after",
         QDate(2018, 11, 5),
         QDate(2018, 11, 30),
         {"02/04/2018 08:00", "02/11/2018 08:00", "03/11/2018 08:00", "03/11/2018 09:00"},
         {"2018-11-04 00:00", "2018-11-04 00:30", "2018-11-04 00:59", "2018-11-05 08:00", "2018-11-04 00:15"},
         {}},
    };
    for (const Case& c : cases) {
        db().exec(QStringLiteral("DELETE FROM dbo.marcacoes"));
        TParametrosImportacao p = params(path);
        p.Inicio = c.inicio;
        p.Termino = c.termino;
        EXPECT_EQ(VerificarArquivo(p).Mensagens, c.checagem) << c.name;
        QStringList log;
        import(p, &log);
        QStringList fora;
        for (const QString& l : log) {
            EXPECT_FALSE(l.contains(QStringLiteral("1899"))) << c.name << ": " << l.toStdString();
            if (l.endsWith(ImportacaoTextos::DataForaPeriodo))
                fora << l.mid(15, 16);
        }
        EXPECT_EQ(fora, c.fora) << c.name;
        const QStringList stored =
            db().scalar(QStringLiteral(
                            "SELECT string_agg(to_char(mrc_datahora, 'YYYY-MM-DD HH24:MI'), ',' ORDER BY mrc_ind) "
                            "FROM dbo.marcacoes"))
                .toString()
                .split(QLatin1Char(','), Qt::SkipEmptyParts);
        EXPECT_EQ(stored, c.arquivadas) << c.name;
        expectInvariants();
    }
}
