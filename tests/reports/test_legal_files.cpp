// The legal files of the day-computation company: the stored procedures on a built week and the
// AFDT and ACJEF writers checked byte for byte against files written by hand from the layouts.
// Ana (S1 08-12/13-17): a typed entry, a stray clock punch outside every band, a long day split over
// two overtime bands (50% and 100%) and an hour-bank compensation; Bruno on the night schedule S4.
#include "../timekeeping/DayCalcSupport.h"

#include "ArquivosPortaria.h"
#include "ImportarMarcacoes.h"
#include "LegalLayout.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace daycalc;

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class LegalFiles : public DaySuite {
protected:
    void SetUp() override
    {
        DaySuite::SetUp();
        db().exec(QStringLiteral(
            "UPDATE dbo.empresas SET emp_cnpj = '12.345.678/0001-95', emp_nome = 'Indústria Ação Ltda' WHERE emp_ind = "
            "1000;"
            "INSERT INTO dbo.configponto (cfgp_grupo, cfgp_numero_fabricacao_rep) VALUES (1000, '00004000010000123');"
            "INSERT INTO dbo.eventos (eve_ind, eve_grupo, eve_cod, eve_descricao, eve_porcentagem) VALUES "
            " (5001, 1000, 1, 'Extra 50%', 50), (5002, 1000, 2, 'Extra 100%', 100);"
            "INSERT INTO dbo.faixas (fai_ind, fai_grupo, fai_descricao, fai_ate1, fai_ate2, fai_evento1, fai_evento2, "
            " fai_not_ate1, fai_not_evento1) VALUES (6001, 1000, 'Faixas', '2:00', '3:00', 5001, 5002, '2:00', 5001);"
            "UPDATE dbo.parametros SET par_extras_faixa = 6001, par_extrasf_faixa = 6001 WHERE par_ind = 1000;"
            "INSERT INTO dbo.motivos (mot_ind, mot_grupo, mot_descricao) VALUES (4000, 1000, 'Esqueceu o crachá');"
            "INSERT INTO dbo.hora (hr_func, hr_tipo, hr_datainicial, hr_horario) VALUES (1002, 0, '2019-01-14', 1004);"
            "INSERT INTO dbo.bcohoras (bco_func, bco_data, bco_valor, bco_status, bco_descricao) VALUES "
            " (1001, '2019-01-17', '-8:30', 72, 'Compensação');"));
        typePunches(E1, QDate(2019, 1, 14), QStringLiteral("13:00"));
        db().exec(
            QStringLiteral("UPDATE dbo.marcacoes SET mrc_motivo = 4000 WHERE mrc_func = 1001 AND mrc_cracha IS NULL"));
        build(E1, QDate(2019, 1, 14), QDate(2019, 1, 18));
        build(E2, QDate(2019, 1, 14), QDate(2019, 1, 18));
        for (const char* t : {"08:00", "12:00", "17:00"})
            importBadge(501, QDate(2019, 1, 14), QString::fromLatin1(t));
        for (const char* t : {"08:00", "12:00", "13:00", "21:30"})
            importBadge(501, QDate(2019, 1, 15), QString::fromLatin1(t));
        for (const char* t : {"03:00", "08:00", "12:00", "13:00", "17:00"})
            importBadge(501, QDate(2019, 1, 16), QString::fromLatin1(t));
        importBadge(502, QDate(2019, 1, 14), QStringLiteral("22:00"));
        importBadge(502, QDate(2019, 1, 15), QStringLiteral("06:00"));
        closeBracket();
        openBracket();
        db().exec(QStringLiteral("CREATE TEMP TABLE dbtfuncionarios (func integer); "
                                 "INSERT INTO dbtfuncionarios VALUES (1001), (1002)"));
    }

    GeracaoLegal geracao(ArquivoLegal tipo)
    {
        GeracaoLegal g;
        g.tipo = tipo;
        g.departamento = 1000;
        g.grupo = Group;
        g.inicio = QDate(2019, 1, 14);
        g.fim = QDate(2019, 1, 18);
        g.pasta = dir.path() + QStringLiteral("/afd");
        g.geracao = QDateTime(QDate(2019, 2, 7), QTime(14, 36));
        return g;
    }

    QStringList rows(const QString& sql)
    {
        const PgResult r = db().exec(sql);
        QStringList out;
        for (int i = 0; i < r.rowCount(); ++i) {
            QStringList cols;
            for (int c = 0; c < r.columnCount(); ++c)
                cols << r.value(i, c).toString();
            out << cols.join(u'|');
        }
        return out;
    }

    QTemporaryDir dir;
};

// Both files byte for byte: header, AFDT punch records (a typed entry with its chosen reason, the
// stray punch as "D" with no sequence, the night exit dated the next day), ACJEF schedule records
// and day records (overtime split 2:00 at 50% and 2:30 at 100%, the -8:30 compensation), trailer.
TEST_F(LegalFiles, GoldenFiles)
{
    for (const auto& [tipo, golden] :
         {std::pair{ArquivoLegal::Afdt, "afdt.txt"}, std::pair{ArquivoLegal::Acjef, "acjef.txt"}}) {
        const ResultadoLegal r = GerarArquivoLegal(db(), geracao(tipo));
        ASSERT_TRUE(r.erro.isEmpty()) << r.erro.toStdString();
        EXPECT_TRUE(r.log.isEmpty()) << r.log.join(u'\n').toStdString();
        EXPECT_EQ(QFileInfo(r.arquivo).fileName(),
                  tipo == ArquivoLegal::Afdt ? "afdt2019-02-07.txt" : "acjef2019-02-07.txt");
        EXPECT_EQ(readAll(r.arquivo), readAll(QStringLiteral(TK_LEGAL_DIR "/") + QLatin1String(golden))) << golden;
    }
}

