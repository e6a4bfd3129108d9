// The parameter table and overtime band table windows on the small company of fixture.sql: tables
// made in the windows compute the same week as tables written straight into the database, the
// refusals, copying, the lists, and what saving a table in use does to computed and closed days.
#include "DayCalcSupport.h"
#include "WindowTestSupport.h"
#include "Lancadores.h"
#include "TWButtonsDialog.h"
#include "TWCheckBox.h"
#include "TWComboBox.h"
#include "TWEdit.h"
#include "TWHour.h"
#include "TWLogin.h"
#include "TWRegistry.h"
#include "TWSpinEdit.h"
#include "TWStringGrid.h"
#include "TestSessao.h"
#include "TfrmFaixaEdicao.h"
#include "TfrmFaixas.h"
#include "TfrmParametroEdicao.h"
#include "TfrmParametros.h"
#include "WErrors.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QStackedWidget>
#include <QLabel>
#include <QTabWidget>
#include <QWidget>

using testui::Controle;

using namespace daycalc;

namespace {

using testui::Messages;

// 14 to 20 January 2019 is a full week from Monday to Sunday. Sun is the inclusive end wherever a
// period is built or read, so a loop from Mon to Sun runs over seven days.
const QDate Mon(2019, 1, 14), Tue(2019, 1, 15), Sun(2019, 1, 20);

// A band row of the band editor by its set (0 day overtime, 1 night overtime) and band (0 to 3).
TWHour* ate(const TfrmFaixaEdicao& w, int set, int n)
{
    // Callers count bands from 0 and the controls count from 1, so ate(w, 1, 0) finds edNotAte1.
    return Controle<TWHour>(w, QString::fromLatin1(set == 0 ? "edAte%1" : "edNotAte%1").arg(n + 1));
}
// The event chooser beside ate() in the same row: evento(w, 0, 2) finds cbEvento3. Its value is
// the key of the event as text, such as "2073", not the payroll code 73.
TWComboBox* evento(const TfrmFaixaEdicao& w, int set, int n)
{
    return Controle<TWComboBox>(w, QString::fromLatin1(set == 0 ? "cbEvento%1" : "cbNotEvento%1").arg(n + 1));
}

// Events of the group: 010 worked, 020 lateness, 030 DSR discount, 040 absences, 050 DSR, 060 night,
// 070 vacation, 071..073 overtime bands, 081 night band.
const char* const Eventos =
    "INSERT INTO dbo.eventos (eve_ind, eve_grupo, eve_cod, eve_descricao, eve_porcentagem) VALUES "
    "(2010, 1000, 10, 'TRABALHADAS', NULL), (2020, 1000, 20, 'ATRASOS', NULL), (2030, 1000, 30, 'DESC DSR', NULL), "
    "(2040, 1000, 40, 'FALTAS', NULL), (2050, 1000, 50, 'DSR', NULL), (2060, 1000, 60, 'NOTURNO', 20), "
    "(2070, 1000, 70, 'FERIAS', NULL), (2071, 1000, 71, 'EXTRA 50%', 50), (2072, 1000, 72, 'EXTRA 60%', 60), "
    "(2073, 1000, 73, 'EXTRA 100%', 100), (2081, 1000, 81, 'EXTRA NOT', 80);";

// The golden tables: bands 2:00 / 2:00 / 1:00 of day overtime and one night band; the parameter
// table P0 of the fixture with the hour bank at most 1:00 a day in two increase bands, the night
// up to 6:00, a DSR tolerance of 0:30 and payroll events.
const char* const TabelasOuro =
    "INSERT INTO dbo.faixas (fai_ind, fai_grupo, fai_descricao, fai_ate1, fai_ate2, fai_ate3, fai_evento1, "
    "fai_evento2, "
    " fai_evento3, fai_not_ate1, fai_not_evento1) VALUES (3000, 1000, 'Ouro', '2:00', '2:00', '1:00', 2071, 2072, "
    "2073, '5:00', 2081);"
    "UPDATE dbo.parametros SET par_extras_faixa = 3000, par_tipo_faixa_extra = 'M', par_tipocompensacao = 'N', "
    " par_eventoatr = 2020, par_bco_tipo = 'M', par_bco_limite_ext = '1:00', par_bco_pcento_ext = 50, "
    " par_bco_pcento_ext_faixa = '0:30', par_bco_pcento_ext2 = 100, par_eventofaltas = 2040, par_tipolancamentofaltas "
    "= 'H', "
    " par_eventotrab = 2010, par_tipo_lancamento_trab = 'M', par_eventodsr = 2050, par_eventoddsr = 2030, "
    " par_minddsr = '0:30', par_eventoferias = 2070, par_pagar_dsr_em_feriados = 1, par_eventonot1 = 2060, "
    " par_noturno_termino = '1900-01-01 06:00', par_bco_desc_auto_extd = 'Extra do dia' WHERE par_ind = 1000;";

// Fixture for the window tests: a session on the suite's connection and group with an
// administrator logged in, plus the payroll events. Helpers type the golden tables into the
// editors, read rows back as comparable text and compute the reference week.
class ParametersWindows : public DaySuite {
protected:
    void SetUp() override
    {
        DaySuite::SetUp();
        // Only the events go in for every test. TabelasOuro is left to the tests that want it,
        // because it rewrites parameter table 1000 and the test on closed days counts on that
        // table having no bank limit.
        db().exec(QString::fromUtf8(Eventos));
        sessao.Conn = &db();
        sessao.Grupo = Group;
        login.IsAdmin = true;
        sessao.LoginUsuario = &login;
    }

