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
#include "WDialogs.h"

#include <QFontDatabase>
#include <QTextCursor>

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
    resize(760, 560);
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
    AtualizarAgrupamento();
    buttons()->OnOk = [this](bool& validate) { WButtonsDialog1Ok(validate); };
}

void TfrmRelatorioEdicao::SetIndice(int key) { ftRelatorios->setIndice(key); }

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
