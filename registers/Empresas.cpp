#include "Empresas.h"

#include "ArvoreDepartamentos.h"
#include "Direitos.h"
#include "Documentos.h"
#include "PgConnection.h"
#include "SqlHelpers.h"
#include "TWButtonsDialog.h"
#include "TWEdit.h"
#include "TWFormTable.h"
#include "TWSessao.h"
#include "TWStringGrid.h"
#include "WDialogs.h"
#include "WGridSql.h"
#include "ui_TfrmGrupoEdicao.h"
#include "ui_TfrmPropEmpresa.h"
#include "ui_TfrmSelecaoGrupo.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPainter>
#include <QStyledItemDelegate>

#include <memory>
#include <optional>

const QStringList& CodigosUF()
{
    static const QStringList codes{"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT", "PA",
                                   "PB", "PE", "PI", "PR", "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};
    return codes;
}

// ---------------------------------------------------------------- TfrmPropEmpresa

namespace {

const QString ColunaCodigo = QStringLiteral("EMP_COD");

TWCadastroDescriptor descritorEmpresa(std::function<void()> alterados)
{
    TWCadastroDescriptor d;
    d.Name = QStringLiteral("frmPropEmpresa");
    d.Caption = QStringLiteral("Departamento");
    d.Table = QStringLiteral("dbo.empresas");
    d.KeyField = QStringLiteral("EMP_IND");
    d.GroupField = QStringLiteral("EMP_GRUPO");
    d.HeadingField = QStringLiteral("EMP_NOME");
    d.NewHeading = QStringLiteral("Novo Departamento");
    d.Form = FormularioCadastro<Ui::frmPropEmpresa>();
    d.AfterSave = std::move(alterados);
    return d;
}

}  // namespace

TfrmPropEmpresa::TfrmPropEmpresa(TWSessao& sessao, std::function<void()> departamentosAlterados, QWidget* parent)
    : TfrmCadastroEdicao(sessao, descritorEmpresa(std::move(departamentosAlterados)), parent)
{
    lbDepartamentoPai = findChild<QLabel*>(QStringLiteral("lbDepartamentoPai"));
    lbResponsavel = findChild<QLabel*>(QStringLiteral("lbResponsavel"));
    lbDepartamentoPai->setTextFormat(Qt::PlainText);
    QFont bold = lbDepartamentoPai->font();
    bold.setBold(true);
    lbDepartamentoPai->setFont(bold);
    resize(480, 390);
    // the name takes what its column holds, and says so where it is typed
    auto* nome = findChild<QLineEdit*>(QStringLiteral("edNome"));
    if (PgConnection* conn = m_sessao.Conexao())
        if (const int largura = LarguraColunaTexto(*conn, QStringLiteral("empresas"), QStringLiteral("emp_nome")))
            nome->setMaxLength(largura);
    MostrarLimite(nome, findChild<QLabel*>(QStringLiteral("lbNomeLimite")));
    ftCadastro->setFields({Descriptor().GroupField, ColunaCodigo});
    const auto grupoBase = ftCadastro->OnBeforeSave;
    ftCadastro->OnBeforeSave = [this, grupoBase] {
        // The CNPJ goes into the legal files' headers: a wrong one is refused here, not there.
        if (auto* cnpj = findChild<QLineEdit*>(QStringLiteral("edCGC"))) {
            const QString msg = MensagemCnpjInvalido(cnpj->text());
            if (!msg.isEmpty())
                ShowErrorFocus(msg, cnpj);
        }
        grupoBase();
        // A new node takes the next free code below its parent; an existing one never moves.
        if (Indice() == 0 && m_sessao.Conexao()) {
            const PgValue code =
                m_sessao.Conexao()->scalar(QStringLiteral("SELECT dbo.fn_get_proximo_codigo_depto($1)"),
                                           {m_pai > 0 ? QVariant(m_pai) : QVariant()});
            ftCadastro->SetFieldValue(ColunaCodigo, code.toString());
        }
    };
    MostrarPai({});
}

void TfrmPropEmpresa::MostrarPai(const QString& nome)
{
    lbDepartamentoPai->setText(nome.trimmed());
    lbDepartamentoPai->setVisible(!nome.trimmed().isEmpty());
    lbResponsavel->setVisible(!nome.trimmed().isEmpty());
}

void TfrmPropEmpresa::SetDepartamento(int departamento)
{
    PgConnection* conn = m_sessao.Conexao();
    if (!conn)
        return;
    m_pai = conn->scalar(QStringLiteral("SELECT coalesce(dbo.fn_get_depto_pai($1), 0)"), {departamento}).toInt();
    SetIndice(departamento);
    MostrarPai(m_pai > 0 ? NomeDepartamento(*conn, m_pai) : QString());
}

void TfrmPropEmpresa::SetNovoDepartamento(int pai)
{
    PgConnection* conn = m_sessao.Conexao();
    if (!conn)
        return;
    m_pai = pai > 0 ? pai : 0;
    SetIndice(0);
    MostrarPai(m_pai > 0 ? NomeDepartamento(*conn, m_pai) : QString());
}

// ---------------------------------------------------------------- groups

TWCadastroDescriptor DescritorGrupoEdicao(std::function<void()> alterado)
{
    TWCadastroDescriptor d;
    d.Name = QStringLiteral("frmGrupoEdicao");
    d.Caption = QStringLiteral("Grupo");
    d.Table = QStringLiteral("dbo.grupos");
    d.KeyField = QStringLiteral("GRU_IND");
    d.HeadingField = QStringLiteral("GRU_DESCRICAO");
    d.NewHeading = QStringLiteral("Novo Grupo");
    d.Form = FormularioCadastro<Ui::frmGrupoEdicao>();
    d.AfterSave = std::move(alterado);
    return d;
}

namespace {
const char* const GruposSql = "SELECT rtrim(gru_descricao), (SELECT count(*) FROM dbo.funcionarios "
                              "INNER JOIN dbo.empresas ON emp_ind = func_empresa WHERE emp_grupo = gru_ind), gru_ind "
                              "FROM dbo.grupos ORDER BY gru_descricao, gru_ind";
}

QList<TGrupoContagem> GruposComContagem(PgConnection& conn)
{
    QList<TGrupoContagem> out;
    const PgResult r = conn.exec(QString::fromLatin1(GruposSql));
    for (int i = 0; i < r.rowCount(); ++i)
        out.append({r.value(i, 2).toInt(), r.value(i, 0).toString().trimmed(), r.value(i, 1).toInt()});
    return out;
}

void CriarDepartamentoInicial(PgConnection& conn, int grupo)
{
    if (QueryValue(conn, QStringLiteral("SELECT count(*) FROM dbo.empresas WHERE emp_grupo = $1"), {grupo}).toInt() !=
        0)
        return;
    const QString nome =
        QueryValue(conn, QStringLiteral("SELECT gru_descricao FROM dbo.grupos WHERE gru_ind = $1"), {grupo});
    conn.exec(QStringLiteral("INSERT INTO dbo.empresas (emp_grupo, emp_nome, emp_cod) "
                             "VALUES ($1, $2, dbo.fn_get_proximo_codigo_depto(NULL))"),
              {grupo, nome});
}

namespace {

int gruposListados(const TWListWindow& w)
{
    int grupos = 0;
    for (int r = w.Grid()->FixedRows(); r < w.Grid()->RowCount(); ++r)
        if (w.Grid()->RowKey(r, 2) > 0)
            ++grupos;
    return grupos;
}

void excluirGrupos(TWSessao& sessao, TWListWindow& w)
{
    PgConnection* conn = sessao.Conexao();
    const QList<int> keys = w.SelectedKeys();
    if (!conn || keys.isEmpty())
        return;
    const int ativo = sessao.GrupoAtivo();
    if (keys.contains(ativo))
        ShowError(QStringLiteral("Não é possível excluir o grupo ativo"));
    if (!ShowQuestion(SelectionQuestion(QStringLiteral("Excluir"), keys.size(), QStringLiteral("registros"),
                                        QStringLiteral("registro"))))
        return;
    {
        std::optional<PgTransaction> t;
        if (!conn->inTransaction())
            t.emplace(*conn);
        for (int k : keys) {
            conn->exec(QStringLiteral("UPDATE dbo.usuarios SET usu_grupo = $1 WHERE usu_grupo = $2"), {ativo, k});
            DeleteRecord(*conn, QStringLiteral("dbo.grupos"), QStringLiteral("gru_ind"), k);
        }
        if (t)
            t->commit();
    }
    sessao.Notificador().Alterado(QStringLiteral("dbo.grupos"), keys.size() == 1 ? QVariant(keys.first()) : QVariant());
}

}  // namespace

TWListWindow* NovaListaGrupos(TWSessao& sessao, QWidget* parent)
{
    // New selects the new group in the window being built here.
    auto janela = std::make_shared<QPointer<TWListWindow>>();
    TWListDescriptor d;
    d.Name = QStringLiteral("frmGrupos");
    d.Caption = QStringLiteral("Grupos");
    d.GridName = QStringLiteral("sgGrupos");
    d.Conn = sessao.Conexao();
    d.Login = sessao.Login();
    d.Notifier = &sessao.Notificador();
    d.RefreshTables = {QStringLiteral("dbo.grupos")};
    d.Sql = QString::fromLatin1(GruposSql);
    d.Columns = {{QStringLiteral("Nome"), QStringLiteral("100%"), QStringLiteral("L")},
                 {QStringLiteral("Funcionários"), QStringLiteral("90"), QStringLiteral("C")},
                 {QString(), QStringLiteral("0"), QStringLiteral("R")}};
    d.KeyColumn = 2;
    // the groups' one right guards their edits too
    d.EditRight = Direito::GruposDeEmpresas;
    d.NewCaption = QStringLiteral("Novo Grupo");
    d.New = [&sessao, janela] {
        const int key = sessao.Abrir(QStringLiteral("AbrirGrupoEdicao"), {{QStringLiteral("chave"), 0}}).Valor.toInt();
        if (key <= 0 || !sessao.Conexao())
            return;
        CriarDepartamentoInicial(*sessao.Conexao(), key);
        sessao.Notificador().Alterado(QStringLiteral("dbo.grupos"), key);
        if (TWListWindow* w = *janela) {
            w->CarregarLista();
            w->SelectKeys({key});
            w->UpdateActions();
        }
    };
    d.Edit = [&sessao](int key) { sessao.Abrir(QStringLiteral("AbrirGrupoEdicao"), {{QStringLiteral("chave"), key}}); };
    TWListCommand excluir;
    excluir.Name = QStringLiteral("acExcluir");
    excluir.Caption = QStringLiteral("Excluir");
    excluir.Selection = TWListCommand::Rows::Some;
    excluir.Enabled = [](const TWListWindow& w) { return gruposListados(w) > 1; };
    excluir.Run = [&sessao](TWListWindow& w) { excluirGrupos(sessao, w); };
    d.Commands = {excluir};
    auto* w = new TWListWindow(d, parent);
    *janela = w;
    if (QAction* a = w->Command(QStringLiteral("acExcluir"))) {
        a->setShortcut(QKeySequence::Delete);
        a->setShortcutContext(Qt::WindowShortcut);
        w->addAction(a);
    }
    return w;
}

// ---------------------------------------------------------------- TfrmSelecaoGrupo

namespace {

constexpr int RoleGrupo = Qt::UserRole;
constexpr int RoleContagem = Qt::UserRole + 1;

// The selected group on a rounded light-blue card; the others on white with a dotted line below;
// the name in bold, the employee count in grey below it.
class TGrupoDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return {option.rect.width(), 38};
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        p->save();
        const QRect r = option.rect;
        p->fillRect(r, option.palette.base());
        if (option.state & QStyle::State_Selected) {
            p->setRenderHint(QPainter::Antialiasing);
            p->setPen(QColor(192, 192, 192));
            p->setBrush(QColor(185, 207, 244));
            p->drawRoundedRect(r.adjusted(1, 1, -2, -2), 5, 5);
            p->setRenderHint(QPainter::Antialiasing, false);
        } else {
            p->setPen(QPen(QColor(192, 192, 192), 1, Qt::DotLine));
            p->drawLine(r.left() + 4, r.bottom() - 1, r.right() - 4, r.bottom() - 1);
        }
        QFont f = option.font;
        f.setBold(true);
        p->setFont(f);
        p->setPen(Qt::black);
        const QFontMetrics fm(f);
        p->drawText(QPoint(r.left() + 6, r.top() + 4 + fm.ascent()), index.data(Qt::DisplayRole).toString());
        QFont g = option.font;
        p->setFont(g);
        p->setPen(QColor(128, 128, 128));
        p->drawText(QPoint(r.left() + 6, r.top() + 18 + QFontMetrics(g).ascent()),
                    QString::number(index.data(RoleContagem).toInt()) + QStringLiteral(" funcionário(s)"));
        if (option.state & QStyle::State_HasFocus) {
            p->setPen(QPen(QColor(96, 96, 96), 1, Qt::DotLine));
            p->setBrush(Qt::NoBrush);
            p->drawRect(r.adjusted(0, 0, -1, -1));
        }
        p->restore();
    }
};

}  // namespace

