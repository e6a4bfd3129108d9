#pragma once
// Shared pieces of the justification and hour-bank suites on the small company of fixture.sql:
// each test starts from the month rebuilt without punches, justifications or bank entries, and
// works through the session as the windows do (no transaction of its own).
#include "DayCalcSupport.h"
#include "PgConnection.h"
#include "TestSessao.h"
#include "WindowTestSupport.h"

namespace justbank {

using namespace daycalc;

class Suite : public testdb::DbSuite {
protected:
    void SetUp() override
    {
        DbSuite::SetUp();
        testui::LoadCompanyFixture(db());
        db().exec(QStringLiteral(
            "DELETE FROM dbo.justificativas; DELETE FROM dbo.bcohoras; DELETE FROM dbo.bcohorasdesconsiderados; "
            "DELETE FROM dbo.variaveis; DELETE FROM dbo.marcacoes; DELETE FROM dbo.calculo; DELETE FROM dbo.aponta; "
            "DELETE FROM dbo.preaponta; "
            "UPDATE dbo.funcionarios SET func_descdsr = 0, func_bcohoras = 0 WHERE func_ind IN (1001, 1002)"));
        sessao.Conn = &db();
        sessao.Grupo = Group;
        sessao.Ap1 = QDate(2019, 1, 1);
        sessao.Ap2 = QDate(2019, 1, 31);
        sessao.UsuarioId = 1;
    }

    void typePunches(int func, const QDate& day, const QString& punches)
    {
        for (const QString& p : punches.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            db().exec(QStringLiteral("SELECT * FROM dbo.importar_marcacao(p_func => $1, p_data => $2, p_hora => $3, "
                                     "p_digitado => 1, p_calcular => 0)"),
                      {func, dayText(day), p});
    }
    // Builds the days inside a weekly-rest bracket of their own.
    void build(int func, const QDate& d1, const QDate& d2)
    {
        db().exec(QStringLiteral("SELECT dbo.dsr_criar_tabela()"));
        db().exec(QStringLiteral("SELECT dbo.criar_apontamento(p_func => $1, p_data1 => $2, p_data2 => $3)"),
                  {func, d1, d2});
        db().exec(QStringLiteral("SELECT dbo.dsr_calcular_desconto_lote()"));
        db().exec(QStringLiteral("DROP TABLE pg_temp.dbtdescdsr"));
    }
    // Punches 08:00-12:00 13:00-17:00 Monday to Friday of the month except the listed days (which
    // get the given punches, "" = absent), then the whole month is built.
    void month(int func, const QMap<QDate, QString>& days = {})
    {
        for (QDate d(2019, 1, 1); d <= QDate(2019, 1, 31); d = d.addDays(1))
            if (d.dayOfWeek() <= 5)
                typePunches(func, d, days.value(d, QStringLiteral("08:00 12:00 13:00 17:00")));
        build(func, QDate(2019, 1, 1), QDate(2019, 1, 31));
    }
    // "DESC=.. FALTA=.. ABONO=.." of a day.
    QString day(int func, const QDate& d)
    {
        const PgResult r = db().exec(
            QStringLiteral(
                "SELECT dbo.sdt_minutes(cal_desconto), dbo.sdt_minutes(cal_faltahora), dbo.sdt_minutes(cal_abono), "
                "dbo.sdt_minutes(cal_extra) FROM dbo.calculo WHERE cal_func = $1 AND cal_data = $2"),
            {func, d});
        if (r.isEmpty())
            return QStringLiteral("(no row)");
        return QStringLiteral("DESC=%1 FALTA=%2 ABONO=%3 EXTRA=%4")
            .arg(hhmm(r.value(0, 0).toInt()), hhmm(r.value(0, 1).toInt()), hhmm(r.value(0, 2).toInt()),
                 hhmm(r.value(0, 3).toInt()));
    }
    QString dsr(int func, const QDate& d)
    {
        const PgResult r = db().exec(QStringLiteral("SELECT dbo.sdt_minutes(cal_dsr), dbo.sdt_minutes(cal_ddsr) FROM "
                                                    "dbo.calculo WHERE cal_func = $1 AND cal_data = $2"),
                                     {func, d});
        return r.isEmpty()
                   ? QStringLiteral("(no row)")
                   : QStringLiteral("DSR=%1 DDSR=%2").arg(hhmm(r.value(0, 0).toInt()), hhmm(r.value(0, 1).toInt()));
    }
    // The day's hour-bank entries: "status value description; ...".
    QString bank(int func, const QDate& d)
    {
        return db()
            .scalar(QStringLiteral(
                        "SELECT coalesce(string_agg(concat_ws(' ', bco_status, rtrim(bco_valor), bco_descricao), '; ' "
                        "ORDER BY bco_status), '') FROM dbo.bcohoras WHERE bco_func = $1 AND bco_data::date = $2"),
                    {func, d})
            .toString();
    }

    TTestSessao sessao;
};

}  // namespace justbank