    // Counts the rows of all groups. The tests compare the number before and after a save, so a
    // refused save must leave it unchanged and an accepted one must raise it by one.
    int count(const char* table)
    {
        return db().scalar(QStringLiteral("SELECT count(*) FROM dbo.%1").arg(QLatin1String(table))).toInt();
    }

    // The row of a table as text, without the columns that differ between two tables by nature.
    QString row(const char* table, const char* key, int ind, const QStringList& without)
    {
        // Each excluded column becomes a jsonb key removal, giving for instance to_jsonb(t) -
        // 'fai_ind' - 'fai_descricao'. jsonb has a fixed key order and keeps NULL columns, so two
        // equal texts mean equal values in every remaining column, and a NULL against an empty
        // text or a zero shows up as a difference.
        QString sql = QStringLiteral("SELECT (to_jsonb(t)");
        for (const QString& c : without)
            sql += QStringLiteral(" - '%1'").arg(c);
        // Table and column names cannot be bound as parameters, so they are pasted in from
        // literals of the tests; only the key value goes through $1.
        sql += QStringLiteral(")::text FROM dbo.%1 t WHERE %2 = $1").arg(QLatin1String(table), QLatin1String(key));
        return db().scalar(sql, {ind}).toString();
    }

    // Finds a row's key by its description, trimmed because the column may be padded. The prefix
    // builds both column names: "fai" gives fai_ind and fai_descricao. The search is not limited
    // to a group, so the description has to be unique in the table; callers assert a result above
    // 0 before they use it.
    int keyOf(const char* table, const char* prefix, const QString& descricao)
    {
        return db()
            .scalar(QStringLiteral("SELECT %2_ind FROM dbo.%1 WHERE btrim(%2_descricao) = $1")
                        .arg(QLatin1String(table), QLatin1String(prefix)),
                    {descricao})
            .toInt();
    }

    // The golden band table typed into the editor.
    void fillBands(TfrmFaixaEdicao& w)
    {
        // These entries must stay equal to row 3000 of TabelasOuro, since the saved row is
        // compared with it column by column. Only the description differs, and it is what keyOf()
        // searches for afterwards. Band 4 of the day and bands 2 to 4 of the night stay untouched
        // and must save like the columns that INSERT leaves out.
        Controle<TWEdit>(w, "edDescricao")->setText(QStringLiteral("Janela"));
        const char* limites[] = {"2:00", "2:00", "1:00"};
        const char* eventos[] = {"2071", "2072", "2073"};
        for (int n = 0; n < 3; ++n) {
            ate(w, 0, n)->setHour(QLatin1String(limites[n]));
            evento(w, 0, n)->setValue(QLatin1String(eventos[n]));
        }
        ate(w, 1, 0)->setHour(QStringLiteral("5:00"));
        evento(w, 1, 0)->setValue(QStringLiteral("2081"));
    }

    // The golden parameter table typed into the edit window, over a new table's defaults.
    void fillParameters(TfrmParametroEdicao& w, int faixa)
    {
        // What is typed here has to match the UPDATE in TabelasOuro. Everything else comes from
        // the defaults of a new table, so the later row comparison checks those defaults against
        // the fixture's table too. Paying the DSR on holidays, for example, is set by the UPDATE
        // but not here, because ckPagarDsrFeriados is already ticked in a new table.
        Controle<TWEdit>(w, "edDescricao")->setText(QStringLiteral("Janela"));
        // Points at the band table made in the window, whose key is not 3000; this is why
        // par_extras_faixa is left out when the two rows are compared.
        Controle<TWComboBox>(w, "cbFaixaExtras")->setValue(QString::number(faixa));
        Controle<TWRadioButton>(w, "rbFaixaMensal")->click();
        Controle<TWRadioButton>(w, "rbCompensarNao")->click();
        Controle<TWComboBox>(w, "cbEventoAtr")->setValue(QStringLiteral("2020"));
        Controle<TWRadioButton>(w, "rbBcoMaxLancar")->click();
        Controle<TWHour>(w, "edBcoLimiteExt")->setHour(QStringLiteral("1:00"));
        Controle<TWSpinEdit>(w, "edPctExt")->setPosition(50);
        Controle<TWHour>(w, "edPctExtFaixa")->setHour(QStringLiteral("0:30"));
        Controle<TWSpinEdit>(w, "edPctExt2")->setPosition(100);
        Controle<TWComboBox>(w, "cbEventoFaltas")->setValue(QStringLiteral("2040"));
        Controle<TWRadioButton>(w, "rbFaltasHoras")->click();
        Controle<TWComboBox>(w, "cbEventoTrab")->setValue(QStringLiteral("2010"));
        Controle<TWRadioButton>(w, "rbTrabMensalista")->click();
        Controle<TWComboBox>(w, "cbEventoDsr")->setValue(QStringLiteral("2050"));
        Controle<TWComboBox>(w, "cbEventoDdsr")->setValue(QStringLiteral("2030"));
        Controle<TWRadioButton>(w, "rbDdsrHoras")->click();
        Controle<TWHour>(w, "edMinDdsr")->setHour(QStringLiteral("0:30"));
        Controle<TWComboBox>(w, "cbEventoFerias")->setValue(QStringLiteral("2070"));
        Controle<TWComboBox>(w, "cbEventoNot")->setValue(QStringLiteral("2060"));
        // The golden row holds this as 1900-01-01 06:00, so the window has to save the time with
        // that same date part for the rows to be equal.
        Controle<TWHour>(w, "edNoturnoTermino")->setHour(QStringLiteral("6:00"));
        Controle<TWEdit>(w, "edBcoDescExtd")->setText(QStringLiteral("Extra do dia"));
    }

