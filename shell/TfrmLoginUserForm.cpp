#include "TfrmLoginUserForm.h"
#include "ui_TfrmLoginUserForm.h"

#include "ArvoreDepartamentos.h"
#include "Direitos.h"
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

// Rights by level: level 0 in bold, each level indented by 20 pixels. A click is taken where the row
// is drawn, so the box ticks where it is seen.
class TPermissoesDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(p, recuado(option, index), index);
    }
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        return QStyledItemDelegate::editorEvent(event, model, recuado(option, index), index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        s.setHeight(18);
        return s;
    }

private:
    static QStyleOptionViewItem recuado(const QStyleOptionViewItem& option, const QModelIndex& index)
    {
        QStyleOptionViewItem opt(option);
        const int nivel = index.data(NivelRole).toInt();
        opt.rect.setLeft(opt.rect.left() + 4 + 20 * nivel);
        if (nivel == 0)
            opt.font.setBold(true);
        return opt;
    }
};

// Departments indented by 15 pixels per level.
void desenharDepartamento(TWComboBox* combo, QPainter* p, const QRect& rect, int index, bool selected)
{
    const int nivel = combo->itemsWork().value(index).toInt();
    p->fillRect(rect, selected ? QColor(249, 201, 89) : QColor(Qt::white));
    p->setPen(Qt::black);
    p->drawText(rect.adjusted(3 + 15 * nivel, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, combo->items().value(index));
}

}  // namespace

TfrmLoginUserForm::TfrmLoginUserForm(TWSessao& sessao, int userId, QWidget* parent)
    : TfrmDialogoVista_Parent(parent), m_sessao(sessao)
{
    ui.setupUi(clientArea());
    setObjectName(QStringLiteral("frmLoginUserForm"));
    setWindowTitle(QStringLiteral("Usuários"));
    setTituloVista(QStringLiteral("Usuários"));
    TWBindAssociateLabels(this);
    ForceUpperCase(ui.edLogin);
    setMinimumWidth(309);
    resize(313, 560);
    if (TWRegistry* reg = sessao.Configuracoes()) {
        auto* state = new TWFormState(this);
        state->setWRegistry(reg);
    }

    ui.lbPermissoes->setItemDelegate(new TPermissoesDelegate(ui.lbPermissoes));
    for (const TLoginFuncao& f : LoginFuncoes) {
        const QString codigo = QString::fromLatin1(f.codigo);
        ui.lbPermissoes->AddItem(QString::fromUtf8(f.descricao), codigo);
        ui.lbPermissoes->item(ui.lbPermissoes->count() - 1)->setData(NivelRole, int(codigo.count(u'.')));
    }
    connect(ui.lbPermissoes, &QListWidget::itemChanged, this, [this] { m_direitosAlterados = true; });
    connect(ui.cbAcessoIrrestrito, &QCheckBox::clicked, this, [this] {
        m_direitosAlterados = true;
        atualizarPermissoes();
    });
    auto grupo = [this] {
        ui.edGrupo->setEnabled(ui.rbGrupoSelecionado->isChecked());
        if (!ui.rbGrupoSelecionado->isChecked())
            ui.edGrupo->setValue(QString());
    };
    connect(ui.rbGrupoTodos, &QRadioButton::toggled, this, grupo);
    connect(ui.rbGrupoSelecionado, &QRadioButton::toggled, this, grupo);

    const TWLogin* login = sessao.Login();
    PgConnection* conn = sessao.Conexao();
    if (conn && (!login || login->UseDepartamento)) {
        CarregarComboDepartamentos(*conn, sessao.GrupoAtivo(), ui.edGrupo);
        ui.edGrupo->setOnDrawItem(
            [this](QPainter* p, const QRect& r, int i, bool sel) { desenharDepartamento(ui.edGrupo, p, r, i, sel); });
    } else {
        ui.pnGrupo->hide();
    }

    m_dados.id = userId;
    if (userId > 0 && conn)
        carregar();
    ui.lbSenhaDica->setVisible(m_dados.id > 0);
    buttons()->OnOk = [this](bool& validate) { WButtonsDialog1Ok(validate); };
}

