#include "TfrmRelatorioEdicao.h"
#include "ui_TfrmRelatorioEdicao.h"

#include "EscritaDiretivas.h"
#include "PgConnection.h"
#include "RealceSql.h"
#include "RelatorioEdicao.h"
#include "TWButtonsDialog.h"
#include "TWFormState.h"
#include "TWFormTable.h"
#include "TWSessao.h"
#include "UsuarioRelatorios.h"
#include "WDialogs.h"

#include <QFontDatabase>
#include <QHeaderView>
#include <QLineEdit>
#include <QSplitter>
#include <QTextCursor>
#include <QTreeWidget>

namespace {
constexpr int DescricaoMax = 100;  // REL_DESCRICAO
const QString CampoGrupo = QStringLiteral("REL_GRUPO");
}  // namespace

TfrmRelatorioEdicao::TfrmRelatorioEdicao(TWSessao& sessao, std::function<void()> aposGravar, QWidget* parent)
    : TfrmDialogoVista_Parent(parent), m_sessao(sessao), m_aposGravar(std::move(aposGravar)),
      m_grupo(sessao.GrupoAtivo())
{
    ui.setupUi(clientArea());
    TWBindAssociateLabels(this);
    setObjectName(QStringLiteral("frmRelatorioEdicao"));
    setWindowTitle(QStringLiteral("Relatório Personalizado"));
    setTituloVista(QStringLiteral("Novo Relatório"));
    SetFormBorderStyle(this, TFormBorderStyle::bsSizeable);
    setSizeGripEnabled(true);
    resize(940, 580);
    auto* state = new TWFormState(this);
    if (TWRegistry* registry = m_sessao.Configuracoes())
        state->setWRegistry(registry);

    QFont fixa = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    ui.edSqlAdv->setFont(fixa);
    ui.edSqlAdv->setTabStopDistance(4 * QFontMetricsF(fixa).horizontalAdvance(QLatin1Char(' ')));
    realce = new TRealceSql(ui.edSqlAdv->document());
    ui.pcRelatorio->setCurrentWidget(ui.tsSql);

    ftRelatorios = new TWFormTable(this);
    ftRelatorios->setObjectName(QStringLiteral("ftRelatorios"));
    ftRelatorios->setConnection(m_sessao.Conexao());
    ftRelatorios->setTable(QStringLiteral("dbo.Relatorios"));
    ftRelatorios->setTagField(QStringLiteral("REL_IND"));
    ftRelatorios->setFields({CampoGrupo});
    // the text reaches the hidden memo by code, never by typing: both columns are always written
    ftRelatorios->setSaveOnlyChanged(false);
    ftRelatorios->OnBeforeNew = [this] { setTituloVista(QStringLiteral("Novo Relatório")); };
    ftRelatorios->OnAfterReadTable = [this] {
        setTituloVista(QStringLiteral("Relatório"));
        ui.edSqlAdv->setPlainText(ui.edSql->toPlainText());
    };
    ftRelatorios->OnBeforeSave = [this] { ftRelatorios->SetFieldValue(CampoGrupo, QString::number(m_grupo)); };

    connect(ui.pcRelatorio, &QTabWidget::currentChanged, this, [this](int) {
        GuardedCall([this] {
            if (ui.pcRelatorio->currentWidget() == ui.tsOpcoes)
                LerOpcoes();
            else
                AtualizarDiretivas();
        });
    });
    connect(ui.rbAgruparSim, &QAbstractButton::toggled, this, [this] { AtualizarAgrupamento(); });
    ui.spSql->setStretchFactor(0, 3);
    ui.spSql->setStretchFactor(1, 1);
    ui.spSql->setSizes({570, 330});
    ui.tvTabelas->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    connect(ui.tvTabelas, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) {
        if (!item)
            return;
        // a table with its schema, a column as it is
        ui.edSqlAdv->insertPlainText(item->parent() ? item->text(0) : QStringLiteral("dbo.") + item->text(0));
        ui.edSqlAdv->setFocus();
    });
    connect(ui.edFiltroTabelas, &QLineEdit::textChanged, this, [this] { FiltrarTabelas(); });
    GuardedCall([this] { CarregarTabelas(); });
    AtualizarAgrupamento();
    buttons()->OnOk = [this](bool& validate) { WButtonsDialog1Ok(validate); };
}

