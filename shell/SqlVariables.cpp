#include "SqlVariables.h"

#include "Departamentos.h"
#include "PgConnection.h"
#include "SqlHelpers.h"
#include "TWComboBox.h"
#include "TWLogin.h"
#include "WErrors.h"
#include "WGridSql.h"
#include "WStrings.h"
#include "WorkingContext.h"

#include <QRegularExpression>

namespace {
// Inside a '...' literal of the text: only the quote needs doubling.
QString insideLiteral(QString value) { return value.replace(QLatin1Char('\''), QLatin1String("''")); }
}  // namespace

QString ReplaceSqlVariables(PgConnection& conn, const TWLogin& login, const QString& sql)
{
    const TWorkingContext& ctx = WorkingContext();
    if (sql.contains(QLatin1String("%USUARIO%")) && login.UserId == 0)
        throw WError(QStringLiteral("É necessário logar com um usuário válido."));
    if (sql.contains(QLatin1String("%DATASELECIONADA%")) && !ctx.DataSelecionada.isValid())
        throw WError(QStringLiteral("Selecione uma data na janela principal"));
    QString s = sql;
    auto put = [&s](const char* name, const std::function<QString()>& value) {
        const QString key = QString::fromLatin1(name);
        if (s.contains(key))
            s.replace(key, value());
    };
    put("%FUNCIONARIO%", [&] { return QString::number(ctx.FuncionarioAtual.Id); });
    put("%DATAINICIAL%", [&] { return QuotedDate(ctx.DataAp1); });
    put("%DATAFINAL%", [&] { return QuotedDate(ctx.DataAp2); });
    put("%GRUPO%", [&] { return QString::number(ctx.GrupoAtivo.Id); });
    put("%DEPSELECIONADO%", [&] { return insideLiteral(CodigoDepartamento(conn, ctx.DepartamentoAtual.Id)); });
    put("%DEPSELECIONADOIND%", [&] { return QString::number(ctx.DepartamentoAtual.Id); });
    put("%DEPSELECIONADONOME%", [&] { return insideLiteral(NomeDepartamento(conn, ctx.DepartamentoAtual.Id)); });
    put("%USUARIO%", [&] { return QString::number(login.UserId); });
    put("%DATASELECIONADA%", [&] { return QuotedDate(ctx.DataSelecionada); });
    put("%DEPUSUARIONOME%", [&] {
        return login.DepartmentId == 0 ? QString() : insideLiteral(NomeDepartamento(conn, login.DepartmentId));
    });
    return s;
}

QString ReplacePeriodPlaceholders(const QString& sql)
{
    QString s = sql;
    s.replace(QLatin1String("%DATAAP1%"), QuotedDate(WorkingContext().DataAp1));
    s.replace(QLatin1String("%DATAAP2%"), QuotedDate(WorkingContext().DataAp2));
    return s;
}

QString ReadConfigValue(PgConnection& conn, const QString& column)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!plain.match(column).hasMatch())
        throw WError(QStringLiteral("Coluna inválida: ") + column);
    return QueryValue(conn, QStringLiteral("SELECT ") + column + QStringLiteral(" FROM dbo.config WHERE cfg_grupo = $1 ORDER BY cfg_ind LIMIT 1"),
                      {WorkingContext().GrupoAtivo.Id})
        .trimmed();
}

QString GetTerminalProgramPath(PgConnection& conn)
{
    PgResult r = conn.exec(QStringLiteral("SELECT cfg_terminal_executavel_path FROM dbo.config WHERE cfg_grupo = $1 "
                                          "ORDER BY cfg_ind LIMIT 1"),
                           {WorkingContext().GrupoAtivo.Id});
    return r.isEmpty() ? QString() : r.value(0, 0).toString();
}

QString SelectedDaysCaption(const QStringList& days)
{
    if (days.isEmpty())
        return {};
    if (days.size() == 1)
        return days.first();
    return QString::number(days.size()) + QStringLiteral(" Dias Selecionados");
}

namespace {
void fill(PgConnection& conn, TWComboBox* combo, const char* table, const char* prefix, const QString& display)
{
    const QString p = QString::fromLatin1(prefix);
    combo->clearItems();
    FillComboFromQuery(conn, combo, QString::fromLatin1(table), p + QStringLiteral("_GRUPO = $1"), p + QStringLiteral("_DESCRICAO"),
                       QString(), p + QStringLiteral("_IND"), display, {WorkingContext().GrupoAtivo.Id});
}
}  // namespace

void CarregarComboEventos(PgConnection& conn, TWComboBox* combo)
{
    fill(conn, combo, "Eventos", "EVE", QStringLiteral("rtrim(dbo.fn_zerodigit(EVE_COD, 3)) || ##   ## || rtrim(EVE_DESCRICAO) AS DESCRICAO"));
}
void CarregarComboFaixas(PgConnection& conn, TWComboBox* combo) { fill(conn, combo, "Faixas", "FAI", QStringLiteral("FAI_DESCRICAO")); }
void CarregarComboCargos(PgConnection& conn, TWComboBox* combo) { fill(conn, combo, "Cargos", "CAR", QStringLiteral("CAR_DESCRICAO")); }
void CarregarComboParametros(PgConnection& conn, TWComboBox* combo)
{
    fill(conn, combo, "Parametros", "PAR", QStringLiteral("PAR_DESCRICAO"));
}
void CarregarComboEscalas(PgConnection& conn, TWComboBox* combo) { fill(conn, combo, "Escalas", "ESC", QStringLiteral("ESC_DESCRICAO")); }

QString DescricaoEvento(PgConnection& conn, int evento)
{
    return QueryValue(conn, QStringLiteral("SELECT eve_descricao FROM dbo.eventos WHERE eve_ind = $1"), {evento});
}
