#include "TfrmPrincipal.h"

#include "Direitos.h"
#include "ItemFuncionario.h"

#include "Comandos.h"
#include "ComandosGrade.h"
#include "PrincipalComum.h"
#include "Apontamento.h"
#include "TWNotificador.h"
#include "TWSessao.h"
#include "BaseWindows.h"
#include "Departamentos.h"
#include "Funcionarios.h"
#include "Lancadores.h"
#include "ResultadosHtml.h"
#include "SelecaoAtual.h"
#include "SqlVariables.h"
#include "TDM.h"
#include "TGradeFuncionarios.h"
#include "TComandosApontamento.h"
#include "TPunchGrid.h"
#include "TWComboBox.h"
#include "TWComboDate.h"
#include "TWFormState.h"
#include "TWOpcao.h"
#include "TWStringGrid.h"
#include "TfrmAviso.h"
#include "TfrmLoginUserChangePassForm.h"
#include "TrelEspelho.h"
#include "TraduzirExcecao.h"
#include "WDialogs.h"
#include "WErrors.h"
#include "WFiles.h"
#include "WorkingContext.h"

#include <QAction>
#include <QFileInfo>
#include <QProcess>
#include <QScreen>
#include <QLineEdit>
#include <QSet>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QMouseEvent>
#include <QShowEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace principal;

namespace {
// The list's column of each second-line field.
const int ColunaCampo[] = {TGradeFuncionarios::colCargo,    TGradeFuncionarios::colDeptoNome,
                           TGradeFuncionarios::colCracha,   TGradeFuncionarios::colHorario,
                           TGradeFuncionarios::colRegistro, TGradeFuncionarios::colAdmissao,
                           TGradeFuncionarios::colLocal,    TGradeFuncionarios::colEmailData};

// Runs its function on a left click of the watched widget.
class TClickFilter : public QObject {
public:
    TClickFilter(QObject* parent, std::function<void()> run) : QObject(parent), m_run(std::move(run)) {}
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
            m_run();
        return QObject::eventFilter(watched, e);
    }

private:
    std::function<void()> m_run;
};

// The tables whose rows the main window shows: the employee list, the department tree, the custom
// reports menu, and the punches and computed days of the employee or date on the right.
const QString TabelaFuncionarios = QStringLiteral("dbo.funcionarios");
const QString TabelaDepartamentos = QStringLiteral("dbo.empresas");
const QString TabelaRelatorios = QStringLiteral("dbo.relatorios");
// Another period became the open one.
const QString TabelaPeriodos = QStringLiteral("dbo.apontamentomeses");
// Days closed or opened: the grid's ticks and the list's pending marks.
const QString TabelaCalculo = QStringLiteral("dbo.calculo");
const QStringList TabelasApontamento{QStringLiteral("dbo.marcacoes"), QStringLiteral("dbo.aponta"),
                                     QStringLiteral("dbo.justificativas"), QStringLiteral("dbo.observacoes"),
                                     QStringLiteral("dbo.bcohoras")};
}  // namespace

namespace principal {
QLabel* label(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextFormat(Qt::PlainText);
    return l;
}

// Right-click acts on the row under the mouse: a row outside the selection becomes the selection.
void selecionarLinhaDoClique(TWStringGrid* g, const QPoint& p)
{
    const QModelIndex i = g->indexAt(p);
    if (!i.isValid())
        return;
    const int row = g->gridRow(i.row());
    if (!g->IsRowSelected(row) && g->IsRowSelectable(row))
        g->SelectRow(row);
}

QVariantMap argsFuncionarios(const TListaFuncionarios& funcionarios)
{
    return {{QStringLiteral("funcionarios"), QVariant::fromValue(funcionarios)}};
}
}  // namespace principal

TfrmPrincipal::TfrmPrincipal(QWidget* parent) : QMainWindow(parent), m_registro(RegistroAtual()), m_login(LoginAtual())
{
    m_login = TWLogin();  // a new main window starts with nobody logged in
    setObjectName(QStringLiteral("frmPrincipal"));
    setWindowTitle(ApplicationTitle());
    criarLayout();
    const auto selecao = [this] { return Selecao(); };
    m_grade = new TComandosGrade(SessaoAtual(), selecao, this);
    criarComandos();
    // Wider than the layout's size when both tool bars need it as their font draws them, within the screen.
    int barras = std::max(Barra1->sizeHint().width(), Barra2->sizeHint().width()) + 12;
    if (const QScreen* tela = screen())
        barras = std::min(barras, tela->availableGeometry().width());
    resize(std::max(width(), barras), height());
    m_login.WRegistry = &m_registro;
    m_login.UseDepartamento = true;
    m_login.LoadSupportSettings();
    m_login.OnAccessRefused = [](const QString& text) { ShowError(text, false); };
    m_login.OnInformation = [](const QString& text) { ShowMessageFocus(text); };
    m_login.OnAfterLogin = [this] { WLogin1AfterLogin(); };
    m_login.OnAskNewPassword = &AskNewPassword;
    m_login.SupportLogDirectory = PastaLogs();
    WLogin1Initialize();
    FormCreate();
    seguirSelecao();
    connect(
        &SessaoAtual().Notificador(), &TWNotificador::alterado, this,
        [this](const QString& tabela, const QVariant& chave) { GuardedCall([&] { TabelaAlterada(tabela, chave); }); });
    // Size and place are kept between starts ("Forms\frmPrincipal").
    (new TWFormState(this))->setWRegistry(&m_registro);
}

TfrmPrincipal::~TfrmPrincipal()
{
    FormDestroy();
    m_login = TWLogin();  // its handlers were this window's
    if (MainForm() == this) {
        SetMainForm(nullptr);
        SetMainRegistry(nullptr);
    }
}

void TfrmPrincipal::criarLayout()
{
    resize(1105, 626 + 90);
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("pnPrincipal"));
    central->setAutoFillBackground(true);
    QPalette pal = central->palette();
    pal.setColor(QPalette::Window, QColor(177, 199, 245));
    central->setPalette(pal);
    setCentralWidget(central);
    auto* root = new QVBoxLayout(central);
    root->setContentsMargins(4, 2, 4, 4);
    root->setSpacing(3);
    root->addWidget(criarLinhaEstado(central));

    Splitter1 = new QSplitter(Qt::Horizontal, central);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    root->addWidget(Splitter1, 1);
    pnFuncionarios = criarPainelFuncionarios(Splitter1);
    auto* right = new QWidget(Splitter1);
    right->setObjectName(QStringLiteral("pnDireita"));
    auto* rl = new QVBoxLayout(right);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->setSpacing(0);
    rl->addWidget(criarCabecalhoFuncionario(right));
    rl->addWidget(criarCabecalhoData(right));
    rl->addWidget(criarPaginas(right), 1);
    lbTitulo->hide();
    lbData->hide();
    pcPrincipal->setCurrentIndex(1);

    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    connect(Splitter1, &QSplitter::splitterMoved, this, [this] {
        m_opcoes.LarguraPainel = pnFuncionarios->width();
        OpLarguraPainel.Gravar(m_registro, m_opcoes.LarguraPainel);
    });
    criarTemporizadorAviso();
}

