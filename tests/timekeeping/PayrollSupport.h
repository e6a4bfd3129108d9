/*
 * Prepares the database rows that payroll tests read and turns the text export of one employee
 * into strings that are easy to compare. SetUp adds the fixed data on top of the base fixture,
 * day() and goldenMonth() then add January 2019 results, and employee() runs
 * dbo.rst_variaveis_texto over that same month. The results go straight into dbo.calculo without
 * punches or the day builder, so a test decides the exact totals the export starts from.
 */
#pragma once
// The payroll test company: the small company of fixture.sql with its events, bands, parameter
// tables, payroll codes and registrations, a whole layout for group 1000 and one month of results.
#include "DayCalcSupport.h"

#include <QFile>

namespace payroll {

using namespace daycalc;

// A file that can't be opened yields the text "<missing>" instead of an empty array, so a
// comparison tells it apart from a file that exists but is empty.
inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class Payroll : public DaySuite {
protected:
    void SetUp() override
    {
        // The base rows have to come first: the UPDATEs below address parameter table 1000,
        // company 1000 and employees 1001 and 1002, which this SQL doesn't insert, and an UPDATE
        // that matches no row changes nothing without raising an error.
        DaySuite::SetUp();
        // Parameters and bands refer to an event by eve_ind, not by eve_cod: overtime at 50% is
        // 2071 here, not 71.
        db().exec(QStringLiteral(
            "INSERT INTO dbo.eventos (eve_ind, eve_grupo, eve_cod, eve_descricao, eve_porcentagem) VALUES "
            "(2010, 1000, 10, 'TRABALHADAS', NULL), (2020, 1000, 20, 'ATRASOS', NULL), (2030, 1000, 30, 'DESC DSR', "
            "NULL), "
            "(2040, 1000, 40, 'FALTAS', NULL), (2060, 1000, 60, 'NOTURNO', 20), "
            "(2071, 1000, 71, 'EXTRA 50%', 50), (2072, 1000, 72, 'EXTRA 60%', 60), (2073, 1000, 73, 'EXTRA 100%', "
            "100), "
            "(2090, 1000, 90, 'PREMIO', NULL);"
            "INSERT INTO dbo.faixas (fai_ind, fai_grupo, fai_descricao, fai_ate1, fai_ate2, fai_ate3, fai_evento1, "
            "fai_evento2, fai_evento3) "
            "VALUES (3000, 1000, 'F', '2:00', '2:00', '1:00', 2071, 2072, 2073);"
            "UPDATE dbo.parametros SET par_tipo_lancamento_trab = 'M', par_eventotrab = 2010, par_eventoatr = 2020, "
            " par_eventoddsr = 2030, par_eventofaltas = 2040, par_tipolancamentofaltas = 'D', "
            " par_eventonot1 = 2060, par_extras_faixa = 3000, par_tipo_faixa_extra = 'M' WHERE par_ind = 1000;"
            // a parameter table that posts nothing
            "INSERT INTO dbo.parametros (par_ind, par_grupo, par_descricao) VALUES (1001, 1000, 'Sem eventos');"
            "UPDATE dbo.empresas SET emp_codfolha = '77' WHERE emp_ind = 1000;"
            "UPDATE dbo.funcionarios SET func_reg = '123' WHERE func_ind = 1001;"
            "UPDATE dbo.funcionarios SET func_reg = '4567' WHERE func_ind = 1002;"
            "INSERT INTO dbo.funcionarios (func_ind, func_empresa, func_nome, func_dt_adm, func_pwd, func_tabparam, "
            "func_reg) "
            "VALUES (1003, 1000, 'Carla Sem Variáveis', '2018-01-01', '', 1001, '999');"
            // the whole layout; its columns are listed with the expected file
            "INSERT INTO dbo.configvariaveis (lva_grupo, lva_iniemp, lva_tamemp, lva_aliemp, lva_zeremp, "
            " lva_inireg, lva_tamreg, lva_alireg, lva_zerreg, lva_inieve, lva_tameve, lva_alieve, lva_zereve, "
            " lva_inihoras, lva_tamhoras, lva_alihoras, lva_zerhoras, lva_inivalor, lva_tamvalor, lva_alivalor, "
            "lva_zervalor, "
            " lva_decimal, lva_horfordec, lva_semprepreencherzeros, "
            " lva_iniinfovalor, lva_taminfovalor, lva_infovalhoras, lva_infovaldeci, lva_infovaldias, "
            " lva_inimov1, lva_tammov1, lva_inimov2, lva_tammov2, lva_formatodatamov, "
            " lva_inifixo1, lva_tamfixo1, lva_fixo1cont, lva_inifixo2, lva_tamfixo2, lva_fixo2cont, "
            " lva_falta_inifixo1, lva_falta_tamfixo1, lva_falta_fixo1cont, lva_falta_inidata, lva_falta_tamdata, "
            " lva_falta_formato, lva_falta_inifixo2, lva_falta_tamfixo2, lva_falta_fixo2cont) VALUES "
            "(1000, 1, 4, 'D', 1,  5, 6, 'D', 1,  11, 4, 'E', 0,  15, 6, 'D', 1,  21, 9, 'D', 1,  ',', 1, 1, "
            " 30, 2, 'H', 'V', 'D',  32, 6, 38, 6, 'AAAAMM',  44, 5, 'FOLHA', 49, 3, 'ÇÃO', "
            " 1, 2, 'FA', 3, 8, 'DDMMAAAA', 11, 3, '040')"));
    }

    // Writes one result row from space-separated NAME=h:mm pairs, with no spaces around "=". For
    // example, day(E1, 4, "EXTRA=3:00 DDSR=7:20") fills cal_extra and cal_ddsr for '2019-01-04';
    // columns not named are left out of the INSERT. Names and values are spliced into the SQL
    // text, so pass only literals written in the tests.
    void day(int func, int d, const QString& values)
    {
        QStringList cols{QStringLiteral("cal_func"), QStringLiteral("cal_data")};
        QStringList vals{QString::number(func), QStringLiteral("'2019-01-%1'").arg(d, 2, 10, QLatin1Char('0'))};
        for (const QString& kv : values.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const int eq = kv.indexOf(QLatin1Char('='));
            cols << QStringLiteral("cal_") + kv.left(eq).toLower();
            vals << QStringLiteral("dbo.sdt_from_minutes(dbo.fn_hourlongtominute('%1'))").arg(kv.mid(eq + 1));
        }
        // Both lists grow together, so each column keeps its value's position.
        db().exec(QStringLiteral("INSERT INTO dbo.calculo (%1) VALUES (%2)").arg(cols.join(u','), vals.join(u',')));
    }

    // Lines and warnings of one employee, "|" between lines.
    std::pair<QString, QString> employee(int func)
    {
        // The column names are quoted because PostgreSQL folds unquoted names to lower case.
        const PgResult r =
            db().exec(QStringLiteral("SELECT \"TVAR_LINHA\", \"TVAR_AVISO\" FROM dbo.rst_variaveis_texto("
                                     "p_func => $1, p_datainicial => '2019-01-01', p_datafinal => '2019-01-31')"),
                      {func});
        QStringList lines, warnings;
        for (int i = 0; i < r.rowCount(); ++i) {
            // A row may carry a line, a warning or both; nulls are skipped so they leave no empty
            // piece between the bars. No rows at all gives two empty strings.
            if (!r.value(i, 0).isNull())
                lines << r.value(i, 0).toString();
            if (!r.value(i, 1).isNull())
                warnings << r.value(i, 1).toString();
        }
        return {lines.join(u'|'), warnings.join(u'|')};
    }

    // Needs the events from SetUp. E1's overtime adds up to 6:30 over two days, above the 5:00
    // that the three limits of band row 3000 sum to.
    void goldenMonth()
    {
        day(E1, 2, "DESCONTO=0:30 NOTURNO=1:00 ABONO_NOTURNO=0:10");
        day(E1, 3, "DESCONTO=8:00 FALTAHORA=8:00");
        day(E1, 4, "EXTRA=3:00 DDSR=7:20");
        day(E1, 5, "EXTRA=3:30");
        // Event 2090 is entered once as a value without hours and once as negative hours without a
        // value, for two different employees.
        db().exec(
            QStringLiteral("INSERT INTO dbo.variaveis (var_func, var_evento, var_hora, var_valor, var_mes, var_ano, "
                           "var_lancadopor) VALUES "
                           "(1001, 2090, NULL, 1234567.89, 1, 2019, 1), (1002, 2090, '-1:00', NULL, 1, 2019, 1)"));
    }
};

}  // namespace payroll
