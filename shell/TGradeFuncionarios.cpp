/*
 * Builds the employee list's query and loads its result into a grid that keeps the employee's data
 * beside the drawn cells. ConsultaFuncionarios() only composes the text, its parameters and the
 * group column, without touching the database; Carregar() runs them and fills both the grid and
 * m_linhas, which is indexed by grid row. Looking up and selecting employees then work from
 * m_linhas, so they depend on the last load.
 */
#include "TGradeFuncionarios.h"

#include "PgConnection.h"
#include "SqlHelpers.h"
#include "TWLogin.h"
#include "WDialogs.h"
#include "WErrors.h"
#include "WGridSql.h"
#include "WStrings.h"
#include "WorkingContext.h"

#include <QApplication>
#include <QSet>

// An invalid dataAp1 means no period: no date filter and no divergence check. The \"##\" marks in
// the text stand for single quotes until Carregar() converts them.
TConsultaFuncionarios ConsultaFuncionarios(int departamento, int departamentoUsuario, const QDate& dataAp1,
                                           const QDate& dataAp2, int ordem, int agrupamento, const QString& pesquisa)
{
    TConsultaFuncionarios c;
    const bool periodo = dataAp1.isValid();
    // Appends the value and returns its marker, so numbers follow the order of the calls: with a
    // period, the dates are $1 and $2 and the department $3; without one, the department is $1. p1
    // and p2 can be reused in the text without binding the dates again.
    auto bind = [&c](const QVariant& v) {
        c.params << v;
        return QStringLiteral("$") + QString::number(c.params.size());
    };
    QString divergencia = QStringLiteral("-1");
    QString p1, p2;
    if (periodo) {
        p1 = bind(dataAp1);
        p2 = bind(dataAp2);
        divergencia =
            QStringLiteral("dbo.fn_funcionario_tem_divergencias(FUNC_IND, %1::timestamp, %2::timestamp)").arg(p1, p2);
    }
    // Carregar() reads the result by position through the col constants, so the order of these
    // columns must match them. The badge is the one with the latest start date, undated ones last.
    // An employee with Hora rows but none of HR_TIPO 0 gets a null schedule, not the \"Sem
    // Horário\" text.
    QString sql =
        QStringLiteral(
            "SELECT rtrim(FUNC_NOME) AS \"Nome\", "
            "coalesce(rtrim(CAR_DESCRICAO), ##Cargo não definido##) AS \"Cargo\", "
            "rtrim(EMP_COD) AS \"DeptoCod\", FUNC_IND AS \"Func\", EMP_IND AS \"DepInd\", rtrim(EMP_NOME) AS "
            "\"DeptoNome\", "
            "coalesce(FUNC_LOCALTRABALHO, ##Local não definido##) AS \"Local\", "
            "%1 AS \"Divergencia\", "
            "coalesce((SELECT CAST(CRA_NUMERO AS char(20)) FROM Crachas WHERE CRA_FUNC = FUNC_IND "
            "ORDER BY CRA_DATAINICIAL DESC NULLS LAST, CRA_IND DESC LIMIT 1), ##Sem Crachá##) AS \"Crachá\", "
            "CASE WHEN EXISTS (SELECT 1 FROM Hora WHERE HR_FUNC = FUNC_IND) THEN "
            "(SELECT rtrim(INT_DESCRICAO) FROM Hora LEFT JOIN Expedientes ON INT_IND = HR_HORARIO "
            "WHERE HR_FUNC = FUNC_IND AND HR_TIPO = 0 ORDER BY HR_DATAINICIAL DESC LIMIT 1) "
            "ELSE ##Sem Horário## END AS \"Horário\", "
            "to_char(FUNC_DT_ADM, ##DD/MM/YYYY##) AS \"Admissão\", rtrim(FUNC_REG) AS \"Registro\", "
            "FUNC_EMAIL_ENVIADOEM AS DH_FUNC_EMAIL_ENVIADOEM, "
            "upper(left(ltrim(FUNC_NOME), 1)) AS INICIAL "
            "FROM Funcionarios INNER JOIN Empresas ON EMP_IND = FUNC_EMPRESA LEFT JOIN Cargos ON CAR_IND = FUNC_CARGO ")
            .arg(divergencia);
    sql += QStringLiteral("WHERE dbo.fn_departamentopertencente(FUNC_EMPRESA, %1) = 1 ").arg(bind(departamento));
    // The user's own department narrows the list further: an employee must belong under both
    // departments. 0 means no such limit.
    if (departamentoUsuario != 0)
        sql +=
            QStringLiteral("AND dbo.fn_departamentopertencente(FUNC_EMPRESA, %1) = 1 ").arg(bind(departamentoUsuario));
    sql += QStringLiteral("AND FUNC_MARCADO_EXCLUSAO = 0 ");
    // Keeps whoever was employed during some part of the period, a missing date counting as open.
    // Someone dismissed on 10 March is listed for a period starting on 1 March, but not for one
    // starting on 11 March.
    if (periodo)
        sql += QStringLiteral("AND (FUNC_DT_DEM IS NULL OR FUNC_DT_DEM >= %1::timestamp) "
                              "AND (FUNC_DT_ADM IS NULL OR FUNC_DT_ADM <= %2::timestamp) ")
                   .arg(p1, p2);
    if (!pesquisa.isEmpty()) {
        // "joao" finds "João": accents are dropped on both sides (any collation, any case).
        const QString de = QStringLiteral("áàâãäéèêëíìîïóòôõöúùûüçñÁÀÂÃÄÉÈÊËÍÌÎÏÓÒÔÕÖÚÙÛÜÇÑ");
        // Must match the string above character by character: translate() pairs them by position,
        // and a shorter second string would delete the unpaired letters.
        const QString para = QStringLiteral("aaaaaeeeeiiiiooooouuuucnAAAAAEEEEIIIIOOOOOUUUUCN");
        const QString semAcento =
            QStringLiteral("translate(%1, ##") + de + QStringLiteral("##, ##") + para + QStringLiteral("##)");
        // The search matches anywhere in the name, and ILIKE takes care of case. The typed text
        // travels as a parameter; only the surrounding % signs are part of the SQL.
        sql += QStringLiteral("AND ") + semAcento.arg(QStringLiteral("FUNC_NOME")) +
               QStringLiteral(" ILIKE ##%## || ") + semAcento.arg(bind(LikeEscape(pesquisa))) +
               QStringLiteral(" || ##%## ESCAPE ##\\## ");
    }
    const QString sortCol = ordem == 1 ? QStringLiteral("FUNC_REG") : QStringLiteral("FUNC_NOME");
    // Sorting by the group column first keeps each group's rows together. Employees without a job
    // title or workplace sort last, because PostgreSQL puts nulls at the end of an ascending
    // order, although the list shows a text for them.
    switch (agrupamento) {
    case 1:
        sql += QStringLiteral("ORDER BY EMP_NOME, ") + sortCol;
        c.colGroup = TGradeFuncionarios::colDeptoNome;
        break;
    case 2:
        sql += QStringLiteral("ORDER BY CAR_DESCRICAO, ") + sortCol;
        c.colGroup = TGradeFuncionarios::colCargo;
        break;
    case 3:
        sql += QStringLiteral("ORDER BY FUNC_LOCALTRABALHO, ") + sortCol;
        c.colGroup = TGradeFuncionarios::colLocal;
        break;
    default:
        sql += QStringLiteral("ORDER BY ") + sortCol;
    }
    c.sql = sql;
    return c;
}