    // The week of both employees: overtime (also at night), lateness and a day without punches;
    // E1 is in the hour bank.
    QString week()
    {
        // Punches, bank entries and results of an earlier call are removed, so that the second
        // week starts from the same state as the first. The employees are not touched: their hour
        // bank flag and parameter table are what the caller varies between calls.
        db().exec(QStringLiteral("DELETE FROM dbo.marcacoes; DELETE FROM dbo.bcohoras; DELETE FROM dbo.calculo; "
                                 "DELETE FROM dbo.aponta; DELETE FROM dbo.preaponta"));
        QStringList out;
        for (int func : {E1, E2}) {
            // 4:00 in the morning and 6:30 in the afternoon make 10:30, which is 2:30 of overtime
            // on a day of 8:00.
            typePunches(func, Mon, QStringLiteral("08:00 12:00 13:00 19:30"));
            // Twenty minutes late, with no overtime to make up for it: 3:40 and 4:00 make 7:40.
            typePunches(func, Tue, QStringLiteral("08:20 12:00 13:00 17:00"));
            // Runs to 23:30, 14:30 of work in all, so that the overtime is long enough to pass
            // through several bands and reaches into the night.
            typePunches(func, Tue.addDays(1), QStringLiteral("08:00 12:00 13:00 23:30"));
            // An exact day of 8:00. Friday is left without punches on purpose and becomes the
            // absence, while the build still runs through Sunday.
            typePunches(func, Tue.addDays(2), QStringLiteral("08:00 12:00 13:00 17:00"));
            build(func, Mon, Sun);
        }
        closeBracket();
        openBracket();
        for (int func : {E1, E2}) {
            // One line per day with the totals and the bank entries. The ORDER BY inside
            // string_agg keeps the entries in a fixed order, without which two equal weeks could
            // give different texts. A day with no entries aggregates to NULL and leaves the last
            // part empty.
            for (QDate d = Mon; d <= Sun; d = d.addDays(1))
                out << QStringLiteral("%1 %2 %3 | %4")
                           .arg(func)
                           .arg(dayText(d), totals(func, d),
                                db().scalar(QStringLiteral("SELECT string_agg(concat_ws(' ', bco_status, "
                                                           "rtrim(bco_valor), bco_descricao), '; ' "
                                                           "ORDER BY bco_status, bco_divisao) FROM dbo.bcohoras WHERE "
                                                           "bco_func = $1 AND bco_data = $2"),
                                            {func, d})
                                    .toString());
            // The payroll variables of the whole period, joined as code=value, for instance
            // 071=2:00. They are kept in the order the function returns them, so comparing two
            // weeks covers that order as well.
            const PgResult v =
                db().exec(QStringLiteral("SELECT \"EVE_COD\", \"VAR_VALOR\" FROM dbo.rst_variaveis(p_func => $1, "
                                         "p_datainicial => $2, p_datafinal => $3)"),
                          {func, Mon, Sun});
            QStringList vars;
            for (int i = 0; i < v.rowCount(); ++i)
                vars << v.value(i, 0).toString() + u'=' + v.value(i, 1).toString();
            out << QStringLiteral("%1 variables %2").arg(func).arg(vars.join(u' '));
        }
        return out.join(u'\n');
    }

