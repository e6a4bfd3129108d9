#include "TfrmParametroEdicao.h"
#include "ui_TfrmParametroEdicao.h"

#include "Cadastros.h"
#include "TWButtonsDialog.h"
#include "TWCheckBox.h"
#include "TWComboBox.h"
#include "TWDataControl.h"
#include "TWEdit.h"
#include "TWFormTable.h"
#include "TWHour.h"
#include "TWRegistry.h"
#include "TWSessao.h"
#include "TWSpinEdit.h"
#include "WDialogs.h"
#include "WHours.h"

#include <QHideEvent>

namespace {
const QString SecaoOpcoes = QStringLiteral("Opcoes");
const QString ValorAba = QStringLiteral("Parametros aba");
const QString NoturnoPadrao = QStringLiteral("5:00");
constexpr int DescricaoMax = 50;  // PAR_DESCRICAO
}  // namespace

TfrmParametroEdicao::TfrmParametroEdicao(TWSessao& sessao, QWidget* parent)
    : TfrmDialogoVista_Parent(parent), m_sessao(sessao)
{
    ui.setupUi(clientArea());
    TWBindAssociateLabels(this);
    setObjectName(QStringLiteral("frmParametroEdicao"));
    setWindowTitle(QStringLiteral("Parâmetros"));
    setTituloVista(QStringLiteral("Nova Tabela"));
    resize(840, 620);  // the seven tabs side by side
    TWComboBox* const eventos[NumEventos] = {ui.cbEventoAtr,  ui.cbEventoFaltas, ui.cbEventoTrab, ui.cbEventoDsr,
                                             ui.cbEventoDdsr, ui.cbEventoFerias, ui.cbEventoNot};
    std::copy(std::begin(eventos), std::end(eventos), cbEventos);
    ui.ckUmaMarcacaoComoAtraso->setVisible(false);
    ui.edNoturnoTermino->setFieldNotNull(true);

    ftParametros = new TWFormTable(this);
    ftParametros->setObjectName(QStringLiteral("ftParametros"));
    ftParametros->setConnection(m_sessao.Conexao());
    ftParametros->setTable(QStringLiteral("Parametros"));
    ftParametros->setTagField(QStringLiteral("PAR_IND"));
    ftParametros->setFields({QStringLiteral("PAR_GRUPO")});
    // every column shown is written: values the window sets itself (the night-end default, the
    // filled-in empty editors) count as much as typed ones
    ftParametros->setSaveOnlyChanged(false);
    ftParametros->OnBeforeNew = [this] { padroes(); };
    ftParametros->OnAfterReadTable = [this] {
        setTituloVista(ui.edDescricao->text().trimmed());
        AtualizarBanco();
        AtualizarNoturno();
        AtualizarTrabalhado();
        AtualizarDdsr();
        AtualizarEmpresa();
    };
    ftParametros->OnBeforeSave = [this] {
        ftParametros->SetFieldValue(QStringLiteral("PAR_GRUPO"), QString::number(m_sessao.GrupoAtivo()));
    };

    for (TWRadioButton* rb : {ui.rbBcoNormal, ui.rbBcoMaxLancar, ui.rbBcoMaxPagar, ui.rbBcoPorcentagem})
        connect(rb, &QAbstractButton::toggled, this, [this] { AtualizarBanco(); });
    for (TWRadioButton* rb : {ui.rbTrabMensalista, ui.rbTrabHoristaTrab, ui.rbTrabHoristaFixas})
        connect(rb, &QAbstractButton::toggled, this, [this] { AtualizarTrabalhado(); });
    for (TWRadioButton* rb : {ui.rbDdsrDias, ui.rbDdsrHoras})
        connect(rb, &QAbstractButton::toggled, this, [this] { AtualizarDdsr(); });
    connect(ui.ckUsarEmpGrupo, &QAbstractButton::toggled, this, [this] { AtualizarEmpresa(); });
    connect(ui.edNoturnoTermino, &TWHour::OnUserChange, this, [this] { AtualizarNoturno(); });
    connect(ui.btNoturnoPadrao, &QPushButton::clicked, this, [this] {
        ui.edNoturnoTermino->setHour(NoturnoPadrao);
        AtualizarNoturno();
    });
    auto abrirFaixa = [this](TWComboBox* combo) {
        GuardedCall([this, combo] {
            m_sessao.Abrir(QStringLiteral("AbrirFaixaEdicao"), {{QStringLiteral("chave"), combo->value().toInt()}});
        });
    };
    connect(ui.btAbrirFaixa, &QPushButton::clicked, this, [this, abrirFaixa] { abrirFaixa(ui.cbFaixaExtras); });
    connect(ui.btAbrirFaixaF, &QPushButton::clicked, this, [this, abrirFaixa] { abrirFaixa(ui.cbFaixaExtrasF); });
    connect(ui.btAbrirFaixas, &QPushButton::clicked, this,
            [this] { GuardedCall([this] { m_sessao.Abrir(QStringLiteral("AbrirFaixas")); }); });
    connect(&m_sessao.Notificador(), &TWNotificador::alterado, this, [this](const QString& tabela, const QVariant&) {
        if (tabela == QLatin1String("dbo.faixas"))
            GuardedCall([this] { CarregarFaixas(); });
    });

    CarregarFaixas();
    CarregarEventos();
    int aba = 0;
    if (TWRegistry* registry = m_sessao.Configuracoes())
        aba = registry->ReadValue(SecaoOpcoes, ValorAba, QStringLiteral("0")).toInt();
    ui.pcParametros->setCurrentIndex(aba >= 0 && aba < ui.pcParametros->count() ? aba : 0);
    padroes();
    buttons()->OnOk = [this](bool& validate) { WButtonsDialog1Ok(validate); };
}