// The treated punches of one day as "E 08:00 1 O reason".
TEST_F(LegalFiles, AfdtPairsAndLeftOutPunches)
{
    auto day = [&](const char* d) {
        return rows(
            QStringLiteral("SELECT concat_ws(' ', \"APO_TIPOMARCACAO\", \"APO_MARCACAO\", \"APO_SEQUENCIA\", "
                           "\"APO_TIPOREGISTRO\", \"APO_MOTIVO\") FROM dbo.rst_afdt(p_func => 1001, "
                           "p_datainicial => '2019-01-14', p_datafinal => '2019-01-18') WHERE \"APO_DATA\" = '%1'")
                .arg(QLatin1String(d)));
    };
    EXPECT_EQ(day("2019-01-14"),
              (QStringList{"E 08:00 1 O", "S 12:00 1 O", "E 13:00 2 I Esqueceu o crachá", "S 17:00 2 O"}));
    // a second pair with only its entry gives only the first pair
    db().exec(
        QStringLiteral("UPDATE dbo.aponta SET apo_marcacao4 = NULL WHERE apo_func = 1001 AND apo_data = '2019-01-16'"));
    EXPECT_EQ(day("2019-01-16"), (QStringList{"E 08:00 1 O", "S 12:00 1 O", "D 03:00 O MARCAÇÃO IGNORADA"}));
    // disregarded punches on the last day: typed (neither badge nor PIS) "I", from an AFD file (PIS only) "O",
    // from a clock (badge) "O"; the note wins over the chosen reason
    db().exec(
        QStringLiteral("INSERT INTO dbo.marcacoes (mrc_grupo, mrc_func, mrc_cracha, mrc_pis, mrc_datahora, mrc_dataap, "
                       "mrc_status, mrc_obs, mrc_motivo) VALUES "
                       " (1000, 1001, NULL, NULL, '2019-01-18 15:00', '2019-01-18', 5, 'Digitada por engano', 4000), "
                       " (1000, 1001, NULL, '12345678901', '2019-01-18 15:10', '2019-01-18', 5, NULL, 4000), "
                       " (1000, 1001, 501, NULL, '2019-01-18 15:20', '2019-01-18', 5, 'Duplicada', NULL), "
                       " (1000, 1001, 501, NULL, '2019-01-19 00:10', '2019-01-19', 5, 'Fora do período', NULL)"));
    EXPECT_EQ(day("2019-01-18"),
              (QStringList{"D 15:00 I Digitada por engano", "D 15:10 O Esqueceu o crachá", "D 15:20 O Duplicada"}));
}

TEST_F(LegalFiles, AfdtNightExitCarriesItsOwnDate)
{
    EXPECT_EQ(rows(QStringLiteral(
                  "SELECT concat_ws(' ', \"FUNC_PIS\", \"APO_DATA\", \"APO_TIPOMARCACAO\", \"APO_MARCACAO\") "
                  "FROM dbo.rst_afdt(p_func => 1002, p_datainicial => '2019-01-14', p_datafinal => '2019-01-18')")),
              (QStringList{"98765432100 2019-01-14 E 22:00", "98765432100 2019-01-15 S 06:00"}));
}

// Band pieces: "amount pct event" per piece and what no band took.
TEST_F(LegalFiles, OvertimeSplitByBands)
{
    struct Case {
        const char* extra;
        int noturno;
        const char* pieces;
    };
    const Case cases[] = {
        {"4:30", 0, "2:00 50 5001|2:30 100 5002|||"},
        {"6:00", 0, "2:00 50 5001|3:00 100 5002|||1:00"},
        {"1:30", 0, "1:30 50 5001||||"},
        {"3:00", 1, "2:00 50 5001||||1:00"},
    };
    for (const Case& c : cases) {
        const QStringList r = rows(
            QStringLiteral(
                "SELECT concat_ws(' ', dbo.fn_minutetohourlong(dbo.sdt_minutes(r_extrafaixa1)), r_porcentagem1, "
                "r_evento1), "
                " concat_ws(' ', dbo.fn_minutetohourlong(dbo.sdt_minutes(r_extrafaixa2)), r_porcentagem2, r_evento2), "
                " concat_ws(' ', dbo.fn_minutetohourlong(dbo.sdt_minutes(r_extrafaixa3)), r_porcentagem3, r_evento3), "
                " concat_ws(' ', dbo.fn_minutetohourlong(dbo.sdt_minutes(r_extrafaixa4)), r_porcentagem4, r_evento4), "
                " dbo.fn_minutetohourlong(dbo.sdt_minutes(r_restante)) "
                "FROM dbo.extras_diarias_decompor_faixa(1001, timestamp '1900-01-01' + '%1'::interval, 6001, %2)")
                .arg(QLatin1String(c.extra))
                .arg(c.noturno));
        EXPECT_EQ(r, QStringList{QLatin1String(c.pieces)}) << c.extra;
    }
}

// A day's overtime kinds with a schedule that has its own holiday band (6002: day 75%, night 80%):
// normal day and night overtime keep the parameter table's band, holiday day and night overtime use
// the schedule's.
TEST_F(LegalFiles, AcjefHolidayBandOfTheSchedule)
{
    db().exec(
        QStringLiteral("INSERT INTO dbo.eventos (eve_ind, eve_grupo, eve_cod, eve_descricao, eve_porcentagem) VALUES "
                       " (5003, 1000, 3, 'Extra feriado', 75), (5004, 1000, 4, 'Extra feriado noturna', 80);"
                       "INSERT INTO dbo.faixas (fai_ind, fai_grupo, fai_descricao, fai_ate1, fai_evento1, "
                       "fai_not_ate1, fai_not_evento1) "
                       " VALUES (6002, 1000, 'Feriados', '9:00', 5003, '9:00', 5004);"
                       "UPDATE dbo.expedientes SET int_faixa_extraf = 6002 WHERE int_ind = 1001;"
                       "UPDATE dbo.calculo SET cal_extra = '1900-01-01 01:00', cal_extraf = '1900-01-01 01:10', "
                       " cal_extran = '1900-01-01 00:20', cal_extranf = '1900-01-01 00:30' WHERE cal_func = 1001 AND "
                       "cal_data = '2019-01-16'"));
    EXPECT_EQ(rows(QStringLiteral(
                  "SELECT concat_ws(' ', \"APO_EXTRAS1\", \"APO_EXTRAS1_PORCENTO\", \"APO_EXTRAS1_MODALIDADE\", "
                  " \"APO_EXTRAS2\", \"APO_EXTRAS2_PORCENTO\", \"APO_EXTRAS2_MODALIDADE\", "
                  " \"APO_EXTRAS3\", \"APO_EXTRAS3_PORCENTO\", \"APO_EXTRAS3_MODALIDADE\", "
                  " \"APO_EXTRAS4\", \"APO_EXTRAS4_PORCENTO\", \"APO_EXTRAS4_MODALIDADE\") "
                  "FROM dbo.rst_acjef(p_func => 1001, p_datainicial => '2019-01-16', p_datafinal => '2019-01-16')")),
              QStringList{"0100 0500 D 0110 0750 D 0020 0500 N 0030 0800 N"});
}