QWidget* TfrmPrincipal::criarLinhaEstado(QWidget* parent)
{
    auto* status = new QWidget(parent);
    status->setObjectName(QStringLiteral("pnStatus"));
    auto* sl = new QHBoxLayout(status);
    sl->setContentsMargins(2, 0, 2, 0);
    lbNFuncionarios = label(status, "lbNFuncionarios");
    lbNFuncionarios->setStyleSheet(QStringLiteral("color: navy; font-weight: bold;"));
    lbDataAp = label(status, "lbDataAp");
    lbUsuario = label(status, "lbUsuario");
    lbDatabase = label(status, "lbDatabase");
    sl->addWidget(lbNFuncionarios);
    sl->addSpacing(20);
    sl->addWidget(label(status, "lbTitDataAp", QStringLiteral("Período de Apontamento :")));
    sl->addWidget(lbDataAp);
    sl->addSpacing(20);
    sl->addWidget(label(status, "lbTitUsuario", QStringLiteral("Usuário :")));
    sl->addWidget(lbUsuario);
    sl->addSpacing(20);
    sl->addWidget(label(status, "lbTitDatabase", QStringLiteral("Banco de Dados :")));
    sl->addWidget(lbDatabase);
    sl->addStretch(1);
    return status;
}

QWidget* TfrmPrincipal::criarPainelFuncionarios(QWidget* parent)
{
    auto* painel = new QWidget(parent);
    painel->setObjectName(QStringLiteral("pnFuncionarios"));
    auto* ll = new QVBoxLayout(painel);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->setSpacing(2);
    tvDeptos = new QTreeWidget(painel);
    tvDeptos->setObjectName(QStringLiteral("tvDeptos"));
    tvDeptos->setHeaderHidden(true);
    tvDeptos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvDeptos->setContextMenuPolicy(Qt::CustomContextMenu);
    ll->addWidget(tvDeptos, 2);
    pnPesquisar = new QWidget(painel);
    pnPesquisar->setObjectName(QStringLiteral("pnPesquisar"));
    auto* pl = new QHBoxLayout(pnPesquisar);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->addWidget(label(pnPesquisar, "lbPesquisar", QStringLiteral("Pesquisar:")));
    edPesquisar = new TWComboBox(pnPesquisar);
    edPesquisar->setObjectName(QStringLiteral("edPesquisar"));
    edPesquisar->setGetValueFrom(TWComboBox::vfITEMS);
    edPesquisar->setAcceptValuesNotInCombo(true);
    pl->addWidget(edPesquisar, 1);
    ll->addWidget(pnPesquisar);
    sgFuncionarios = new TGradeFuncionarios(painel);
    sgFuncionarios->setObjectName(QStringLiteral("sgFuncionarios"));
    sgFuncionarios->setSelectionMode(QAbstractItemView::ExtendedSelection);
    sgFuncionarios->setDefaultRowHeight(38);
    sgFuncionarios->setFixedRows(0);
    sgFuncionarios->DrawVerticalLine = false;
    sgFuncionarios->SaveColumns = false;
    sgFuncionarios->setContextMenuPolicy(Qt::CustomContextMenu);
    sgFuncionarios->OnValidateSelection = [this](int row) { return sgFuncionarios->Funcionario(row) > 0; };
    sgFuncionarios->OnDrawCell = [this](QPainter* p, int col, int row, QRect& r) {
        desenharFuncionario(p, col, row, r);
    };
    ll->addWidget(sgFuncionarios, 3);
    connect(tvDeptos, &QTreeWidget::itemClicked, this, [this] { GuardedCall([this] { tvDeptosClick(); }); });
    connect(sgFuncionarios, &TWStringGrid::OnAfterSelectRow, this,
            [this] { GuardedCall([this] { sgFuncionariosAfterSelectRow(); }); });
    return painel;
}

QWidget* TfrmPrincipal::criarCabecalhoFuncionario(QWidget* parent)
{
    lbTitulo = new QWidget(parent);
    lbTitulo->setObjectName(QStringLiteral("lbTitulo"));
    lbTitulo->setAutoFillBackground(true);
    lbTitulo->setStyleSheet(QStringLiteral("#lbTitulo { background: white; }"));
    auto* hl = new QHBoxLayout(lbTitulo);
    auto* names = new QVBoxLayout;
    auto* nameRow = new QHBoxLayout;
    lbNome = label(lbTitulo, "lbNome");
    QFont big = lbNome->font();
    big.setPixelSize(24);
    big.setWeight(QFont::Light);
    lbNome->setFont(big);
    lbNome->setCursor(Qt::PointingHandCursor);
    // A click on the employee's name opens his properties (not on a date heading).
    lbNome->installEventFilter(new TClickFilter(lbNome, [] {
        const TSelecaoAtual& atual = SelecaoAtual();
        if (atual.Funcionario().Id > 0 && !atual.ModoData())
            GuardedCall([&atual] {
                TListaFuncionarios list;
                DadosFuncionario(ConexaoAtual(), list, atual.Funcionario().Id);
                SessaoAtual().Abrir(QStringLiteral("AbrirPropFuncionario"), argsFuncionarios(list));
            });
    }));
    lbAdmDem = label(lbTitulo, "lbAdmDem");
    lbAdmDem->setStyleSheet(QStringLiteral("color: grey;"));
    nameRow->addWidget(lbNome);
    nameRow->addSpacing(5);
    nameRow->addWidget(lbAdmDem);
    nameRow->addStretch(1);
    names->addLayout(nameRow);
    lbFuncCargo = label(lbTitulo, "lbFuncCargo");
    lbFuncDepto = label(lbTitulo, "lbFuncDepto");
    names->addWidget(lbFuncCargo);
    names->addWidget(lbFuncDepto);
    hl->addLayout(names, 1);
    auto total = [this](const char* title, const char* name, const char* color) {
        auto* box = new QVBoxLayout;
        box->addWidget(label(lbTitulo, "", QString::fromUtf8(title)));
        QLabel* l = label(lbTitulo, name);
        l->setStyleSheet(QStringLiteral("color: %1; font-size: 14pt;").arg(QLatin1String(color)));
        box->addWidget(l);
        return std::pair<QVBoxLayout*, QLabel*>{box, l};
    };
    auto [b1, l1] = total("Horas Extras", "lbExtras", "green");
    auto [b2, l2] = total("Descontos", "lbDescontos", "red");
    auto [b3, l3] = total("Faltas", "lbFaltas", "red");
    lbExtras = l1;
    lbDescontos = l2;
    lbFaltas = l3;
    hl->addLayout(b1);
    hl->addLayout(b2);
    hl->addLayout(b3);
    imFoto = label(lbTitulo, "imFoto", QStringLiteral("sem foto"));
    imFoto->setFixedSize(77, 77);
    imFoto->setAlignment(Qt::AlignCenter);
    imFoto->setScaledContents(true);
    imFoto->setStyleSheet(QStringLiteral("color: grey; border: 1px solid #c0c0c0;"));
    hl->addWidget(imFoto);
    return lbTitulo;
}