// What a new table starts with.
void TfrmParametroEdicao::padroes()
{
    ui.rbFaixaDiaria->setChecked(true);
    ui.rbCompensarNao->setChecked(true);
    ui.rbBcoNormal->setChecked(true);
    ui.rbFaltasDias->setChecked(true);
    ui.rbTrabMensalista->setChecked(true);
    ui.rbDdsrSegSex->setChecked(true);
    ui.rbDdsrHoras->setChecked(true);
    for (TWCheckBox* ck : {ui.ckBcoNaoLancarFaltas, ui.ckBcoNaoLancarExtraF, ui.ckUmaMarcacaoComoAtraso,
                           ui.ckFeriadoExtFer, ui.ckFeriadoExt, ui.ckPagarNoturnoIntervalo})
        ck->setChecked(false);
    for (TWCheckBox* ck : {ui.ckPagarDsrFeriados, ui.ckGerarVarDemitidos, ui.ckUsarEmpGrupo})
        ck->setChecked(true);
    for (TWHour* h : {ui.edPctExtFaixa, ui.edPctExtnFaixa, ui.edPctExtfFaixa, ui.edPctExtnfFaixa})
        h->setHour(QStringLiteral("23:59"));
    for (TWHour* h : {ui.edBcoLimiteExt, ui.edBcoLimiteExtn, ui.edBcoLimiteAtr, ui.edBcoMaxExt, ui.edBcoMaxExtn,
                      ui.edBcoMaxAtr, ui.edHorasFixasLancar, ui.edValorDsrFeriado})
        h->setHour(QString());
    ui.edMinDdsr->setHour(QStringLiteral("0:00"));
    ui.edMinNot->setHour(QStringLiteral("0:00"));
    ui.edNoturnoTermino->setHour(NoturnoPadrao);
    setTituloVista(QStringLiteral("Nova Tabela"));
    AtualizarBanco();
    AtualizarNoturno();
    AtualizarTrabalhado();
    AtualizarDdsr();
    AtualizarEmpresa();
}

void TfrmParametroEdicao::SetIndice(int key) { ftParametros->setIndice(key); }

void TfrmParametroEdicao::SetIndiceCopia(int key)
{
    ftParametros->setIndice(key);
    ftParametros->SetIndiceNoRead(0);
    // the column holds 50 characters: a long description is cut rather than refused at the save
    ui.edDescricao->setText((QStringLiteral("Cópia de ") + ui.edDescricao->text().trimmed()).left(DescricaoMax));
    setTituloVista(ui.edDescricao->text());
}

int TfrmParametroEdicao::Indice() const { return ftParametros->Indice(); }

void TfrmParametroEdicao::CarregarFaixas()
{
    PgConnection* conn = m_sessao.Conexao();
    if (!conn)
        return;
    for (TWComboBox* combo : {ui.cbFaixaExtras, ui.cbFaixaExtrasF}) {
        const QString escolhida = combo->value();
        CarregarComboFaixas(*conn, m_sessao.GrupoAtivo(), combo);
        combo->setValue(escolhida);
    }
}

void TfrmParametroEdicao::CarregarEventos()
{
    PgConnection* conn = m_sessao.Conexao();
    if (!conn)
        return;
    QString escolhidos[NumEventos];
    for (int i = 0; i < NumEventos; ++i)
        escolhidos[i] = cbEventos[i]->value();
    CarregarComboEventos(*conn, m_sessao.GrupoAtivo(), cbEventos[0]);
    for (int i = 0; i < NumEventos; ++i) {
        if (i)
            cbEventos[i]->CopyItemsFrom(cbEventos[0]);
        cbEventos[i]->setValue(escolhidos[i]);
    }
}