void TfrmRelatorioEdicao::SetIndice(int key) { ftRelatorios->setIndice(key); }

void TfrmRelatorioEdicao::CarregarTabelas()
{
    ui.tvTabelas->clear();
    PgConnection* conn = m_sessao.Conexao();
    if (!conn)
        return;
    const QList<TColunaLegivel> colunas = ColunasLegiveisRelatorios(*conn);
    if (colunas.isEmpty()) {
        ui.lbTabelas->setText(QStringLiteral("Este banco de dados não tem o usuário de leitura dos relatórios "
                                             "personalizados: nenhuma tabela pode ser lida."));
        return;
    }
    QList<QTreeWidgetItem*> tabelas;
    for (const TColunaLegivel& c : colunas) {
        if (tabelas.isEmpty() || tabelas.last()->text(0) != c.Tabela)
            tabelas << new QTreeWidgetItem(QStringList{c.Tabela});
        // the server's long type names in the short forms SQL texts use
        QString tipo = c.Tipo;
        tipo.replace(QLatin1String("character varying"), QLatin1String("varchar"))
            .replace(QLatin1String("timestamp without time zone"), QLatin1String("timestamp"))
            .replace(QLatin1String("character("), QLatin1String("char("));
        new QTreeWidgetItem(tabelas.last(), QStringList{c.Coluna, tipo});
    }
    ui.tvTabelas->addTopLevelItems(tabelas);
    FiltrarTabelas();
}

void TfrmRelatorioEdicao::FiltrarTabelas()
{
    const QString filtro = ui.edFiltroTabelas->text().trimmed();
    for (int i = 0; i < ui.tvTabelas->topLevelItemCount(); ++i) {
        QTreeWidgetItem* t = ui.tvTabelas->topLevelItem(i);
        const bool tabela = t->text(0).contains(filtro, Qt::CaseInsensitive);
        bool alguma = false;
        for (int k = 0; k < t->childCount(); ++k) {
            const bool sim = filtro.isEmpty() || tabela || t->child(k)->text(0).contains(filtro, Qt::CaseInsensitive);
            t->child(k)->setHidden(!sim);
            alguma = alguma || sim;
        }
        t->setHidden(!alguma);
        // the columns that match are shown open
        t->setExpanded(!filtro.isEmpty() && !tabela && alguma);
    }
}

int TfrmRelatorioEdicao::Indice() const { return ftRelatorios->Indice(); }

void TfrmRelatorioEdicao::LerOpcoes()
{
    const TDiretivasRelatorio d = LerDiretivasRelatorio(ui.edSqlAdv->toPlainText());
    ui.edTitulo->setText(LerTituloProprio(ui.edSqlAdv->toPlainText()));
    ui.edLarguras->setText(d.Larguras);
    ui.edAlinhamentos->setText(d.Alinhamentos);
    (d.Paisagem() ? ui.rbOriPaisagem : ui.rbOriRetrato)->setChecked(true);
    if (d.ColunaGrupo < 0) {
        ui.rbAgruparNao->setChecked(true);
        ui.cbTotalizarGrupo->setChecked(false);
        ui.cbGrupoQuebra->setChecked(false);
    } else {
        ui.rbAgruparSim->setChecked(true);
        ui.edColunaAgrupar->setPosition(d.ColunaGrupo);
        ui.cbTotalizarGrupo->setChecked(d.GrupoTotais);
        ui.cbGrupoQuebra->setChecked(d.GrupoQuebra);
    }
    AtualizarAgrupamento();
}

TDiretivasRelatorio TfrmRelatorioEdicao::Opcoes() const
{
    TDiretivasRelatorio d;
    d.Titulo = ui.edTitulo->text();
    d.Larguras = ui.edLarguras->text();
    d.Alinhamentos = ui.edAlinhamentos->text();
    d.Orientacao = ui.rbOriPaisagem->isChecked() ? QStringLiteral("paisagem") : QStringLiteral("retrato");
    d.ColunaGrupo = ui.rbAgruparSim->isChecked() ? ui.edColunaAgrupar->position() : -1;
    d.GrupoTotais = ui.cbTotalizarGrupo->isChecked();
    d.GrupoQuebra = ui.cbGrupoQuebra->isChecked();
    return d;
}