TGradeFuncionarios::TGradeFuncionarios(QWidget* parent) : TWStringGrid(parent) { setColCount(colCount); }

int TGradeFuncionarios::Carregar(PgConnection& conn, const TConsultaFuncionarios& consulta)
{
    ColGroup = consulta.colGroup;
    ColGroupDisplay = consulta.colGroup >= 0 ? colNome : -1;
    setColCount(colCount);
    // Emptied before the query, so after a failure no row still answers with an employee of the
    // previous list.
    m_linhas.clear();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Restores the cursor on every way out, the early return after an error included.
    const struct Cursor {
        ~Cursor() { QApplication::restoreOverrideCursor(); }
    } cursor;
    PgResult r;
    try {
        // Comments go first, so a quote inside one cannot shift the "##" conversion.
        r = conn.exec(ReplaceSqlQuotes(StripSqlComments(consulta.sql)), consulta.params);
    } catch (const WError& e) {
        FillGridFromResult(PgResult(), this, true, false);  // nothing of the list before stays
        ShowError(e.message(), false);
        return 0;
    }
    // rows[i] is the grid row where record i was put, which need not be i. m_linhas covers the
    // whole grid, so rows that hold no record keep an empty entry and row numbers can index it
    // directly.
    const QVector<int> rows = FillGridFromResult(r, this, true, false);
    m_linhas.resize(RowCount());
    for (int i = 0; i < rows.size(); ++i) {
        TLinha& l = m_linhas[rows[i]];
        l.Funcionario = {r.text(i, colNome),          r.text(i, colCargo),           r.text(i, colDeptoCod),
                         r.value(i, colFunc).toInt(), r.value(i, colDepInd).toInt(), r.text(i, colDeptoNome)};
        l.Divergencia = r.value(i, colDivergencia).toInt();
    }
    return RecordCount;
}