// Employees the files cannot carry whole are left out with a line naming them and the field; the
// others stay in the file.
TEST_F(LegalFiles, ValuesThatDoNotFitLeaveTheEmployeeOut)
{
    struct Case {
        const char* pis;
        const char* written;
        const char* log;
    };
    const Case cases[] = {
        {"12345678901", "012345678901", ""},
        {" 123456789012 ", "123456789012", ""},
        {"", nullptr, "Ana Teste: PIS NÃO INFORMADO"},
        {"1234567890", nullptr, "Ana Teste: PIS \"1234567890\" NÃO CABE NO CAMPO; FUNCIONÁRIO NÃO INCLUÍDO"},
        {"1234567890123", nullptr, "Ana Teste: PIS \"1234567890123\" NÃO CABE NO CAMPO; FUNCIONÁRIO NÃO INCLUÍDO"},
        {"123.456.789-0", nullptr, "Ana Teste: PIS \"123.456.789-0\" NÃO CABE NO CAMPO; FUNCIONÁRIO NÃO INCLUÍDO"},
    };
    for (const Case& c : cases) {
        db().exec(QStringLiteral("UPDATE dbo.funcionarios SET func_pis = $1 WHERE func_ind = 1001"),
                  {QString::fromUtf8(c.pis)});
        for (ArquivoLegal t : {ArquivoLegal::Afdt, ArquivoLegal::Acjef}) {
            const ResultadoLegal r = GerarArquivoLegal(db(), geracao(t));
            const QByteArray file = readAll(r.arquivo);
            EXPECT_EQ(r.log.join(u'\n'), QString::fromUtf8(c.log)) << c.pis;
            if (c.written) {
                EXPECT_TRUE(file.contains(QByteArray(t == ArquivoLegal::Afdt ? "2140120190800" : "3") + c.written))
                    << c.pis;
            }
            // Bruno is always there
            EXPECT_TRUE(file.contains("098765432100")) << c.pis;
            EXPECT_EQ(c.written ? file.count(c.written) : file.count("012345678901"),
                      c.written ? (t == ArquivoLegal::Afdt ? 13 : 5) : 0)
                << c.pis;
        }
    }
    // a day's hour-bank movement of 100:00 does not fit four positions
    db().exec(QStringLiteral("UPDATE dbo.funcionarios SET func_pis = '12345678901' WHERE func_ind = 1001;"
                             "INSERT INTO dbo.bcohoras (bco_func, bco_data, bco_valor, bco_status) VALUES (1001, "
                             "'2019-01-18', '108:30', 72)"));
    const ResultadoLegal r = GerarArquivoLegal(db(), geracao(ArquivoLegal::Acjef));
    EXPECT_EQ(r.log,
              QStringList{"Ana Teste: saldo do banco de horas \"10830\" NÃO CABE NO CAMPO; FUNCIONÁRIO NÃO INCLUÍDO"});
    EXPECT_FALSE(readAll(r.arquivo).contains("012345678901"));
}

TEST_F(LegalFiles, MissingPercentageAndOvertimeBeyondTheBands)
{
    db().exec(QStringLiteral(
        "UPDATE dbo.eventos SET eve_porcentagem = NULL WHERE eve_ind = 5002;"
        "UPDATE dbo.calculo SET cal_extra = '1900-01-01 03:00' WHERE cal_func = 1001 AND cal_data = '2019-01-16';"
        "UPDATE dbo.calculo SET cal_extra = '1900-01-01 06:15' WHERE cal_func = 1001 AND cal_data = '2019-01-18'"));
    const ResultadoLegal r = GerarArquivoLegal(db(), geracao(ArquivoLegal::Acjef));
    // the percentage text once, after the employees' lines
    EXPECT_EQ(r.log, (QStringList{"Ana Teste: 18/01/2019: 1:15 DE HORAS EXTRAS FORA DAS QUATRO FAIXAS (diurnas 1:15: "
                                  "as faixas de \"Horas Extras Normais\" da tabela de faixas \"Faixas\", da tabela "
                                  "de parâmetros \"P0\", levam até 5:00: informe a 3ª faixa ou aumente a 2ª em "
                                  "Tabelas > Faixas de Cálculo)",
                                  "Extra 100%: PORCENTAGEM NÃO INFORMADA (as horas extras do evento foram gravadas "
                                  "com 0%: informe o \"Percentual de Acréscimo %\" do evento em Tabelas > Eventos "
                                  "da Folha)",
                                  "1 DIA(S) INCOMPLETO(S) NO ACJEF: AS HORAS EXTRAS FORA DAS QUATRO FAIXAS NÃO FORAM "
                                  "GRAVADAS (CADA LINHA ACIMA DIZ O QUE AJUSTAR; GERE O ARQUIVO DE NOVO DEPOIS)"}));
    EXPECT_EQ(r.diasIncompletos, 1);
    EXPECT_EQ(r.eventosSemPorcentagem, QStringList{"Extra 100%"});
    EXPECT_FALSE(r.faixaSemEvento);
    const QList<QByteArray> lines = readAll(r.arquivo).split('\n');
    // 16th: 2:00 at 50%, 1:00 with a zero percentage (the field is numeric), logged above
    EXPECT_EQ(lines[12].mid(46, 18), QByteArray("02000500D01000000D"));
    EXPECT_EQ(lines[14].mid(46, 18), QByteArray("02000500D03000000D"));
}

