#include "Funcionarios.h"

#include "PgConnection.h"
#include "SqlHelpers.h"
#include "SqlVariables.h"
#include "TWComboBox.h"
#include "TWLogin.h"
#include "TWStringGrid.h"
#include "WErrors.h"
#include "WGridSql.h"
#include "WStrings.h"

#include <QLabel>

TConsultaFuncionarios ConsultaFuncionarios(int departamento, int departamentoUsuario, const QDate& dataAp1,
                                           const QDate& dataAp2, int ordem, int agrupamento, const QString& pesquisa)
{
    TConsultaFuncionarios c;
    const bool periodo = dataAp1.isValid();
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
    if (departamentoUsuario != 0)
        sql +=
            QStringLiteral("AND dbo.fn_departamentopertencente(FUNC_EMPRESA, %1) = 1 ").arg(bind(departamentoUsuario));
    sql += QStringLiteral("AND FUNC_MARCADO_EXCLUSAO = 0 ");
    if (periodo)
        sql += QStringLiteral("AND (FUNC_DT_DEM IS NULL OR FUNC_DT_DEM >= %1::timestamp) "
                              "AND (FUNC_DT_ADM IS NULL OR FUNC_DT_ADM <= %2::timestamp) ")
                   .arg(p1, p2);
    if (!pesquisa.isEmpty()) {
        // "joao" finds "João": accents are dropped on both sides (any collation, any case).
        const QString de = QStringLiteral("áàâãäéèêëíìîïóòôõöúùûüçñÁÀÂÃÄÉÈÊËÍÌÎÏÓÒÔÕÖÚÙÛÜÇÑ");
        const QString para = QStringLiteral("aaaaaeeeeiiiiooooouuuucnAAAAAEEEEIIIIOOOOOUUUUCN");
        const QString semAcento =
            QStringLiteral("translate(%1, ##") + de + QStringLiteral("##, ##") + para + QStringLiteral("##)");
        sql += QStringLiteral("AND ") + semAcento.arg(QStringLiteral("FUNC_NOME")) +
               QStringLiteral(" ILIKE ##%## || ") + semAcento.arg(bind(LikeEscape(pesquisa))) +
               QStringLiteral(" || ##%## ESCAPE ##\\## ");
    }
    const QString sortCol = ordem == 1 ? QStringLiteral("FUNC_REG") : QStringLiteral("FUNC_NOME");
    switch (agrupamento) {
    case 1:
        sql += QStringLiteral("ORDER BY EMP_NOME, ") + sortCol;
        c.colGroup = 5;
        break;
    case 2:
        sql += QStringLiteral("ORDER BY CAR_DESCRICAO, ") + sortCol;
        c.colGroup = 1;
        break;
    case 3:
        sql += QStringLiteral("ORDER BY FUNC_LOCALTRABALHO, ") + sortCol;
        c.colGroup = 6;
        break;
    default:
        sql += QStringLiteral("ORDER BY ") + sortCol;
    }
    c.sql = sql;
    return c;
}

int CarregarGradeFuncionarios(PgConnection& conn, const TWLogin& login, int departamento, TWStringGrid* grid, int ordem,
                              int agrupamento, const QString& pesquisa)
{
    const TWorkingContext& ctx = WorkingContext();
    const TConsultaFuncionarios c =
        ConsultaFuncionarios(departamento, login.DepartmentId, ctx.DataAp1, ctx.DataAp2, ordem, agrupamento, pesquisa);
    grid->ColGroup = c.colGroup;
    grid->ColGroupDisplay = c.colGroup >= 0 ? 0 : -1;
    grid->setColCount(14);
    FillGridFromSql(conn, c.sql, grid, {}, {}, true, false, true, c.params);
    return grid->RecordCount;
}

TListaFuncionarios FuncionariosSelecionados(const TWStringGrid* grid)
{
    TListaFuncionarios out;
    for (int row : grid->Selection()) {
        bool ok = false;
        const int id = grid->Cells(3, row).trimmed().toInt(&ok);
        if (!ok)
            continue;  // a group row
        out << ItemFuncionario(grid->Cells(0, row), grid->Cells(1, row), grid->Cells(2, row), id,
                               grid->Cells(4, row).trimmed().toInt(), grid->Cells(5, row));
    }
    return out;
}