QWidget* TfrmPrincipal::criarCabecalhoData(QWidget* parent)
{
    lbData = new QWidget(parent);
    lbData->setObjectName(QStringLiteral("lbData"));
    lbData->setStyleSheet(QStringLiteral("#lbData { background: rgb(110,140,210); }"));
    lbData->setAutoFillBackground(true);
    auto* dl = new QHBoxLayout(lbData);
    lbTitData = label(lbData, "lbTitData");
    QFont df = lbTitData->font();
    df.setPixelSize(16);
    df.setWeight(QFont::Light);
    lbTitData->setFont(df);
    lbTitData->setStyleSheet(QStringLiteral("color: white;"));
    dl->addWidget(lbTitData);
    return lbData;
}

QWidget* TfrmPrincipal::criarPaginas(QWidget* parent)
{
    pcPrincipal = new QStackedWidget(parent);
    pcPrincipal->setObjectName(QStringLiteral("pcPrincipal"));
    pcPrincipal->addWidget(criarPaginaApontamento(pcPrincipal));
    HTMLViewer1 = new QTextBrowser(pcPrincipal);
    HTMLViewer1->setObjectName(QStringLiteral("HTMLViewer1"));
    HTMLViewer1->setFrameShape(QFrame::NoFrame);
    pcPrincipal->addWidget(HTMLViewer1);
    return pcPrincipal;
}

QWidget* TfrmPrincipal::criarPaginaApontamento(QWidget* parent)
{
    pnAponta = new QWidget(parent);
    pnAponta->setObjectName(QStringLiteral("pnAponta"));
    pnAponta->setStyleSheet(QStringLiteral("#pnAponta { background: white; }"));
    pnAponta->setAutoFillBackground(true);
    auto* al = new QVBoxLayout(pnAponta);
    al->setContentsMargins(0, 0, 0, 0);
    pnPesquisarFuncData = new QWidget(pnAponta);
    pnPesquisarFuncData->setObjectName(QStringLiteral("pnPesquisarFuncData"));
    auto* sl2 = new QHBoxLayout(pnPesquisarFuncData);
    edPesquisarFuncData = new QLineEdit(pnPesquisarFuncData);
    edPesquisarFuncData->setObjectName(QStringLiteral("edPesquisarFuncData"));
    sl2->addWidget(edPesquisarFuncData, 1);
    auto* btProximo = new QPushButton(QStringLiteral("Localizar Próximo"), pnPesquisarFuncData);
    btProximo->setObjectName(QStringLiteral("btLocalizarProximo"));
    auto* btInicio = new QPushButton(QStringLiteral("Localizar do Início"), pnPesquisarFuncData);
    btInicio->setObjectName(QStringLiteral("btLocalizarInicio"));
    sl2->addWidget(btProximo);
    sl2->addWidget(btInicio);
    connect(btProximo, &QPushButton::clicked, this, [this] { GuardedCall([this] { LocalizarFuncData(false); }); });
    connect(btInicio, &QPushButton::clicked, this, [this] { GuardedCall([this] { LocalizarFuncData(true); }); });
    connect(edPesquisarFuncData, &QLineEdit::returnPressed, this,
            [this] { GuardedCall([this] { LocalizarFuncData(false); }); });
    pnPesquisarFuncData->hide();
    al->addWidget(pnPesquisarFuncData);
    sgAponta = new TPunchGrid(pnAponta);
    sgAponta->setSelectionMode(QAbstractItemView::ExtendedSelection);
    sgAponta->setContextMenuPolicy(Qt::CustomContextMenu);
    sgAponta->ConfigurarColunas(&m_registro);
    connect(sgAponta, &TWStringGrid::OnAfterSelectRow, this,
            [this] { GuardedCall([this] { sgApontaAfterSelectRow(); }); });
    connect(sgAponta, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        const QPoint global = sgAponta->viewport()->mapToGlobal(p);
        GuardedCall([this, p, global] {
            selecionarLinhaDoClique(sgAponta, p);
            pmApontaAbrir(global);
        });
    });
    al->addWidget(sgAponta, 1);
    return pnAponta;
}

void TfrmPrincipal::criarTemporizadorAviso()
{
    timerAviso = new QTimer(this);
    timerAviso->setObjectName(QStringLiteral("timerAviso"));
    timerAviso->setSingleShot(true);
    timerAviso->setInterval(3000);
    connect(timerAviso, &QTimer::timeout, this, [this] { GuardedCall([this] { timerAvisoTimer(); }); });
}

void TfrmPrincipal::WLogin1Initialize() { RegisterLoginFuncoes(m_login); }

void TfrmPrincipal::FormCreate()
{
    SetMainForm(this);
    // Every window keeps its placement and control values in the main window's settings store.
    SetMainRegistry(&m_registro);
    SetApplicationErrorHandler(&TfrmPrincipal::TraduzirExcecao);
    // no employee or day is looked at yet (the department stays until the tree is read)
    SelecaoAtual().setFuncionario({});
    SelecaoAtual().setDia({});
    lbNFuncionarios->clear();
    edFuncionarios->setItems(OpFuncItems.Ler(m_registro));
    edFuncionarios->setItemsValues(OpFuncItemsValues.Ler(m_registro));
    // the recent employees' departments by key; an older list's "key;code;name" is read once and
    // written back as the key
    const QStringList trabalho = OpFuncItemsWork.Ler(m_registro), departamentos = DepartamentosRecentes(trabalho);
    edFuncionarios->setItemsWork(departamentos);
    if (departamentos != trabalho)
        OpFuncItemsWork.Gravar(m_registro, departamentos);
    edPesquisar->setItems(OpPesquisas.Ler(m_registro));

    TWorkingContext& ctx = WorkingContext();
    m_opcoes.Agrupamento = OpAgrupamento.Ler(m_registro);
    m_opcoes.Classificacao = OpClassificacao.Ler(m_registro);
    m_opcoes.CampoFunc1 = OpCampoFunc1.Ler(m_registro);
    if (m_opcoes.CampoFunc1 < 0 || m_opcoes.CampoFunc1 > 7)
        m_opcoes.CampoFunc1 = 0;
    m_opcoes.PendentesVermelho = OpPendentesVermelho.Ler(m_registro);
    m_opcoes.LarguraPainel = OpLarguraPainel.Ler(m_registro);
    m_opcoes.ExibirPreAssinaladas = OpExibirPreAssinaladas.Ler(m_registro);
    ctx.DestacarExtras = OpDestacarExtras.Ler(m_registro);
    ctx.DestacarAtrasos = OpDestacarAtrasos.Ler(m_registro);
    marcarOpcao("FuncAgrupamento", 4, m_opcoes.Agrupamento);
    marcarOpcao("FuncClassificacao", 2, m_opcoes.Classificacao);
    marcarOpcao("ExibirCampoFunc1", 8, m_opcoes.CampoFunc1);
    acao("acPendentesVermelho")->setChecked(m_opcoes.PendentesVermelho);
    acao("acExibirPreAssinaladas")->setChecked(m_opcoes.ExibirPreAssinaladas);
    acao("acDestacarExtras")->setChecked(ctx.DestacarExtras);
    acao("acDestacarAtrasos")->setChecked(ctx.DestacarAtrasos);
    Splitter1->setSizes({m_opcoes.LarguraPainel, width() - m_opcoes.LarguraPainel});
    acao("acCalendarioHorarios")->setVisible(true);
    habilitarComandosFuncionario(false);
    habilitarComandosSelecao();
    HabilitarEnderecos();
}

