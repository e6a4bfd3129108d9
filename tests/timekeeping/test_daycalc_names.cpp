// The law's numbers, the punch, hour-bank and request statuses and the rows of the day computation by name:
// the named numbers are constants of every plan that uses them, no named number or row
// constructor is ever called while days are built and punches filed, each constructor lists its
// type's fields, the program's names of the statuses are the stored code's, and the stored code
// compares no status with a bare number.
#include "CarriedScripts.h"
#include "DayCalcSupport.h"
#include "StatusPonto.h"

#include <QRegularExpression>

using namespace daycalc;

namespace {
const QDate Mon(2019, 1, 14), Tue(2019, 1, 15), Wed(2019, 1, 16), Thu(2019, 1, 17), Fri(2019, 1, 18);

// Functions that must never run as calls: SQL expressions the planner puts in place of the call.
const char* const Inline[] = {
    // the law's numbers, the punch statuses and the hour bank's
    "tk_dia_minutos", "tk_noturno_inicio", "tk_noturno_fim_padrao", "tk_noturno_prorrogacao", "tk_hora_segundos",
    "tk_hora_noturna_segundos", "tk_noturno_fim", "tk_mrc_a_arquivar", "tk_mrc_entrada", "tk_mrc_saida",
    "tk_mrc_no_dia", "tk_mrc_fora_das_faixas", "tk_mrc_cracha_invalido", "tk_mrc_desconsiderada",
    "tk_mrc_pre_assinalada", "tk_mrc_ja_importada", "tk_mrc_pis_invalido", "tk_mrc_incluida_folga", "tk_mrc_erro",
    "tk_bco_avulso", "tk_bco_extd", "tk_bco_extn", "tk_bco_extf", "tk_bco_extnf", "tk_bco_falta", "tk_bco_desc",
    "tk_bco_automatico", "tk_bco_extra_automatica", "tk_bco_extd_manual", "tk_bco_extn_manual", "tk_bco_extf_manual",
    "tk_bco_extnf_manual", "tk_bco_falta_manual", "tk_bco_desc_manual", "tk_bco_manual", "tk_bco_extra_manual",
    "tk_bco_avulso_credito", "tk_bco_avulso_debito", "tk_bco_sem_dia", "tk_expediente_minutos", "tk_mrc_do_slot",
    // the statuses and kinds of the other client's requests
    "tk_memo_aberto", "tk_memo_aceito", "tk_memo_rejeitado", "tk_memo_abono", "tk_memo_horas_extras",
    "tk_memo_banco_horas", "tk_memo_ferias", "tk_memo_inclusao_marcacoes",
    // the rows' constructors and the conversions built on them
    "tk_pre", "tk_dia", "tk_totais", "tk_funcionario_calculo", "tk_aponta", "tk_preaponta", "tk_marcacao",
    "tk_dia_horario", "tk_ordem", "tk_pre_de", "tk_pre_linha", "tk_dia_linha", "tk_funcionario_calculo_linha",
    "tk_dia_aponta", "tk_marcacao_arquivada", "fn_horanoturna",
    // the rows of the hour bank's entries and of a file's run
    "tk_bco_lancamento", "tk_lote_situacao", "tk_lote_resultado",
    // the filing rule's order of a row's slots
    "tk_marcacao_ordem", "tk_ordem_faixa"};
}  // namespace

class DayCalcNames : public DaySuite {
protected:
    QStringList inlineNames() const
    {
        QStringList l;
        for (const char* n : Inline)
            l << QLatin1String(n);
        return l;
    }
};

