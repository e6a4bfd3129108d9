/*
 * Builds the descriptor that a list window runs on: the query for the active group's tables, the
 * columns, the rights and the handlers that open a table. The handlers keep a reference to the
 * session, so the session must outlive the descriptor and whatever holds it. Opening goes through
 * Abrir with a key, and the copy command adds a flag to the same call.
 */
#include "TfrmParametros.h"

#include "Direitos.h"
#include "TWSessao.h"
#include "TWStringGrid.h"

TWListDescriptor DescritorParametros(TWSessao& sessao)
{
    TWListDescriptor d;
    d.Name = QStringLiteral("frmParametros");
    d.Caption = QStringLiteral("Parâmetros");
    d.Conn = sessao.Conexao();
    d.Sql = QStringLiteral(
        "SELECT btrim(par_descricao), par_ind FROM dbo.parametros WHERE par_grupo = $1 ORDER BY par_descricao");
    // The group is read when the lambda is called, so $1 follows a change of active group made
    // after the descriptor was built.
    d.LiveParams = [&sessao] { return QVariantList{sessao.GrupoAtivo()}; };
    // The order must match both the SELECT and ColunasParametros; the key column has width 0.
    d.Columns = {{QStringLiteral("Descrição"), QStringLiteral("100%"), QStringLiteral("L")},
                 {QString(), QStringLiteral("0"), QStringLiteral("R")}};
    d.KeyColumn = ColunasParametros::colIndice;
    d.Table = QStringLiteral("dbo.parametros");
    d.KeyField = QStringLiteral("par_ind");
    d.EditRight = Direito::EditarParametros;
    d.DeleteRight = Direito::EditarParametros;
    d.Login = sessao.Login();
    d.Notifier = &sessao.Notificador();
    d.NewCaption = QStringLiteral("Nova Tabela");
    d.Edit = [&sessao](int key) {
        sessao.Abrir(QStringLiteral("AbrirParametroEdicao"), {{QStringLiteral("chave"), key}});
    };
    d.PrintTitle = QStringLiteral("Parâmetros");

    TWListCommand copia;
    copia.Name = QStringLiteral("acNovaCopia");
    copia.Caption = QStringLiteral("Nova Tabela Copiada De...");
    copia.Right = Direito::EditarParametros;
    copia.Selection = TWListCommand::Rows::One;
    copia.HideWhenDisabled = true;
    copia.CaptionNow = [](const TWListWindow& w) {
        const QList<int> keys = w.SelectedKeys();
        if (keys.size() != 1)
            return QStringLiteral("Nova Tabela Copiada De...");
        QString descricao;
        for (int r = w.Grid()->FixedRows(); r < w.Grid()->RowCount(); ++r)
            if (w.Grid()->RowKey(r, ColunasParametros::colIndice) == keys.first())
                descricao = w.Grid()->Cells(ColunasParametros::colDescricao, r).trimmed();
        // Doubling the ampersand keeps Qt from reading it as a shortcut mark: "A & B" is passed on
        // as "A && B".
        return QStringLiteral("Nova Tabela Copiada De \"%1\"")
            .arg(descricao.replace(QLatin1Char('&'), QStringLiteral("&&")));
    };
    copia.Run = [&sessao](TWListWindow& w) {
        const QList<int> keys = w.SelectedKeys();
        if (keys.size() == 1)
            sessao.Abrir(QStringLiteral("AbrirParametroEdicao"),
                         {{QStringLiteral("chave"), keys.first()}, {QStringLiteral("copia"), true}});
    };
    d.Commands << copia;
    return d;
}
