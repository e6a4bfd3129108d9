#include "TfrmLoginUserForm.h"

#include "ArvoreDepartamentos.h"
#include "LoginFuncoes.h"
#include "TWButtonsDialog.h"
#include "TWFormState.h"
#include "TWLogin.h"
#include "TWSessao.h"
#include "TfrmUsuarioNovo.h"
#include "WDialogs.h"
#include "WErrors.h"

#include <QPainter>
#include <QStyledItemDelegate>

namespace {

constexpr int NivelRole = Qt::UserRole + 1;

// Rights by level: level 0 in bold, each level indented by 20 pixels.
class TPermissoesDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt(option);
        const int nivel = index.data(NivelRole).toInt();
        opt.rect.setLeft(opt.rect.left() + 4 + 20 * nivel);
        if (nivel == 0)
            opt.font.setBold(true);
        QStyledItemDelegate::paint(p, opt, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        s.setHeight(18);
        return s;
    }
};

// Departments indented by 15 pixels per level.
void desenharDepartamento(TWComboBox* combo, QPainter* p, const QRect& rect, int index, bool selected)
{
    const int nivel = combo->itemsWork().value(index).toInt();
    p->fillRect(rect, selected ? QColor(249, 201, 89) : QColor(Qt::white));
    p->setPen(Qt::black);
    p->drawText(rect.adjusted(3 + 15 * nivel, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                combo->items().value(index));
}

}  // namespace

TfrmLoginUserForm::TfrmLoginUserForm(TWSessao& sessao, int userId, QWidget* parent)
    : TfrmDialogoVista_Parent(parent), m_sessao(sessao)
{
    ui.setupUi(clientArea());
    setObjectName(QStringLiteral("frmLoginUserForm"));
    setWindowTitle(QStringLiteral("Usuários"));
    lbTituloVista->setText(QStringLiteral("Usuários"));
    TWBindAssociateLabels(this);
    ForceUpperCase(edLogin);
    setMinimumWidth(309);
    resize(313, 560);
    if (TWRegistry* reg = sessao.Configuracoes()) {
        auto* state = new TWFormState(this);
        state->setWRegistry(reg);
    }

    lbPermissoes->setItemDelegate(new TPermissoesDelegate(lbPermissoes));
    for (const TLoginFuncao& f : LoginFuncoes) {
        const QString codigo = QString::fromLatin1(f.codigo);
        lbPermissoes->AddItem(QString::fromUtf8(f.descricao), codigo);
        lbPermissoes->item(lbPermissoes->count() - 1)->setData(NivelRole, int(codigo.count(u'.')));
    }
    connect(lbPermissoes, &QListWidget::itemChanged, this, [this] { m_direitosAlterados = true; });
    connect(cbAcessoIrrestrito, &QCheckBox::clicked, this, [this] {
        m_direitosAlterados = true;
        atualizarPermissoes();
    });
    auto grupo = [this] {
        edGrupo->setEnabled(rbGrupoSelecionado->isChecked());
        if (!rbGrupoSelecionado->isChecked())
            edGrupo->setValue(QString());
    };
    connect(rbGrupoTodos, &QRadioButton::toggled, this, grupo);
    connect(rbGrupoSelecionado, &QRadioButton::toggled, this, grupo);

    const TWLogin* login = sessao.Login();
    PgConnection* conn = sessao.Conexao();
    if (conn && (!login || login->UseDepartamento)) {
        CarregarComboDepartamentos(*conn, sessao.GrupoAtivo(), edGrupo);
        edGrupo->setOnDrawItem([this](QPainter* p, const QRect& r, int i, bool sel) { desenharDepartamento(edGrupo, p, r, i, sel); });
    } else {
        pnGrupo->hide();
    }

    m_dados.id = userId;
    if (userId > 0 && conn)
        carregar();
    lbSenhaDica->setVisible(m_dados.id > 0);
    WButtonsDialog1->OnOk = [this](bool& validate) { WButtonsDialog1Ok(validate); };
}

void TfrmLoginUserForm::carregar()
{
    m_dados = LerUsuario(*m_sessao.Conexao(), m_dados.id);
    edLogin->setText(m_dados.login);
    edNome->setText(m_dados.nome);
    edEmail->setText(m_dados.email);
    edSenha->clear();
    for (TWEdit* e : {edLogin, edNome, edEmail})
        e->setCursorPosition(0);
    cbAcessoIrrestrito->setChecked(m_dados.irrestrito);
    if (m_dados.irrestrito) {
        // Saving an unrestricted user drops its rights rows: it needs none.
        m_direitosAlterados = true;
    } else {
        const QSignalBlocker block(lbPermissoes);
        for (int i = 0; i < lbPermissoes->count(); ++i)
            lbPermissoes->setChecked(i, m_dados.direitos.contains(lbPermissoes->itemsValues().value(i)));
    }
    if (!m_dados.departamento.isEmpty()) {
        rbGrupoSelecionado->setChecked(true);
        edGrupo->setValue(m_dados.departamento);
        // A department of another group (or one deleted) is kept as it is stored.
        if (edGrupo->value().isEmpty())
            edGrupo->setText(m_dados.departamento);
    }
    atualizarPermissoes();
}

void TfrmLoginUserForm::atualizarPermissoes() { lbPermissoes->setEnabled(!cbAcessoIrrestrito->isChecked()); }

void TfrmLoginUserForm::WButtonsDialog1Ok(bool& validate)
{
    TUsuarioDados d = m_dados;
    d.login = edLogin->text();
    d.nome = edNome->text();
    d.email = edEmail->text();
    d.senha = edSenha->text();
    d.irrestrito = cbAcessoIrrestrito->isChecked();
    d.direitosAlterados = m_direitosAlterados;
    d.direitos.clear();
    for (int i = 0; i < lbPermissoes->count(); ++i)
        if (lbPermissoes->isChecked(i))
            d.direitos << lbPermissoes->itemsValues().value(i);
    const TWLogin* login = m_sessao.Login();
    d.grupo = login && login->GroupId > 0 ? login->GroupId : m_sessao.GrupoAtivo();
    if (!pnGrupo->isHidden() && rbGrupoSelecionado->isChecked()) {
        d.departamento = edGrupo->value();
        if (d.departamento.isEmpty() && edGrupo->text().trimmed() == m_dados.departamento)
            d.departamento = m_dados.departamento;
        if (d.departamento.isEmpty()) {
            validate = false;
            ShowErrorFocus(QStringLiteral("Selecione o departamento na lista"), edGrupo, false);
            return;
        }
    } else if (!pnGrupo->isHidden()) {
        d.departamento.clear();
    }
    try {
        m_dados.id = SalvarUsuario(*m_sessao.Conexao(), d, m_sessao.Usuario());
    } catch (const WError& e) {
        validate = false;
        QWidget* foco = d.login.trimmed().isEmpty() ? static_cast<QWidget*>(edLogin)
                        : (d.id == 0 && d.senha.isEmpty()) ? static_cast<QWidget*>(edSenha)
                                                           : static_cast<QWidget*>(edLogin);
        ShowErrorFocus(e.message(), foco, false);
    }
}

bool EditarUsuario(TWSessao& sessao, int userId, QWidget* parent)
{
    TfrmLoginUserForm dlg(sessao, userId, parent ? parent : MainForm());
    return dlg.exec() == QDialog::Accepted;
}