    // Declared before sessao, which keeps a pointer to it: members are destroyed in reverse order,
    // so the login outlives the session.
    TWLogin login;
    TTestSessao sessao;
};

// Computes the week with the tables written by SQL, makes the same tables through the two editors,
// moves the employees to them and computes the week again. Rows and results are compared
// separately, so a failure tells a saving error from one that only shows in the calculation.
TEST_F(ParametersWindows, TablesMadeInTheWindowsComputeTheGoldenWeek)
{
    db().exec(QString::fromUtf8(TabelasOuro));
    db().exec(QStringLiteral("UPDATE dbo.funcionarios SET func_bcohoras = 1 WHERE func_ind = 1001"));
    // Taken before the windows are opened, while the employees still use table 1000 with band
    // table 3000.
    const QString golden = week();
    // the week is no trivial one: overtime split over the bands, night hours, the hour bank
    EXPECT_TRUE(golden.contains(QStringLiteral("071=2:00"))) << golden.toStdString();
    EXPECT_TRUE(golden.contains(QStringLiteral("060="))) << golden.toStdString();
    // This text is the one set in par_bco_desc_auto_extd and reaches the week through the
    // descriptions of the bank entries, so finding it shows that the bank was really fed.
    EXPECT_TRUE(golden.contains(QStringLiteral("Extra do dia"))) << golden.toStdString();

    int refreshed = 0;
    QObject::connect(&sessao.Notificador(), &TWNotificador::alterado, [&](const QString& tabela, const QVariant&) {
        // The comparison adds 1 for a change of the band tables and 0 for one of any other table.
        refreshed += tabela == QLatin1String("dbo.faixas");
    });
    TfrmFaixaEdicao bands(sessao);
    // Key 0 means a table not yet in the database: the window opens with defaults and a title for
    // a new record, and OK inserts a row.
    bands.SetIndice(0);
    EXPECT_EQ(Controle<QLabel>(bands, "lbTituloVista")->text(), QStringLiteral("Nova Faixa"));
    fillBands(bands);
    bands.buttons()->clickOk();
    // A save must announce the change exactly once.
    EXPECT_EQ(refreshed, 1);
    const int faixa = keyOf("faixas", "fai", QStringLiteral("Janela"));
    ASSERT_GT(faixa, 0);
    // The group is not among the excluded columns, so this also proves that the window saved the
    // table under the group of the session.
    EXPECT_EQ(row("faixas", "fai_ind", faixa, {"fai_ind", "fai_descricao"}),
              row("faixas", "fai_ind", 3000, {"fai_ind", "fai_descricao"}));

    TfrmParametroEdicao parameters(sessao);
    parameters.SetIndice(0);
    fillParameters(parameters, faixa);
    parameters.buttons()->clickOk();
    const int tabela = keyOf("parametros", "par", QStringLiteral("Janela"));
    ASSERT_GT(tabela, 0);
    EXPECT_EQ(row("parametros", "par_ind", tabela, {"par_ind", "par_descricao", "par_extras_faixa"}),
              row("parametros", "par_ind", 1000, {"par_ind", "par_descricao", "par_extras_faixa"}));

    // Without a WHERE, both employees move to the new table. If one stayed on table 1000, its half
    // of the week would match without testing anything.
    db().exec(QStringLiteral("UPDATE dbo.funcionarios SET func_tabparam = $1"), {tabela});
    EXPECT_EQ(week(), golden);

    // read back, the window shows what it saved
    TfrmParametroEdicao again(sessao);
    // A fresh window, so what it shows can only have come from the database and not from controls
    // filled earlier. The title is now the description of the table.
    again.SetIndice(tabela);
    EXPECT_EQ(Controle<QLabel>(again, "lbTituloVista")->text(), QStringLiteral("Janela"));
    EXPECT_TRUE(Controle<TWRadioButton>(again, "rbBcoMaxLancar")->isChecked());
    EXPECT_EQ(Controle<TWHour>(again, "edBcoLimiteExt")->hour(), QStringLiteral("1:00"));
    EXPECT_EQ(Controle<TWHour>(again, "edNoturnoTermino")->hour(), QStringLiteral("6:00"));
    EXPECT_EQ(Controle<TWComboBox>(again, "cbFaixaExtras")->value(), QString::number(faixa));
    EXPECT_EQ(Controle<TWComboBox>(again, "cbEventoNot")->value(), QStringLiteral("2060"));
}

TEST_F(ParametersWindows, RefusalsNameTheirRuleAndSaveNothing)
{
    struct Case {
        const char* name;
        // Changes only the setting under test in a window that otherwise keeps its defaults, so
        // the outcome of the case can be put down to that setting.
        std::function<void(TfrmParametroEdicao&)> edit;
        const char* message;  // "" = saved
    };
    // The night may end from 4:00 to 15:00, both included; the cases sit on each limit and one
    // minute outside it. The minimum of one day applies only while the DSR tolerance is counted in
    // days: the same 0 is accepted in the hours mode.
    const Case cases[] = {
        {"night_end_3_59", [](auto& w) { Controle<TWHour>(w, "edNoturnoTermino")->setHour(QStringLiteral("3:59")); },
         "Não é possível definir o término para antes de 04:00"},
        {"night_end_4_00", [](auto& w) { Controle<TWHour>(w, "edNoturnoTermino")->setHour(QStringLiteral("4:00")); },
         ""},
        {"night_end_15_00", [](auto& w) { Controle<TWHour>(w, "edNoturnoTermino")->setHour(QStringLiteral("15:00")); },
         ""},
        {"night_end_15_01", [](auto& w) { Controle<TWHour>(w, "edNoturnoTermino")->setHour(QStringLiteral("15:01")); },
         "Não é possível definir o término para depois de 15:00"},
        {"days_mode_zero",
         [](auto& w) {
             Controle<TWRadioButton>(w, "rbDdsrDias")->click();
             Controle<TWSpinEdit>(w, "edMinDdsrDias")->setPosition(0);
         },
         "A tolerância em dias do desconto de DSR deve ser de ao menos 1 dia."},
        {"days_mode_one",
         [](auto& w) {
             Controle<TWRadioButton>(w, "rbDdsrDias")->click();
             Controle<TWSpinEdit>(w, "edMinDdsrDias")->setPosition(1);
         },
         ""},
        {"hours_mode_zero",
         [](auto& w) {
             Controle<TWRadioButton>(w, "rbDdsrHoras")->click();
             Controle<TWSpinEdit>(w, "edMinDdsrDias")->setPosition(0);
         },
         ""},
        {"fixed_hours_without_value", [](auto& w) { Controle<TWRadioButton>(w, "rbTrabHoristaFixas")->click(); },
         "Informe o valor a lançar das horas fixas."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Counted anew for each case, because every accepted case leaves its row behind.
        const int before = count("parametros");
        TfrmParametroEdicao w(sessao);
        w.SetIndice(0);
        Controle<TWEdit>(w, "edDescricao")->setText(QString::fromLatin1(c.name));
        c.edit(w);
        // Created after the edits, just before OK, so that the texts compared are those of the
        // save.
        Messages messages;
        if (*c.message) {
            // A refusal both shows its message and throws WAbort. Comparing the whole list means
            // one message and no second one.
            EXPECT_THROW(w.buttons()->clickOk(), WAbort);
            EXPECT_EQ(messages.texts, QStringList{QString::fromUtf8(c.message)});
            EXPECT_EQ(count("parametros"), before);
        } else {
            w.buttons()->clickOk();
            EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(u'|').toStdString();
            EXPECT_EQ(count("parametros"), before + 1);
        }
    }
}

// The bands of a set are filled from the first on without gaps, and each one used needs an event
// and a limit above 0:00. A limit of 0:00 with no event counts as an empty band. The messages name
// the set and the band counted from 1.
TEST_F(ParametersWindows, BandTablesInOrderWithTheirEvents)
{
    struct Case {
        const char* name;
        int set;             // 0 day, 1 night
        const char* limits;  // four limits, "-" = empty
        const char* events;  // four events, "-" = none
        const char* message;
    };
    // In the case "gap", bands 1 and 3 are filled and band 2 is not: the message names band 3 as
    // the one out of order and band 2 as the empty one.
    const Case cases[] = {
        {"two_bands", 0, "2:00 1:00 - -", "2071 2072 - -", ""},
        {"four_bands", 1, "1:00 1:00 1:00 1:00", "2071 2072 2073 2081", ""},
        {"zero_without_event_is_empty", 0, "2:00 0:00 - -", "2071 - - -", ""},
        {"gap", 0, "2:00 - 1:00 -", "2071 - 2073 -",
         "Faixa 3 das Horas Extras Normais: preencha as faixas em ordem; a faixa 2 está vazia."},
        {"first_empty", 1, "- 1:00 - -", "- 2081 - -",
         "Faixa 2 das Horas Extras Noturnas: preencha as faixas em ordem; a faixa 1 está vazia."},
        {"limit_without_event", 0, "2:00 1:00 - -", "2071 - - -",
         "Faixa 2 das Horas Extras Normais: escolha o evento da faixa."},
        {"event_without_limit", 1, "- - - -", "2081 - - -",
         "Faixa 1 das Horas Extras Noturnas: informe o limite da faixa."},
        {"zero_limit_with_event", 0, "2:00 0:00 - -", "2071 2072 - -",
         "Faixa 2 das Horas Extras Normais: o limite da faixa deve ser maior que 0:00."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = count("faixas");
        TfrmFaixaEdicao w(sessao);
        w.SetIndice(0);
        Controle<TWEdit>(w, "edDescricao")->setText(QString::fromLatin1(c.name));
        // Both texts must hold exactly four parts separated by single spaces, since the loop below
        // reads the indexes 0 to 3 without checking the size.
        const QStringList limits = QString::fromLatin1(c.limits).split(u' ');
        const QStringList events = QString::fromLatin1(c.events).split(u' ');
        for (int n = 0; n < 4; ++n) {
            // A dash leaves the control as the new window set it, which is not the same as typing
            // 0:00; the cases with a zero limit depend on that difference.
            if (limits[n] != QLatin1String("-"))
                ate(w, c.set, n)->setHour(limits[n]);
            if (events[n] != QLatin1String("-"))
                evento(w, c.set, n)->setValue(events[n]);
        }
        Messages messages;
        if (*c.message) {
            EXPECT_THROW(w.buttons()->clickOk(), WAbort);
            EXPECT_EQ(messages.texts, QStringList{QString::fromUtf8(c.message)});
            EXPECT_EQ(count("faixas"), before);
        } else {
            w.buttons()->clickOk();
            EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(u'|').toStdString();
            EXPECT_EQ(count("faixas"), before + 1);
        }
    }
}

TEST_F(ParametersWindows, BandWithoutAnyEventRegisteredSaysWhereToRegisterThem)
{
    // A new group owns no events, as all those of the fixture's set-up belong to group 1000.
    const int vazio =
        db().scalar("INSERT INTO dbo.grupos (gru_descricao) VALUES ('Sem Eventos') RETURNING gru_ind").toInt();
    // Switched before the window is made, so that whatever it loads is already read for the empty
    // group.
    sessao.Grupo = vazio;
    TfrmFaixaEdicao w(sessao);
    w.SetIndice(0);
    Controle<TWEdit>(w, "edDescricao")->setText(QStringLiteral("sem eventos"));
    // The same mistake as a limit without an event in the other test, but with nothing to choose
    // from the message must go on to say where events are registered.
    ate(w, 0, 0)->setHour(QStringLiteral("2:00"));
    Messages messages;
    EXPECT_THROW(w.buttons()->clickOk(), WAbort);
    EXPECT_EQ(messages.texts,
              QStringList{QStringLiteral("Faixa 1 das Horas Extras Normais: escolha o evento da faixa. Nenhum evento "
                                         "cadastrado: cadastre-os em Tabelas > Eventos da Folha.")});
    sessao.Grupo = Group;
}

// One window is taken through a new table and then the golden one; separate windows follow for the
// remembered tab and for the copy. Nothing is saved before the copy, and the search for the copied
// row depends on that.
TEST_F(ParametersWindows, PagesDefaultsAndCopy)
{
    db().exec(QString::fromUtf8(TabelasOuro));
    TfrmParametroEdicao w(sessao);
    w.SetIndice(0);
    // Needed for the checks below: in Qt, isVisible() is false for every child of a window that is
    // not shown.
    w.show();
    // a new table: the defaults of the window
    EXPECT_TRUE(Controle<TWRadioButton>(w, "rbFaixaDiaria")->isChecked());
    EXPECT_TRUE(Controle<TWRadioButton>(w, "rbBcoNormal")->isChecked());
    EXPECT_TRUE(Controle<TWCheckBox>(w, "ckPagarDsrFeriados")->isChecked());
    EXPECT_TRUE(Controle<TWCheckBox>(w, "ckGerarVarDemitidos")->isChecked());
    EXPECT_EQ(Controle<TWHour>(w, "edNoturnoTermino")->hour(), QStringLiteral("5:00"));
    // isHidden() and not isVisible(), because the button sits on a tab that is not the current
    // one, where isVisible() would be false in either case. This asks whether the button itself
    // was hidden.
    EXPECT_TRUE(Controle<QPushButton>(w, "btNoturnoPadrao")->isHidden());
    EXPECT_FALSE(Controle<QWidget>(w, "pnEmpresa")->isEnabled());
    // each hour-bank mode shows its own editors only
    const struct {
        // A mode of the hour bank and the editor that belongs to it.
        TWRadioButton* mode;
        QWidget* editor;
    } modes[] = {{Controle<TWRadioButton>(w, "rbBcoMaxLancar"), Controle<TWHour>(w, "edBcoLimiteExt")},
                 {Controle<TWRadioButton>(w, "rbBcoMaxPagar"), Controle<TWHour>(w, "edBcoMaxExt")},
                 {Controle<TWRadioButton>(w, "rbBcoPorcentagem"), Controle<TWSpinEdit>(w, "edBcoPorcentoExt")}};
    // The editors of the bank are on this tab; on any other their visibility could not be told.
    Controle<QTabWidget>(w, "pcParametros")->setCurrentIndex(1);
    for (const auto& m : modes) {
        m.mode->click();
        // After each click all three editors are checked, so an editor left over from the previous
        // mode fails as surely as a missing one.
        for (const auto& other : modes)
            EXPECT_EQ(other.editor->isVisible(), other.editor == m.editor) << m.mode->text().toStdString();
    }
    Controle<QTabWidget>(w, "pcParametros")->setCurrentIndex(2);
    Controle<TWRadioButton>(w, "rbTrabHoristaFixas")->click();
    EXPECT_TRUE(Controle<TWHour>(w, "edHorasFixasLancar")->isVisible());
    Controle<TWRadioButton>(w, "rbTrabHoristaTrab")->click();
    EXPECT_FALSE(Controle<TWHour>(w, "edHorasFixasLancar")->isVisible());
    EXPECT_EQ(Controle<QLabel>(w, "lbValorTexto")->text(), QStringLiteral("Horas Trabalhadas"));
    // The company panel was disabled in the new table; this box is what enables it.
    Controle<TWCheckBox>(w, "ckUsarEmpGrupo")->click();
    EXPECT_TRUE(Controle<QWidget>(w, "pnEmpresa")->isEnabled());

    // the golden table: its night end is not the default, and the button sets it back
    w.SetIndice(1000);
    // The last mode clicked above was the percentage one, so this shows that loading a table
    // replaces the state left in the window.
    EXPECT_TRUE(Controle<TWRadioButton>(w, "rbBcoMaxLancar")->isChecked());
    Controle<QTabWidget>(w, "pcParametros")->setCurrentIndex(1);
    EXPECT_TRUE(Controle<TWHour>(w, "edBcoLimiteExt")->isVisible());
    Controle<QTabWidget>(w, "pcParametros")->setCurrentIndex(4);
    // The button is there only while the night end differs from the default: 6:00 in the golden
    // table shows it, and once the click has set 5:00 it hides itself.
    EXPECT_TRUE(Controle<QPushButton>(w, "btNoturnoPadrao")->isVisible());
    Controle<QPushButton>(w, "btNoturnoPadrao")->click();
    EXPECT_EQ(Controle<TWHour>(w, "edNoturnoTermino")->hour(), QStringLiteral("5:00"));
    EXPECT_FALSE(Controle<QPushButton>(w, "btNoturnoPadrao")->isVisible());
    w.hide();

    // the tab last used is where the window opens next time
    testui::SettingsFolder folder;
    TWRegistry registry(HorvaneRegistryRoot);
    sessao.Registry = &registry;
    {
        TfrmParametroEdicao first(sessao);
        // Nothing is remembered yet, so the first window opens on the first tab.
        EXPECT_EQ(Controle<QTabWidget>(first, "pcParametros")->currentIndex(), 0);
        first.show();
        Controle<QTabWidget>(first, "pcParametros")->setCurrentIndex(4);
        // Cancel is enough to keep the tab; the table does not have to be saved.
        first.buttons()->clickCancel();
    }
    TfrmParametroEdicao next(sessao);
    // Neither SetIndice() nor show() has been called, so the tab is already restored when the
    // window is constructed.
    EXPECT_EQ(Controle<QTabWidget>(next, "pcParametros")->currentIndex(), 4);
    // The registry is local to this test, while the session belongs to the fixture and lives
    // longer; the pointer must not stay behind.
    sessao.Registry = nullptr;

    // a copy: every value but the key and the description, which is cut to its 50 characters
    db().exec(QStringLiteral("UPDATE dbo.parametros SET par_descricao = $1 WHERE par_ind = 1000"), {QString(48, u'x')});
    TfrmParametroEdicao copy(sessao);
    // Loads the values of table 1000 but leaves the key at 0, so OK inserts a new row and does not
    // overwrite the source.
    copy.SetIndiceCopia(1000);
    EXPECT_EQ(copy.Indice(), 0);
    copy.buttons()->clickOk();
    // Any other table of the group must be the copy, since no window above saved one.
    const int copia =
        db().scalar(QStringLiteral("SELECT par_ind FROM dbo.parametros WHERE par_ind <> 1000 AND par_grupo = 1000"))
            .toInt();
    ASSERT_GT(copia, 0);
    // The prefix has 9 characters and the description 48, 57 in all; the cut at 50 leaves the
    // prefix and 41 of the x's.
    EXPECT_EQ(
        db().scalar(QStringLiteral("SELECT par_descricao FROM dbo.parametros WHERE par_ind = $1"), {copia}).toString(),
        (QStringLiteral("Cópia de ") + QString(48, u'x')).left(50));
    // Here the key of the band table is compared too: a copy goes on using the bands of its
    // source.
    EXPECT_EQ(row("parametros", "par_ind", copia, {"par_ind", "par_descricao"}),
              row("parametros", "par_ind", 1000, {"par_ind", "par_descricao"}));
}

TEST_F(ParametersWindows, SavingATableInUseRecomputesNothingAndClosedDaysKeepTheirResults)
{
    // TabelasOuro is not run here, so table 1000 has no daily limit at first and the bank takes
    // the overtime in full.
    db().exec(QStringLiteral("UPDATE dbo.funcionarios SET func_bcohoras = 1 WHERE func_ind = 1001"));
    typePunches(E1, Mon, QStringLiteral("08:00 12:00 13:00 19:30"));
    // 4:00 and 5:00 make 9:00, so 1:00 goes to the bank.
    typePunches(E1, Tue, QStringLiteral("08:00 12:00 13:00 18:00"));
    build(E1, Mon, Tue);
    // The bank values of one day, trimmed and joined by spaces. A second entry on the same day
    // would show up as a second value and fail the comparison.
    auto bank = [this](const QDate& d) {
        return db()
            .scalar(QStringLiteral("SELECT string_agg(rtrim(bco_valor), ' ') FROM dbo.bcohoras WHERE bco_func = 1001 "
                                   "AND bco_data = $1"),
                    {d})
            .toString();
    };
    EXPECT_EQ(bank(Mon), QStringLiteral("2:30"));
    EXPECT_EQ(bank(Tue), QStringLiteral("1:00"));
    // Marks Tuesday as closed and leaves Monday open. The snapshot comes after this, so that the
    // mark itself is not taken for a change.
    db().exec(QStringLiteral("UPDATE dbo.calculo SET cal_apontado = 1 WHERE cal_func = 1001 AND cal_data = $1"), {Tue});
    const QString computed = snapshot(E1);
    const QString closed =
        db().scalar(QStringLiteral("SELECT (c.*)::text FROM dbo.calculo c WHERE cal_func = 1001 AND cal_data = $1"),
                    {Tue})
            .toString();

    TfrmParametroEdicao w(sessao);
    w.SetIndice(1000);
    Controle<TWRadioButton>(w, "rbBcoMaxLancar")->click();
    // Lower than the overtime of both days, so a recalculation of either one would be visible in
    // its bank value.
    Controle<TWHour>(w, "edBcoLimiteExt")->setHour(QStringLiteral("0:10"));
    w.buttons()->clickOk();
    EXPECT_EQ(snapshot(E1), computed) << "nothing recomputed";
    EXPECT_EQ(bank(Mon), QStringLiteral("2:30"));

    // processing again: the open day follows the table, the closed one keeps its results
    build(E1, Mon, Tue);
    // The limit cuts Monday from 2:30 to 0:10. Tuesday would be cut to 0:10 as well if it were
    // open, and it keeps its 1:00.
    EXPECT_EQ(bank(Mon), QStringLiteral("0:10"));
    EXPECT_EQ(bank(Tue), QStringLiteral("1:00"));
    EXPECT_EQ(
        db().scalar(QStringLiteral("SELECT (c.*)::text FROM dbo.calculo c WHERE cal_func = 1001 AND cal_data = $1"),
                    {Tue})
            .toString(),
        closed);
}

TEST_F(ParametersWindows, ListsJoinTheBandsCopyOneTableAndDeleteKeepsTheKeys)
{
    db().exec(QString::fromUtf8(TabelasOuro));
    // Table 3900 belongs to another group and must not appear: the list is expected to hold two
    // rows, not three.
    db().exec(QStringLiteral(
        "INSERT INTO dbo.faixas (fai_ind, fai_grupo, fai_descricao, fai_ate1, fai_ate2, fai_evento1, fai_evento2) "
        "VALUES (3001, 1000, 'Duas', '1:00', '1:00', 2071, 2073), (3900, 1001, 'Outro grupo', '1:00', NULL, 2071, "
        "NULL)"));
    // what the lists open, by launcher and key
    auto edited = [this] {
        QStringList out;
        for (int i = 0; i < sessao.Abertos.size(); ++i)
            out << sessao.Abertos[i] + u' ' + sessao.Argumentos[i].value("chave").toString() +
                       (sessao.Argumentos[i].value("copia").toBool() ? QStringLiteral(" copia") : QString());
        return out;
    };
    int refreshed = 0;
    QObject::connect(&sessao.Notificador(), &TWNotificador::alterado, [&](const QString& tabela, const QVariant&) {
        refreshed += tabela == QLatin1String("dbo.faixas");
    });
    TWListWindow faixas(DescritorFaixas(sessao));
    faixas.CarregarLista();
    TWStringGrid* g = faixas.Grid();
    ASSERT_EQ(g->RowCount() - g->FixedRows(), 2);
    // The list is sorted by description, so "Duas" is the first row below the fixed ones and
    // "Ouro" the second.
    const int duas = g->FixedRows();
    EXPECT_EQ(g->Cells(ColunasFaixas::colDescricao, duas), QStringLiteral("Duas"));
    // One cell holds all the bands of the set, each event with its code padded to three digits.
    EXPECT_EQ(g->Cells(ColunasFaixas::colEvento1, duas), QStringLiteral("071 EXTRA 50% | 073 EXTRA 100%"));
    EXPECT_EQ(g->Cells(ColunasFaixas::colEvento1, duas + 1),
              QStringLiteral("071 EXTRA 50% | 072 EXTRA 60% | 073 EXTRA 100%"));
    // The command for a new table opens the editor with key 0; the one for properties passes the
    // key of the selected row.
    faixas.Command("acNovo")->trigger();
    g->SelectRow(duas);
    faixas.Command("acPropriedades")->trigger();
    EXPECT_EQ(edited(), (QStringList{"AbrirFaixaEdicao 0", "AbrirFaixaEdicao 3001"}));

    // deleting the golden band table: the list loses it, the parameter table keeps its key
    g->SelectRow(duas + 1);
    {
        // Kept to this block, so that it deals with the messages of the deletion alone.
        Messages yes;
        faixas.Command("acExcluir")->trigger();
    }
    EXPECT_EQ(g->RowCount() - g->FixedRows(), 1);
    // The commands before only called launchers and saved nothing, so the single notification is
    // that of the deletion.
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT par_extras_faixa FROM dbo.parametros WHERE par_ind = 1000")).toInt(),
              3000);

    db().exec(
        QStringLiteral("INSERT INTO dbo.parametros (par_ind, par_grupo, par_descricao) VALUES (1001, 1000, 'A & B')"));
    // Both lists are cleared together, because edited() reads them by the same index.
    sessao.Abertos.clear();
    sessao.Argumentos.clear();
    TWListWindow parametros(DescritorParametros(sessao));
    parametros.CarregarLista();
    QAction* novaCopia = parametros.Command(QStringLiteral("acNovaCopia"));
    ASSERT_NE(novaCopia, nullptr);
    TWStringGrid* p = parametros.Grid();
    ASSERT_EQ(p->RowCount() - p->FixedRows(), 2);
    // Copying needs exactly one source: the command is hidden with no row selected, shown with one
    // and hidden again with two.
    EXPECT_FALSE(novaCopia->isVisible());
    p->SelectRow(p->FixedRows());
    EXPECT_TRUE(novaCopia->isVisible());
    // A single ampersand in the text of an action marks a shortcut letter, so the one in the
    // description has to be doubled to be displayed.
    EXPECT_EQ(novaCopia->text(), QStringLiteral("Nova Tabela Copiada De \"A && B\""));
    novaCopia->trigger();
    // The key passed is that of the source, and the copy flag is what tells this call from opening
    // table 1001 for editing.
    EXPECT_EQ(edited(), QStringList{"AbrirParametroEdicao 1001 copia"});
    p->AddRowToSelection(p->FixedRows() + 1);
    EXPECT_FALSE(novaCopia->isVisible());
    EXPECT_FALSE(parametros.Command("acPropriedades")->isEnabled());
}

// Uses no fixture, as it only looks into the registered launchers. Each list has to name a right
// for opening, one for editing and one for deleting.
TEST(ParametersLaunchers, ListsOpenByNameWithTheirRights)
{
    // The launchers have to be registered before they can be looked up by name.
    RegistrarTodosLancadores();
    for (const char* name : {"AbrirParametros", "AbrirFaixas"}) {
        const TWLancador* l = Lancadores().Procurar(QLatin1String(name));
        ASSERT_NE(l, nullptr) << name;
        EXPECT_FALSE(l->Direitos.isEmpty()) << name;
        EXPECT_FALSE(l->DireitoEditar.isEmpty()) << name;
        EXPECT_FALSE(l->DireitoExcluir.isEmpty()) << name;
    }
}

}  // namespace

// The tests need their own main because Qt requires a QApplication before the first widget is
// created, and it has to live until all tests have run.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