TfrmSelecaoGrupo::TfrmSelecaoGrupo(TWSessao& sessao, std::function<void(int)> grupoSelecionado, QWidget* parent)
    : TfrmDialogoVista_Parent(parent), m_sessao(sessao), m_selecionado(std::move(grupoSelecionado))
{
    m_form = FormularioCadastro<Ui::frmSelecaoGrupo>()(clientArea());
    setObjectName(QStringLiteral("frmSelecaoGrupo"));
    setWindowTitle(QStringLiteral("Empresas"));
    setTituloVista(QStringLiteral("Selecione a Empresa"));
    resize(360, 400);
    lbGrupos = findChild<QListWidget*>(QStringLiteral("lbGrupos"));
    lbGrupos->setItemDelegate(new TGrupoDelegate(lbGrupos));
    lbGrupos->setFrameShape(QFrame::NoFrame);
    if (PgConnection* conn = m_sessao.Conexao()) {
        for (const TGrupoContagem& g : GruposComContagem(*conn)) {
            auto* item = new QListWidgetItem(g.Nome, lbGrupos);
            item->setData(RoleGrupo, g.Id);
            item->setData(RoleContagem, g.Funcionarios);
            if (g.Id == m_sessao.GrupoAtivo())
                lbGrupos->setCurrentItem(item);
        }
    }
    connect(lbGrupos, &QListWidget::itemDoubleClicked, this, [this] { GuardedCall([this] { buttons()->clickOk(); }); });
    buttons()->OnOk = [this](bool& validate) { WButtonsDialog1Ok(validate); };
}

int TfrmSelecaoGrupo::GrupoEscolhido() const
{
    const QListWidgetItem* item = lbGrupos->currentItem();
    return item ? item->data(RoleGrupo).toInt() : 0;
}

void TfrmSelecaoGrupo::WButtonsDialog1Ok(bool& validate)
{
    validate = false;
    if (m_sessao.Usuario() == 0)
        ShowError(QStringLiteral("Para alterar o grupo é necessário logar com um usuário válido"));
    PgConnection* conn = m_sessao.Conexao();
    const int grupo = GrupoEscolhido();
    if (!conn || grupo <= 0)
        return;
    // Remembered for the user's next login.
    conn->exec(QStringLiteral("UPDATE dbo.usuarios SET usu_grupo = $1 WHERE usu_ind = $2"),
               {grupo, m_sessao.Usuario()});
    if (m_selecionado)
        m_selecionado(grupo);
    validate = true;
}
