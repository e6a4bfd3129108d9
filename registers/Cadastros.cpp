#include "Cadastros.h"

#include "PgConnection.h"
#include "SqlHelpers.h"
#include "TWComboBox.h"
#include "WErrors.h"

#include <QRegularExpression>

void CarregarComboEventos(PgConnection& conn, int grupo, TWComboBox* combo, const QString& separador,
                          TOrdemEventos ordem)
{
    const QString sql =
        QStringLiteral("SELECT eve_ind, rtrim(dbo.fn_zerodigit(eve_cod, 3)) || $2 || btrim(eve_descricao) "
                       "FROM dbo.eventos WHERE eve_grupo = $1 ORDER BY ") +
        (ordem == TOrdemEventos::Codigo ? QStringLiteral("eve_cod") : QStringLiteral("eve_descricao"));
    combo->fillFromSql(conn, sql, {grupo, separador});
}

void CarregarComboFaixas(PgConnection& conn, int grupo, TWComboBox* combo)
{
    combo->fillFromSql(
        conn,
        QStringLiteral("SELECT fai_ind, fai_descricao FROM dbo.faixas WHERE fai_grupo = $1 ORDER BY fai_descricao"),
        {grupo});
}

void CarregarComboCargos(PgConnection& conn, int grupo, TWComboBox* combo)
{
    combo->fillFromSql(
        conn,
        QStringLiteral("SELECT car_ind, car_descricao FROM dbo.cargos WHERE car_grupo = $1 ORDER BY car_descricao"),
        {grupo});
}

void CarregarComboParametros(PgConnection& conn, int grupo, TWComboBox* combo)
{
    combo->fillFromSql(
        conn,
        QStringLiteral("SELECT par_ind, par_descricao FROM dbo.parametros WHERE par_grupo = $1 ORDER BY par_descricao"),
        {grupo});
}

void CarregarComboEscalas(PgConnection& conn, int grupo, TWComboBox* combo)
{
    combo->fillFromSql(
        conn,
        QStringLiteral("SELECT esc_ind, esc_descricao FROM dbo.escalas WHERE esc_grupo = $1 ORDER BY esc_descricao"),
        {grupo});
}

QString DescricaoEvento(PgConnection& conn, int evento)
{
    return QueryValue(conn, QStringLiteral("SELECT eve_descricao FROM dbo.eventos WHERE eve_ind = $1"), {evento});
}

QString ReadConfigValue(PgConnection& conn, int grupo, const QString& column)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!plain.match(column).hasMatch())
        throw WError(QStringLiteral("Coluna inválida: ") + column);
    return QueryValue(conn,
                      QStringLiteral("SELECT ") + column +
                          QStringLiteral(" FROM dbo.config WHERE cfg_grupo = $1 ORDER BY cfg_ind LIMIT 1"),
                      {grupo})
        .trimmed();
}

QString GetTerminalProgramPath(PgConnection& conn, int grupo)
{
    PgResult r = conn.exec(QStringLiteral("SELECT cfg_terminal_executavel_path FROM dbo.config WHERE cfg_grupo = $1 "
                                          "ORDER BY cfg_ind LIMIT 1"),
                           {grupo});
    return r.isEmpty() ? QString() : r.value(0, 0).toString();
}

QStringList NomesRelatoriosPersonalizados(PgConnection& conn, int grupo)
{
    return QueryToStringList(
        conn, QStringLiteral("SELECT rel_descricao FROM dbo.relatorios WHERE rel_grupo = $1 ORDER BY rel_descricao"),
        {grupo});
}