void SelecionarFuncionarioGrid(TWStringGrid* grid, int funcionario)
{
    const QString key = QString::number(funcionario);
    for (int row = grid->FixedRows(); row < grid->RowCount(); ++row) {
        if (grid->Cells(3, row).trimmed() == key) {
            grid->SelectRow(row);
            return;
        }
    }
}

QString NomeItemFuncionario(const TItemFuncionario& item) { return item.Nome; }
int IdItemFuncionario(const TItemFuncionario& item) { return item.Id; }

QString NomeFuncionario(PgConnection& conn, int f)
{
    return QueryValue(conn, QStringLiteral("SELECT func_nome FROM dbo.funcionarios WHERE func_ind = $1"), {f});
}
QString CargoFuncionario(PgConnection& conn, int f)
{
    return QueryValue(conn,
                      QStringLiteral("SELECT coalesce(car_descricao, 'Cargo não definido') FROM dbo.cargos "
                                     "RIGHT JOIN dbo.funcionarios ON func_cargo = car_ind WHERE func_ind = $1"),
                      {f});
}
namespace {
QDate dateOf(PgConnection& conn, const char* column, int f)
{
    PgResult r = conn.exec(
        QStringLiteral("SELECT %1 FROM dbo.funcionarios WHERE func_ind = $1").arg(QLatin1String(column)), {f});
    return r.isEmpty() ? QDate() : r.value(0, 0).toDate();
}
}  // namespace
QDate AdmissaoFuncionario(PgConnection& conn, int f) { return dateOf(conn, "func_dt_adm", f); }
QDate DemissaoFuncionario(PgConnection& conn, int f) { return dateOf(conn, "func_dt_dem", f); }
QString EmailFuncionario(PgConnection& conn, int f)
{
    return QueryValue(conn, QStringLiteral("SELECT func_email FROM dbo.funcionarios WHERE func_ind = $1"), {f});
}

int PisCadastrado(PgConnection& conn, const QString& pis)
{
    return QueryValue(
               conn,
               QStringLiteral(
                   "SELECT 1 FROM dbo.funcionarios WHERE dbo.fn_pis_trim(func_pis) = dbo.fn_pis_trim($1) LIMIT 1"),
               {pis})
                   .isEmpty()
               ? -1
               : 0;
}

void DadosFuncionario(PgConnection& conn, TListaFuncionarios& list, int f)
{
    PgResult r = conn.exec(
        QStringLiteral(
            "SELECT rtrim(func_nome), coalesce(rtrim(car_descricao), ''), rtrim(emp_cod), func_ind, func_empresa, "
            "rtrim(emp_nome) "
            "FROM dbo.funcionarios INNER JOIN dbo.empresas ON emp_ind = func_empresa "
            "LEFT JOIN dbo.cargos ON car_ind = func_cargo WHERE func_ind = $1"),
        {f});
    if (r.isEmpty())
        return;
    list << ItemFuncionario(r.value(0, 0).toString().trimmed(), r.value(0, 1).toString().trimmed(),
                            r.value(0, 2).toString().trimmed(), r.value(0, 3).toInt(), r.value(0, 4).toInt(),
                            r.value(0, 5).toString().trimmed());
}

int FuncionarioPorCracha(PgConnection& conn, const QDate& data, qint64 cracha)
{
    PgResult r = conn.exec(QStringLiteral("SELECT dbo.fn_funcionario_cracha($1, $2, $3)"),
                           {WorkingContext().GrupoAtivo.Id, cracha, data});
    return r.isEmpty() || r.value(0, 0).isNull() ? -1 : r.value(0, 0).toInt();
}

void CarregarFotoFuncionario(PgConnection& conn, int f, QLabel* image)
{
    if (QueryValue(conn, QStringLiteral("SELECT reg_ind FROM dbo.registro WHERE reg_func = $1"), {f}).isEmpty()) {
        image->clear();
        return;
    }
    LoadImageFromBlobField(conn, QStringLiteral("Registro"), QStringLiteral("REG_FOTO"), image, f,
                           QStringLiteral("REG_FUNC"));
}

