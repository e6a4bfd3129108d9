/*
 * Builds the descriptor from which the generic list window shows and edits the overtime band
 * tables of the active group. The SQL is assembled in the column order that ColunasFaixas and
 * d.Columns rely on, so a column added to one must be added to the others. The session is captured
 * by reference and has to outlive the descriptor.
 */
#include "TfrmFaixas.h"

#include "Direitos.h"
#include "TWSessao.h"

namespace {
// The event of a band as "071 EXTRA 50%"; none: NULL.
QString eventoDaFaixa(const QString& coluna)
{
    return QStringLiteral(
               "(SELECT rtrim(dbo.fn_zerodigit(eve_cod, 3)) || ## ## || rtrim(eve_descricao) FROM dbo.eventos "
               "WHERE eve_ind = %1)")
        .arg(coluna);
}
}  // namespace

TWListDescriptor DescritorFaixas(TWSessao& sessao)
{
    // column 1 shows the day bands' events joined; the others keep one event each
    QStringList dia;
    // btrim of NULL is NULL and concat_ws skips NULLs, so a table with events in bands 1 and 3
    // only shows two events with one separator between them.
    for (int n = 1; n <= 4; ++n)
        dia << QStringLiteral("btrim(%1)").arg(eventoDaFaixa(QStringLiteral("fai_evento%1").arg(n)));
    QString sql =
        QStringLiteral("SELECT btrim(fai_descricao), concat_ws(## | ##, %1), ").arg(dia.join(QStringLiteral(", ")));
    // The query starts again at 2 because column 1 already covers band 1. Bands 2 to 4 take
    // columns 2 to 4, the night bands 5 to 8, and the key 9.
    for (int n = 2; n <= 4; ++n)
        sql += eventoDaFaixa(QStringLiteral("fai_evento%1").arg(n)) + QStringLiteral(", ");
    for (int n = 1; n <= 4; ++n)
        sql += eventoDaFaixa(QStringLiteral("fai_not_evento%1").arg(n)) + QStringLiteral(", ");
    sql += QStringLiteral("fai_ind FROM dbo.faixas WHERE fai_grupo = $1 ORDER BY fai_descricao");

    TWListDescriptor d;
    d.Name = QStringLiteral("frmFaixas");
    d.Caption = QStringLiteral("Faixas de Cálculo");
    d.Conn = sessao.Conexao();
    d.Sql = sql;
    // A function rather than a fixed value, so the group is read from the session whenever the
    // parameters are asked for.
    d.LiveParams = [&sessao] { return QVariantList{sessao.GrupoAtivo()}; };
    d.Columns = {{QStringLiteral("Descrição"), QStringLiteral("220"), QStringLiteral("L")},
                 {QStringLiteral("Eventos"), QStringLiteral("100%"), QStringLiteral("L")}};
    // Zero-width columns with no caption keep the positions in step with the query.
    for (int c = 2; c <= 9; ++c)
        d.Columns << TWListColumn{QString(), QStringLiteral("0"),
                                  c == ColunasFaixas::colIndice ? QStringLiteral("R") : QStringLiteral("L")};
    d.KeyColumn = ColunasFaixas::colIndice;
    d.Table = QStringLiteral("dbo.faixas");
    d.KeyField = QStringLiteral("fai_ind");
    d.EditRight = Direito::EditarFaixasDeCalculo;
    d.DeleteRight = Direito::EditarFaixasDeCalculo;
    d.Login = sessao.Login();
    d.Notifier = &sessao.Notificador();
    // Schedules and parameter tables that named a deleted table keep its key (they then use none).
    d.NewCaption = QStringLiteral("Nova Faixa");
    d.Edit = [&sessao](int key) { sessao.Abrir(QStringLiteral("AbrirFaixaEdicao"), {{QStringLiteral("chave"), key}}); };
    d.PrintTitle = QStringLiteral("Faixas de Cálculo");
    return d;
}