void TfrmPrincipal::FormDestroy()
{
    // the list is the workstation's: what this login could not see goes back after his own
    QStringList itens = edFuncionarios->items(), valores = edFuncionarios->itemsValues(),
                trabalho = edFuncionarios->itemsWork();
    for (qsizetype i = 0; i < m_recentesOcultos[1].size() && valores.size() < 10; ++i) {
        itens << m_recentesOcultos[0].value(i);
        valores << m_recentesOcultos[1].value(i);
        trabalho << m_recentesOcultos[2].value(i);
    }
    OpFuncItems.Gravar(m_registro, itens);
    OpFuncItemsValues.Gravar(m_registro, valores);
    OpFuncItemsWork.Gravar(m_registro, trabalho);
    OpPesquisas.Gravar(m_registro, edPesquisar->items());
}

void TfrmPrincipal::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    if (!m_shown && !e->spontaneous()) {
        m_shown = true;
        GuardedCall([this] { FormShow(); });
    }
}

void TfrmPrincipal::FormShow()
{
    if (DM() && DM()->Conn.isOpen())
        AtualizarTudo();
    if (OpAvisoNumero.Ler(m_registro) < NumeroAvisoAtual)
        OpNaoExibirAviso.Gravar(m_registro, QStringLiteral("0"));
    if (OpNaoExibirAviso.Ler(m_registro) != QLatin1String("1"))
        timerAviso->start();
}

void TfrmPrincipal::timerAvisoTimer()
{
    timerAviso->stop();
    SessaoAtual().Abrir(QStringLiteral("AbrirAviso"));
}

void TfrmPrincipal::TraduzirExcecao(const QString& message) { ShowError(TraduzirExcecaoAtual(message), false); }

void TfrmPrincipal::WLogin1AfterLogin()
{
    TDM* dm = DM();
    if (dm) {
        m_login.Connection = &dm->Conn;
        SelecionarGrupoAtivo(dm->Conn, m_login);
        dm->AfterGroupChange();
        dm->OnPeriodLabel = [this](const QString& text) { lbDataAp->setText(text); };
        // Told once the command that met the reopened connection has ended, not in the middle of it.
        dm->Conn.setOnReconnect(
            [this](const QString& notice) { QTimer::singleShot(0, this, [notice] { ShowMessageFocus(notice); }); });
        dm->LoadApontamentoPeriod();
    }
    filtrarRecentes();
    lbUsuario->setText(m_login.UserName);
    lbDatabase->setText(m_login.Database);
    HabilitarDireitos();
}

void TfrmPrincipal::filtrarRecentes()
{
    QStringList itens = edFuncionarios->items(), valores = edFuncionarios->itemsValues(),
                trabalho = edFuncionarios->itemsWork();
    // those another login left aside are offered again to a login that may reach them
    for (qsizetype i = 0; i < m_recentesOcultos[1].size(); ++i) {
        itens << m_recentesOcultos[0].value(i);
        valores << m_recentesOcultos[1].value(i);
        trabalho << m_recentesOcultos[2].value(i);
    }
    for (QStringList& l : m_recentesOcultos)
        l.clear();
    QStringList visiveis[3];
    TDM* dm = DM();
    const bool todos = m_login.DepartmentId <= 0 || !dm || !dm->Conn.isOpen();
    for (qsizetype i = 0; i < valores.size(); ++i) {
        bool permitido = todos;
        if (!permitido) {
            // the employee's department as stored; for one gone, the one the list kept
            const PgResult r = dm->Conn.exec(
                QStringLiteral("SELECT dbo.fn_departamentopertencente(coalesce((SELECT func_empresa FROM "
                               "dbo.funcionarios WHERE func_ind = $1), $2), $3)"),
                {valores[i].trimmed().toInt(), trabalho.value(i).trimmed().toInt(), m_login.DepartmentId});
            permitido = !r.isEmpty() && r.value(0, 0).toInt() == 1;
        }
        QStringList* destino = permitido ? visiveis : m_recentesOcultos;
        destino[0] << itens.value(i);
        destino[1] << valores[i];
        destino[2] << trabalho.value(i);
    }
    if (visiveis[1] != edFuncionarios->itemsValues() || visiveis[0] != edFuncionarios->items()) {
        edFuncionarios->setItems(visiveis[0]);
        edFuncionarios->setItemsValues(visiveis[1]);
        edFuncionarios->setItemsWork(visiveis[2]);
        edFuncionarios->setText(QString());
    }
}

void TfrmPrincipal::AtualizarTudo()
{
    CarregarDepartamentos();
    tvDeptosClick();
    CarregarRelatoriosPersonalizados();
    AtualizarBotaoTerminal();
}

void TfrmPrincipal::CarregarDepartamentos()
{
    // a user bound to a department opens nothing above or beside it
    CarregarArvoreDepartamentos(ConexaoAtual(), WorkingContext().GrupoAtivo.Id, tvDeptos, m_login.DepartmentId);
}

void TfrmPrincipal::seguirSelecao()
{
    const TSelecaoAtual* atual = &SelecaoAtual();
    connect(atual, &TSelecaoAtual::departamentoAlterado, this, [this] { legendasDepartamento(); });
    connect(atual, &TSelecaoAtual::funcionarioAlterado, this,
            [this] { GuardedCall([this] { funcionarioAlterado(); }); });
    connect(atual, &TSelecaoAtual::diaAlterado, this, [this] { GuardedCall([this] { diaAlterado(); }); });
}

void TfrmPrincipal::funcionarioAlterado()
{
    const TSelecaoAtual& atual = SelecaoAtual();
    const int funcionario = atual.Funcionario().Id;
    // none (a department page), or the employee of a date-mode row: the grid shows what it shows
    if (funcionario <= 0 || atual.ModoData())
        return;
    ExibirFuncionario();
    // the list shows him selected when it lists him
    const QList<int> linhas = sgFuncionarios->Selection();
    if (linhas.size() == 1 && sgFuncionarios->Funcionario(linhas.first()) == funcionario)
        return;
    m_carregando = true;
    SelecionarFuncionarioGrid(sgFuncionarios, funcionario);
    m_carregando = false;
}

void TfrmPrincipal::diaAlterado()
{
    if (SelecaoAtual().ModoData())
        ExibirDia();
}