namespace {
void comboFuncionarios(PgConnection& conn, const TWLogin& login, TWComboBox* combo, bool semCracha)
{
    QVariantList params{WorkingContext().GrupoAtivo.Id};
    QString sql = QStringLiteral(
        "SELECT FUNC_IND, rtrim(FUNC_NOME) FROM Funcionarios INNER JOIN Empresas ON EMP_IND = FUNC_EMPRESA "
        "WHERE (FUNC_DT_DEM IS NULL OR FUNC_DT_DEM >= %DATAAP1%) AND EMP_GRUPO = $1 ");
    if (semCracha)
        sql += QStringLiteral("AND FUNC_MARCADO_EXCLUSAO = 0 ");
    if (login.DepartmentId != 0) {
        params << login.DepartmentId;
        sql += QStringLiteral("AND dbo.fn_departamentopertencente(FUNC_EMPRESA, $2) = 1 ");
    }
    if (semCracha)
        sql += QStringLiteral("AND (NOT EXISTS(SELECT * FROM Crachas WHERE CRA_FUNC = FUNC_IND)) ");
    sql += QStringLiteral("ORDER BY FUNC_NOME");
    combo->clearItems();
    combo->fillFromSql(conn, ReplacePeriodPlaceholders(sql), params);
}
}  // namespace

void CarregarComboFuncionarios(PgConnection& conn, const TWLogin& login, TWComboBox* combo)
{
    comboFuncionarios(conn, login, combo, false);
}
void CarregarComboFuncionariosSemCracha(PgConnection& conn, const TWLogin& login, TWComboBox* combo)
{
    comboFuncionarios(conn, login, combo, true);
}

void CriarTabelaFuncionarios(PgConnection& conn)
{
    conn.exec(QStringLiteral("CREATE TEMP TABLE dbtfuncionarios (func integer)"));
}
void ApagarTabelaFuncionarios(PgConnection& conn) { conn.exec(QStringLiteral("DROP TABLE dbtfuncionarios")); }

void InserirFuncionariosTabela(PgConnection& conn, const TListaFuncionarios& list, bool criar)
{
    if (criar)
        CriarTabelaFuncionarios(conn);
    for (const TItemFuncionario& item : list)
        conn.exec(QStringLiteral("INSERT INTO dbtfuncionarios VALUES ($1)"), {item.Id});
}

void InserirFuncionariosDepartamento(PgConnection& conn, int departamento, int departamentoUsuario, bool criar,
                                     bool somenteAtivos)
{
    if (criar)
        CriarTabelaFuncionarios(conn);
    QVariantList params{departamento};
    QString sql =
        QStringLiteral("INSERT INTO dbtfuncionarios SELECT func_ind FROM dbo.funcionarios "
                       "WHERE dbo.fn_departamentopertencente(func_empresa, $1) = 1 AND func_marcado_exclusao = 0 ");
    if (somenteAtivos) {
        params << WorkingContext().DataAp2;
        sql += QStringLiteral("AND (func_dt_dem IS NULL OR func_dt_dem > $2::timestamp) ");
    }
    if (departamentoUsuario > 0) {
        params << departamentoUsuario;
        sql += QStringLiteral("AND dbo.fn_departamentopertencente(func_empresa, $%1) = 1").arg(params.size());
    }
    conn.exec(sql, params);
}

void ComboRecentesFuncionario(TWComboBox* combo, const TFuncionario& f)
{
    const QString key = QString::number(f.Id);
    const int at = int(combo->itemsValues().indexOf(key));
    if (at >= 0)
        combo->DeleteItem(at);
    while (combo->items().size() >= 10)
        combo->DeleteItem(int(combo->items().size()) - 1);
    combo->AddItem(f.Nome, key, 0, false,
                   QString::number(f.DepartamentoId) + QLatin1Char(';') + f.DepartamentoCodigo + QLatin1Char(';') +
                       f.DepartamentoNome);
    combo->setValue(key);
}

void ComboRecentesTexto(TWComboBox* combo)
{
    const QString text = combo->text();
    if (text.isEmpty() || combo->items().contains(text))
        return;
    // Full: the oldest (last) entry makes room, as in the recent-employee list.
    while (combo->items().size() >= 10)
        combo->DeleteItem(int(combo->items().size()) - 1);
    combo->AddItem(text, QString(), 0);
}

bool MarcarExclusaoFuncionariosSelecionados(PgConnection& conn, TWStringGrid* grid)
{
    return MarkSelectedGridRows(conn, grid, QStringLiteral("dbo.funcionarios"), 1, QStringLiteral("funcionários"),
                                QStringLiteral("funcionário"), 3, QStringLiteral("func_marcado_exclusao"),
                                QStringLiteral("func_ind"));
}
