#include "TfrmLoginAllUsersForm.h"
#include "ui_TfrmLoginAllUsersForm.h"

#include "TWButtonsDialog.h"
#include "TWFormState.h"
#include "TWSessao.h"
#include "TfrmLoginUserForm.h"
#include "Usuarios.h"
#include "WDialogs.h"
#include "WErrors.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// The picture of a user in the login cell: a gold figure for the unrestricted users, a grey one
// for the others.
void desenharUsuario(QPainter* p, const QRect& r, bool irrestrito)
{
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QColor cor = irrestrito ? QColor(214, 150, 20) : QColor(120, 135, 160);
    p->setPen(Qt::NoPen);
    p->setBrush(cor);
    const QRectF area(r.left() + 1, r.top() + 1, 16, 16);
    p->drawEllipse(QRectF(area.left() + 5, area.top() + 1, 6, 6));
    QPainterPath corpo;
    corpo.addRoundedRect(QRectF(area.left() + 2, area.top() + 8, 12, 7), 3, 3);
    p->drawPath(corpo);
    p->restore();
}

}  // namespace

TfrmLoginAllUsersForm::TfrmLoginAllUsersForm(TWSessao& sessao, QWidget* parent)
    : TfrmDialogoVista_Parent(parent), m_sessao(sessao)
{
    ui.setupUi(clientArea());
    setObjectName(QStringLiteral("frmLoginAllUsersForm"));
    setWindowTitle(QStringLiteral("Usuários"));
    setTituloVista(QStringLiteral("Usuários"));
    TWBindAssociateLabels(this);
    buttons()->setOkVisible(false);
    buttons()->setCaptionCancel(QStringLiteral("Fechar"));
    setMinimumSize(566, 234);
    resize(720, 360);
    if (TWRegistry* reg = sessao.Configuracoes()) {
        auto* state = new TWFormState(this);
        state->setWRegistry(reg);
    }

    TWStringGridEdit* g = ui.sgUsuarios;
    g->SaveColumns = false;
    g->setColCount(colCount);
    g->setFixedRows(1);
    g->setDefaultRowHeight(18);
    g->ColsTitles = {QStringLiteral("Login"),  QStringLiteral("Nome do Usuário"),
                     QStringLiteral("E-mail"), QStringLiteral("Último Acesso"),
                     QStringLiteral("Adm*"),   QStringLiteral("Indice*")};
    g->ColsWidth = {QStringLiteral("30%"), QStringLiteral("40%"), QStringLiteral("30%"),
                    QStringLiteral("110"), QStringLiteral("0"),   QStringLiteral("0")};
    g->ColsAlignment = {QStringLiteral("B"), QStringLiteral("L"), QStringLiteral("L"),
                        QStringLiteral("L"), QStringLiteral("L"), QStringLiteral("L")};
    // each row's user key and his unrestricted mark are kept beside its cells (Carregar): only a user's
    // row is selected and acted on
    g->OnValidateSelection = [g](int row) { return g->RowKey(row, colIndice) > 0; };
    g->Loaded();
    g->OnDrawCellInitialize = [g](QPainter* p, int col, int row, QRect& rect) {
        if (col != colLogin || g->RowKey(row, colIndice) <= 0)
            return;
        desenharUsuario(p, rect, g->RowData(row, colAdm).toBool());
        rect.setLeft(rect.left() + 19);
    };
    connect(g, &TWStringGrid::OnAfterSelectRow, this,
            [this](int) { ui.btExcluir->setEnabled(UsuarioSelecionado() > 0); });
    connect(g, &QAbstractItemView::doubleClicked, this, [this] { EditarSelecionado(); });
    connect(ui.btNovo, &QPushButton::clicked, this, [this] { GuardedCall([this] { NovoUsuario(); }); });
    connect(ui.btExcluir, &QPushButton::clicked, this, [this] { GuardedCall([this] { ExcluirSelecionado(); }); });
    OnEditUser = [this](int id) { return EditarUsuario(m_sessao, id, this); };
    Carregar();
}

void TfrmLoginAllUsersForm::Carregar()
{
    const int antes = UsuarioSelecionado();
    const QList<TUsuarioLinha> usuarios = ListarUsuarios(*m_sessao.Conexao());
    TWStringGridEdit* g = ui.sgUsuarios;
    g->ClearSelection();
    g->BeginUpdate();
    g->setRowCount(std::max<int>(1, usuarios.size()) + 1);
    g->ClearRows();
    int row = 1;
    for (const TUsuarioLinha& u : usuarios) {
        g->setCells(colLogin, row, u.login);
        g->setCells(colNome, row, u.nome);
        g->setCells(colEmail, row, u.email);
        g->setCells(colUltimoAcesso, row, u.ultimoAcesso);
        g->setCells(colAdm, row, u.irrestrito ? QStringLiteral("1") : QString());
        g->setRowData(row, colAdm, u.irrestrito);
        g->setRowData(row, colIndice, u.id);
        ++row;
    }
    g->EndUpdate();
    g->ApplyColsWidth();
    if (antes > 0)
        g->SelectRowByKey(colIndice, antes);
    ui.btExcluir->setEnabled(UsuarioSelecionado() > 0);
}

int TfrmLoginAllUsersForm::UsuarioSelecionado() const
{
    if (ui.sgUsuarios->SelectedCount() == 0)
        return 0;
    return ui.sgUsuarios->SelectedKey(colIndice);
}

void TfrmLoginAllUsersForm::NovoUsuario()
{
    if (OnEditUser && OnEditUser(0))
        Carregar();
}

void TfrmLoginAllUsersForm::EditarSelecionado()
{
    const int id = UsuarioSelecionado();
    if (id > 0 && OnEditUser && OnEditUser(id))
        Carregar();
}

void TfrmLoginAllUsersForm::ExcluirSelecionado()
{
    const int id = UsuarioSelecionado();
    if (id <= 0)
        return;
    const QString login = ui.sgUsuarios->SelectedCell(colLogin);
    if (!ShowQuestion(QStringLiteral("Excluir o login ") + login + QStringLiteral("?")))
        return;
    try {
        ExcluirUsuario(*m_sessao.Conexao(), id, m_sessao.Usuario());
    } catch (const WError& e) {
        ShowError(e.message(), false);
        return;
    }
    ui.sgUsuarios->ClearSelection();
    Carregar();
}

void AbrirUsuarios(TWSessao& sessao, QWidget* parent)
{
    TfrmLoginAllUsersForm dlg(sessao, parent ? parent : MainForm());
    dlg.exec();
}