void TfrmLoginUserForm::carregar()
{
    m_dados = LerUsuario(*m_sessao.Conexao(), m_dados.id);
    ui.edLogin->setText(m_dados.login);
    ui.edNome->setText(m_dados.nome);
    ui.edEmail->setText(m_dados.email);
    ui.edSenha->clear();
    for (TWEdit* e : {ui.edLogin, ui.edNome, ui.edEmail})
        e->setCursorPosition(0);
    ui.cbAcessoIrrestrito->setChecked(m_dados.irrestrito);
    if (m_dados.irrestrito) {
        // Saving an unrestricted user drops its rights rows: it needs none.
        m_direitosAlterados = true;
    } else {
        const QSignalBlocker block(ui.lbPermissoes);
        for (int i = 0; i < ui.lbPermissoes->count(); ++i)
            ui.lbPermissoes->setChecked(i, m_dados.direitos.contains(ui.lbPermissoes->itemsValues().value(i)));
    }
    if (!m_dados.departamento.isEmpty()) {
        ui.rbGrupoSelecionado->setChecked(true);
        ui.edGrupo->setValue(m_dados.departamento);
        // A department of another group (or one deleted) is kept as it is stored.
        if (ui.edGrupo->value().isEmpty())
            ui.edGrupo->setText(m_dados.departamento);
    }
    atualizarPermissoes();
}

void TfrmLoginUserForm::atualizarPermissoes() { ui.lbPermissoes->setEnabled(!ui.cbAcessoIrrestrito->isChecked()); }

void TfrmLoginUserForm::WButtonsDialog1Ok(bool& validate)
{
    TUsuarioDados d = m_dados;
    d.login = ui.edLogin->text();
    d.nome = ui.edNome->text();
    d.email = ui.edEmail->text();
    d.senha = ui.edSenha->text();
    d.irrestrito = ui.cbAcessoIrrestrito->isChecked();
    d.direitosAlterados = m_direitosAlterados;
    d.direitos.clear();
    for (int i = 0; i < ui.lbPermissoes->count(); ++i)
        if (ui.lbPermissoes->isChecked(i))
            d.direitos << ui.lbPermissoes->itemsValues().value(i);
    const TWLogin* login = m_sessao.Login();
    d.grupo = login && login->GroupId > 0 ? login->GroupId : m_sessao.GrupoAtivo();
    if (!ui.pnGrupo->isHidden() && ui.rbGrupoSelecionado->isChecked()) {
        d.departamento = ui.edGrupo->value();
        if (d.departamento.isEmpty() && ui.edGrupo->text().trimmed() == m_dados.departamento)
            d.departamento = m_dados.departamento;
        if (d.departamento.isEmpty()) {
            validate = false;
            ShowErrorFocus(QStringLiteral("Selecione o departamento na lista"), ui.edGrupo, false);
            return;
        }
    } else if (!ui.pnGrupo->isHidden()) {
        d.departamento.clear();
    }
    try {
        m_dados.id = SalvarUsuario(*m_sessao.Conexao(), d, m_sessao.Usuario());
    } catch (const WError& e) {
        validate = false;
        QWidget* foco = d.login.trimmed().isEmpty()        ? static_cast<QWidget*>(ui.edLogin)
                        : (d.id == 0 && d.senha.isEmpty()) ? static_cast<QWidget*>(ui.edSenha)
                                                           : static_cast<QWidget*>(ui.edLogin);
        ShowErrorFocus(e.message(), foco, false);
    }
}

bool EditarUsuario(TWSessao& sessao, int userId, QWidget* parent)
{
    TfrmLoginUserForm dlg(sessao, userId, parent ? parent : MainForm());
    return dlg.exec() == QDialog::Accepted;
}