void TfrmPrincipal::tvDeptosClick()
{
    TSelecaoAtual& atual = SelecaoAtual();
    QTreeWidgetItem* item = tvDeptos->currentItem();
    atual.setDepartamento({item ? DepartamentoSelecionadoNaArvore(tvDeptos) : 0, item ? item->text(0) : QString()});
    atual.setFuncionario({});
    pcPrincipal->setCurrentWidget(HTMLViewer1);
    lbTitulo->hide();
    lbData->hide();
    ExibirDepartamentoHtml(HTMLViewer1, atual.Departamento());
    acao("acDesconsiderarExtras")->setVisible(false);
    acao("acDesconsiderarQualquerExtra")->setVisible(false);
    habilitarComandosFuncionario(false);
    CarregarFuncionarios();
}

void TfrmPrincipal::legendasDepartamento()
{
    // a "&" of the name is no shortcut key
    const QString rotulo = TextoComoRotulo(SelecaoAtual().Departamento().Nome);
    acao("acNovoDepto")->setText(QStringLiteral("Novo Departamento em ") + rotulo);
    acao("acPropDepto")->setText(QStringLiteral("Propriedades de ") + rotulo);
    acao("acExcluirDepto")->setText(QStringLiteral("Excluir ") + rotulo);
    acao("acProcessarDepto")->setText(QStringLiteral("Reprocessar ") + rotulo);
}

QString TfrmPrincipal::TextoContagem(int n)
{
    if (n <= 0)
        return QStringLiteral("Nenhum funcionário");
    if (n == 1)
        return QStringLiteral("1 funcionário");
    return QString::number(n) + QStringLiteral(" funcionários");
}

void TfrmPrincipal::CarregarFuncionarios()
{
    if (!DM())
        return;
    const QString search = !pnPesquisar->isHidden() ? edPesquisar->text().trimmed() : QString();
    m_carregando = true;
    const int n = CarregarGradeFuncionarios(ConexaoAtual(), m_login, SelecaoAtual().Departamento().Id, sgFuncionarios,
                                            m_opcoes.Classificacao, m_opcoes.Agrupamento, search);
    m_carregando = false;
    ajustarColunasFuncionarios();
    lbNFuncionarios->setText(TextoContagem(n));
    habilitarComandosSelecao();
}

void TfrmPrincipal::habilitarComandosSelecao()
{
    // Commands that delete work on the selected employees only: without one they are off.
    const bool algum = !sgFuncionarios->Selecionados().isEmpty();
    for (const char* n : {"acExcluirFunc", "acApagarBcoAnterior", "acApagarBcoTodos"})
        HabilitarComando(acao(QString::fromLatin1(n)), algum,
                         QStringLiteral("Selecione um ou mais funcionários na lista"));
}

void TfrmPrincipal::ajustarColunasFuncionarios()
{
    sgFuncionarios->setFixedRows(0);
    const int w = sgFuncionarios->viewport()->width();
    for (int c = 0; c < sgFuncionarios->ColCount(); ++c)
        sgFuncionarios->setColumnHidden(c, c != TGradeFuncionarios::colNome);
    sgFuncionarios->setColWidths(TGradeFuncionarios::colNome, qMax(w, 100));
    for (int r = 0; r < sgFuncionarios->RowCount(); ++r)
        sgFuncionarios->setRowHeights(r, sgFuncionarios->RowKind(r) == TWRowKind::Data ? 38 : 22);
}

void TfrmPrincipal::SelecionarFuncionarios(const TListaFuncionarios& entries)
{
    sgFuncionarios->Selecionar(IdsFuncionarios(entries));
}

void TfrmPrincipal::recarregarFuncionariosMantendoSelecao()
{
    const QList<int> selecionados = IdsFuncionarios(sgFuncionarios->Selecionados());
    CarregarFuncionarios();
    m_carregando = true;
    sgFuncionarios->Selecionar(selecionados);
    m_carregando = false;
}

void TfrmPrincipal::habilitarComandosFuncionario(bool on)
{
    for (const char* n : {"acRegistro", "acCalendarioHorarios", "acBcoHoras", "acHistorico", "acVariaveisFunc",
                          "acJustificativasFunc", "acTodasMarcacoes", "acMarcacoesIncluidas"}) {
        QAction* a = acao(QString::fromLatin1(n));
        if (a->property("pronto").toBool())
            HabilitarComando(a, on, QStringLiteral("Selecione um funcionário na lista"));
        a->setProperty("funcionario", on);
    }
}

void TfrmPrincipal::sgFuncionariosAfterSelectRow()
{
    habilitarComandosSelecao();
    if (m_carregando || sgFuncionarios->SelectedCount() > 1)
        return;
    const int row = sgFuncionarios->SelectedCount() == 1 ? sgFuncionarios->Selection().first() : -1;
    const TItemFuncionario item = sgFuncionarios->Linha(row).Funcionario;
    const bool tem = item.Id > 0;
    habilitarComandosFuncionario(tem);
    if (!tem) {
        tvDeptosClick();
        return;
    }
    mostrarPeriodo(item);
}

namespace {
// The texts of an employee's item as the header and the recent list show them.
TItemFuncionario aparado(TItemFuncionario f)
{
    f.Nome = f.Nome.trimmed();
    f.Cargo = f.Cargo.trimmed();
    f.DepartamentoCodigo = f.DepartamentoCodigo.trimmed();
    f.DepartamentoNome = f.DepartamentoNome.trimmed();
    return f;
}
}  // namespace

void TfrmPrincipal::mostrarPeriodo(const TItemFuncionario& item)
{
    const TItemFuncionario f = aparado(item);
    TSelecaoAtual& atual = SelecaoAtual();
    atual.setDia({});
    edDataAp->setText(QString());
    ComboRecentesFuncionario(edFuncionarios, f);
    atual.setFuncionario(f);  // his period is shown
}

TItemFuncionario TfrmPrincipal::funcionarioDaLinha(int funcionario, const QString& nome) const
{
    if (const int row = sgFuncionarios->LinhaDoFuncionario(funcionario); row >= 0)
        return aparado(sgFuncionarios->Linha(row).Funcionario);
    TItemFuncionario f = ListaFuncionariosPorChave(ConexaoAtual(), {funcionario}).value(0);
    if (f.Id <= 0) {
        f.Id = funcionario;
        f.Nome = nome;
    }
    return f;
}

void TfrmPrincipal::edFuncionariosChange()
{
    const int i = edFuncionarios->itemIndex();
    if (i < 0 || i >= edFuncionarios->itemsValues().size())
        return;
    // the employee as stored now, by his key; as the list kept him when he is gone
    const int funcionario = edFuncionarios->itemsValues().value(i).toInt();
    TItemFuncionario f = ListaFuncionariosPorChave(ConexaoAtual(), {funcionario}).value(0);
    if (f.Id <= 0) {
        PgConnection& conn = ConexaoAtual();
        f.Id = funcionario;
        f.Nome = edFuncionarios->items().value(i);
        f.DepartamentoId = edFuncionarios->itemsWork().value(i).toInt();
        f.DepartamentoCodigo = CodigoDepartamento(conn, f.DepartamentoId);
        f.DepartamentoNome = NomeDepartamento(conn, f.DepartamentoId);
    }
    TSelecaoAtual& atual = SelecaoAtual();
    atual.setDia({});
    atual.setFuncionario(aparado(f));  // his period is shown, his row of the list selected
}