// Every named number folds to its value where it is used: the plan holds the constant, not a call.
TEST_F(DayCalcNames, NamedNumbersAreConstantsOfThePlan)
{
    const PgResult names = db().exec(
        QStringLiteral("SELECT p.proname FROM pg_proc p WHERE p.pronamespace = 'dbo'::regnamespace AND p.pronargs = 0 "
                       "AND p.proname = ANY ($1::text[]) ORDER BY 1"),
        {QStringLiteral("{%1}").arg(inlineNames().join(QLatin1Char(',')))});
    ASSERT_GE(names.rowCount(), 32);
    for (int i = 0; i < names.rowCount(); ++i) {
        const QString f = names.value(i, 0).toString();
        const PgResult plan = db().exec(
            QStringLiteral("EXPLAIN (VERBOSE, COSTS OFF) SELECT m.mrc_ind + dbo.%1() FROM dbo.marcacoes m").arg(f));
        QStringList lines;
        for (int k = 0; k < plan.rowCount(); ++k)
            lines << plan.value(k, 0).toString();
        const QString text = lines.join(QLatin1Char('\n'));
        const QString value = db().scalar(QStringLiteral("SELECT dbo.%1()::text").arg(f)).toString();
        EXPECT_FALSE(text.contains(f)) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Output: (mrc_ind + %1)").arg(value))) << text.toStdString();
    }
}

// Two employees' weeks built, refiled, recalculated and imported to (a punch at a time and a
// file's run), with night hours, an hour bank, a discounted weekly rest and a variable day: a
// named number or a row constructor may run while a statement is planned (an immutable function
// of constants is worked out then), never while the work runs, so a second week of the same work
// calls none of them (the calls of the stored code's own steps, counted as a control, grow).
TEST_F(DayCalcNames, BuildingDaysCallsNoNamedNumberOrConstructor)
{
    db().exec(QStringLiteral("UPDATE dbo.funcionarios SET func_bcohoras = 1, func_descdsr = 1 WHERE func_ind = 1002"));
    db().exec(QStringLiteral("INSERT INTO dbo.hora (hr_func, hr_tipo, hr_datainicial, hr_horario) "
                             "VALUES (1002, 0, '2019-01-01', 1004)"));
    // each statement planned once, as a long session plans it
    db().exec(QStringLiteral("SET LOCAL plan_cache_mode = force_generic_plan"));
    db().exec(QStringLiteral("SET LOCAL track_functions = 'all'"));
    const auto week = [this](const QDate& mon) {
        db().exec(QStringLiteral("INSERT INTO dbo.hmovel (hrm_func, hrm_data, hrm_horario) VALUES (1001, $1, 1008)"),
                  {mon.addDays(3)});
        typePunches(E1, mon, QStringLiteral("07:40 12:05 13:10 18:30"));
        typePunches(E1, mon.addDays(1), QStringLiteral("08:20 12:00 13:00 16:40"));
        typePunches(E1, mon.addDays(2), QStringLiteral("12:00 08:00 17:00 13:00"));
        typePunches(E1, mon.addDays(3), QStringLiteral("06:00 11:00 12:00 16:30"));
        typePunches(E2, mon, QStringLiteral("21:30 +06:40"));
        typePunches(E2, mon.addDays(1), QStringLiteral("22:10 +05:00"));
        build(E1, mon, mon.addDays(4));
        build(E2, mon, mon.addDays(4));
        EXPECT_EQ(importBadge(501, mon.addDays(4), QStringLiteral("08:02")), 1);
        // a file's run
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT ret FROM dbo.importar_marcacoes_lote($1, ARRAY[NULL]::text[], "
                                             "ARRAY[501]::bigint[], ARRAY[$2::timestamp])"),
                              {Group, QDateTime(mon.addDays(4), QTime(12, 1))})
                      .toInt(),
                  2);
        EXPECT_EQ(importBadge(502, mon.addDays(2), QStringLiteral("21:58")), 1);
        EXPECT_EQ(importBadge(502, mon.addDays(3), QStringLiteral("06:03")), 2);
        db().exec(QStringLiteral("SELECT dbo.reimportar_marcacoes(p_func => $1, p_data => $2)"), {E1, mon.addDays(2)});
        calculate(E1, mon.addDays(2));
        build(E1, mon, mon.addDays(4));
    };
    const QString names = QStringLiteral("{%1}").arg(inlineNames().join(QLatin1Char(',')));
    const auto calls = [&]() {
        const PgResult r = db().exec(
            QStringLiteral("SELECT string_agg(funcname || ' ' || calls, ', ' ORDER BY funcname) "
                           "FROM pg_stat_xact_user_functions WHERE schemaname = 'dbo' AND funcname = ANY ($1::text[])"),
            {names});
        return r.value(0, 0).toString();
    };
    const auto steps = [this]() {
        return db()
            .scalar(QStringLiteral("SELECT sum(calls) FROM pg_stat_xact_user_functions WHERE schemaname = 'dbo' "
                                   "AND funcname IN ('tk_pre_calculo', 'tk_noturno_min', 'tk_bancohoras_dia')"))
            .toInt();
    };
    week(QDate(2019, 1, 7));
    const QString planned = calls();
    const int stepsBefore = steps();
    week(QDate(2019, 1, 14));
    QString after = calls();
    if (after != planned) {
        // A loaded server can flush every cached plan once (an invalidation reset), and the week is
        // planned again; a call made while the work runs comes back every week.
        const QString before = after;
        week(QDate(2019, 1, 21));
        after = calls();
        EXPECT_EQ(after, before) << "first week: " << planned.toStdString();
    }
    EXPECT_GT(steps(), stepsBefore);
    // the night's rules ran: the night shift has night hours
    EXPECT_FALSE(totals(E2, QDate(2019, 1, 14)).contains(QStringLiteral("NOT=0:00")))
        << totals(E2, QDate(2019, 1, 14)).toStdString();
}

