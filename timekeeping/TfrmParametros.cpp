#include "TfrmParametros.h"

#include "TWSessao.h"
#include "TWStringGrid.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>

TfrmParametros::TfrmParametros(TWSessao& sessao, TParametrosAcoes acoes, QWidget* parent)
    : TWListWindow(parent), m_sessao(sessao), m_acoes(std::move(acoes))
{
    TWListDescriptor d;
    d.Name = QStringLiteral("frmParametros");
    d.Caption = QStringLiteral("Parâmetros");
    d.Conn = m_sessao.Conexao();
    d.Sql = QStringLiteral("SELECT btrim(par_descricao), par_ind FROM dbo.parametros WHERE par_grupo = $1 ORDER BY par_descricao");
    d.Columns = {{QStringLiteral("Descrição"), QStringLiteral("100%"), QStringLiteral("L")},
                 {QString(), QStringLiteral("0"), QStringLiteral("R")}};
    d.KeyColumn = colIndice;
    d.Table = QStringLiteral("dbo.parametros");
    d.KeyField = QStringLiteral("par_ind");
    d.DeleteRight = QStringLiteral("001.004");
    d.Login = m_sessao.Login();
    d.AfterDelete = m_acoes.Alterados;
    d.NewCaption = QStringLiteral("Nova Tabela");
    if (m_acoes.Editar)
        d.Edit = m_acoes.Editar;
    d.PrintTitle = QStringLiteral("Parâmetros");
    Configure(d);

    acNovaCopia = new QAction(QStringLiteral("Nova Tabela Copiada De..."), this);
    acNovaCopia->setObjectName(QStringLiteral("acNovaCopia"));
    connect(acNovaCopia, &QAction::triggered, this, [this] { acNovaCopiaExecute(); });
    const QList<QAction*> barra = toolBar()->actions();
    const int i = barra.indexOf(acNovo);
    toolBar()->insertAction(i + 1 < barra.size() ? barra.at(i + 1) : nullptr, acNovaCopia);
    const QList<QAction*> menu = pmLista->actions();
    const int j = menu.indexOf(acNovo);
    pmLista->insertAction(j + 1 < menu.size() ? menu.at(j + 1) : nullptr, acNovaCopia);
    connect(sgLista, &TWStringGrid::OnAfterSelectRow, this, [this] { AtualizarCopia(); });
    AtualizarCopia();
}

void TfrmParametros::CarregarLista()
{
    SetQuery(Descriptor().Sql, {m_sessao.GrupoAtivo()});
    TWListWindow::CarregarLista();
    AtualizarCopia();
}

void TfrmParametros::AtualizarCopia()
{
    const QList<int> keys = SelectedKeys();
    const bool um = keys.size() == 1 && bool(m_acoes.Copiar);
    acNovaCopia->setVisible(um);
    acNovaCopia->setEnabled(um);
    if (!um)
        return;
    QString descricao;
    for (int r = sgLista->FixedRows(); r < sgLista->RowCount(); ++r)
        if (sgLista->Cells(colIndice, r).trimmed().toInt() == keys.first())
            descricao = sgLista->Cells(colDescricao, r).trimmed();
    acNovaCopia->setText(QStringLiteral("Nova Tabela Copiada De \"%1\"").arg(QString(descricao).replace(QLatin1Char('&'), QStringLiteral("&&"))));
}

void TfrmParametros::acNovaCopiaExecute()
{
    const QList<int> keys = SelectedKeys();
    if (keys.size() == 1 && m_acoes.Copiar)
        m_acoes.Copiar(keys.first());
}
