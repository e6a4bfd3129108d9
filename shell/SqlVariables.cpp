/*
 * Fills the placeholders of an SQL text from the session's state: the working context, the current
 * selection and the login. ReplaceSqlVariables() first refuses texts whose user or day is not
 * available, then replaces the names one after the other, asking the database only for department
 * codes and names. The remaining functions forward to the look-ups that take a group, passing the
 * active one.
 */
#include "SqlVariables.h"

#include "Departamentos.h"
#include "PgConnection.h"
#include "SelecaoAtual.h"
#include "SqlHelpers.h"
#include "TWLogin.h"
#include "WErrors.h"
#include "WStrings.h"
#include "WorkingContext.h"

namespace {
// Inside a '...' literal of the text: only the quote needs doubling.
QString insideLiteral(QString value) { return value.replace(QLatin1Char('\''), QLatin1String("''")); }
}  // namespace

QString ReplaceSqlVariables(PgConnection& conn, const TWLogin& login, const QString& sql)
{
    const TWorkingContext& ctx = WorkingContext();
    const TSelecaoAtual& atual = SelecaoAtual();
    // Both checks come before any replacement, so a refused text costs no department query.
    if (sql.contains(QLatin1String("%USUARIO%")) && login.UserId == 0)
        throw WError(QStringLiteral("É necessário logar com um usuário válido."));
    if (sql.contains(QLatin1String("%DATASELECIONADA%")) && !atual.ModoData())
        throw WError(QStringLiteral("Selecione uma data na janela principal"));
    QString s = sql;
    // The value is a callback so that it is worked out only when its name occurs in the text; a
    // text without department names runs no query for them. Every occurrence gets the same value.
    auto put = [&s](const char* name, const std::function<QString()>& value) {
        const QString key = QString::fromLatin1(name);
        if (s.contains(key))
            s.replace(key, value());
    };
    put("%FUNCIONARIO%", [&] { return QString::number(atual.Funcionario().Id); });
    put("%DATAINICIAL%", [&] { return QuotedDate(ctx.DataAp1); });
    put("%DATAFINAL%", [&] { return QuotedDate(ctx.DataAp2); });
    put("%GRUPO%", [&] { return QString::number(ctx.GrupoAtivo.Id); });
    // The closing % is part of the name, so this does not touch %DEPSELECIONADOIND% or
    // %DEPSELECIONADONOME%. The text supplies the outer quotes: a code D'1 goes in as D''1.
    put("%DEPSELECIONADO%", [&] { return insideLiteral(CodigoDepartamento(conn, atual.Departamento().Id)); });
    put("%DEPSELECIONADOIND%", [&] { return QString::number(atual.Departamento().Id); });
    put("%DEPSELECIONADONOME%", [&] { return insideLiteral(NomeDepartamento(conn, atual.Departamento().Id)); });
    put("%USUARIO%", [&] { return QString::number(login.UserId); });
    put("%DATASELECIONADA%", [&] { return QuotedDate(atual.Dia()); });
    put("%DEPUSUARIONOME%", [&] {
        // A user without a department yields an empty text, with no query.
        return login.DepartmentId == 0 ? QString() : insideLiteral(NomeDepartamento(conn, login.DepartmentId));
    });
    return s;
}

// Checks nothing beforehand, unlike ReplaceSqlVariables(): the period dates go in as they stand in
// the working context.
QString ReplacePeriodPlaceholders(const QString& sql)
{
    QString s = sql;
    s.replace(QLatin1String("%DATAAP1%"), QuotedDate(WorkingContext().DataAp1));
    s.replace(QLatin1String("%DATAAP2%"), QuotedDate(WorkingContext().DataAp2));
    return s;
}

namespace {
// Read at each call, so a change of group reaches the next look-up.
int grupoAtivo() { return WorkingContext().GrupoAtivo.Id; }
}  // namespace

QString ReadConfigValue(PgConnection& conn, const QString& column)
{
    return ReadConfigValue(conn, grupoAtivo(), column);
}
QString GetTerminalProgramPath(PgConnection& conn) { return GetTerminalProgramPath(conn, grupoAtivo()); }
void CarregarComboEventos(PgConnection& conn, TWComboBox* combo) { CarregarComboEventos(conn, grupoAtivo(), combo); }
void CarregarComboFaixas(PgConnection& conn, TWComboBox* combo) { CarregarComboFaixas(conn, grupoAtivo(), combo); }
void CarregarComboCargos(PgConnection& conn, TWComboBox* combo) { CarregarComboCargos(conn, grupoAtivo(), combo); }
void CarregarComboParametros(PgConnection& conn, TWComboBox* combo)
{
    CarregarComboParametros(conn, grupoAtivo(), combo);
}
void CarregarComboEscalas(PgConnection& conn, TWComboBox* combo) { CarregarComboEscalas(conn, grupoAtivo(), combo); }