// Each constructor takes its type's fields as parameters of the same names in the same order (its
// body lists them in that order): a field added to a type without its parameter, or two swapped,
// shows here.
TEST_F(DayCalcNames, ConstructorsListTheirTypesFields)
{
    const PgResult r =
        db().exec(QStringLiteral("SELECT p.proname, array_to_string(p.proargnames, ','), "
                                 "       (SELECT string_agg(a.attname, ',' ORDER BY a.attnum) FROM pg_attribute a "
                                 "         WHERE a.attrelid = t.typrelid AND a.attnum > 0 AND NOT a.attisdropped) "
                                 "  FROM pg_proc p JOIN pg_type t ON t.oid = p.prorettype "
                                 " WHERE p.pronamespace = 'dbo'::regnamespace AND t.typtype = 'c' "
                                 "   AND (p.proname = t.typname OR p.proname = 'tk_' || t.typname) ORDER BY 1"));
    QStringList constructors;
    for (int i = 0; i < r.rowCount(); ++i) {
        constructors << r.value(i, 0).toString();
        EXPECT_EQ(r.value(i, 1).toString(), r.value(i, 2).toString()) << r.value(i, 0).toString().toStdString();
    }
    for (const char* c :
         {"tk_aponta", "tk_bco_lancamento", "tk_dia", "tk_dia_horario", "tk_funcionario_calculo", "tk_lote_resultado",
          "tk_lote_situacao", "tk_marcacao", "tk_ordem", "tk_pre", "tk_preaponta", "tk_totais"})
        EXPECT_TRUE(constructors.contains(QLatin1String(c))) << c;
}