void TfrmPrincipal::edPesquisarEnter()
{
    ComboRecentesTexto(edPesquisar);
    edPesquisar->selectAll();
    CarregarFuncionarios();
}

void TfrmPrincipal::edDataApChange()
{
    const QDate d = edDataAp->date();
    if (!d.isValid())
        return;
    SelecaoAtual().setDia(d);  // the department's day is shown
}

QString TfrmPrincipal::TextoAdmDem(const QDate& adm, const QDate& dem, const QDate& dataAp1, const QDate& dataAp2)
{
    QString s;
    if (adm.isValid() && (!dataAp1.isValid() || adm >= dataAp1))
        s = QStringLiteral("admitido em ") + adm.toString(QStringLiteral("dd/MM/yyyy"));
    if (dem.isValid() && (!dataAp2.isValid() || dem <= dataAp2)) {
        if (!s.isEmpty())
            s += QLatin1Char(' ');
        s += QStringLiteral("demitido em ") + dem.toString(QStringLiteral("dd/MM/yyyy"));
    }
    return s;
}

void TfrmPrincipal::ExibirFuncionario()
{
    const TWorkingContext& ctx = WorkingContext();
    PgConnection& conn = ConexaoAtual();
    const TItemFuncionario f = SelecaoAtual().Funcionario();
    habilitarComandosFuncionario(f.Id != 0);
    // Nothing of the employee shown before stays under this name when a query below fails.
    sgAponta->Esvaziar();
    for (QLabel* l : {lbFuncCargo, lbFuncDepto, lbAdmDem, lbExtras, lbDescontos, lbFaltas})
        l->clear();
    imFoto->setPixmap(QPixmap());
    lbNome->setText(f.Nome);
    lbFuncCargo->setText(CargoFuncionario(conn, f.Id));
    lbFuncDepto->setText(f.DepartamentoNome);
    lbAdmDem->setText(
        TextoAdmDem(AdmissaoFuncionario(conn, f.Id), DemissaoFuncionario(conn, f.Id), ctx.DataAp1, ctx.DataAp2));
    const bool periodo = ctx.DataAp1.isValid();
    for (QLabel* l : {lbExtras, lbDescontos, lbFaltas})
        l->setVisible(periodo);
    if (periodo)
        ExibirResumoResultados();
    acao("acDesconsiderarExtras")->setVisible(periodo);
    acao("acDesconsiderarQualquerExtra")->setVisible(periodo);
    if (periodo && acao("acModoApontamento")->isChecked()) {
        pcPrincipal->setCurrentWidget(pnAponta);
        AtualizarApontamento();
    } else if (periodo) {
        pcPrincipal->setCurrentWidget(HTMLViewer1);
        ExibirResultadosHtml(HTMLViewer1, conn, f.Id, ctx.DataAp1, ctx.DataAp2);
    } else {
        pcPrincipal->setCurrentWidget(HTMLViewer1);
        ExibirMensagemHtml(HTMLViewer1, QStringLiteral("Apontamento não definido"));
    }
    CarregarFotoFuncionario(conn, f.Id, imFoto);
    if (!imFoto->pixmap().isNull())
        imFoto->setText(QString());
    else
        imFoto->setText(QStringLiteral("sem foto"));
    lbTitulo->show();
    lbData->hide();
}

void TfrmPrincipal::ExibirDia(const TListaFuncionarios& entries)
{
    const TWorkingContext& ctx = WorkingContext();
    const QDate d = SelecaoAtual().Dia();
    sgAponta->Esvaziar();  // no row of the date shown before stays under this one's heading
    lbNome->setText(d.toString(QStringLiteral("dd/MM/yyyy")));
    lbTitData->setText(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(d, QLocale::LongFormat));
    lbFuncCargo->clear();
    lbFuncDepto->clear();
    if (ctx.DataAp1.isValid() && (d < ctx.DataAp1 || d > ctx.DataAp2)) {
        const QString f = QStringLiteral("dd/MM/yyyy");
        pcPrincipal->setCurrentWidget(HTMLViewer1);
        ExibirMensagemHtml(HTMLViewer1, QStringLiteral("A data %1 está fora do período de apontamento aberto (%2 a %3)")
                                            .arg(d.toString(f), ctx.DataAp1.toString(f), ctx.DataAp2.toString(f)));
        lbData->show();
        lbTitulo->hide();
        return;
    }
    pcPrincipal->setCurrentWidget(pnAponta);
    AtualizarApontamento(entries);
    lbData->show();
    lbTitulo->hide();
}

void TfrmPrincipal::AtualizarApontamento(const TListaFuncionarios& entries)
{
    const TWorkingContext& ctx = WorkingContext();
    const TSelecaoAtual& atual = SelecaoAtual();
    const bool data = atual.ModoData();
    pnPesquisarFuncData->setVisible(data);
    acao("acDesconsiderarQualquerExtra")->setVisible(!data && ctx.DataAp1.isValid());
    if (!ctx.DataAp1.isValid())
        return;  // no open period: the grid keeps its rows
    sgAponta->DestacarExtras = ctx.DestacarExtras;
    sgAponta->DestacarAtrasos = ctx.DestacarAtrasos;
    if (data)
        sgAponta->FillDate(ConexaoAtual(), atual.Departamento().Id, atual.Dia());
    else
        sgAponta->FillEmployee(ConexaoAtual(), atual.Funcionario().Id, ctx.DataAp1, ctx.DataAp2,
                               m_opcoes.ExibirPreAssinaladas);
    if (!entries.isEmpty()) {
        const QList<int> ids = IdsFuncionarios(entries);
        const QSet<int> keys(ids.begin(), ids.end());
        sgAponta->ClearSelection();
        for (int r = sgAponta->FixedRows(); r < sgAponta->RowCount(); ++r)
            if (const int f = sgAponta->Funcionario(r); f > 0 && keys.contains(f))
                sgAponta->AddRowToSelection(r);
    }
    if (sgAponta->SelectedCount() > 0 || data)
        sgApontaAfterSelectRow();
    else
        m_grade->SemSelecao();  // nothing selected yet: the observation commands wait for a row
}

void TfrmPrincipal::AtualizarAposImportacao()
{
    const TSelecaoAtual& atual = SelecaoAtual();
    if (pcPrincipal->currentWidget() != pnAponta && lbTitulo->isHidden())
        return;  // a department page: nothing of the import on screen
    if (atual.ModoData())
        ExibirDia();
    else if (atual.Funcionario().Id > 0)
        ExibirFuncionario();
}

