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

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

constexpr int NivelRole = Qt::UserRole + 1;
constexpr int NotaRole = Qt::UserRole + 2;

// The custom reports run under a login of their own that knows no departments: whoever may run them
// reads the employees of every department, also a user bound to one.
const QStringList DireitosRelatoriosPersonalizados{Direito::RelatoriosPersonalizados,
                                                   Direito::ApontamentoRelatoriosPersonalizados};
const QString NotaRelatorios = QStringLiteral("lê todos os departamentos");
const QString DicaRelatorios = QStringLiteral(
    "Os relatórios personalizados consultam o banco de dados sem o limite de departamento do usuário: quem tem este "
    "direito lê os funcionários de todos os departamentos, também um usuário limitado a um departamento.");

bool comRelatoriosPersonalizados(const TUsuarioDados& d)
{
    if (d.irrestrito)
        return true;
    for (const QString& codigo : DireitosRelatoriosPersonalizados)
        if (d.direitos.contains(codigo))
            return true;
    return false;
}

// Rights by level: level 0 in bold, each level indented by 20 pixels; a right with a note has it on a
// line of its own below the caption. A click is taken where the row is drawn, so the box ticks where it
// is seen.
class TPermissoesDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QStyleOptionViewItem opt = recuado(option, index);
        QStyledItemDelegate::paint(p, opt, index);
        const QString nota = index.data(NotaRole).toString();
        if (nota.isEmpty())
            return;
        QStyleOptionViewItem texto(opt);
        initStyleOption(&texto, index);
        const QWidget* w = option.widget;
        const QStyle* estilo = w ? w->style() : QApplication::style();
        const QRect legenda = estilo->subElementRect(QStyle::SE_ItemViewItemText, &texto, w);
        const QRect linha(opt.rect.left(), opt.rect.bottom() + 1, opt.rect.width(),
                          option.rect.bottom() - opt.rect.bottom());
        const QRect r = linha.adjusted(legenda.left() - linha.left(), 0, -2, 0);
        QFont f = texto.font;
        f.setItalic(true);
        f.setBold(false);
        p->save();
        const bool selecionado = option.state & QStyle::State_Selected;
        if (selecionado)
            p->fillRect(linha, option.palette.brush(QPalette::Highlight));
        p->setFont(f);
        p->setPen(selecionado                            ? option.palette.color(QPalette::HighlightedText)
                  : option.state & QStyle::State_Enabled ? QColor(110, 110, 110)
                                                         : QColor(160, 160, 160));
        p->drawText(r, Qt::AlignTop | Qt::AlignLeft, QFontMetrics(f).elidedText(nota, Qt::ElideRight, r.width()));
        p->restore();
    }
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        return QStyledItemDelegate::editorEvent(event, model, recuado(option, index), index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        s.setHeight(index.data(NotaRole).toString().isEmpty() ? AlturaLinha : AlturaLinha + AlturaNota);
        return s;
    }

private:
    static constexpr int AlturaLinha = 18;
    static constexpr int AlturaNota = 15;

    // The caption's line of the row, moved right by the right's level.
    static QStyleOptionViewItem recuado(const QStyleOptionViewItem& option, const QModelIndex& index)
    {
        QStyleOptionViewItem opt(option);
        const int nivel = index.data(NivelRole).toInt();
        opt.rect.setLeft(opt.rect.left() + 4 + 20 * nivel);
        opt.rect.setHeight(std::min(opt.rect.height(), AlturaLinha));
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

// A word-wrapped label keeps, at each width, the height its lines need: a layout short of room would
// otherwise squeeze it to one line under the widgets below.
class AlturaDoTexto : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Resize) {
            auto* l = static_cast<QLabel*>(o);
            const int h = l->heightForWidth(l->width());
            if (h > 0 && l->minimumHeight() != h)
                l->setMinimumHeight(h);
        }
        return false;
    }
};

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
    setMinimumWidth(400);
    resize(420, 680);
    // the text beside the binding keeps the height its lines need at the dialog's width
    ui.lbGrupoTrabalhos->installEventFilter(new AlturaDoTexto(ui.lbGrupoTrabalhos));
    ui.lbGrupoTrabalhos->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    if (TWRegistry* reg = sessao.Configuracoes()) {
        auto* state = new TWFormState(this);
        state->setWRegistry(reg);
    }

    ui.lbPermissoes->setItemDelegate(new TPermissoesDelegate(ui.lbPermissoes));
    for (const TLoginFuncao& f : LoginFuncoes) {
        const QString codigo = QString::fromLatin1(f.codigo);
        ui.lbPermissoes->AddItem(QString::fromUtf8(f.descricao), codigo);
        QListWidgetItem* item = ui.lbPermissoes->item(ui.lbPermissoes->count() - 1);
        item->setData(NivelRole, int(codigo.count(u'.')));
        if (DireitosRelatoriosPersonalizados.contains(codigo)) {
            item->setData(NotaRole, NotaRelatorios);
            item->setToolTip(DicaRelatorios);
        }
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
    // A bound user given the custom reports (or every right) reads every department through them: asked
    // once, when the pairing is new.
    const bool jaTinha = m_dados.id > 0 && !m_dados.departamento.isEmpty() && comRelatoriosPersonalizados(m_dados);
    if (!d.departamento.isEmpty() && comRelatoriosPersonalizados(d) && !jaTinha) {
        const QString departamento = ui.edGrupo->text().trimmed();
        if (!ShowQuestion(
                QStringLiteral("Os relatórios personalizados não conhecem departamentos: com \"Relatórios "
                               "Personalizados\"%1, este usuário lerá os funcionários de todos os departamentos, não "
                               "só os de \"%2\".\n\nDar este direito a um usuário limitado a um departamento?")
                    .arg(d.irrestrito ? QStringLiteral(" (incluído em \"Acesso a todas as funções\")") : QString(),
                         departamento.isEmpty() ? d.departamento : departamento))) {
            validate = false;
            return;
        }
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