// The program's names of the statuses stand for the stored code's numbers.
TEST_F(DayCalcNames, ProgramNamesAreTheStoredCodes)
{
    const struct {
        const char* sql;
        int valor;
    } cases[] = {
        {"tk_mrc_a_arquivar", MARCACAO_STATUS_A_ARQUIVAR},
        {"tk_mrc_entrada", MARCACAO_STATUS_ENTRADA_OK},
        {"tk_mrc_saida", MARCACAO_STATUS_SAIDA_OK},
        {"tk_mrc_fora_das_faixas", MARCACAO_STATUS_FORA_FAIXA},
        {"tk_mrc_cracha_invalido", MARCACAO_STATUS_CRACHA_INVALIDO},
        {"tk_mrc_desconsiderada", MARCACAO_STATUS_DESCONSIDERADO},
        {"tk_mrc_pre_assinalada", MARCACAO_STATUS_PREASSINALADO},
        {"tk_mrc_ja_importada", MARCACAO_STATUS_JAIMPORTADA},
        {"tk_mrc_pis_invalido", MARCACAO_STATUS_PIS_INVALIDO},
        {"tk_mrc_incluida_folga", MARCACAO_STATUS_INCLUSAO_FOLGA},
        {"tk_mrc_erro", MARCACAO_STATUS_ERRO},
        {"tk_bco_avulso", BCO_AVULSO},
        {"tk_bco_extd", BCO_EXTD},
        {"tk_bco_extn", BCO_EXTN},
        {"tk_bco_extf", BCO_EXTF},
        {"tk_bco_extnf", BCO_EXTNF},
        {"tk_bco_falta", BCO_FALTA},
        {"tk_bco_desc", BCO_DESC},
        {"tk_bco_extd_manual", BCO_EXTD_MANUAL},
        {"tk_bco_extn_manual", BCO_EXTN_MANUAL},
        {"tk_bco_extf_manual", BCO_EXTF_MANUAL},
        {"tk_bco_extnf_manual", BCO_EXTNF_MANUAL},
        {"tk_bco_falta_manual", BCO_FALTA_MANUAL},
        {"tk_bco_desc_manual", BCO_DESC_MANUAL},
        {"tk_bco_avulso_credito", BCO_AVULSO_CREDITO},
        {"tk_bco_avulso_debito", BCO_AVULSO_DEBITO},
    };
    for (const auto& c : cases)
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT dbo.%1()").arg(QLatin1String(c.sql))).toInt(), c.valor) << c.sql;
    // the program's range of the manual day entries is the stored code's
    for (int s = -1; s <= 102; ++s)
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT dbo.tk_bco_manual($1)"), {s}).toBool(), BcoManual(s)) << s;
}

// The stored code compares the statuses of punches, hour-bank entries and the other client's
// requests, and the requests' kinds, by their names only: a bare number beside MRC_STATUS,
// BCO_STATUS, MEMO_STATUS or MEMO_TIPO would be a second place of that status. The tables
// script stands apart: it runs before the stored code exists.
TEST(StatusNames, StoredCodeComparesNoBareStatus)
{
    const QString text = CarriedScriptText(QStringLiteral("sqlscript_storedprocedure"));
    ASSERT_TRUE(text.contains(QLatin1String("tk_mrc_entrada")));
    const QString col = QStringLiteral("\\b(?:(?:mrc|bco|memo)_status|memo_tipo)\\b");
    const QString num = QStringLiteral("[0-9]+\\b");
    const QRegularExpression::PatternOption ci = QRegularExpression::CaseInsensitiveOption;
    const QRegularExpression bare[] = {
        // compared, ranged or listed with a number
        QRegularExpression(col + QStringLiteral("\\s*(?:=|<>|!=|<=|>=|<|>)\\s*") + num, ci),
        QRegularExpression(num + QStringLiteral("\\s*(?:=|<>|!=|<=|>=|<|>)\\s*[a-z_.]*") + col, ci),
        QRegularExpression(col + QStringLiteral("\\s+(?:not\\s+)?between\\s+") + num, ci),
        QRegularExpression(col + QStringLiteral("\\s+(?:not\\s+)?in\\s*\\((?:[^()]|\\(\\))*\\b[0-9]+\\s*[,)]"), ci),
        QRegularExpression(QStringLiteral("\\bcase\\s+[a-z_.]*") + col + QStringLiteral("\\s+when\\s+") + num, ci),
    };
    for (const QRegularExpression& re : bare) {
        ASSERT_TRUE(re.isValid()) << re.pattern().toStdString();
        for (auto it = re.globalMatch(text); it.hasNext();)
            ADD_FAILURE() << it.next().captured(0).toStdString();
    }
    // the scan sees a bare comparison where it is written
    for (const char* sql : {"m.mrc_status = 3", "bco_status IN (10, 80)", "mrc_status IN (dbo.tk_mrc_saida(), 5)",
                            "b.bco_status BETWEEN 1 AND 4", "CASE p.mrc_status WHEN 1", "7 = m.mrc_status",
                            "memo_status = 2", "m.memo_tipo = 5"}) {
        bool seen = false;
        for (const QRegularExpression& re : bare)
            seen = seen || re.match(QLatin1String(sql)).hasMatch();
        EXPECT_TRUE(seen) << sql;
    }
}