void TfrmParametroEdicao::AtualizarBanco()
{
    int pagina = 0;
    if (ui.rbBcoMaxLancar->isChecked())
        pagina = 1;
    else if (ui.rbBcoMaxPagar->isChecked())
        pagina = 2;
    else if (ui.rbBcoPorcentagem->isChecked())
        pagina = 3;
    ui.pcBanco->setCurrentIndex(pagina);
}

void TfrmParametroEdicao::AtualizarNoturno()
{
    const QString h = ui.edNoturnoTermino->hour();
    ui.btNoturnoPadrao->setVisible(h.isEmpty() || HourStringToMinutes(h) != HourStringToMinutes(NoturnoPadrao));
}

void TfrmParametroEdicao::AtualizarTrabalhado()
{
    const bool fixas = ui.rbTrabHoristaFixas->isChecked();
    ui.edHorasFixasLancar->setVisible(fixas);
    ui.lbValorTexto->setVisible(!fixas);
    ui.lbValorTexto->setText(ui.rbTrabHoristaTrab->isChecked() ? QStringLiteral("Horas Trabalhadas")
                                                               : QStringLiteral("30 dias"));
}

void TfrmParametroEdicao::AtualizarDdsr()
{
    const bool dias = ui.rbDdsrDias->isChecked();
    ui.edMinDdsrDias->setVisible(dias);
    ui.edMinDdsr->setVisible(!dias);
}

void TfrmParametroEdicao::AtualizarEmpresa() { ui.pnEmpresa->setEnabled(!ui.ckUsarEmpGrupo->isChecked()); }

QString TfrmParametroEdicao::ConferirValores(QWidget** control) const
{
    auto falha = [control](QWidget* w, const QString& texto) {
        if (control)
            *control = w;
        return texto;
    };
    const QString termino = ui.edNoturnoTermino->hour();
    if (!termino.isEmpty()) {
        const int m = HourStringToMinutes(termino);
        if (m < 4 * 60)
            return falha(ui.edNoturnoTermino, QStringLiteral("Não é possível definir o término para antes de 04:00"));
        if (m > 15 * 60)
            return falha(ui.edNoturnoTermino, QStringLiteral("Não é possível definir o término para depois de 15:00"));
    }
    // with a tolerance of 0 days every week's DSR would be discounted
    if (ui.rbDdsrDias->isChecked() && ui.edMinDdsrDias->position() <= 0)
        return falha(ui.edMinDdsrDias,
                     QStringLiteral("A tolerância em dias do desconto de DSR deve ser de ao menos 1 dia."));
    if (ui.rbTrabHoristaFixas->isChecked() && HourStringToMinutes(ui.edHorasFixasLancar->hour()) <= 0)
        return falha(ui.edHorasFixasLancar, QStringLiteral("Informe o valor a lançar das horas fixas."));
    return {};
}

void TfrmParametroEdicao::WButtonsDialog1Ok(bool& validate)
{
    validate = false;
    QWidget* control = nullptr;
    const QString falha = ConferirValores(&control);
    if (!falha.isEmpty()) {
        for (QWidget* p = control; p; p = p->parentWidget())
            if (const int i = ui.pcParametros->indexOf(p); i >= 0)
                ui.pcParametros->setCurrentIndex(i);
        ShowErrorFocus(falha, control);
    }
    // columns that hold a value in every row: an emptied editor writes the value that means "none"
    for (TWHour* h : {ui.edPctExtFaixa, ui.edPctExtnFaixa, ui.edPctExtfFaixa, ui.edPctExtnfFaixa})
        if (h->hour().isEmpty())
            h->setHour(QStringLiteral("23:59"));
    for (TWHour* h : {ui.edMinDdsr, ui.edMinNot})
        if (h->hour().isEmpty())
            h->setHour(QStringLiteral("0:00"));
    ftParametros->Save();
    m_sessao.Notificador().Alterado(QStringLiteral("dbo.parametros"), ftParametros->Indice());
    validate = true;
}

void TfrmParametroEdicao::hideEvent(QHideEvent* e)
{
    if (TWRegistry* registry = m_sessao.Configuracoes())
        registry->WriteValue(SecaoOpcoes, ValorAba, ui.pcParametros->currentIndex());
    TfrmDialogoVista_Parent::hideEvent(e);
}
