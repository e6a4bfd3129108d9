#include "Funcionarios.h"

#include "PgConnection.h"
#include "SqlHelpers.h"
#include "SqlVariables.h"
#include "TWComboBox.h"
#include "TWLogin.h"
#include "WDialogs.h"
#include "WErrors.h"
#include "WGridSql.h"
#include "WStrings.h"

#include <QLabel>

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

void ComboRecentesFuncionario(TWComboBox* combo, const TItemFuncionario& f)
{
    const QString key = QString::number(f.Id);
    const int at = int(combo->itemsValues().indexOf(key));
    if (at >= 0)
        combo->DeleteItem(at);
    while (combo->items().size() >= 10)
        combo->DeleteItem(int(combo->items().size()) - 1);
    combo->AddItem(f.Nome, key, 0, false, QString::number(f.DepartamentoId));
    combo->setValue(key);
}

QStringList DepartamentosRecentes(const QStringList& stored)
{
    QStringList keys;
    for (const QString& w : stored)
        keys << w.section(QLatin1Char(';'), 0, 0).trimmed();
    return keys;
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

bool MarcarExclusaoFuncionarios(PgConnection& conn, const QList<int>& funcionarios)
{
    if (funcionarios.isEmpty())
        return false;
    // One employee is named: the list's selection may not be the one the user has in mind.
    QString pergunta = SelectionQuestion(QStringLiteral("Excluir"), int(funcionarios.size()),
                                         QStringLiteral("funcionários"), QStringLiteral("funcionário"));
    if (funcionarios.size() == 1) {
        const QString nome =
            conn.scalar(QStringLiteral("SELECT rtrim(func_nome) FROM dbo.funcionarios WHERE func_ind = $1"),
                        {funcionarios.first()})
                .toString()
                .trimmed();
        if (!nome.isEmpty())
            pergunta = QStringLiteral("Excluir o funcionário %1?").arg(nome);
    }
    if (!ShowQuestion(pergunta))
        return false;
    for (int f : funcionarios)
        MarkRecord(conn, QStringLiteral("dbo.funcionarios"), QStringLiteral("func_marcado_exclusao"), 1,
                   QStringLiteral("func_ind"), f);
    return true;
}