// The reference points into m_linhas and lasts only until the next load; a row out of range gets
// the shared empty entry instead.
const TGradeFuncionarios::TLinha& TGradeFuncionarios::Linha(int row) const
{
    static const TLinha vazia;
    return row >= 0 && row < m_linhas.size() ? m_linhas[row] : vazia;
}

// A key of 0 or below finds nothing, so rows without an employee are never returned.
int TGradeFuncionarios::LinhaDoFuncionario(int funcionario) const
{
    for (int row = FixedRows(); row < m_linhas.size(); ++row)
        if (funcionario > 0 && m_linhas[row].Funcionario.Id == funcionario)
            return row;
    return -1;
}

TListaFuncionarios TGradeFuncionarios::Selecionados() const
{
    TListaFuncionarios out;
    // Selected rows that carry no employee are left out, so the list can be shorter than the
    // selection.
    for (int row : Selection())
        if (Funcionario(row) > 0)
            out << Linha(row).Funcionario;
    return out;
}

// Replaces the selection. Rows are added in grid order, whatever the order of the keys; keys not
// in the list are ignored, and an empty list just clears it.
void TGradeFuncionarios::Selecionar(const QList<int>& funcionarios)
{
    const QSet<int> keys(funcionarios.begin(), funcionarios.end());
    ClearSelection();
    for (int row = FixedRows(); row < m_linhas.size(); ++row)
        if (const int f = Funcionario(row); f > 0 && keys.contains(f))
            AddRowToSelection(row);
}

// Combines the chosen department with the login's own one and the period of the working context,
// and returns the number of records, 0 also when the query failed.
int CarregarGradeFuncionarios(PgConnection& conn, const TWLogin& login, int departamento, TGradeFuncionarios* grid,
                              int ordem, int agrupamento, const QString& pesquisa)
{
    const TWorkingContext& ctx = WorkingContext();
    return grid->Carregar(conn, ConsultaFuncionarios(departamento, login.DepartmentId, ctx.DataAp1, ctx.DataAp2, ordem,
                                                     agrupamento, pesquisa));
}

void SelecionarFuncionarioGrid(TGradeFuncionarios* grid, int funcionario)
{
    // An employee who is not in the list leaves the present selection as it is.
    if (const int row = grid->LinhaDoFuncionario(funcionario); row >= 0)
        grid->SelectRow(row);
}
