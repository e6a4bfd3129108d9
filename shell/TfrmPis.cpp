#include "TfrmPis.h"

#include "TWSessao.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
TWListDescriptor descritor(TWSessao& sessao, std::function<void(int)> propriedades)
{
    TWListDescriptor d;
    d.Name = QStringLiteral("frmPis");
    d.Caption = QStringLiteral("Tabelas");
    d.Title = QStringLiteral("Relação de Pis");
    d.GridName = QStringLiteral("sgPis");
    d.Conn = sessao.Conexao();
    d.Columns = {{QStringLiteral("Funcionário"), QStringLiteral("100%"), QStringLiteral("L")},
                 {QStringLiteral("Pis"), QStringLiteral("130"), QStringLiteral("L")},
                 {QString(), QStringLiteral("0"), QStringLiteral("R")}};
    d.KeyColumn = 2;
    d.Edit = std::move(propriedades);
    return d;
}
}  // namespace

TfrmPis::TfrmPis(TWSessao& sessao, std::function<void(int)> propriedades, QWidget* parent)
    : TWListWindow(parent), m_sessao(sessao)
{
    Configure(descritor(sessao, std::move(propriedades)));

    acPesquisar = new QAction(QStringLiteral("Pesquisar"), this);
    acPesquisar->setObjectName(QStringLiteral("acPesquisar"));
    acPesquisar->setCheckable(true);
    toolBar()->insertAction(acPropriedades, acPesquisar);
    connect(acPesquisar, &QAction::triggered, this, [this] { acPesquisarExecute(); });

    pnPesquisa = new QWidget(clientArea());
    pnPesquisa->setObjectName(QStringLiteral("pnPesquisa"));
    auto* lay = new QVBoxLayout(pnPesquisa);
    auto* titulo = new QLabel(QStringLiteral("Pesquisa"), pnPesquisa);
    QFont negrito = titulo->font();
    negrito.setBold(true);
    titulo->setFont(negrito);
    lay->addWidget(titulo);
    auto* rotulo = new QLabel(QStringLiteral("Texto de Pesquisa (pis ou parte do nome do funcionário)"), pnPesquisa);
    lay->addWidget(rotulo);
    auto* linha = new QHBoxLayout;
    edPesquisa = new QLineEdit(pnPesquisa);
    edPesquisa->setObjectName(QStringLiteral("edPesquisa"));
    rotulo->setBuddy(edPesquisa);
    btPesquisar = new QPushButton(QStringLiteral("Pesquisar"), pnPesquisa);
    btPesquisar->setObjectName(QStringLiteral("btPesquisar"));
    btFechar = new QPushButton(QStringLiteral("Fechar"), pnPesquisa);
    btFechar->setObjectName(QStringLiteral("btFechar"));
    linha->addWidget(edPesquisa, 1);
    linha->addWidget(btPesquisar);
    linha->addWidget(btFechar);
    lay->addLayout(linha);
    static_cast<QVBoxLayout*>(clientArea()->layout())->insertWidget(0, pnPesquisa);
    pnPesquisa->hide();

    auto pesquisar = [this] {
        m_filtro = edPesquisa->text().trimmed();
        CarregarLista();
    };
    connect(btPesquisar, &QPushButton::clicked, this, pesquisar);
    connect(edPesquisa, &QLineEdit::returnPressed, this, pesquisar);
    connect(btFechar, &QPushButton::clicked, this, [this] {
        pnPesquisa->hide();
        acPesquisar->setChecked(false);
    });
    resize(520, 480);
}

void TfrmPis::acPesquisarExecute()
{
    pnPesquisa->setVisible(!pnPesquisa->isVisible());
    acPesquisar->setChecked(pnPesquisa->isVisible());
    if (pnPesquisa->isVisible())
        edPesquisa->setFocus();
}

void TfrmPis::CarregarLista()
{
    // The search text is bound and looked for as a plain substring (no pattern characters).
    QString sql = QStringLiteral(
        "SELECT rtrim(func_nome) || CASE WHEN func_marcado_exclusao = 1 THEN ' [Excluído]' ELSE '' END, "
        "rtrim(func_pis), func_ind FROM dbo.funcionarios INNER JOIN dbo.empresas ON emp_ind = func_empresa "
        "WHERE emp_grupo = $1");
    QVariantList params{m_sessao.GrupoAtivo()};
    if (!m_filtro.isEmpty()) {
        sql += QStringLiteral(" AND (strpos(upper(func_nome), upper($2)) > 0 OR strpos(coalesce(func_pis, ''), $2) > 0)");
        params << m_filtro;
    }
    sql += QStringLiteral(" ORDER BY func_nome");
    SetQuery(sql, params);
    TWListWindow::CarregarLista();
}