// Overtime that no band takes leaves the day incomplete; its log line says what to set to give it a
// piece (the band table of that kind of day and which band, or the parameter table that names
// none), and the run counts the days so left. Ana's 16/01 with only the overtime of each case.
TEST_F(LegalFiles, OvertimeOutsideTheBandsSaysWhatToSet)
{
    const QString outros = QStringLiteral(
        "INSERT INTO dbo.faixas (fai_ind, fai_grupo, fai_descricao, fai_ate1, fai_evento1) VALUES (6002, 1000, "
        "'Feriados', '9:00', 5002);");
    struct Case {
        const char* setup;
        const char* extras;  // cal_extra, cal_extraf, cal_extran, cal_extranf of the day
        const char* log;
    };
    const Case cases[] = {
        // the night guard: a band table without night bands
        {"UPDATE dbo.faixas SET fai_not_ate1 = NULL, fai_not_evento1 = NULL WHERE fai_ind = 6001",
         "00:00 00:00 01:42 00:00",
         "1:42 DE HORAS EXTRAS FORA DAS QUATRO FAIXAS (noturnas 1:42: a tabela de faixas \"Faixas\", da tabela de "
         "parâmetros \"P0\", não tem faixas em \"Horas Extras Noturnas\": informe ao menos a 1ª em Tabelas > Faixas "
         "de Cálculo; com elas, a folha passa a separar as extras noturnas por essas faixas)"},
        {"", "06:00 00:00 00:00 00:00",
         "1:00 DE HORAS EXTRAS FORA DAS QUATRO FAIXAS (diurnas 1:00: as faixas de \"Horas Extras Normais\" da tabela "
         "de faixas \"Faixas\", da tabela de parâmetros \"P0\", levam até 5:00: informe a 3ª faixa ou aumente a 2ª "
         "em Tabelas > Faixas de Cálculo)"},
        {"UPDATE dbo.faixas SET fai_ate3 = '1:00', fai_ate4 = '1:00', fai_evento3 = 5002, fai_evento4 = 5002 "
         "WHERE fai_ind = 6001",
         "08:30 00:00 00:00 00:00",
         "1:30 DE HORAS EXTRAS FORA DAS QUATRO FAIXAS (diurnas 1:30: as faixas de \"Horas Extras Normais\" da tabela "
         "de faixas \"Faixas\", da tabela de parâmetros \"P0\", levam até 7:00: aumente a 4ª faixa em Tabelas > "
         "Faixas de Cálculo)"},
        {"UPDATE dbo.parametros SET par_extrasf_faixa = NULL WHERE par_ind = 1000", "00:00 01:10 00:00 00:20",
         "1:30 DE HORAS EXTRAS FORA DAS QUATRO FAIXAS (diurnas em folga ou feriado 1:10: a tabela de parâmetros "
         "\"P0\" não tem tabela de faixas em \"Horas Extras em Folgas/Feriados\": escolha uma em Tabelas > "
         "Parâmetros, aba \"Extras/Atrasos\"; noturnas em folga ou feriado 0:20: a tabela de parâmetros \"P0\" não "
         "tem tabela de faixas em \"Horas Extras em Folgas/Feriados\": escolha uma em Tabelas > Parâmetros, aba "
         "\"Extras/Atrasos\")"},
        {"UPDATE dbo.funcionarios SET func_tabparam = NULL WHERE func_ind = 1001", "01:00 00:00 00:00 00:00",
         "1:00 DE HORAS EXTRAS FORA DAS QUATRO FAIXAS (diurnas 1:00: o funcionário não tem tabela de parâmetros: "
         "escolha uma em \"Tabela de Parâmetros\", na página \"Apontamento\" da janela do funcionário)"},
        {"UPDATE dbo.parametros SET par_extras_faixa = 9999 WHERE par_ind = 1000", "01:00 00:00 00:00 00:00",
         "1:00 DE HORAS EXTRAS FORA DAS QUATRO FAIXAS (diurnas 1:00: a tabela de faixas escolhida em \"Horas Extras\" "
         "da tabela de parâmetros \"P0\" não existe mais: escolha outra em Tabelas > Parâmetros, aba "
         "\"Extras/Atrasos\")"},
        // the schedule's own holiday band, without night bands
        {"UPDATE dbo.expedientes SET int_faixa_extraf = 6002 WHERE int_ind = 1001", "00:00 00:00 00:00 00:30",
         "0:30 DE HORAS EXTRAS FORA DAS QUATRO FAIXAS (noturnas em folga ou feriado 0:30: a tabela de faixas "
         "\"Feriados\", do expediente 0001, não tem faixas em \"Horas Extras Noturnas\": informe ao menos a 1ª em "
         "Tabelas > Faixas de Cálculo; com elas, a folha passa a separar as extras noturnas por essas faixas)"},
        // five pieces for four fields
        {"", "04:30 04:30 01:00 00:00",
         "1:00 DE HORAS EXTRAS FORA DAS QUATRO FAIXAS (1:00 além dos quatro campos de horas extras do dia: o ACJEF "
         "tem só quatro, e as faixas do dia já os ocupam; use menos faixas nas tabelas de faixas do dia (Tabelas > "
         "Faixas de Cálculo))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setup);
        PgTransaction caso(db());  // a savepoint of the test's transaction, rolled back after the case
        db().exec(outros);
        if (*c.setup)
            db().exec(QString::fromUtf8(c.setup));
        const QStringList x = QString::fromLatin1(c.extras).split(u' ');
        db().exec(QStringLiteral("UPDATE dbo.calculo SET cal_extra = $1::timestamp, cal_extraf = $2::timestamp, "
                                 "cal_extran = $3::timestamp, cal_extranf = $4::timestamp "
                                 "WHERE cal_func = 1001 AND cal_data BETWEEN '2019-01-14' AND '2019-01-18'"),
                  {QStringLiteral("1900-01-01 00:00"), QStringLiteral("1900-01-01 00:00"),
                   QStringLiteral("1900-01-01 00:00"), QStringLiteral("1900-01-01 00:00")});
        db().exec(QStringLiteral("UPDATE dbo.calculo SET cal_extra = $1::timestamp, cal_extraf = $2::timestamp, "
                                 "cal_extran = $3::timestamp, cal_extranf = $4::timestamp "
                                 "WHERE cal_func = 1001 AND cal_data = '2019-01-16'"),
                  {QStringLiteral("1900-01-01 ") + x[0], QStringLiteral("1900-01-01 ") + x[1],
                   QStringLiteral("1900-01-01 ") + x[2], QStringLiteral("1900-01-01 ") + x[3]});
        const ResultadoLegal r = GerarArquivoLegal(db(), geracao(ArquivoLegal::Acjef));
        ASSERT_TRUE(r.erro.isEmpty()) << r.erro.toStdString();
        EXPECT_EQ(r.log,
                  (QStringList{QStringLiteral("Ana Teste: 16/01/2019: ") + QString::fromUtf8(c.log),
                               QStringLiteral("1 DIA(S) INCOMPLETO(S) NO ACJEF: AS HORAS EXTRAS FORA DAS QUATRO FAIXAS "
                                              "NÃO FORAM GRAVADAS (CADA LINHA ACIMA DIZ O QUE AJUSTAR; GERE O ARQUIVO "
                                              "DE NOVO DEPOIS)")}));
        EXPECT_EQ(r.diasIncompletos, 1);
        EXPECT_FALSE(r.arquivo.isEmpty());
    }
}

TEST_F(LegalFiles, SettingsThatStopTheRun)
{
    db().exec(QStringLiteral("UPDATE dbo.configponto SET cfgp_numero_fabricacao_rep = NULL"));
    ResultadoLegal r = GerarArquivoLegal(db(), geracao(ArquivoLegal::Afdt));
    // the typed punch and the clock punches stored without the number of their clock need the group's
    EXPECT_EQ(r.erro, "O número do REP deve ser informado em Utilitários/Configuração Arquivo de Marcações: 15 "
                      "marcação(ões) do período não trazem o número do REP em que foram feitas (digitadas, de arquivo "
                      "sem o cabeçalho do AFD ou importadas antes de cada marcação guardar o seu REP), e o AFDT grava "
                      "nelas o número da configuração. Nenhum arquivo foi gerado.");
    db().exec(QStringLiteral("UPDATE dbo.empresas SET emp_cnpj = '../-' WHERE emp_ind = 1000"));
    r = GerarArquivoLegal(db(), geracao(ArquivoLegal::Acjef));
    EXPECT_EQ(r.erro,
              "O ACJEF leva o CNPJ do empregador, e \"Indústria Ação Ltda\" não tem CNPJ. Selecione "
              "\"Indústria Ação Ltda\" na árvore e informe o CNPJ em Empresa > Propriedades. Nenhum arquivo foi "
              "gerado.");
    db().exec(QStringLiteral("UPDATE dbo.configponto SET cfgp_numero_fabricacao_rep = '1'"));
    r = GerarArquivoLegal(db(), geracao(ArquivoLegal::Afdt));
    EXPECT_EQ(r.erro,
              "O AFDT leva o CNPJ do empregador, e \"Indústria Ação Ltda\" não tem CNPJ. Selecione "
              "\"Indústria Ação Ltda\" na árvore e informe o CNPJ em Empresa > Propriedades. Nenhum arquivo foi "
              "gerado.");
    EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/afd")));

    // A CNPJ stored with wrong check digits (before the company window checked them), or of another
    // size: both files stop, pointing to the company window, and nothing is written.
    const struct {
        const char* cnpj;
        const char* erro;
    } wrong[] = {
        {"12.345.678/0001-90", "O CNPJ \"12.345.678/0001-90\" não é válido: os dígitos verificadores não conferem."},
        {"1234567800019", "O CNPJ \"1234567800019\" deve ter 14 dígitos."},
    };
    for (const auto& w : wrong) {
        db().exec(QStringLiteral("UPDATE dbo.empresas SET emp_cnpj = $1 WHERE emp_ind = 1000"),
                  {QString::fromLatin1(w.cnpj)});
        for (ArquivoLegal t : {ArquivoLegal::Afdt, ArquivoLegal::Acjef}) {
            r = GerarArquivoLegal(db(), geracao(t));
            EXPECT_EQ(r.erro, QString::fromUtf8(w.erro) +
                                  QStringLiteral(" Corrija o CNPJ do empregador na janela da empresa (Empresa > "
                                                 "Propriedades de Indústria Ação Ltda); nenhum arquivo foi gerado."))
                << w.cnpj;
            EXPECT_TRUE(r.arquivo.isEmpty()) << w.cnpj;
        }
    }
    EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/afd")));
}

// Two clocks' AFD files (the kitchen's REP ...77001, the front's ...77002, and a clock whose header
// leaves the number out) imported through the punch import: each AFDT record carries the REP of
// the file its punch came from; the typed punch and the punches stored without their clock's
// number (imported one by one here) carry the group's number. A period whose punches all know
// their clock needs no group number.
TEST_F(LegalFiles, AfdtNamesTheClockOfEachPunch)
{
    auto afd = [&](const char* name, const QByteArray& rep, const QList<std::pair<const char*, QDate>>& punches) {
        QByteArray out = QByteArray("0000000001") + "1" + "12345678000195" + QByteArray(12, '0') +
                         QByteArray("INDUSTRIA ACAO LTDA").leftJustified(150, ' ');
        if (!rep.isEmpty())
            out += rep + "14012019" + "18012019" + "190120190800";
        else
            out += QByteArray("14012019") + "18012019" + "190120190800";
        out += "\r\n";
        int nsr = 2;
        for (const auto& [hhmm, d] : punches)
            out += QByteArray::number(nsr++).rightJustified(9, '0') + "3" +
                   d.toString(QStringLiteral("ddMMyyyy")).toLatin1() + QByteArray(hhmm).replace(":", "") +
                   "012345678901\r\n";
        out += "999999999000000000" + QByteArray::number(nsr - 2).rightJustified(9, '0') + "0000000000000000009\r\n";
        const QString file = dir.filePath(QLatin1String(name));
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(out);
        return file;
    };
    const QDate d17(2019, 1, 17), d18(2019, 1, 18);
    const QString kitchen =
        afd("AFD00004000040077001.txt", "00004000040077001", {{"08:00", d17}, {"12:00", d17}, {"08:00", d18}});
    const QString front =
        afd("AFD00004000040077002.txt", "00004000040077002", {{"13:00", d17}, {"17:00", d17}, {"12:00", d18}});
    const QString noNumber = afd("AFD_sem_rep.txt", {}, {{"13:00", d18}});
    for (const QString& file : {front, kitchen, noNumber}) {
        TParametrosImportacao p;
        p.Conn = &db();
        p.Grupo = Group;
        p.Afd = true;
        p.Arquivo = file;
        p.Inicio = QDate(2019, 1, 14);
        p.Termino = d18;
        const TResultadoImportacao r = ImportarArquivo(p, {});
        ASSERT_GT(r.Validas, 0) << file.toStdString();
    }
    typePunches(E1, d18, QStringLiteral("17:00"));

    // The AFDT's punch records by the REP field, read through the layout reader.
    auto byClock = [&](const QDate& d1, const QDate& d2) {
        GeracaoLegal g = geracao(ArquivoLegal::Afdt);
        g.inicio = d1;
        g.fim = d2;
        const ResultadoLegal r = GerarArquivoLegal(db(), g);
        EXPECT_EQ(r.erro, QString());
        const QByteArray file = readAll(r.arquivo);
        QFile::remove(r.arquivo);
        EXPECT_EQ(legallayout::Check(file, legallayout::afdt()), QStringList());
        QMap<QByteArray, QStringList> out;
        for (const QByteArray& l : file.split('\n'))
            if (l.size() > 55 && l[9] == '2' && l.mid(22, 12) == "012345678901")
                out[l.mid(34, 17)] << QString::fromLatin1(l.mid(10, 12) + ' ' + l.mid(51, 4));
        return out;
    };
    const QMap<QByteArray, QStringList> all = byClock(QDate(2019, 1, 14), d18);
    EXPECT_EQ(all.value("00004000040077001"),
              (QStringList{"170120190800 E01O", "170120191200 S01O", "180120190800 E01O"}));
    EXPECT_EQ(all.value("00004000040077002"),
              (QStringList{"170120191300 E02O", "170120191700 S02O", "180120191200 S01O"}));
    // the 13 punches of the 14th to the 16th were stored without their clock (one of them typed)
    const QStringList group = all.value("00004000010000123");
    EXPECT_EQ(group.size(), 13 + 2) << group.join(u',').toStdString();
    EXPECT_TRUE(group.contains(QStringLiteral("180120191300 E02O")));
    EXPECT_TRUE(group.contains(QStringLiteral("180120191700 S02I")));
    EXPECT_EQ(all.size(), 3);

    db().exec(QStringLiteral("UPDATE dbo.configponto SET cfgp_numero_fabricacao_rep = NULL"));
    EXPECT_EQ(byClock(d17, d17),
              (QMap<QByteArray, QStringList>{{"00004000040077001", {"170120190800 E01O", "170120191200 S01O"}},
                                             {"00004000040077002", {"170120191300 E02O", "170120191700 S02O"}}}));
    const ResultadoLegal r = GerarArquivoLegal(db(), geracao(ArquivoLegal::Afdt));
    EXPECT_TRUE(r.erro.startsWith(QStringLiteral("O número do REP deve ser informado"))) << r.erro.toStdString();
    EXPECT_TRUE(r.erro.contains(QStringLiteral(": 17 marcação(ões) do período"))) << r.erro.toStdString();
}

TEST_F(LegalFiles, CancelLeavesNoFile)
{
    GeracaoLegal g = geracao(ArquivoLegal::Afdt);
    QStringList seen;
    g.passo = [&](int n, int total, const QString& nome) {
        seen << QStringLiteral("%1/%2 %3").arg(n).arg(total).arg(nome);
        return n < 1;
    };
    const ResultadoLegal r = GerarArquivoLegal(db(), g);
    EXPECT_TRUE(r.cancelado);
    EXPECT_TRUE(r.arquivo.isEmpty());
    EXPECT_EQ(seen, (QStringList{"0/2 Ana Teste", "1/2 Bruno Teste"}));
    EXPECT_FALSE(QFileInfo::exists(g.pasta + QStringLiteral("/afdt2019-02-07.txt")));
    // a cancel after the last employee still writes nothing, and leaves an earlier file as it was
    QDir().mkpath(g.pasta);
    QFile old(g.pasta + QStringLiteral("/afdt2019-02-07.txt"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("anterior");
    old.close();
    g.passo = [](int n, int total, const QString&) { return n < total; };
    EXPECT_TRUE(GerarArquivoLegal(db(), g).cancelado);
    EXPECT_EQ(readAll(g.pasta + QStringLiteral("/afdt2019-02-07.txt")), QByteArray("anterior"));
}

// The AFDT reads its employees' punches in batches; a batch the server fails is read again
// employee by employee, so the log names the one whose punches failed and those before him are
// written, as when each employee is read alone.
TEST_F(LegalFiles, AfdtBatchThatFailsIsReadEmployeeByEmployee)
{
    // Bruno's disregarded punch cannot be described
    db().exec(QStringLiteral(
        "INSERT INTO dbo.marcacoes (mrc_grupo, mrc_func, mrc_cracha, mrc_datahora, mrc_dataap, mrc_status) VALUES "
        " (1000, 1002, 502, '2019-01-16 10:00', '2019-01-16', 5);"
        "ALTER FUNCTION dbo.fn_marcacao_observacao(integer) RENAME TO fn_marcacao_observacao_teste;"
        "CREATE FUNCTION dbo.fn_marcacao_observacao(p_marcacao integer) RETURNS varchar(100) LANGUAGE plpgsql STABLE "
        "AS $$ BEGIN IF (SELECT m.mrc_func FROM dbo.marcacoes m WHERE m.mrc_ind = p_marcacao) = 1002 THEN "
        "RAISE EXCEPTION 'falha de teste'; END IF; RETURN dbo.fn_marcacao_observacao_teste(p_marcacao); END $$"));
    QByteArray sozinhos;
    for (int lote : {1, 200}) {
        SCOPED_TRACE(lote);
        GeracaoLegal g = geracao(ArquivoLegal::Afdt);
        g.lote = lote;
        ResultadoLegal r;
        {
            // the test's transaction is the caller's: the failed read leaves it aborted
            PgTransaction chamador(db());
            r = GerarArquivoLegal(db(), g);
        }
        ASSERT_TRUE(r.erro.isEmpty()) << r.erro.toStdString();
        EXPECT_EQ(r.log, QStringList{QStringLiteral("Bruno Teste: falha de teste")});
        const QByteArray file = readAll(r.arquivo);
        EXPECT_TRUE(file.contains("012345678901")) << "Ana's records";
        EXPECT_FALSE(file.contains("098765432100")) << "Bruno's records";
        if (lote == 1)
            sozinhos = file;
        else
            EXPECT_EQ(file, sozinhos);
    }
}

TEST_F(LegalFiles, DismissedEmployees)
{
    struct Case {
        const char* dem;
        bool in;
    };
    for (const Case& c : {Case{"2019-01-13", false}, Case{"2019-01-14", true}, Case{"2019-01-16", true}}) {
        db().exec(QStringLiteral("UPDATE dbo.funcionarios SET func_dt_dem = $1 WHERE func_ind = 1002"),
                  {QString::fromLatin1(c.dem)});
        const ResultadoLegal r = GerarArquivoLegal(db(), geracao(ArquivoLegal::Afdt));
        EXPECT_EQ(readAll(r.arquivo).contains("098765432100"), c.in) << c.dem;
    }
}

// Every record of both files read back by the layout reader: the week with the night shift, the
// single-period and the variable schedules, a variable schedule with inspection times typed "8:00",
// an employee working under it and a disregarded punch.
TEST_F(LegalFiles, EveryRecordReadsByTheLayout)
{
    db().exec(QStringLiteral(
        "UPDATE dbo.expedientes SET int_hora1_fiscalizacao = '8:00', int_hora2_fiscalizacao = '17:00' WHERE int_ind = "
        "1008;"
        "INSERT INTO dbo.hora (hr_func, hr_tipo, hr_datainicial, hr_horario) VALUES (1001, 0, '2019-01-17', 1008);"));
    build(E1, QDate(2019, 1, 17), QDate(2019, 1, 18));
    for (ArquivoLegal t : {ArquivoLegal::Afdt, ArquivoLegal::Acjef}) {
        const ResultadoLegal r = GerarArquivoLegal(db(), geracao(t));
        ASSERT_FALSE(r.arquivo.isEmpty()) << r.erro.toStdString();
        const QByteArray file = readAll(r.arquivo);
        EXPECT_EQ(legallayout::Check(file, t == ArquivoLegal::Afdt ? legallayout::afdt() : legallayout::acjef()),
                  QStringList())
            << file.toStdString();
        EXPECT_EQ(file.count('\n'), r.registros);
    }
}

// The ACJEF's own fields: the night shift's day hours are what is left of the day after the night
// part; a schedule without a break writes its exit as exit and zeros for the break; a variable
// schedule's inspection times typed "8:00" are written "0800"; unused overtime slots are zeros.
TEST_F(LegalFiles, AcjefScheduleAndDayFields)
{
    db().exec(QStringLiteral(
        "UPDATE dbo.expedientes SET int_hora1_fiscalizacao = '8:00', int_hora2_fiscalizacao = '17:00' WHERE int_ind = "
        "1008;"
        "INSERT INTO dbo.hora (hr_func, hr_tipo, hr_datainicial, hr_horario) VALUES (1001, 0, '2019-01-18', 1008);"));
    build(E1, QDate(2019, 1, 18), QDate(2019, 1, 18));
    const QList<QByteArray> lines = readAll(GerarArquivoLegal(db(), geracao(ArquivoLegal::Acjef)).arquivo).split('\n');
    QMap<QByteArray, QByteArray> horarios, dias;
    for (const QByteArray& l : lines) {
        if (l.size() > 10 && l[9] == '2')
            horarios[l.mid(10, 4)] = l.mid(14, 16);
        if (l.size() > 30 && l[9] == '3')
            dias[l.mid(10, 20)] = l.mid(30, 61);
    }
    EXPECT_EQ(horarios.value("0001"), "0800120013001700");
    EXPECT_EQ(horarios.value("0002"), "1400000000002200");
    EXPECT_EQ(horarios.value("0004"), "2200000000000600");
    EXPECT_EQ(horarios.value("0008"), "0800000000001700");
    // Bruno 22:00-06:00: one day hour (05:00-06:00) beside seven night hours
    EXPECT_EQ(dias.value("09876543210014012019").left(16), "2200000401000700");
    EXPECT_EQ(dias.value("09876543210014012019").mid(16, 36), "00000000D00000000D00000000D00000000D");
    // Ana on the variable schedule: its first time as hhmm
    EXPECT_EQ(dias.value("01234567890118012019").left(8), "08000008");
}

// With a department selected the employer is its company: the nearest node above it holding a CNPJ
// (a department whose CNPJ is blank does not count).
TEST_F(LegalFiles, EmployerOfADepartmentIsItsCompany)
{
    db().exec(QStringLiteral(
        "INSERT INTO dbo.empresas (emp_ind, emp_grupo, emp_cod, emp_nome, emp_cnpj) "
        " SELECT 1100, 1000, rtrim(emp_cod) || '.001', 'Produção', NULL FROM dbo.empresas WHERE emp_ind = 1000;"
        "INSERT INTO dbo.empresas (emp_ind, emp_grupo, emp_cod, emp_nome, emp_cnpj) "
        " SELECT 1101, 1000, rtrim(emp_cod) || '.001', 'Montagem', ' ' FROM dbo.empresas WHERE emp_ind = 1100;"));
    for (int depto : {1100, 1101}) {
        for (ArquivoLegal t : {ArquivoLegal::Afdt, ArquivoLegal::Acjef}) {
            GeracaoLegal g = geracao(t);
            g.departamento = depto;
            const ResultadoLegal r = GerarArquivoLegal(db(), g);
            ASSERT_TRUE(r.erro.isEmpty()) << depto << " " << r.erro.toStdString();
            const QByteArray file = readAll(r.arquivo);
            EXPECT_EQ(file.mid(11, 14), "12345678000195") << depto;
            EXPECT_EQ(file.mid(37, 19), QByteArray("Ind\xfastria A\xe7\xe3o Ltda")) << depto;
        }
    }
}

// Without an employer's CNPJ the message names the node chosen, says whether the companies above it
// lack one too, where it is typed, and the departments below it that have one (each is its own
// employer, with its own file).
TEST_F(LegalFiles, MissingCnpjNamesWhoseItIsAndWhereToTypeIt)
{
    db().exec(QStringLiteral(
        "UPDATE dbo.empresas SET emp_cnpj = NULL WHERE emp_ind = 1000;"
        "INSERT INTO dbo.empresas (emp_ind, emp_grupo, emp_cod, emp_nome, emp_cnpj) VALUES "
        " (1100, 1000, '900.001', 'Cozinha', '11.222.333/0001-81'), (1101, 1000, '900.002', 'Salão', NULL), "
        " (1102, 1000, '900.003', 'Bar', '12.345.678/0001-95');"
        "UPDATE dbo.empresas SET emp_nome = 'Restaurante Sabor da Serra Ltda' WHERE emp_ind = 1000"));
    const struct {
        int depto;
        ArquivoLegal tipo;
        const char* erro;
    } cases[] = {
        {1000, ArquivoLegal::Acjef,
         "O ACJEF leva o CNPJ do empregador, e \"Restaurante Sabor Da Serra Ltda\" não tem CNPJ. Selecione "
         "\"Restaurante Sabor Da Serra Ltda\" na árvore e informe o CNPJ em Empresa > Propriedades, ou selecione um "
         "dos departamentos abaixo dele que têm CNPJ (\"Cozinha\", \"Bar\") e gere o ACJEF de cada um. Nenhum arquivo "
         "foi gerado."},
        {1000, ArquivoLegal::Afdt,
         "O AFDT leva o CNPJ do empregador, e \"Restaurante Sabor Da Serra Ltda\" não tem CNPJ. Selecione "
         "\"Restaurante Sabor Da Serra Ltda\" na árvore e informe o CNPJ em Empresa > Propriedades, ou selecione um "
         "dos departamentos abaixo dele que têm CNPJ (\"Cozinha\", \"Bar\") e gere o AFDT de cada um. Nenhum arquivo "
         "foi gerado."},
        {1101, ArquivoLegal::Acjef,
         "O ACJEF leva o CNPJ do empregador, e \"Salão\" (como as empresas acima dele) não tem CNPJ. Selecione "
         "\"Salão\" na árvore e informe o CNPJ em Empresa > Propriedades. Nenhum arquivo foi gerado."},
        {1100, ArquivoLegal::Acjef, ""},
    };
    for (const auto& c : cases) {
        GeracaoLegal g = geracao(c.tipo);
        g.departamento = c.depto;
        const ResultadoLegal r = GerarArquivoLegal(db(), g);
        EXPECT_EQ(r.erro, QString::fromUtf8(c.erro)) << c.depto;
        EXPECT_EQ(r.arquivo.isEmpty(), *c.erro != 0) << c.depto;
    }
}

// A control character is never written: in the employer's name the file is not written, in a punch
// reason the employee is left out; the log names who and which field.
TEST_F(LegalFiles, ControlCharactersAreNeverWritten)
{
    db().exec(
        QStringLiteral("UPDATE dbo.motivos SET mot_descricao = E'Esqueceu\\r\\no crach\u00e1' WHERE mot_ind = 4000"));
    ResultadoLegal r = GerarArquivoLegal(db(), geracao(ArquivoLegal::Afdt));
    EXPECT_EQ(r.log, QStringList{"Ana Teste: motivo COM CARACTERE DE CONTROLE; FUNCIONÁRIO NÃO INCLUÍDO"});
    const QByteArray file = readAll(r.arquivo);
    EXPECT_EQ(legallayout::Check(file, legallayout::afdt()), QStringList());
    EXPECT_FALSE(file.contains("012345678901"));
    EXPECT_TRUE(file.contains("098765432100"));

    QFile::remove(r.arquivo);
    db().exec(QStringLiteral(
        "UPDATE dbo.empresas SET emp_nome = E'Ind\u00fastria\\r\\nA\u00e7\u00e3o' WHERE emp_ind = 1000"));
    for (ArquivoLegal t : {ArquivoLegal::Afdt, ArquivoLegal::Acjef}) {
        r = GerarArquivoLegal(db(), geracao(t));
        EXPECT_TRUE(r.arquivo.isEmpty());
        EXPECT_EQ(r.log, QStringList{"Empregador: razão social COM CARACTERE DE CONTROLE; ARQUIVO NÃO GERADO"});
    }
    EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/afd/afdt2019-02-07.txt")));
    EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/afd/acjef2019-02-07.txt")));
}

}  // namespace