void TfrmPrincipal::TabelaAlterada(const QString& tabela, const QVariant& chave)
{
    if (!DM())
        return;  // nothing loaded to refresh
    if (tabela == TabelaFuncionarios) {
        CarregarFuncionarios();
        // the employee window's save names whom it saved: they become the selection
        if (chave.typeId() == QMetaType::QVariantList) {
            QList<int> ids;
            for (const QVariant& k : chave.toList())
                ids << k.toInt();
            SelecionarFuncionarios(ListaFuncionariosPorChave(DM()->Conn, ids));
        }
    } else if (tabela == TabelaDepartamentos) {
        CarregarDepartamentos();
        // the department shown may be gone or renamed: the pane and the commands follow the tree
        TSelecaoAtual& atual = SelecaoAtual();
        const QTreeWidgetItem* item = tvDeptos->currentItem();
        if ((item ? DepartamentoSelecionadoNaArvore(tvDeptos) : 0) != atual.Departamento().Id) {
            tvDeptosClick();
        } else if (item && item->text(0) != atual.Departamento().Nome) {
            atual.setDepartamento({atual.Departamento().Id, item->text(0)});  // the commands follow its name
            if (pcPrincipal->currentWidget() == HTMLViewer1 && lbTitulo->isHidden() && lbData->isHidden())
                ExibirDepartamentoHtml(HTMLViewer1, atual.Departamento());
        }
    } else if (tabela == TabelaPeriodos)
        tvDeptosClick();  // the current employee of the old period goes: his department again
    else if (tabela == TabelaRelatorios)
        CarregarRelatoriosPersonalizados();
    else if (TabelasApontamento.contains(tabela) || tabela == TabelaCalculo) {
        if (tabela == TabelaCalculo)
            recarregarFuncionariosMantendoSelecao();
        if (pcPrincipal->currentWidget() != pnAponta && lbTitulo->isHidden())
            return;  // a department page: nothing of the days on screen
        if (!SelecaoAtual().ModoData()) {
            ExibirFuncionario();
            return;
        }
        // the rows of the date keep their selection
        TListaFuncionarios selecionados;
        for (int row : sgAponta->Selection())
            if (const int f = sgAponta->Funcionario(row); f > 0)
                selecionados << ItemFuncionario(QString(), QString(), QString(), f, 0, QString());
        ExibirDia(selecionados);
    }
}

TSelecao TfrmPrincipal::Selecao() const
{
    const TSelecaoAtual& atual = SelecaoAtual();
    TSelecao s;
    LerGrade(*sgAponta, s);
    s.Lista = sgFuncionarios->Selecionados();
    s.Dia = atual.Dia();
    s.Atual = atual.Funcionario();
    return s;
}

void TfrmPrincipal::sgApontaAfterSelectRow()
{
    // date mode: the first selected row's employee becomes the current one, with all of his item
    if (sgAponta->DateMode() && !sgAponta->Selection().isEmpty()) {
        const int row = sgAponta->Selection().first();
        const int funcionario = sgAponta->Funcionario(row);
        if (funcionario != SelecaoAtual().Funcionario().Id)
            SelecaoAtual().setFuncionario(
                funcionarioDaLinha(funcionario, sgAponta->Cells(TPunchGrid::colNome, row).trimmed()));
    }
    m_grade->SelecaoAlterada(Selecao());
}

bool TfrmPrincipal::pmApontaAbrir(const QPoint& globalPos)
{
    m_grade->VerificarMenu();
    pmApontaPrepare();
    pmAponta->popup(globalPos);
    return true;
}

void TfrmPrincipal::pmApontaPrepare()
{
    const TSelecao s = Selecao();
    m_grade->PrepararMenu(s);
    QAction* ir = acao("acApIrPara");
    ir->setVisible(s.ModoData);
    ir->setText(QStringLiteral("Ir para ") +
                (s.Selecionadas.isEmpty() ? QString() : TextoComoRotulo(s.Primeira().Nome)));
    acao("mnApBancoHoras")->setVisible(!s.Selecionadas.isEmpty());
}

void TfrmPrincipal::LocalizarFuncData(bool doInicio)
{
    const QString text = edPesquisarFuncData->text().trimmed();
    if (text.isEmpty())
        return;
    if (doInicio)
        sgAponta->ClearSelection();
    sgAponta->FindText(TPunchGrid::colNome, text, true);
}

void TfrmPrincipal::IrPara(int funcionario, const QDate& dia)
{
    if (funcionario <= 0)
        return;
    if (const int listRow = sgFuncionarios->LinhaDoFuncionario(funcionario); listRow >= 0) {
        sgFuncionarios->SelectRow(listRow);  // shows the employee's period
    } else {
        // an employee of a sub-department the list does not show: the same view without the list row
        TItemFuncionario item = ListaFuncionariosPorChave(ConexaoAtual(), {funcionario}).value(0);
        item.Id = funcionario;
        mostrarPeriodo(item);
    }
    if (sgAponta->DateMode())
        return;
    for (int r = sgAponta->FixedRows(); r < sgAponta->RowCount(); ++r)
        if (const TPunchGrid::TLinha& l = sgAponta->Linha(r); l.Tipo == TPunchGrid::tpDia && l.Data == dia) {
            sgAponta->SelectRow(r);
            break;
        }
}

void TfrmPrincipal::HabilitarDireitos()
{
    m_direitosAplicados = true;
    for (QAction* a : std::as_const(m_acoes))
        AplicarDireitosComando(a, m_login);
    for (QAction* a : mnPersonalizados->actions())
        AplicarDireitosComando(a, m_login);
}

void ImprimirEspelhoPonto(const TListaFuncionarios& funcionarios)
{
    if (funcionarios.isEmpty()) {
        ShowMessageFocus(QStringLiteral("Selecione o(s) funcionário(s) pra impressão."));
        return;
    }
    // the layout chosen for the active group; its launcher prints with the settings read here
    const EspelhoConfig cfg = ReadEspelhoConfig(ConexaoAtual(), WorkingContext().GrupoAtivo.Id);
    QVariantMap args = argsFuncionarios(funcionarios);
    args.insert(QStringLiteral("espelho"), QVariant::fromValue(cfg));
    SessaoAtual().Abrir(cfg.tipo == 2 ? QStringLiteral("AbrirEspelho2") : QStringLiteral("AbrirEspelho"), args);
}

void TfrmPrincipal::ApagarBancoHoras(int tag)
{
    TComandosApontamento comandos = TComandosApontamento(SessaoAtual());
    const QDate inicio = comandos.InicioBancoHoras();
    const QString msg = tag == 1 ? QStringLiteral("Excluir o banco de horas anterior à ") +
                                       inicio.toString(QStringLiteral("dd/MM/yyyy")) +
                                       QStringLiteral(" dos funcionários selecionados?")
                                 : QStringLiteral("Excluir todo o banco de horas dos funcionários selecionados?");
    if (!ShowQuestion(msg))
        return;
    comandos.ApagarBancoHoras(sgFuncionarios->Selecionados(), tag == 1);
    SessaoAtual().Notificador().Alterado(QStringLiteral("dbo.bcohoras"));
}

