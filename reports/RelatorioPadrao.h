#pragma once
// The standard reports: a SQL text with its layout directives laid out in a hidden grid and printed
// through the grid printer. A server error raises, so the command ends without an empty preview.
// The employee set of a report, dbtfuncionarios, lives only as long as the report.

#include "WReport.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantList>

class PgConnection;
class QWidget;

// The report of the directive text (params bound to its $1, $2, ...); the hidden grid's owner and
// parent is dialogo. agora is printed in the header (empty = now). Raises WError on a server error.
WReport MontarRelatorioSql(QWidget* dialogo, PgConnection& conn, const QString& sql, const QVariantList& params = {},
                           const QDateTime& agora = {});
// The same, shown in the preview (modal) when it has pages.
void ImprimirRelatorioSql(QWidget* dialogo, PgConnection& conn, const QString& sql, const QVariantList& params = {});

// dbtfuncionarios for one report: made empty when built, dropped when it goes, also after an error.
class TTabelaFuncionariosRelatorio {
public:
    explicit TTabelaFuncionariosRelatorio(PgConnection& conn);
    ~TTabelaFuncionariosRelatorio();
    TTabelaFuncionariosRelatorio(const TTabelaFuncionariosRelatorio&) = delete;
    TTabelaFuncionariosRelatorio& operator=(const TTabelaFuncionariosRelatorio&) = delete;
    void Inserir(const QList<int>& funcionarios);

private:
    PgConnection& m_conn;
};