void TfrmRelatorioEdicao::AtualizarDiretivas()
{
    const QString antes = ui.edSqlAdv->toPlainText();
    QString depois = ::AtualizarDiretivas(antes, Opcoes());
    depois.replace(QLatin1String("\r\n"), QLatin1String("\n"));  // the editor's own line breaks
    if (depois == antes)
        return;
    // one edit step, so that Ctrl+Z gives the text back as it was
    QTextCursor c(ui.edSqlAdv->document());
    const int posicao = ui.edSqlAdv->textCursor().position();
    c.beginEditBlock();
    c.select(QTextCursor::Document);
    c.insertText(depois);
    c.endEditBlock();
    QTextCursor volta(ui.edSqlAdv->document());
    volta.setPosition(std::min(posicao, int(depois.size())));
    ui.edSqlAdv->setTextCursor(volta);
}

void TfrmRelatorioEdicao::AtualizarAgrupamento()
{
    const bool agrupar = ui.rbAgruparSim->isChecked();
    ui.edColunaAgrupar->setVisible(agrupar);
    ui.cbTotalizarGrupo->setVisible(agrupar);
    ui.cbGrupoQuebra->setVisible(agrupar);
}

QString TfrmRelatorioEdicao::ConferirRelatorio(QWidget** control) const
{
    if (control)
        *control = ui.edDescricao;
    const QString descricao = ui.edDescricao->text();
    if (descricao.trimmed().isEmpty())
        return QStringLiteral("Informe a descrição do relatório.");
    if (descricao.toUcs4().size() > DescricaoMax)
        return QStringLiteral("A descrição do relatório pode ter no máximo %1 caracteres.").arg(DescricaoMax);
    if (ui.edSqlAdv->toPlainText().trimmed().isEmpty()) {
        if (control)
            *control = ui.edSqlAdv;
        return QStringLiteral("Digite o texto SQL do relatório.");
    }
    // the reports of a group are found by their description: a second one of the same name would
    // never run
    if (PgConnection* conn = m_sessao.Conexao()) {
        const PgValue outro = conn->scalar(QStringLiteral("SELECT REL_IND FROM dbo.Relatorios WHERE REL_GRUPO = $1 "
                                                          "AND REL_DESCRICAO = $2 AND REL_IND <> $3 LIMIT 1"),
                                           {m_grupo, descricao, ftRelatorios->Indice()});
        if (!outro.isNull())
            return QStringLiteral("Já existe um relatório com a descrição \"%1\" neste grupo.").arg(descricao);
    }
    return {};
}

void TfrmRelatorioEdicao::WButtonsDialog1Ok(bool& validate)
{
    validate = false;
    if (ui.pcRelatorio->currentWidget() == ui.tsOpcoes)
        AtualizarDiretivas();
    QWidget* control = nullptr;
    const QString falha = ConferirRelatorio(&control);
    if (!falha.isEmpty()) {
        ui.pcRelatorio->setCurrentWidget(ui.tsSql);
        ShowErrorFocus(falha, control);
    }
    ui.edSql->setPlainText(ui.edSqlAdv->toPlainText());
    // a report deleted from another window meanwhile is saved anew rather than lost in an UPDATE of no row
    if (PgConnection* conn = m_sessao.Conexao();
        conn && ftRelatorios->Indice() > 0 &&
        conn->scalar(QStringLiteral("SELECT 1 FROM dbo.Relatorios WHERE REL_IND = $1"), {ftRelatorios->Indice()})
            .isNull())
        ftRelatorios->SetIndiceNoRead(0);
    ftRelatorios->Save();
    validate = true;
    if (m_aposGravar)
        m_aposGravar();
}

QWidget* AbrirRelatorioEdicao(TWSessao& sessao, int chave, std::function<void()> aposGravar, QWidget* parent)
{
    auto* w = new TfrmRelatorioEdicao(sessao, std::move(aposGravar), parent);
    if (!GuardedCall([&] { w->SetIndice(chave); })) {
        delete w;
        return nullptr;
    }
    w->show();
    return w;
}