void TfrmPrincipal::ExcluirFuncionarios()
{
    const QList<int> ids = IdsFuncionarios(sgFuncionarios->Selecionados());
    const bool atualExcluido = ids.contains(SelecaoAtual().Funcionario().Id);
    QSet<QString> chaves;
    for (int id : ids)
        chaves.insert(QString::number(id));
    if (!MarcarExclusaoFuncionarios(ConexaoAtual(), ids))
        return;
    // Nor do the recent employees offer the deleted ones.
    QStringList itens = edFuncionarios->items(), valores = edFuncionarios->itemsValues(),
                trabalho = edFuncionarios->itemsWork();
    for (int i = valores.size() - 1; i >= 0; --i) {
        if (!chaves.contains(valores[i].trimmed()))
            continue;
        valores.removeAt(i);
        if (i < itens.size())
            itens.removeAt(i);
        if (i < trabalho.size())
            trabalho.removeAt(i);
    }
    if (valores.size() != edFuncionarios->itemsValues().size()) {
        edFuncionarios->setItems(itens);
        edFuncionarios->setItemsValues(valores);
        edFuncionarios->setItemsWork(trabalho);
        edFuncionarios->setText(QString());
    }
    SessaoAtual().Notificador().Alterado(TabelaFuncionarios);
    if (atualExcluido && SelecaoAtual().Funcionario().Id > 0)
        tvDeptosClick();  // the deleted employee leaves the right-hand pane too
}

void TfrmPrincipal::AbrirTerminal()
{
    const QString path = GetTerminalProgramPath(ConexaoAtual()).trimmed();
    const QFileInfo fi(path);
    if (path.isEmpty() || !fi.exists()) {
        ShowError(QStringLiteral("O arquivo ") + path + QStringLiteral(" não foi encontrado"), false);
        return;
    }
    // The path is a setting every workstation of the group shares: nothing but a program named
    // in full is run, and never through a shell.
    if (fi.isRelative() || !fi.isFile() || !fi.isExecutable()) {
        ShowError(QStringLiteral("O arquivo ") + path +
                      QStringLiteral(" não é um programa executável informado com o caminho completo"),
                  false);
        return;
    }
    if (!QProcess::startDetached(fi.absoluteFilePath(), {QStringLiteral("USUARIO:") + QString::number(m_login.UserId)}))
        ShowError(QStringLiteral("Não foi possível iniciar o programa ") + path, false);
}

void TfrmPrincipal::ExibirResumoResultados()
{
    const TResumoResultados r = TComandosApontamento(SessaoAtual()).ResumoResultados(SelecaoAtual().Funcionario().Id);
    lbExtras->setText(r.Extras);
    lbDescontos->setText(r.Descontos);
    lbFaltas->setText(r.Faltas);
}

void TfrmPrincipal::CarregarRelatoriosPersonalizados()
{
    mnPersonalizados->clear();
    const QStringList names = NomesRelatoriosPersonalizados(ConexaoAtual(), WorkingContext().GrupoAtivo.Id);
    for (const QString& n : names) {
        QString caption = n.trimmed();
        caption.replace(QLatin1Char('&'), QLatin1String("&&"));  // a name's "&" is no accelerator
        QAction* a = mnPersonalizados->addAction(caption);
        DefinirComando(a, true, Direito::RelatoriosPersonalizados);
        if (m_direitosAplicados)
            AplicarDireitosComando(a, m_login);
        connect(a, &QAction::triggered, this, [this, n, a] {
            GuardedCall([this, &n, a] {
                VerificarDireitosComando(m_login, a);
                ImprimirRelatorioPersonalizado(ConexaoAtual(), this, WorkingContext().GrupoAtivo.Id, n,
                                               PlaceholdersRelatorios(SessaoAtual()));
            });
        });
    }
}

void TfrmPrincipal::AtualizarBotaoTerminal()
{
    WorkingContext().TerminalConfigurado = !GetTerminalProgramPath(ConexaoAtual()).isEmpty();
    acao("acTerminal")->setVisible(WorkingContext().TerminalConfigurado);
}

void TfrmPrincipal::marcarOpcao(const char* prefixo, int quantas, int n)
{
    for (int i = 0; i < quantas; ++i)
        acao(QString::fromLatin1(prefixo) + QString::number(i))->setChecked(i == n);
}

void TfrmPrincipal::setAgrupamento(int n)
{
    OpAgrupamento.Gravar(m_registro, m_opcoes.Agrupamento = n);
    marcarOpcao("FuncAgrupamento", 4, n);
    CarregarFuncionarios();
}

void TfrmPrincipal::setClassificacao(int n)
{
    OpClassificacao.Gravar(m_registro, m_opcoes.Classificacao = n);
    marcarOpcao("FuncClassificacao", 2, n);
    CarregarFuncionarios();
}

void TfrmPrincipal::setCampoFunc1(int n)
{
    OpCampoFunc1.Gravar(m_registro, m_opcoes.CampoFunc1 = n);
    marcarOpcao("ExibirCampoFunc1", 8, n);
    sgFuncionarios->viewport()->update();
}

void TfrmPrincipal::setPendentesVermelho(bool on)
{
    OpPendentesVermelho.Gravar(m_registro, m_opcoes.PendentesVermelho = on);
    acao("acPendentesVermelho")->setChecked(on);
    sgFuncionarios->viewport()->update();
}

QString TfrmPrincipal::SegundaLinha(int row) const
{
    return sgFuncionarios->Cells(ColunaCampo[qBound(0, m_opcoes.CampoFunc1, 7)], row).trimmed();
}

void TfrmPrincipal::desenharFuncionario(QPainter* p, int col, int row, QRect& r)
{
    if (col != TGradeFuncionarios::colNome || sgFuncionarios->RowKind(row) != TWRowKind::Data ||
        sgFuncionarios->Funcionario(row) <= 0)
        return;  // group rows draw themselves; the blank row the grid keeps has no employee
    const bool selected = sgFuncionarios->IsRowSelected(row);
    QRect full(0, r.top(), sgFuncionarios->viewport()->width(), r.height());
    p->fillRect(full, selected ? sgFuncionarios->ColorSelection : QColor(Qt::white));
    const int estado = sgFuncionarios->Linha(row).Divergencia;
    QColor text = selected ? sgFuncionarios->ColorFontSelection : QColor(Qt::black);
    if (m_opcoes.PendentesVermelho && (estado == 1 || estado == 2))
        text = Qt::red;
    QFont f = sgFuncionarios->font();
    f.setPointSize(10);
    p->setFont(f);
    p->setPen(text);
    const QFontMetrics fm(f);
    const int w = full.width() - 20;
    p->drawText(QRect(full.left() + 16, full.top() + 3, w, fm.height()), Qt::AlignLeft | Qt::AlignTop,
                fm.elidedText(sgFuncionarios->Cells(TGradeFuncionarios::colNome, row).trimmed(), Qt::ElideRight, w));
    QFont f2 = f;
    f2.setPointSize(9);
    p->setFont(f2);
    p->setPen(QColor(128, 128, 128));
    p->drawText(QRect(full.left() + 16, full.top() + 19, w, QFontMetrics(f2).height()), Qt::AlignLeft | Qt::AlignTop,
                QFontMetrics(f2).elidedText(SegundaLinha(row), Qt::ElideRight, w));
    // the state mark: green none, amber divergences, grey without schedule
    const QColor mark = estado == 1 ? QColor(230, 160, 40) : estado == 2 ? QColor(160, 160, 160) : QColor(90, 170, 90);
    p->setPen(Qt::NoPen);
    p->setBrush(mark);
    p->drawEllipse(QRect(full.left() + 4, full.top() + 5, 8, 8));
}
