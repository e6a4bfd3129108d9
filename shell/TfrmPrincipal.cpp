#include "TfrmPrincipal.h"

#include "ItemFuncionario.h"

#include "Apontamento.h"
#include "EmailApontamento.h"
#include "TWNotificador.h"
#include "TWSessao.h"
#include "ExportacaoFolha.h"
#include "BaseWindows.h"
#include "Cadastros.h"
#include "Departamentos.h"
#include "EdicaoDia.h"
#include "Funcionarios.h"
#include "BancoHoras.h"
#include "Lancadores.h"
#include "LoginFuncoes.h"
#include "ResultadosHtml.h"
#include "SqlHelpers.h"
#include "SqlVariables.h"
#include "TDM.h"
#include "InputDialogs.h"
#include "TComandosApontamento.h"
#include "TPunchGrid.h"
#include "WGridSql.h"
#include "TWComboBox.h"
#include "TWComboDate.h"
#include "TWFormState.h"
#include "TWOpcao.h"
#include "TWStringGrid.h"
#include "TfrmAviso.h"
#include "TfrmLoginUserChangePassForm.h"
#include "TfrmRelatorios.h"
#include "TrelEspelho.h"
#include "TWNotificador.h"
#include "TraduzirExcecao.h"
#include "WDialogs.h"
#include "WErrors.h"
#include "WFiles.h"
#include "WInternet.h"
#include "WorkingContext.h"

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QScreen>
#include <QLineEdit>
#include <QSet>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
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
#include <QUrl>
#include <QVBoxLayout>

namespace {
TfrmPrincipal*& instance()
{
    static TfrmPrincipal* p = nullptr;
    return p;
}

// The main window's saved options.
const TWOpcaoInt OpAgrupamento{"Opcoes", "Agrupamento funcionarios", 1};
const TWOpcaoInt OpClassificacao{"Opcoes", "Classificacao funcionarios", 0};
const TWOpcaoInt OpCampoFunc1{"Opcoes", "Funcionarios exibir campo 1", 0};
const TWOpcaoBool OpPendentesVermelho{"Opcoes", "Funcionarios pendentes exibir vermelho", false};
const TWOpcaoInt OpLarguraPainel{"Opcoes", "Largura painel funcionarios", 260};
const TWOpcaoBool OpExibirPreAssinaladas{"Visualizacao", "Exibir marcacoes preassinaladas", true};
const TWOpcaoBool OpDestacarExtras{"Opcoes", "Apontamento destacar extras", false};
const TWOpcaoBool OpDestacarAtrasos{"Opcoes", "Apontamento destacar atrasos", false};
const TWOpcaoInt OpAvisoNumero{"Opcoes", "Aviso numero", 0};
// Only "1" hides the notices.
const TWOpcaoTexto OpNaoExibirAviso{"Opcoes", "Nao Exibir aviso", "0"};
const TWOpcaoTexto OpDescricaoAutomatica{"Opcoes", "Ultima descricao marcacao automatica", ""};
const TWOpcaoLista OpFuncItems{"Funcionarios", "FuncItems", '|'};
const TWOpcaoLista OpFuncItemsValues{"Funcionarios", "FuncItemsValues", '|'};
const TWOpcaoLista OpFuncItemsWork{"Funcionarios", "FuncItemsWork", '|'};
const TWOpcaoLista OpPesquisas{"Funcionarios", "Pesquisas", '|'};

QLabel* label(QWidget* parent, const char* name, const QString& text = {})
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

const char* const CamposFunc[] = {"Cargo",
                                  "Departamento",
                                  "Crachá",
                                  "Horário Principal",
                                  "Registro",
                                  "Admissão",
                                  "Local de Trabalho",
                                  "Data de Envio de E-mail"};
// Grid column of each second-line field.
const int ColunaCampo[] = {1, 5, 8, 9, 11, 10, 6, 12};

QString S(const char* s) { return QString::fromUtf8(s); }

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

// Launchers of the selected employees (nothing for none), of the current employee or department.
void abrirComFuncionarios(const char* name, const TListaFuncionarios& funcionarios)
{
    if (!funcionarios.isEmpty())
        SessaoAtual().Abrir(QString::fromLatin1(name),
                            {{QStringLiteral("funcionarios"), QVariant::fromValue(funcionarios)}});
}

void abrirDoFuncionario(const char* name)
{
    const TFuncionario& f = WorkingContext().FuncionarioAtual;
    SessaoAtual().Abrir(QString::fromLatin1(name),
                        {{QStringLiteral("funcionario"), f.Id}, {QStringLiteral("nome"), f.Nome}});
}

void abrirDoDepartamento(const char* name)
{
    const TDepartamento& d = WorkingContext().DepartamentoAtual;
    SessaoAtual().Abrir(QString::fromLatin1(name),
                        {{QStringLiteral("departamento"), d.Id}, {QStringLiteral("nome"), d.Nome}});
}

// A command that opens the launcher's window (its right checked there).
// A launcher of one employee or department, with its name.
void abrirFuncionario(const char* launcher, const TFuncionario& f, QVariantMap args = {})
{
    args.insert(QStringLiteral("funcionario"), f.Id);
    args.insert(QStringLiteral("nome"), f.Nome);
    SessaoAtual().Abrir(QString::fromLatin1(launcher), args);
}

void abrirDepartamento(const char* launcher, const TDepartamento& d)
{
    SessaoAtual().Abrir(QString::fromLatin1(launcher),
                        {{QStringLiteral("departamento"), d.Id}, {QStringLiteral("nome"), d.Nome}});
}

QVariantList datasArgs(const QList<QDate>& dias)
{
    QVariantList out;
    for (const QDate& d : dias)
        out << d;
    return out;
}

std::function<void()> lancador(const char* name)
{
    return [name = QString::fromLatin1(name)] { SessaoAtual().Abrir(name); };
}

// The dismissed or deleted employees of the department chosen in the tree.
void abrirInativos(const char* launcher)
{
    const TDepartamento& d = WorkingContext().DepartamentoAtual;
    SessaoAtual().Abrir(QString::fromLatin1(launcher),
                        {{QStringLiteral("departamento"), d.Id}, {QStringLiteral("nome"), d.Nome}});
}

// The department dialog of (or a new one below) the department chosen in the tree.
void abrirDepartamento(const char* launcher)
{
    SessaoAtual().Abrir(QString::fromLatin1(launcher),
                        {{QStringLiteral("chave"), WorkingContext().DepartamentoAtual.Id}});
}

QVariantMap argsFuncionarios(const TListaFuncionarios& funcionarios)
{
    return {{QStringLiteral("funcionarios"), QVariant::fromValue(funcionarios)}};
}

// The tables whose rows the main window shows: the employee list, the department tree, the custom
// reports menu, and the punches and computed days of the employee or date on the right.
const QString TabelaFuncionarios = QStringLiteral("dbo.funcionarios");
const QString TabelaDepartamentos = QStringLiteral("dbo.empresas");
const QString TabelaRelatorios = QStringLiteral("dbo.relatorios");
const QStringList TabelasApontamento{QStringLiteral("dbo.marcacoes"), QStringLiteral("dbo.aponta"),
                                     QStringLiteral("dbo.justificativas"), QStringLiteral("dbo.observacoes"),
                                     QStringLiteral("dbo.bcohoras")};
}  // namespace

TfrmPrincipal* frmPrincipal() { return instance(); }

const QList<TEnderecoComando>& EnderecosComandos()
{
    static const QList<TEnderecoComando> lista{
        {"acPaginaTervalis", QStringLiteral("Página da Tervalis"), "Pagina Tervalis"},
        {"acPerguntas", QStringLiteral("Perguntas e Respostas"), "Perguntas e Respostas"},
        {"acVideo", QStringLiteral("Video Explicativo"), "Video Explicativo"},
        {"acPortaria", QStringLiteral("Portaria 1510"), "Portaria 1510"},
    };
    return lista;
}

QString EnderecoConfigurado(const TWRegistry& registry, const TEnderecoComando& e)
{
    return registry.ReadValue(QStringLiteral("Atualizacoes"), QString::fromLatin1(e.nome)).trimmed();
}

namespace {
QString textoConfiguracao(const TEnderecoComando& e)
{
    return QStringLiteral("Atualizacoes/") + QString::fromLatin1(e.nome);
}

bool enderecoWeb(const QString& endereco)
{
    const QString esquema = QUrl(endereco).scheme().toLower();
    return esquema == QLatin1String("https") || esquema == QLatin1String("http");
}
}  // namespace

void TfrmPrincipal::HabilitarEnderecos()
{
    for (const TEnderecoComando& e : EnderecosComandos())
        if (QAction* a = acao(QString::fromLatin1(e.acao)))
            Habilitar(a, !EnderecoConfigurado(WRegistry1, e).isEmpty(),
                      QStringLiteral("Endereço não configurado: defina %1 nas configurações (%2)")
                          .arg(textoConfiguracao(e), WRegistry1.FileName()));
}

void TfrmPrincipal::AbrirEndereco(const TEnderecoComando& e)
{
    const QString endereco = EnderecoConfigurado(WRegistry1, e);
    if (endereco.isEmpty()) {
        HabilitarEnderecos();
        ShowError(QStringLiteral("Endereço não configurado: defina %1 nas configurações").arg(textoConfiguracao(e)));
    }
    if (enderecoWeb(endereco)) {
        if (!ShowHtmlForm(e.legenda, endereco))
            ShowError(QStringLiteral("Não foi possível abrir o endereço ") + endereco);
        return;
    }
    // A file: by its path, a file: address, or a name in the program folder.
    QString arquivo = endereco;
    if (const QUrl url(endereco); url.isLocalFile())
        arquivo = url.toLocalFile();
    if (QFileInfo(arquivo).isRelative())
        arquivo = GetProgramFolder() + arquivo;
    if (!OpenDocument(arquivo))
        ShowError(QStringLiteral("Não foi possível abrir o arquivo ") + arquivo);
}

TfrmPrincipal::TfrmPrincipal(QWidget* parent) : QMainWindow(parent)
{
    instance() = this;
    setObjectName(QStringLiteral("frmPrincipal"));
    PerguntarTexto = [](const QString& caption, const QString& message, const QString& def) {
        return ShowInputBox(caption, message, def);
    };
    setWindowTitle(ApplicationTitle());
    criarLayout();
    criarComandos();
    // Wider than the layout's size when both tool bars need it as their font draws them, within the screen.
    int barras = std::max(Barra1->sizeHint().width(), Barra2->sizeHint().width()) + 12;
    if (const QScreen* tela = screen())
        barras = std::min(barras, tela->availableGeometry().width());
    resize(std::max(width(), barras), height());
    WLogin1.WRegistry = &WRegistry1;
    WLogin1.UseDepartamento = true;
    WLogin1.LoadSupportSettings();
    WLogin1.OnAccessRefused = [](const QString& text) { ShowError(text, false); };
    WLogin1.OnInformation = [](const QString& text) { ShowMessageFocus(text); };
    WLogin1.OnAfterLogin = [this] { WLogin1AfterLogin(); };
    WLogin1.OnAskNewPassword = &AskNewPassword;
    WLogin1.SupportLogDirectory = PastaLogs();
    WLogin1Initialize();
    FormCreate();
    connect(
        &SessaoAtual().Notificador(), &TWNotificador::alterado, this,
        [this](const QString& tabela, const QVariant& chave) { GuardedCall([&] { TabelaAlterada(tabela, chave); }); });
    // Size and place are kept between starts ("Forms\frmPrincipal").
    (new TWFormState(this))->setWRegistry(&WRegistry1);
}

TfrmPrincipal::~TfrmPrincipal()
{
    FormDestroy();
    if (MainForm() == this) {
        SetMainForm(nullptr);
        SetMainRegistry(nullptr);
    }
    if (instance() == this)
        instance() = nullptr;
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

    auto* status = new QWidget(central);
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
    root->addWidget(status);

    Splitter1 = new QSplitter(Qt::Horizontal, central);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    root->addWidget(Splitter1, 1);

    pnFuncionarios = new QWidget(Splitter1);
    pnFuncionarios->setObjectName(QStringLiteral("pnFuncionarios"));
    auto* ll = new QVBoxLayout(pnFuncionarios);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->setSpacing(2);
    tvDeptos = new QTreeWidget(pnFuncionarios);
    tvDeptos->setObjectName(QStringLiteral("tvDeptos"));
    tvDeptos->setHeaderHidden(true);
    tvDeptos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvDeptos->setContextMenuPolicy(Qt::CustomContextMenu);
    ll->addWidget(tvDeptos, 2);
    pnPesquisar = new QWidget(pnFuncionarios);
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
    sgFuncionarios = new TWStringGrid(pnFuncionarios);
    sgFuncionarios->setObjectName(QStringLiteral("sgFuncionarios"));
    sgFuncionarios->setSelectionMode(QAbstractItemView::ExtendedSelection);
    sgFuncionarios->setDefaultRowHeight(38);
    sgFuncionarios->setFixedRows(0);
    sgFuncionarios->setColCount(14);
    sgFuncionarios->DrawVerticalLine = false;
    sgFuncionarios->SaveColumns = false;
    sgFuncionarios->setContextMenuPolicy(Qt::CustomContextMenu);
    sgFuncionarios->OnValidateSelection = [this](int row) {
        return !sgFuncionarios->Cells(3, row).trimmed().isEmpty();
    };
    sgFuncionarios->OnDrawCell = [this](QPainter* p, int col, int row, QRect& r) {
        desenharFuncionario(p, col, row, r);
    };
    ll->addWidget(sgFuncionarios, 3);

    auto* right = new QWidget(Splitter1);
    right->setObjectName(QStringLiteral("pnDireita"));
    auto* rl = new QVBoxLayout(right);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->setSpacing(0);
    lbTitulo = new QWidget(right);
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
        const TWorkingContext& ctx = WorkingContext();
        if (ctx.FuncionarioAtual.Id > 0 && !ctx.DataSelecionada.isValid())
            GuardedCall([&ctx] {
                TListaFuncionarios list;
                DadosFuncionario(ConexaoAtual(), list, ctx.FuncionarioAtual.Id);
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
    rl->addWidget(lbTitulo);

    lbData = new QWidget(right);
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
    rl->addWidget(lbData);

    pcPrincipal = new QStackedWidget(right);
    pcPrincipal->setObjectName(QStringLiteral("pcPrincipal"));
    pnAponta = new QWidget(pcPrincipal);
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
    sgAponta->ConfigurarColunas(&WRegistry1);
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
    pcPrincipal->addWidget(pnAponta);
    HTMLViewer1 = new QTextBrowser(pcPrincipal);
    HTMLViewer1->setObjectName(QStringLiteral("HTMLViewer1"));
    HTMLViewer1->setFrameShape(QFrame::NoFrame);
    pcPrincipal->addWidget(HTMLViewer1);
    rl->addWidget(pcPrincipal, 1);
    lbTitulo->hide();
    lbData->hide();
    pcPrincipal->setCurrentIndex(1);

    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    connect(Splitter1, &QSplitter::splitterMoved, this, [this] {
        LarguraPainel = pnFuncionarios->width();
        OpLarguraPainel.Gravar(WRegistry1, LarguraPainel);
    });

    timerAviso = new QTimer(this);
    timerAviso->setObjectName(QStringLiteral("timerAviso"));
    timerAviso->setSingleShot(true);
    timerAviso->setInterval(3000);
    connect(timerAviso, &QTimer::timeout, this, [this] { GuardedCall([this] { timerAvisoTimer(); }); });

    connect(tvDeptos, &QTreeWidget::itemClicked, this, [this] { GuardedCall([this] { tvDeptosClick(); }); });
    connect(sgFuncionarios, &TWStringGrid::OnAfterSelectRow, this,
            [this] { GuardedCall([this] { sgFuncionariosAfterSelectRow(); }); });
}

QAction* TfrmPrincipal::comando(QMenu* menu, const QString& name, const QString& caption, std::function<void()> run)
{
    auto* a = new QAction(caption, this);
    a->setObjectName(name);
    if (run)
        connect(a, &QAction::triggered, this, [run] { GuardedCall(run); });
    else
        Habilitar(a, false, QStringLiteral("Comando não disponível nesta versão do programa"));
    a->setProperty("pronto", bool(run));
    if (menu) {
        menu->addAction(a);
        menu->setToolTipsVisible(true);  // a disabled item says why
    }
    Acoes.insert(name, a);
    return a;
}

void TfrmPrincipal::Habilitar(QAction* a, bool on, const QString& motivo)
{
    a->setEnabled(on);
    // An empty tooltip falls back to the caption; a disabled command names what it lacks.
    a->setToolTip(on ? QString() : motivo);
}

QAction* TfrmPrincipal::acaoPorTexto(const QString& caption) const
{
    for (QAction* a : Acoes)
        if (a->text() == caption)
            return a;
    return nullptr;
}

void TfrmPrincipal::criarComandos()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("dxBarManager1"));
    criarMenuTabelas(bar);
    criarMenuEmpresa(bar);
    criarMenuFuncionario(bar);
    criarMenuApontamento(bar);
    criarMenuUtilitarios(bar);
    criarMenuRelatorios(bar);
    criarBarras();
    criarMenusContexto();
    criarMenuAponta();
    // A submenu with nothing to show now (no custom reports, no observation for the selection) is hidden.
    for (QMenu* menu : bar->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
        connect(menu, &QMenu::aboutToShow, this, [menu] { OcultarSubmenusVazios(menu); });
}

void TfrmPrincipal::criarMenuTabelas(QMenuBar* bar)
{
    QMenu* m = bar->addMenu(S("Tabelas"));
    comando(m, "acEventos", S("Eventos da Folha"), lancador("AbrirEventos"));
    comando(m, "acFaixas", S("Faixas de Cálculo"), lancador("AbrirFaixas"));
    comando(m, "acParametros", S("Parâmetros"), lancador("AbrirParametros"));
    comando(m, "acMotivos", S("Motivos de Justificativas"), lancador("AbrirMotivos"));
    comando(m, "acFeriados", S("Feriados"), lancador("AbrirFeriados"));
    comando(m, "acCrachas", S("Crachás"), lancador("AbrirCrachas"));
    comando(m, "acPis", S("Relação de PIS"), lancador("AbrirPis"));
    comando(m, "acCargos", S("Cargos"), lancador("AbrirCargos"));
    comando(m, "acExpedientes", S("Expedientes"), lancador("AbrirExpedientes"));
    comando(m, "acEscalas", S("Escalas"), lancador("AbrirEscalas"));
}

void TfrmPrincipal::criarMenuEmpresa(QMenuBar* bar)
{
    QMenu* m = bar->addMenu(S("Empresa"));
    comando(m, "acGrupos", S("Grupos de Empresas"), lancador("AbrirGrupos"));
    comando(m, "acAlterarGrupo", S("Alterar Grupo de Empresas"), [] {
        if (SessaoAtual().Abrir(QStringLiteral("AbrirSelecaoGrupo")).Ok)
            TrocarGrupoAtivo();
    });
    m->addSeparator();
    comando(m, "acNovoDepto", S("Novo Departamento"), [] { abrirDepartamento("AbrirPropEmpresaNovo"); });
    comando(m, "acPropDepto", S("Propriedades"), [] { abrirDepartamento("AbrirPropEmpresa"); });
    comando(m, "acExcluirDepto", S("Excluir"), [this] { ExcluirDepartamento(ConexaoAtual(), WLogin1); });
    m->addSeparator();
    comando(m, "acFuncDemitidos", S("Funcionários Inativos ou Demitidos..."),
            [] { abrirInativos("AbrirFuncionariosDemitidos"); });
    comando(m, "acFuncExcluidos", S("Funcionários Excluídos"), [] { abrirInativos("AbrirFuncionariosExcluidos"); });
    comando(m, "acVariaveisDepto", S("Variáveis Lançadas"), [] { abrirDoDepartamento("AbrirVariaveisDepartamento"); });
    comando(m, "acJustificativasDepto", S("Justificativas"),
            [] { abrirDepartamento("AbrirJustificativasDepartamento", WorkingContext().DepartamentoAtual); });
}

void TfrmPrincipal::criarMenuFuncionario(QMenuBar* bar)
{
    QMenu* m = bar->addMenu(S("Funcionário"));
    connect(m, &QMenu::aboutToShow, this, [this] { habilitarComandosSelecao(); });
    comando(m, "acNovoFunc", S("Novo"), [] {
        SessaoAtual().Abrir(QStringLiteral("AbrirNovoFuncionario"),
                            {{QStringLiteral("departamento"), WorkingContext().DepartamentoAtual.Id}});
    });
    comando(m, "acPropFunc", S("Propriedades"), [this] {
        SessaoAtual().Abrir(QStringLiteral("AbrirPropFuncionario"),
                            argsFuncionarios(FuncionariosSelecionados(sgFuncionarios)));
    });
    comando(m, "acExcluirFunc", S("Excluir"), [this] { ExcluirFuncionarios(); });
    comando(m, "acParametrosFunc", S("Parâmetros do Funcionário"), [this] {
        abrirComFuncionarios("AbrirParametroEdicaoFuncionario", FuncionariosSelecionados(sgFuncionarios));
    });
    QMenu* sub = m->addMenu(S("Lançamentos"));
    comando(sub, "acFerias", S("Férias"), [this] {
        SessaoAtual().Abrir(
            QStringLiteral("AbrirFeriasEdicaoLista"),
            {{QStringLiteral("funcionarios"), QVariant::fromValue(FuncionariosSelecionados(sgFuncionarios))}});
    });
    comando(sub, "acVariaveisAvulsas", S("Variáveis Avulsas"),
            [this] { abrirComFuncionarios("AbrirVariaveisDigitacao", FuncionariosSelecionados(sgFuncionarios)); });
    sub = m->addMenu(S("Observações"));
    comando(sub, "acObservacao", S("Observação"), [this] { NovaObservacao(); })->setVisible(false);
    comando(sub, "acEditarObservacao", S("Editar Observação"), [this] { EditarObservacao(); })->setVisible(false);
    comando(sub, "acExcluirObservacao", S("Excluir Observação"), [this] { ExcluirObservacao(); })->setVisible(false);
    comando(m, "acAbonoTudo", S("Justificar Todo o Período"), [this] {
        const TListaFuncionarios entries = FuncionariosSelecionados(sgFuncionarios);
        if (!entries.isEmpty())
            SessaoAtual().Abrir(QStringLiteral("AbrirAbonoTudo"),
                                {{QStringLiteral("funcionarios"), QVariant::fromValue(entries)}});
    });
    comando(m, "acDesconsiderarExtras", S("Desconsiderar Horas Extras"), [this] { DesconsiderarExtras(1); });
    comando(m, "acDesconsiderarQualquerExtra", S("Desconsiderar Qualquer Hora Extra"),
            [this] { DesconsiderarExtras(2); });
    comando(m, "acRegistro", S("Registro Eletrônico"), [] {
        SessaoAtual().Abrir(QStringLiteral("AbrirRegistro"),
                            {{QStringLiteral("funcionario"), WorkingContext().FuncionarioAtual.Id}});
    });
    comando(m, "acCalendarioHorarios", S("Calendário de Horários"),
            [this] { abrirComFuncionarios("AbrirCalendarioHorarios", FuncionariosSelecionados(sgFuncionarios)); });
    // The employee menu's own "Histórico" stays hidden; the hour-bank one below is the command.
    comando(m, "acHistorico", S("Histórico"))->setVisible(false);
    sub = m->addMenu(S("Banco de Horas"));
    comando(sub, "acBcoHoras", S("Histórico"),
            [] { abrirFuncionario("AbrirBcoHoras", WorkingContext().FuncionarioAtual); });
    comando(sub, "acApagarBcoAnterior", S("Apagar Lançamentos Anteriores"), [this] { ApagarBancoHoras(1); });
    comando(sub, "acApagarBcoTodos", S("Apagar Todos os Lançamentos"), [this] { ApagarBancoHoras(2); });
    comando(m, "acVariaveisFunc", S("Variáveis Lançadas"), [] { abrirDoFuncionario("AbrirVariaveisFuncionario"); });
    comando(m, "acJustificativasFunc", S("Justificativas"),
            [] { abrirFuncionario("AbrirJustificativasFuncionario", WorkingContext().FuncionarioAtual); });
    comando(m, "acTodasMarcacoes", S("Todas as Marcações"), [] {
        abrirFuncionario("AbrirMarcacoesFuncionario", WorkingContext().FuncionarioAtual,
                         {{QStringLiteral("status"), 100}});
    });
    comando(m, "acMarcacoesIncluidas", S("Marcações Incluídas"), [] {
        abrirFuncionario("AbrirMarcacoesFuncionario", WorkingContext().FuncionarioAtual,
                         {{QStringLiteral("status"), 101}});
    });
    comando(m, "acPesquisarFuncionario", S("Pesquisar Funcionário"))->setVisible(false);
}

void TfrmPrincipal::criarMenuApontamento(QMenuBar* bar)
{
    auto processar = [this](bool departamento) {
        ConexaoAtual();  // refuses when there is no connection
        ProcessarApontamento(SessaoAtual(), {}, departamento ? WorkingContext().DepartamentoAtual.Id : 0);
        CarregarFuncionarios();
    };

    QMenu* m = bar->addMenu(S("Apontamento"));
    comando(m, "acIniciarApontamento", S("Iniciar Novo Apontamento"), [this] {
        if (SessaoAtual().Abrir(QStringLiteral("AbrirApontamentoIniciar"), {{QStringLiteral("novo"), true}}).Ok)
            CarregarFuncionarios();
    });
    comando(m, "acAbrirApontamento", S("Abrir Apontamento"), [this] {
        if (SessaoAtual().Abrir(QStringLiteral("AbrirApontamentoIniciar"), {{QStringLiteral("novo"), false}}).Ok)
            CarregarFuncionarios();
    });
    comando(m, "acImportarMarcacoes", S("Importar Marcações"), lancador("AbrirImportacaoMarcacoes"));
    QMenu* sub = m->addMenu(S("Marcações"));
    for (const auto& [c, status] :
         std::initializer_list<std::pair<const char*, int>>{{"Todas", 100},
                                                            {"Marcações Incluídas", 101},
                                                            {"Marcações de Entrada", 1},
                                                            {"Marcações de Saída", 2},
                                                            {"Marcações Pré-Assinaladas", 6},
                                                            {"Marcações Fora de Faixa", 3},
                                                            {"Marcações de Crachás Inválidos", 4},
                                                            {"Marcações de Pis Inválidos", 8},
                                                            {"Marcações Desconsideradas", 5}})
        comando(sub, S("acMarcacoesStatus") + QString::number(sub->actions().size()), S(c), [status = status] {
            SessaoAtual().Abrir(QStringLiteral("AbrirMarcacoesStatus"), {{QStringLiteral("status"), status}});
        });
    comando(m, "acReprocessarTodos", S("Reprocessar Todos"), [processar] { processar(false); });
    comando(m, "acProcessarDepto", S("Processar Departamento"), [processar] { processar(true); });
    comando(m, "acEspelho", S("Espelho de Ponto"),
            [this] { ImprimirEspelhoPonto(FuncionariosSelecionados(sgFuncionarios)); });
    comando(m, "acExportarFolha", S("Exportar para Folha"), [this] {
        WLogin1.CheckAccess(QStringLiteral("003.011"));
        ExportarVariaveisFolha(SessaoAtual(), this, {}, PastaLogs());
    });
    comando(m, "acArquivosPortaria", S("Arquivos da Portaria 1510"), lancador("AbrirArquivosPortaria"));
    sub = m->addMenu(S("Exibir"));
    QAction* a = comando(sub, "acDestacarExtras", S("Destacar Extras em Azul"), [this] {
        WorkingContext().DestacarExtras = acao("acDestacarExtras")->isChecked();
        OpDestacarExtras.Gravar(WRegistry1, WorkingContext().DestacarExtras);
        sgAponta->DestacarExtras = WorkingContext().DestacarExtras;
        sgAponta->viewport()->update();
    });
    a->setCheckable(true);
    a = comando(sub, "acDestacarAtrasos", S("Destacar Atrasos em Vermelho"), [this] {
        WorkingContext().DestacarAtrasos = acao("acDestacarAtrasos")->isChecked();
        OpDestacarAtrasos.Gravar(WRegistry1, WorkingContext().DestacarAtrasos);
        sgAponta->DestacarAtrasos = WorkingContext().DestacarAtrasos;
        sgAponta->viewport()->update();
    });
    a->setCheckable(true);
    a = comando(sub, "acExibirPreAssinaladas", S("Marcações Pré-Assinaladas"), [this] {
        ExibirPreAssinaladas = acao("acExibirPreAssinaladas")->isChecked();
        OpExibirPreAssinaladas.Gravar(WRegistry1, ExibirPreAssinaladas);
        AtualizarApontamento();
    });
    a->setCheckable(true);
    comando(m, "acEmailEnvio", S("Enviar Apontamento por E-mail"), [this] {
        SessaoAtual().Abrir(QStringLiteral("AbrirEmailEnvio"),
                            argsFuncionarios(FuncionariosSelecionados(sgFuncionarios)));
    });
}

void TfrmPrincipal::criarMenuUtilitarios(QMenuBar* bar)
{
    QMenu* m = bar->addMenu(S("Utilitários"));
    QMenu* sub = m->addMenu(S("Banco de Dados"));
    comando(sub, "acBancoNovo", S("Novo Banco de Dados"), lancador("AbrirBancoDadosNovo"));
    comando(sub, "acBancoConfiguracao", S("Configuração"), lancador("AbrirConfiguracaoBancoDados"));
    comando(sub, "acBancoExistente", S("Abrir Banco de Dados Existente"), lancador("AbrirBancoDadosExistente"));
    comando(sub, "acImportacaoPlanilha", S("Importação de Planilha..."), [this] {
        if (SessaoAtual().Abrir(QStringLiteral("AbrirImportacaoPlanilha")).Ok)
            CarregarDepartamentos();
    });
    comando(sub, "acImportacaoPlanilhaBcoHoras", S("Importação Banco de Horas..."),
            lancador("AbrirImportacaoPlanilhaBancoHoras"));
    comando(sub, "acImportacaoHorvane3", S("Importação Horvane 3"), lancador("AbrirImportacaoHorvane3"));
    comando(sub, "acImportacaoCadastro", S("Importação de Cadastro"))->setVisible(false);
    comando(m, "acCalculadora", S("Calculadora"), lancador("AbrirCalculadora"));
    comando(m, "acCalendario", S("Calendário ") + QString::number(QDate::currentDate().year()),
            lancador("AbrirCalendario"));
    m->addSeparator();
    comando(m, "acConfigMarcacoes", S("Configuração Arquivo de Marcações"), lancador("AbrirConfigMarcacoes"));
    comando(m, "acConfigVariaveis", S("Configuração Exportação de Variáveis"), lancador("AbrirConfigVariaveis"));
    comando(m, "acConfigTerminal", S("Configuração Terminal"), [this] {
        if (SessaoAtual().Abrir(QStringLiteral("AbrirConfigTerminal")).Ok)
            AtualizarBotaoTerminal();
    });
    comando(m, "acTerminal", S("Terminal"), [this] { AbrirTerminal(); })->setVisible(false);
    m->addSeparator();
    comando(m, "acUsuarios", S("Usuários"), lancador("AbrirUsuarios"));
    comando(m, "acAlterarSenha", S("Alterar Senha de Usuário"), [this] { WLogin1.ChangePassword(); });
    comando(m, "acBackup", S("Backup"), lancador("AbrirBackup"));
    comando(m, "acConfigEmail", S("Configurações de E-mail"), lancador("AbrirConfigEmail"));
    comando(m, "acDadosSistema", S("Dados do Sistema"), lancador("AbrirAtualizar"));
    comando(m, "acSuporte", S("Suporte"), lancador("AbrirSuporteHorvane"));
    m->addSeparator();
    for (const TEnderecoComando& e : EnderecosComandos())
        comando(m, QString::fromLatin1(e.acao), e.legenda, [this, e] { AbrirEndereco(e); });
    connect(m, &QMenu::aboutToShow, this, [this] { HabilitarEnderecos(); });
    comando(m, "acReativarAvisos", S("Reativar Avisos Ocultos"), [this] {
        OpNaoExibirAviso.Gravar(WRegistry1, QStringLiteral("0"));
        ShowMessageFocus(QStringLiteral("Os avisos estarão habilitados na próxima inicialização do sistema"));
    });
}

void TfrmPrincipal::criarMenuRelatorios(QMenuBar* bar)
{
    // The standard reports run for the employees selected in the list (or the department).
    auto relatorio = [this](const char* name) {
        return [this, name = QString::fromLatin1(name)] {
            SessaoAtual().Abrir(name, argsFuncionarios(FuncionariosSelecionados(sgFuncionarios)));
        };
    };
    QMenu* m = bar->addMenu(S("Relatórios"));
    mnPersonalizados = m->addMenu(S("Personalizados"));
    mnPersonalizados->setObjectName(QStringLiteral("mnPersonalizados"));
    comando(m, "acRelApontamento", S("Apontamento"), relatorio("AbrirRelatorioApontamento"));
    comando(m, "acRelBancoHoras", S("Banco de Horas"), relatorio("AbrirRelatorioBancoHoras"));
    comando(m, "acRelJustificativas", S("Justificativas"), relatorio("AbrirRelatorioJustificativas"));
    comando(m, "acRelMarcacoes", S("Marcações"), relatorio("AbrirRelatorioMarcacoes"));
    comando(m, "acRelVariaveis", S("Variáveis"), relatorio("AbrirRelatorioVariaveis"));
    comando(m, "acRelRegistro", S("Registro Eletrônico"))->setVisible(false);
    comando(m, "acRelatorios", S("Relatórios Personalizados"), lancador("AbrirRelatorios"));
    comando(m, "acConfigEspelho", S("Configurar Espelho de Ponto"), lancador("AbrirConfigEspelho"));
}

void TfrmPrincipal::criarBarras()
{
    Barra1 = addToolBar(S("Barra 1"));
    Barra1->setObjectName(QStringLiteral("Barra1"));
    Barra1->setMovable(false);
    Barra1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    Barra1->addAction(acao("acEspelho"));
    Barra1->addAction(comando(nullptr, "acBarraBcoHoras", S("Banco de Horas"),
                              [] { abrirFuncionario("AbrirBcoHoras", WorkingContext().FuncionarioAtual); }));
    Barra1->addAction(acao("acJustificativasFunc"));
    for (const auto& [name, caption] : std::initializer_list<std::pair<const char*, const char*>>{
             {"acReprocessarApontamento", "Reprocessar Apontamento"},
             {"acInclusaoMarcacoes", "Inclusão de Marcações"},
             {"acDesconsiderarMarcacoes", "Desconsiderar Marcações"},
             {"acJustificar", "Justificar"},
             {"acLancarExtras", "Lançar Extras no Banco"},
             {"acLancarDescontos", "Lançar Descontos no Banco"}}) {
        std::function<void()> run;
        if (QLatin1String(name) == QLatin1String("acReprocessarApontamento"))
            run = [this] { ReprocessarApontamento(); };
        else if (QLatin1String(name) == QLatin1String("acJustificar"))
            run = [this] { justificarDias(); };
        else if (QLatin1String(name) == QLatin1String("acLancarExtras"))
            run = [this] { bancoHorasManual(71); };
        else if (QLatin1String(name) == QLatin1String("acLancarDescontos"))
            run = [this] { bancoHorasManual(81); };
        else if (QLatin1String(name) == QLatin1String("acInclusaoMarcacoes"))
            run = [this] { InclusaoMarcacoes(); };
        else if (QLatin1String(name) == QLatin1String("acDesconsiderarMarcacoes"))
            run = [this] { DesconsiderarMarcacoes(); };
        Barra1->addAction(comando(nullptr, S(name), S(caption), run));
    }

    SetReadableDisabledText(Barra1);
    addToolBarBreak();
    Barra2 = addToolBar(S("Barra 2"));
    Barra2->setObjectName(QStringLiteral("Barra2"));
    Barra2->setMovable(false);
    Barra2->setToolButtonStyle(Qt::ToolButtonTextOnly);
    SetReadableDisabledText(Barra2);
    Barra2->addAction(comando(nullptr, "acCadastrarFuncionario", S("Cadastrar Funcionário"), [] {
        SessaoAtual().Abrir(QStringLiteral("AbrirNovoFuncionario"),
                            {{QStringLiteral("departamento"), WorkingContext().DepartamentoAtual.Id}});
    }));
    Barra2->addAction(acao("acRegistro"));
    auto* grupo = new QActionGroup(this);
    QAction* ap = comando(nullptr, "acModoApontamento", S("Apontamento"), [this] { ExibirFuncionario(); });
    QAction* rs = comando(nullptr, "acModoResultados", S("Resultados"), [this] { ExibirFuncionario(); });
    for (QAction* x : {ap, rs}) {
        x->setCheckable(true);
        grupo->addAction(x);
        Barra2->addAction(x);
    }
    ap->setChecked(true);
    Barra2->addSeparator();
    Barra2->addWidget(label(Barra2, "lbFuncionariosRecentes", S("Últimos Funcionários ")));
    edFuncionarios = new TWComboBox(Barra2);
    edFuncionarios->setObjectName(QStringLiteral("edFuncionarios"));
    edFuncionarios->setFixedWidth(220);
    Barra2->addWidget(edFuncionarios);
    Barra2->addWidget(label(Barra2, "lbApontamentoData", S("  Apontamento por Data ")));
    edDataAp = new TWComboDate(Barra2);
    edDataAp->setObjectName(QStringLiteral("edDataAp"));
    edDataAp->setFixedWidth(110);
    Barra2->addWidget(edDataAp);
    Barra2->addSeparator();
    Barra2->addAction(acao("acCalendario"));
    Barra2->addAction(acao("acTerminal"));
    connect(edFuncionarios, &TWComboBox::OnUserSelectItem, this,
            [this] { GuardedCall([this] { edFuncionariosChange(); }); });
    connect(edPesquisar, &TWComboBox::OnUserSelectItem, this, [this] { GuardedCall([this] { edPesquisarEnter(); }); });
    connect(edPesquisar, &TWComboEdit::OnPressEnter, this, [this] { GuardedCall([this] { edPesquisarEnter(); }); });
    connect(edDataAp, &TWComboDate::OnUserChange, this, [this] { GuardedCall([this] { edDataApChange(); }); });
}

void TfrmPrincipal::criarMenusContexto()
{
    pmDeptos = new QMenu(this);
    comando(pmDeptos, "pmNovoDepto", S("Novo Departamento..."), [] { abrirDepartamento("AbrirPropEmpresaNovo"); });
    comando(pmDeptos, "pmPropDepto", S("Propriedades..."), [] { abrirDepartamento("AbrirPropEmpresa"); });
    pmDeptos->addAction(acao("acExcluirDepto"));
    QAction* atualizar = comando(pmDeptos, "acAtualizarDeptos", S("Atualizar"), [this] { CarregarDepartamentos(); });
    atualizar->setShortcut(QKeySequence(Qt::Key_F5));
    addAction(atualizar);  // F5 anywhere in the window
    pmDeptos->addAction(S("Novo Funcionário..."), this, [] {
        GuardedCall([] {
            SessaoAtual().Abrir(QStringLiteral("AbrirNovoFuncionario"),
                                {{QStringLiteral("departamento"), WorkingContext().DepartamentoAtual.Id}});
        });
    });
    connect(tvDeptos, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { pmDeptos->popup(tvDeptos->viewport()->mapToGlobal(p)); });

    pmFuncionarios = new QMenu(this);
    pmFuncionarios->addAction(S("Novo..."), this, [] {
        GuardedCall([] {
            SessaoAtual().Abrir(QStringLiteral("AbrirNovoFuncionario"),
                                {{QStringLiteral("departamento"), WorkingContext().DepartamentoAtual.Id}});
        });
    });
    QAction* prop = pmFuncionarios->addAction(S("Propriedades..."), this, [this] {
        GuardedCall([this] {
            SessaoAtual().Abrir(QStringLiteral("AbrirPropFuncionario"),
                                argsFuncionarios(FuncionariosSelecionados(sgFuncionarios)));
        });
    });
    prop->setShortcut(QKeySequence(Qt::Key_F2));
    prop->setShortcutContext(Qt::WidgetShortcut);
    sgFuncionarios->addAction(prop);
    pmFuncionarios->addAction(acao("acExcluirFunc"));
    QAction* del = new QAction(this);
    del->setShortcut(QKeySequence(Qt::Key_Delete));
    del->setShortcutContext(Qt::WidgetShortcut);
    connect(del, &QAction::triggered, this, [this] { GuardedCall([this] { ExcluirFuncionarios(); }); });
    sgFuncionarios->addAction(del);
    pmFuncionarios->addAction(S("Demissão de Funcionário..."), this, [this] {
        GuardedCall([this] {
            const QVariant lista = QVariant::fromValue(FuncionariosSelecionados(sgFuncionarios));
            if (SessaoAtual()
                    .Abrir(QStringLiteral("AbrirFuncionarioDemissao"), {{QStringLiteral("funcionarios"), lista}})
                    .Ok) {
                SessaoAtual().Notificador().Alterado(QStringLiteral("dbo.funcionarios"));
                SessaoAtual().Notificador().Alterado(QStringLiteral("dbo.aponta"));
            }
        });
    });
    QMenu* agrupar = pmFuncionarios->addMenu(S("Agrupar"));
    int i = 0;
    for (const char* c : {"Não Agrupar", "por Departamento", "por Cargo", "por Local de Trabalho"}) {
        const int n = i++;
        comando(agrupar, S("FuncAgrupamento") + QString::number(n), S(c), [this, n] {
            setAgrupamento(n);
        })->setCheckable(true);
    }
    QMenu* exibir = pmFuncionarios->addMenu(S("Exibir"));
    for (int n = 0; n < 8; ++n)
        comando(exibir, S("ExibirCampoFunc1") + QString::number(n), S(CamposFunc[n]), [this, n] {
            setCampoFunc1(n);
        })->setCheckable(true);
    exibir->addSeparator();
    comando(exibir, "acPendentesVermelho", S("Funcionários Pendentes em Vermelho"), [this] {
        setPendentesVermelho(!PendentesVermelho);
    })->setCheckable(true);
    QMenu* classif = pmFuncionarios->addMenu(S("Classificação"));
    comando(classif, "FuncClassificacao0", S("Nome"), [this] { setClassificacao(0); })->setCheckable(true);
    comando(classif, "FuncClassificacao1", S("Registro"), [this] { setClassificacao(1); })->setCheckable(true);
    QAction* all =
        comando(pmFuncionarios, "acSelecionarTudo", S("Selecionar Tudo"), [this] { sgFuncionarios->SelectAll(); });
    all->setShortcut(QKeySequence(QStringLiteral("Ctrl+A")));
    sgFuncionarios->addAction(all);
    connect(sgFuncionarios, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        GuardedCall([this, p] { selecionarLinhaDoClique(sgFuncionarios, p); });
        habilitarComandosSelecao();
        pmFuncionarios->popup(sgFuncionarios->viewport()->mapToGlobal(p));
    });
}

void TfrmPrincipal::OcultarSubmenusVazios(QMenu* menu)
{
    for (QAction* a : menu->actions()) {
        QMenu* sub = a->menu();
        if (!sub)
            continue;
        OcultarSubmenusVazios(sub);
        bool algum = false;
        for (QAction* x : sub->actions())
            algum = algum || (x->isVisible() && !x->isSeparator());
        a->setVisible(algum);
    }
}

void TfrmPrincipal::WLogin1Initialize() { RegisterLoginFuncoes(WLogin1); }

void TfrmPrincipal::FormCreate()
{
    SetMainForm(this);
    // Every window keeps its placement and control values in the main window's settings store.
    SetMainRegistry(&WRegistry1);
    SetApplicationErrorHandler(&TfrmPrincipal::TraduzirExcecao);
    TWorkingContext& ctx = WorkingContext();
    ctx.FuncionarioAtual.Id = 0;
    ctx.DataSelecionada = QDate();
    lbNFuncionarios->clear();
    edFuncionarios->setItems(OpFuncItems.Ler(WRegistry1));
    edFuncionarios->setItemsValues(OpFuncItemsValues.Ler(WRegistry1));
    edFuncionarios->setItemsWork(OpFuncItemsWork.Ler(WRegistry1));
    edPesquisar->setItems(OpPesquisas.Ler(WRegistry1));

    Agrupamento = OpAgrupamento.Ler(WRegistry1);
    Classificacao = OpClassificacao.Ler(WRegistry1);
    CampoFunc1 = OpCampoFunc1.Ler(WRegistry1);
    if (CampoFunc1 < 0 || CampoFunc1 > 7)
        CampoFunc1 = 0;
    PendentesVermelho = OpPendentesVermelho.Ler(WRegistry1);
    LarguraPainel = OpLarguraPainel.Ler(WRegistry1);
    ExibirPreAssinaladas = OpExibirPreAssinaladas.Ler(WRegistry1);
    ctx.DestacarExtras = OpDestacarExtras.Ler(WRegistry1);
    ctx.DestacarAtrasos = OpDestacarAtrasos.Ler(WRegistry1);
    marcarOpcao("FuncAgrupamento", 4, Agrupamento);
    marcarOpcao("FuncClassificacao", 2, Classificacao);
    marcarOpcao("ExibirCampoFunc1", 8, CampoFunc1);
    acao("acPendentesVermelho")->setChecked(PendentesVermelho);
    acao("acExibirPreAssinaladas")->setChecked(ExibirPreAssinaladas);
    acao("acDestacarExtras")->setChecked(ctx.DestacarExtras);
    acao("acDestacarAtrasos")->setChecked(ctx.DestacarAtrasos);
    Splitter1->setSizes({LarguraPainel, width() - LarguraPainel});
    acao("acCalendarioHorarios")->setVisible(true);
    habilitarComandosFuncionario(false);
    habilitarComandosSelecao();
    HabilitarEnderecos();
}

void TfrmPrincipal::FormDestroy()
{
    OpFuncItems.Gravar(WRegistry1, edFuncionarios->items());
    OpFuncItemsValues.Gravar(WRegistry1, edFuncionarios->itemsValues());
    OpFuncItemsWork.Gravar(WRegistry1, edFuncionarios->itemsWork());
    OpPesquisas.Gravar(WRegistry1, edPesquisar->items());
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
    if (OpAvisoNumero.Ler(WRegistry1) < NumeroAvisoAtual)
        OpNaoExibirAviso.Gravar(WRegistry1, QStringLiteral("0"));
    if (OpNaoExibirAviso.Ler(WRegistry1) != QLatin1String("1"))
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
        WLogin1.Connection = &dm->Conn;
        SelecionarGrupoAtivo(dm->Conn, WLogin1);
        dm->AfterGroupChange();
        dm->OnPeriodLabel = [this](const QString& text) { lbDataAp->setText(text); };
        // Told once the command that met the reopened connection has ended, not in the middle of it.
        dm->Conn.setOnReconnect(
            [this](const QString& notice) { QTimer::singleShot(0, this, [notice] { ShowMessageFocus(notice); }); });
        dm->LoadApontamentoPeriod();
    }
    lbUsuario->setText(WLogin1.UserName);
    lbDatabase->setText(WLogin1.Database);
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
    CarregarArvoreDepartamentos(ConexaoAtual(), WorkingContext().GrupoAtivo.Id, tvDeptos);
}

void TfrmPrincipal::tvDeptosClick()
{
    TWorkingContext& ctx = WorkingContext();
    QTreeWidgetItem* item = tvDeptos->currentItem();
    ctx.DepartamentoAtual.Id = item ? DepartamentoSelecionadoNaArvore(tvDeptos) : 0;
    ctx.DepartamentoAtual.Nome = item ? item->text(0) : QString();
    ctx.FuncionarioAtual.Id = 0;
    const QString nome = ctx.DepartamentoAtual.Nome;
    // a "&" of the name is no shortcut key
    const QString rotulo = TextoComoRotulo(nome);
    acao("acNovoDepto")->setText(QStringLiteral("Novo Departamento em ") + rotulo);
    acao("acPropDepto")->setText(QStringLiteral("Propriedades de ") + rotulo);
    acao("acExcluirDepto")->setText(QStringLiteral("Excluir ") + rotulo);
    acao("acProcessarDepto")->setText(QStringLiteral("Reprocessar ") + rotulo);
    pcPrincipal->setCurrentWidget(HTMLViewer1);
    lbTitulo->hide();
    lbData->hide();
    ExibirDepartamentoHtml(HTMLViewer1, ctx.DepartamentoAtual);
    acao("acDesconsiderarExtras")->setVisible(false);
    acao("acDesconsiderarQualquerExtra")->setVisible(false);
    habilitarComandosFuncionario(false);
    CarregarFuncionarios();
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
    const int n = CarregarGradeFuncionarios(ConexaoAtual(), WLogin1, WorkingContext().DepartamentoAtual.Id,
                                            sgFuncionarios, Classificacao, Agrupamento, search);
    m_carregando = false;
    ajustarColunasFuncionarios();
    lbNFuncionarios->setText(TextoContagem(n));
    habilitarComandosSelecao();
}

void TfrmPrincipal::habilitarComandosSelecao()
{
    // Commands that delete work on the selected employees only: without one they are off.
    bool algum = false;
    for (int row : sgFuncionarios->Selection())
        algum = algum || !sgFuncionarios->Cells(3, row).trimmed().isEmpty();
    for (const char* n : {"acExcluirFunc", "acApagarBcoAnterior", "acApagarBcoTodos"})
        Habilitar(acao(QString::fromLatin1(n)), algum, QStringLiteral("Selecione um ou mais funcionários na lista"));
}

void TfrmPrincipal::ajustarColunasFuncionarios()
{
    sgFuncionarios->setFixedRows(0);
    const int w = sgFuncionarios->viewport()->width();
    for (int c = 0; c < sgFuncionarios->ColCount(); ++c)
        sgFuncionarios->setColumnHidden(c, c != 0);
    sgFuncionarios->setColWidths(0, qMax(w, 100));
    for (int r = 0; r < sgFuncionarios->RowCount(); ++r)
        sgFuncionarios->setRowHeights(r, sgFuncionarios->RowKind(r) == TWRowKind::Data ? 38 : 22);
}

void TfrmPrincipal::SelecionarFuncionarios(const TListaFuncionarios& entries)
{
    QSet<int> keys;
    for (const TItemFuncionario& e : entries)
        keys.insert(e.Id);
    sgFuncionarios->ClearSelection();
    for (int row = sgFuncionarios->FixedRows(); row < sgFuncionarios->RowCount(); ++row)
        if (const QString key = sgFuncionarios->Cells(3, row).trimmed(); !key.isEmpty() && keys.contains(key.toInt()))
            sgFuncionarios->AddRowToSelection(row);
}

void TfrmPrincipal::habilitarComandosFuncionario(bool on)
{
    for (const char* n : {"acRegistro", "acCalendarioHorarios", "acBcoHoras", "acHistorico", "acVariaveisFunc",
                          "acJustificativasFunc", "acTodasMarcacoes", "acMarcacoesIncluidas"}) {
        QAction* a = acao(QString::fromLatin1(n));
        if (a->property("pronto").toBool())
            Habilitar(a, on, QStringLiteral("Selecione um funcionário na lista"));
        a->setProperty("funcionario", on);
    }
}

void TfrmPrincipal::sgFuncionariosAfterSelectRow()
{
    habilitarComandosSelecao();
    if (m_carregando || sgFuncionarios->SelectedCount() > 1)
        return;
    const int row = sgFuncionarios->SelectedCount() == 1 ? sgFuncionarios->Selection().first() : -1;
    const bool tem = row >= 0 && !sgFuncionarios->Cells(3, row).trimmed().isEmpty();
    habilitarComandosFuncionario(tem);
    if (!tem) {
        tvDeptosClick();
        return;
    }
    TWorkingContext& ctx = WorkingContext();
    TFuncionario& f = ctx.FuncionarioAtual;
    f.Id = sgFuncionarios->Cells(3, row).trimmed().toInt();
    f.Nome = sgFuncionarios->Cells(0, row).trimmed();
    f.DepartamentoId = sgFuncionarios->Cells(4, row).trimmed().toInt();
    f.DepartamentoCodigo = sgFuncionarios->Cells(2, row).trimmed();
    f.DepartamentoNome = sgFuncionarios->Cells(5, row).trimmed();
    ctx.DataSelecionada = QDate();
    edDataAp->setText(QString());
    ComboRecentesFuncionario(edFuncionarios, f);
    ExibirFuncionario();
}

void TfrmPrincipal::edFuncionariosChange()
{
    const int i = edFuncionarios->itemIndex();
    if (i < 0 || i >= edFuncionarios->itemsValues().size())
        return;
    TFuncionario& f = WorkingContext().FuncionarioAtual;
    f.Id = edFuncionarios->itemsValues().value(i).toInt();
    f.Nome = edFuncionarios->items().value(i);
    const QString work = edFuncionarios->itemsWork().value(i);
    f.DepartamentoId = work.section(QLatin1Char(';'), 0, 0).toInt();
    f.DepartamentoCodigo = work.section(QLatin1Char(';'), 1, 1);
    f.DepartamentoNome = work.section(QLatin1Char(';'), 2);
    WorkingContext().DataSelecionada = QDate();
    ExibirFuncionario();
    m_carregando = true;
    SelecionarFuncionarioGrid(sgFuncionarios, f.Id);
    m_carregando = false;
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
    WorkingContext().DataSelecionada = d;
    ExibirDia();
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
    TWorkingContext& ctx = WorkingContext();
    PgConnection& conn = ConexaoAtual();
    const TFuncionario& f = ctx.FuncionarioAtual;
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
    const QDate d = ctx.DataSelecionada;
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
    AtualizarApontamento(entries, d);
    lbData->show();
    lbTitulo->hide();
}

void TfrmPrincipal::AtualizarApontamento(const TListaFuncionarios& entries, const QDate& day)
{
    if (day.isValid())
        WorkingContext().DataSelecionada = day;
    const bool data = WorkingContext().DataSelecionada.isValid();
    pnPesquisarFuncData->setVisible(data);
    acao("acDesconsiderarQualquerExtra")->setVisible(!data && WorkingContext().DataAp1.isValid());
    const TWorkingContext& ctx = WorkingContext();
    if (!ctx.DataAp1.isValid())
        return;  // no open period: the grid keeps its rows
    sgAponta->DestacarExtras = ctx.DestacarExtras;
    sgAponta->DestacarAtrasos = ctx.DestacarAtrasos;
    if (data)
        sgAponta->FillDate(ConexaoAtual(), ctx.DepartamentoAtual.Id, ctx.DataSelecionada);
    else
        sgAponta->FillEmployee(ConexaoAtual(), ctx.FuncionarioAtual.Id, ctx.DataAp1, ctx.DataAp2, ExibirPreAssinaladas);
    if (!entries.isEmpty()) {
        QSet<int> keys;
        for (const TItemFuncionario& e : entries)
            keys.insert(e.Id);
        sgAponta->ClearSelection();
        for (int r = sgAponta->FixedRows(); r < sgAponta->RowCount(); ++r)
            if (const QString key = sgAponta->Cells(TPunchGrid::colFunc, r).trimmed();
                !key.isEmpty() && keys.contains(key.toInt()))
                sgAponta->AddRowToSelection(r);
    }
    if (sgAponta->SelectedCount() > 0 || data) {
        sgApontaAfterSelectRow();
    } else {
        // nothing selected yet: the observation commands wait for a row
        for (const char* name : {"acObservacao", "acExcluirObservacao", "acEditarObservacao"})
            acao(QString::fromLatin1(name))->setVisible(false);
    }
}

void TfrmPrincipal::AtualizarAposImportacao()
{
    const TWorkingContext& ctx = WorkingContext();
    if (pcPrincipal->currentWidget() != pnAponta && lbTitulo->isHidden())
        return;  // a department page: nothing of the import on screen
    if (ctx.DataSelecionada.isValid())
        ExibirDia();
    else if (ctx.FuncionarioAtual.Id > 0)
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
    } else if (tabela == TabelaDepartamentos)
        CarregarDepartamentos();
    else if (tabela == TabelaRelatorios)
        CarregarRelatoriosPersonalizados();
    else if (TabelasApontamento.contains(tabela)) {
        const TWorkingContext& ctx = WorkingContext();
        if (pcPrincipal->currentWidget() != pnAponta && lbTitulo->isHidden())
            return;  // a department page: nothing of the days on screen
        if (!ctx.DataSelecionada.isValid()) {
            ExibirFuncionario();
            return;
        }
        // the rows of the date keep their selection
        TListaFuncionarios selecionados;
        for (int row : sgAponta->Selection())
            if (const int f = sgAponta->Cells(TPunchGrid::colFunc, row).trimmed().toInt(); f > 0)
                selecionados << ItemFuncionario(QString(), QString(), QString(), f, 0, QString());
        ExibirDia(selecionados);
    }
}

void ImprimirEspelhoPonto(const TListaFuncionarios& funcionarios)
{
    if (funcionarios.isEmpty()) {
        ShowMessageFocus(QStringLiteral("Selecione o(s) funcionário(s) pra impressão."));
        return;
    }
    // the layout chosen for the active group
    const bool compacto = ReadEspelhoConfig(ConexaoAtual(), WorkingContext().GrupoAtivo.Id).tipo == 2;
    SessaoAtual().Abrir(compacto ? QStringLiteral("AbrirEspelho2") : QStringLiteral("AbrirEspelho"),
                        argsFuncionarios(funcionarios));
}

// ------------------------------------------------------------------ the punch grid's selection

QStringList TfrmPrincipal::DiasSelecionados() const
{
    QStringList out;
    for (int row : sgAponta->Selection()) {
        const QString d = sgAponta->Cells(TPunchGrid::colData, row).trimmed();
        if (!d.isEmpty() && !out.contains(d))
            out << d;
    }
    return out;
}

TListaFuncionarios TfrmPrincipal::FuncionariosComando() const
{
    TListaFuncionarios out;
    if (sgAponta->DateMode()) {
        for (const TItemFuncionario& item : FuncionariosSelecionadosApontamento(ConexaoAtual(), sgAponta))
            if (!out.contains(item))
                out << item;
        return out;
    }
    out = FuncionariosSelecionados(sgFuncionarios);
    const TFuncionario& f = WorkingContext().FuncionarioAtual;
    if (out.isEmpty() && f.Id > 0)
        out << ItemFuncionario(f.Nome, QString(), f.DepartamentoCodigo, f.Id, f.DepartamentoId, f.DepartamentoNome);
    return out;
}

void TfrmPrincipal::sgApontaAfterSelectRow()
{
    TWorkingContext& ctx = WorkingContext();
    QAction* obs = acao("acObservacao");
    QAction* extras = acao("acDesconsiderarExtras");
    const QVector<int>& sel = sgAponta->Selection();
    if (sgAponta->DateMode()) {
        const QString d = ctx.DataSelecionada.toString(QStringLiteral("dd/MM/yyyy"));
        obs->setText(d);
        extras->setText(d);
        obs->setVisible(true);
        extras->setVisible(true);
        if (!sel.isEmpty()) {
            const int row = sel.first();
            ctx.FuncionarioAtual.Id = sgAponta->Cells(TPunchGrid::colFunc, row).trimmed().toInt();
            ctx.FuncionarioAtual.Nome = sgAponta->Cells(TPunchGrid::colNome, row).trimmed();
        }
    } else {
        const QString caption = SelectedDaysCaption(DiasSelecionados());
        obs->setText(QStringLiteral("Para ") + caption);
        extras->setText(QStringLiteral("Desconsiderar Horas Extras em ") + caption);
        obs->setVisible(!caption.isEmpty());
        extras->setVisible(!caption.isEmpty());
    }
    bool algumaObs = false;
    for (int row : sel)
        algumaObs = algumaObs || sgAponta->RowTipo(row) == TPunchGrid::tpObservacao;
    acao("acExcluirObservacao")->setVisible(algumaObs);
    acao("acEditarObservacao")
        ->setVisible(sel.size() == 1 && sgAponta->RowTipo(sel.first()) == TPunchGrid::tpObservacao);
}

void TfrmPrincipal::criarMenuAponta()
{
    auto S = [](const char* s) { return QString::fromUtf8(s); };
    pmAponta = new QMenu(this);
    pmAponta->setObjectName(QStringLiteral("pmAponta"));
    QMenu* m = pmAponta;
    comando(m, "acApJustificar", S("Justificar..."), [this] { justificarDias(); });
    comando(m, "acApAbrirExpediente", S("Abrir Expediente..."), [this] {
        const int expediente =
            sgAponta->Selection().isEmpty()
                ? 0
                : sgAponta->Cells(TPunchGrid::colIntInd, sgAponta->Selection().first()).trimmed().toInt();
        if (expediente > 0)
            SessaoAtual().Abrir(QStringLiteral("AbrirExpediente"), {{QStringLiteral("chave"), expediente}});
    });
    comando(m, "acApDefinirAlternativo", S("Definir Expediente Alternativo..."), [this] {
        const TListaFuncionarios funcionarios = FuncionariosComando();
        const QStringList dias = DiasSelecionados();
        if (!funcionarios.isEmpty() && !dias.isEmpty())
            SessaoAtual().Abrir(
                QStringLiteral("AbrirExpedienteDefinir"),
                {{QStringLiteral("funcionarios"), QVariant::fromValue(funcionarios)}, {QStringLiteral("dias"), dias}});
    });
    comando(m, "acApExcluirAlternativo", S("Excluir Expediente Alternativo"),
            [this] { ExcluirExpedienteAlternativo(); });
    m->addSeparator();
    comando(m, "acApIrPara", S("Ir para"), [this] { IrPara(); });
    comando(m, "acApMarcarApontado", S("Marcar como Apontado"), [this] { MarcarApontado(1); });
    comando(m, "acApDesmarcarApontado", S("Desmarcar como Apontado"), [this] { MarcarApontado(0); });
    comando(m, "acApMarcarAteHoje", S("Marcar como Apontado até a Data Atual"),
            [this] { MarcarApontadoAteDataAtual(); });
    m->addSeparator();
    comando(m, "acApAbrirAnexo", S("Abrir Arquivo Anexo de Justificativa"), [this] { AbrirAnexoJustificativa(); });
    comando(m, "acApExcluirJustificativa", S("Excluir Justificativa"), [this] { ExcluirJustificativa(); });
    m->addSeparator();
    comando(m, "acApMarcacoesDia", S("Marcações do Dia..."), [this] { MarcacoesDoDia(); });
    comando(m, "acApInclusaoMarcacoes", S("Inclusão de Marcações..."), [this] { InclusaoMarcacoes(); });
    comando(m, "acApDesconsiderarMarcacoes", S("Desconsiderar Marcações..."), [this] { DesconsiderarMarcacoes(); });
    QMenu* sub = m->addMenu(S("Marcações Automáticas"));
    sub->setObjectName(QStringLiteral("mnApMarcacoesAutomaticas"));
    comando(sub, "acApAutomaticaPadrao", S("Usando Descrição Padrão"), [this] { MarcacoesAutomaticas(false); });
    comando(sub, "acApAutomaticaPersonalizada", S("Descrição Personalizada..."),
            [this] { MarcacoesAutomaticas(true); });
    comando(m, "acApEditarJustificativaMarcacao", S("Editar Justificativa de Marcação..."),
            [this] { EditarJustificativaMarcacao(); });
    sub = m->addMenu(S("Banco de Horas"));
    sub->setObjectName(QStringLiteral("mnApBancoHoras"));
    Acoes.insert(QStringLiteral("mnApBancoHoras"), sub->menuAction());
    comando(sub, "acApDesconsiderarBanco", S("Desconsiderar Banco Horas Automático"),
            [this] { desconsiderarBancoAutomatico(); });
    comando(sub, "acApLancarTudo", S("Lançar Extras e Descontos"), [this] { lancarTudoBanco(); });
    sub->addSeparator();
    comando(sub, "acApBancoExtras", S("Horas Extras..."), [this] { bancoHorasManual(71); });
    comando(sub, "acApBancoExtrasN", S("Horas Extras Noturnas..."), [this] { bancoHorasManual(72); });
    comando(sub, "acApBancoExtrasF", S("Horas Extras em Folgas/Feriados..."), [this] { bancoHorasManual(73); });
    comando(sub, "acApBancoExtrasNF", S("Horas Extras Noturnas em Folgas/Feriados..."),
            [this] { bancoHorasManual(74); });
    comando(sub, "acApBancoDescontos", S("Descontos..."), [this] { bancoHorasManual(81); });
    m->addSeparator();
    comando(m, "acApColunas", S("Visualização de Colunas..."), [this] { VisualizacaoColunas(); });
}

bool TfrmPrincipal::pmApontaAbrir(const QPoint& globalPos)
{
    WLogin1.CheckAccess(QStringLiteral("003.019"));
    pmApontaPrepare();
    pmAponta->popup(globalPos);
    return true;
}

void TfrmPrincipal::pmApontaPrepare()
{
    const QVector<int>& sel = sgAponta->Selection();
    const bool dateMode = sgAponta->DateMode();
    const int n = sel.size();
    auto intInd = [this](int row) { return sgAponta->Cells(TPunchGrid::colIntInd, row).trimmed().toInt(); };
    bool comExpediente = false, alternativo = false, comMarcacao = false;
    for (int row : sel) {
        const bool exp = intInd(row) > 0;
        comExpediente = comExpediente || exp;
        alternativo =
            alternativo || sgAponta->Cells(TPunchGrid::colTipoExpediente, row).trimmed() == QLatin1String("2");
        if (exp)
            for (int i = 0; i < 4; ++i)
                comMarcacao = comMarcacao || !sgAponta->Cells(TPunchGrid::colMarcacao1 + i, row).trimmed().isEmpty();
    }
    const int first = n > 0 ? sel.first() : -1;
    const bool umComExpediente = n == 1 && intInd(first) > 0;
    const bool umaJustificativa = n == 1 && sgAponta->RowTipo(first) == TPunchGrid::tpJustificativa;

    QAction* ir = acao("acApIrPara");
    ir->setVisible(dateMode);
    ir->setText(QStringLiteral("Ir para ") +
                (first >= 0 ? TextoComoRotulo(sgAponta->Cells(TPunchGrid::colNome, first).trimmed()) : QString()));
    acao("acApMarcarAteHoje")->setVisible(!dateMode);
    QAction* abrir = acao("acApAbrirExpediente");
    abrir->setVisible(umComExpediente);
    if (umComExpediente)
        abrir->setText(QStringLiteral("Abrir Expediente ") + sgAponta->CodigoExpediente(first) + QStringLiteral("..."));
    acao("acApInclusaoMarcacoes")->setVisible(umComExpediente);
    acao("acApJustificar")->setVisible(comExpediente);
    acao("acApExcluirAlternativo")->setVisible(alternativo);
    acao("acApDesconsiderarMarcacoes")->setVisible(comMarcacao);
    for (const char* name : {"acApDefinirAlternativo", "mnApBancoHoras", "acApMarcarApontado", "acApDesmarcarApontado"})
        acao(QString::fromLatin1(name))->setVisible(n > 0);
    acao("acApAbrirAnexo")
        ->setVisible(umaJustificativa && !sgAponta->Cells(TPunchGrid::colArquivo, first).trimmed().isEmpty());
    acao("acApExcluirJustificativa")->setVisible(umaJustificativa);
}

// ------------------------------------------------------------------ commands of the punch grid

void TfrmPrincipal::ExcluirExpedienteAlternativo()
{
    const TListaFuncionarios funcionarios = FuncionariosComando();
    const QStringList dias = DiasSelecionados();
    if (funcionarios.isEmpty() || dias.isEmpty())
        return;
    if (!ShowQuestion(QStringLiteral("Excluir o expediente alternativo dos dias selecionados?")))
        return;
    QList<QDate> datas;
    for (const QString& dia : dias)
        datas << QDate::fromString(dia, QStringLiteral("dd/MM/yyyy"));
    TComandosApontamento(SessaoAtual()).ExcluirExpedienteAlternativo(funcionarios, datas);
    AtualizarApontamento();
}

void TfrmPrincipal::IrPara()
{
    if (!sgAponta->DateMode() || sgAponta->SelectedCount() == 0)
        return;
    const int row = sgAponta->Selection().first();
    const int func = sgAponta->Cells(TPunchGrid::colFunc, row).trimmed().toInt();
    const QString dia = sgAponta->Cells(TPunchGrid::colData, row).trimmed();
    if (func <= 0)
        return;
    int listRow = -1;
    for (int r = sgFuncionarios->FixedRows(); r < sgFuncionarios->RowCount(); ++r)
        if (sgFuncionarios->Cells(3, r).trimmed().toInt() == func)
            listRow = r;
    if (listRow >= 0) {
        sgFuncionarios->SelectRow(listRow);  // shows the employee's period
    } else {
        // an employee of a sub-department the list does not show: the same view without the list row
        TWorkingContext& ctx = WorkingContext();
        const TListaFuncionarios items = FuncionariosSelecionadosApontamento(ConexaoAtual(), sgAponta);
        const TItemFuncionario item = items.value(0);
        TFuncionario& f = ctx.FuncionarioAtual;
        f.Id = func;
        f.Nome = item.Nome;
        f.DepartamentoCodigo = item.DepartamentoCodigo;
        f.DepartamentoId = item.DepartamentoId;
        f.DepartamentoNome = item.DepartamentoNome;
        ctx.DataSelecionada = QDate();
        edDataAp->setText(QString());
        ComboRecentesFuncionario(edFuncionarios, f);
        ExibirFuncionario();
    }
    if (sgAponta->DateMode())
        return;
    for (int r = sgAponta->FixedRows(); r < sgAponta->RowCount(); ++r)
        if (sgAponta->RowTipo(r) == TPunchGrid::tpDia && sgAponta->Cells(TPunchGrid::colData, r) == dia) {
            sgAponta->SelectRow(r);
            break;
        }
}

void TfrmPrincipal::recarregarAposMarcar()
{
    const TListaFuncionarios entries = FuncionariosSelecionados(sgFuncionarios);
    AtualizarApontamento();
    CarregarFuncionarios();
    m_carregando = true;
    SelecionarFuncionarios(entries);
    m_carregando = false;
}

void TfrmPrincipal::justificarDias()
{
    const TListaFuncionarios funcionarios = FuncionariosComando();
    const QStringList dias = DiasSelecionados();
    if (funcionarios.isEmpty() || dias.isEmpty())
        return;
    SessaoAtual().Abrir(
        QStringLiteral("AbrirAbono"),
        {{QStringLiteral("funcionarios"), QVariant::fromValue(funcionarios)}, {QStringLiteral("dias"), dias}});
}

void TfrmPrincipal::bancoHorasManual(int status)
{
    const QVector<int>& sel = sgAponta->Selection();
    QDate dia;
    int func = WorkingContext().FuncionarioAtual.Id;
    if (!sel.isEmpty()) {
        dia = DiaPrimeiraLinha();
        if (sgAponta->DateMode())
            func = sgAponta->Cells(TPunchGrid::colFunc, sel.first()).trimmed().toInt();
    }
    SessaoAtual().Abrir(
        QStringLiteral("AbrirBancoHorasManual"),
        {{QStringLiteral("funcionario"), func}, {QStringLiteral("status"), status}, {QStringLiteral("dia"), dia}});
}

void TfrmPrincipal::lancarTudoBanco()
{
    WLogin1.CheckAccess(QStringLiteral("003.007"));
    QList<int> ids;
    for (const TItemFuncionario& item : FuncionariosComando())
        ids << item.Id;
    QList<QDate> dias;
    for (const QString& d : DiasSelecionados())
        dias << QDate::fromString(d, QStringLiteral("dd/MM/yyyy"));
    if (ids.isEmpty() || dias.isEmpty())
        return;
    LancarTudoBancoHoras(SessaoAtual(), ids, dias);
    SessaoAtual().Notificador().Alterado(QStringLiteral("dbo.bcohoras"));
}

void TfrmPrincipal::desconsiderarBancoAutomatico()
{
    WLogin1.CheckAccess(QStringLiteral("003.007"));
    QList<int> ids;
    for (const TItemFuncionario& item : FuncionariosComando())
        ids << item.Id;
    QList<QDate> dias;
    for (const QString& d : DiasSelecionados())
        dias << QDate::fromString(d, QStringLiteral("dd/MM/yyyy"));
    if (ids.isEmpty() || dias.isEmpty())
        return;
    if (!ShowQuestion(QStringLiteral("Desconsiderar o banco de horas automático nos dias selecionados?")))
        return;
    DesconsiderarBancoHorasAutomatico(SessaoAtual(), ids, dias);
    SessaoAtual().Notificador().Alterado(QStringLiteral("dbo.bcohoras"));
}

namespace {
// The employee-day pairs of grid rows, each once; month headings stand on a day that is not theirs.
TListaDiasApontamento diasDasLinhas(const TPunchGrid* g, const QList<int>& rows, const QDate& ate = {})
{
    TListaDiasApontamento out;
    for (int row : rows) {
        const int tipo = g->RowTipo(row);
        if (tipo == TPunchGrid::tpMes || (ate.isValid() && tipo != TPunchGrid::tpDia))
            continue;
        const int func = g->Cells(TPunchGrid::colFunc, row).trimmed().toInt();
        const QDate d = QDate::fromString(g->Cells(TPunchGrid::colData, row).trimmed(), QStringLiteral("dd/MM/yyyy"));
        if (func <= 0 || !d.isValid() || (ate.isValid() && d > ate))
            continue;
        const TDiaApontamento p{func, d};
        if (!out.contains(p))
            out << p;
    }
    return out;
}

// The occurrence keys (justification, observation) of the selected rows of one kind.
QList<int> chavesSelecionadas(const TPunchGrid* g, int tipo)
{
    QList<int> keys;
    for (int row : g->Selection())
        if (g->RowTipo(row) == tipo) {
            const int k = g->Cells(TPunchGrid::colOcorrenciaInd, row).trimmed().toInt();
            if (k > 0)
                keys << k;
        }
    return keys;
}
}  // namespace

void TfrmPrincipal::MarcarApontado(int tag)
{
    WLogin1.CheckAccess(QStringLiteral("003.022"));
    const QVector<int>& sel = sgAponta->Selection();
    TComandosApontamento(SessaoAtual())
        .MarcarApontado(diasDasLinhas(sgAponta, QList<int>(sel.begin(), sel.end())), tag != 0);
    recarregarAposMarcar();
}

void TfrmPrincipal::MarcarApontadoAteDataAtual()
{
    WLogin1.CheckAccess(QStringLiteral("003.022"));
    TWorkingContext& ctx = WorkingContext();
    ctx.DataAtual = QDate::currentDate();
    QList<int> rows;
    for (int r = sgAponta->FixedRows(); r < sgAponta->RowCount(); ++r)
        rows << r;
    TComandosApontamento(SessaoAtual()).MarcarApontado(diasDasLinhas(sgAponta, rows, ctx.DataAtual), true);
    recarregarAposMarcar();
}

void TfrmPrincipal::ExcluirJustificativa()
{
    const QList<int> keys = chavesSelecionadas(sgAponta, TPunchGrid::tpJustificativa);
    if (keys.isEmpty() || !ShowQuestion(QStringLiteral("Excluir a justificativa selecionada?")))
        return;
    QList<int> ids;
    for (int row : sgAponta->Selection())
        if (sgAponta->RowTipo(row) == TPunchGrid::tpJustificativa)
            ids << sgAponta->Cells(TPunchGrid::colFunc, row).trimmed().toInt();
    TComandosApontamento(SessaoAtual()).ExcluirJustificativas(ids, keys);
    AtualizarApontamento();
}

void TfrmPrincipal::EditarJustificativaMarcacao()
{
    // only punch rows: the occurrence key of other rows is a justification or an observation
    QList<int> rows;
    for (int row : sgAponta->Selection())
        if (sgAponta->RowTipo(row) == TPunchGrid::tpOcorrencia &&
            sgAponta->Cells(TPunchGrid::colOcorrenciaInd, row).trimmed().toInt() > 0)
            rows << row;
    if (rows.isEmpty())
        return;
    QSet<QString> datas;
    for (int row : sgAponta->Selection())
        datas.insert(sgAponta->Cells(TPunchGrid::colData, row).trimmed());
    const QString msg = datas.size() == 1
                            ? QStringLiteral("Informe a nova descrição para a marcação do dia ") + *datas.begin()
                            : QStringLiteral("Informe a nova descrição para as datas selecionadas");
    QString def = sgAponta->Cells(TPunchGrid::colOcorrenciaObs, sgAponta->Selection().first());
    def.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    const QString texto = PerguntarTexto(QStringLiteral("Alteração de Justificativa"), msg, def).trimmed();
    if (texto.isEmpty())
        return;
    QList<int> marcacoes;
    for (int row : rows)
        marcacoes << sgAponta->Cells(TPunchGrid::colOcorrenciaInd, row).trimmed().toInt();
    TComandosApontamento(SessaoAtual()).AlterarJustificativaMarcacoes(marcacoes, texto);
    for (int row : rows)
        sgAponta->setCells(TPunchGrid::colOcorrenciaObs, row, texto);
    sgAponta->viewport()->update();
}

void TfrmPrincipal::VisualizacaoColunas() { sgAponta->ChooseColumns(QStringLiteral("Visualização de Colunas")); }

void TfrmPrincipal::ExcluirObservacao()
{
    const QList<int> keys = chavesSelecionadas(sgAponta, TPunchGrid::tpObservacao);
    if (keys.isEmpty() || !ShowQuestion(SelectionQuestion(QStringLiteral("Excluir"), keys.size(),
                                                          QStringLiteral("registros"), QStringLiteral("registro"))))
        return;
    TComandosApontamento(SessaoAtual()).ExcluirObservacoes(keys);
    SessaoAtual().Notificador().Alterado(QStringLiteral("dbo.observacoes"));
}

namespace {
QList<QDate> datas(const QStringList& dias)
{
    QList<QDate> out;
    for (const QString& d : dias) {
        const QDate x = QDate::fromString(d, QStringLiteral("dd/MM/yyyy"));
        if (x.isValid())
            out << x;
    }
    return out;
}
}  // namespace

QDate TfrmPrincipal::DiaPrimeiraLinha() const
{
    const QVector<int>& sel = sgAponta->Selection();
    if (sel.isEmpty())
        return {};
    return QDate::fromString(sgAponta->Cells(TPunchGrid::colData, sel.first()).trimmed(), QStringLiteral("dd/MM/yyyy"));
}

void TfrmPrincipal::InclusaoMarcacoes()
{
    const TFuncionario& f = WorkingContext().FuncionarioAtual;
    const QDate dia = DiaPrimeiraLinha();
    if (f.Id > 0 && dia.isValid())
        abrirFuncionario("AbrirMarcacoesDigitar", f, {{QStringLiteral("dia"), dia}});
}

void TfrmPrincipal::DesconsiderarMarcacoes()
{
    const TFuncionario& f = WorkingContext().FuncionarioAtual;
    const QDate dia = DiaPrimeiraLinha();
    if (f.Id > 0 && dia.isValid())
        abrirFuncionario("AbrirMarcacoesDesconsiderar", f, {{QStringLiteral("dia"), dia}});
}

void TfrmPrincipal::NovaObservacao()
{
    const TListaFuncionarios funcionarios = FuncionariosComando();
    const QList<QDate> dias =
        sgAponta->DateMode() ? QList<QDate>{WorkingContext().DataSelecionada} : datas(DiasSelecionados());
    if (!funcionarios.isEmpty() && !dias.isEmpty())
        SessaoAtual().Abrir(QStringLiteral("AbrirObservacaoEdicao"),
                            {{QStringLiteral("funcionarios"), QVariant::fromValue(funcionarios)},
                             {QStringLiteral("dias"), datasArgs(dias)}});
}

void TfrmPrincipal::EditarObservacao()
{
    const QList<int> keys = chavesSelecionadas(sgAponta, TPunchGrid::tpObservacao);
    if (keys.size() == 1)
        SessaoAtual().Abrir(QStringLiteral("AbrirObservacaoEdicao"), {{QStringLiteral("chave"), keys.first()}});
}

void TfrmPrincipal::DesconsiderarExtras(int tag)
{
    WLogin1.CheckAccess(QStringLiteral("003.020"));
    const TListaFuncionarios funcionarios = FuncionariosComando();
    QList<QDate> dias;
    if (sgAponta->DateMode()) {
        dias << WorkingContext().DataSelecionada;
    } else if (tag == 1) {
        dias = datas(DiasSelecionados());
    } else {
        // every day of the grid with overtime (APO_EXTRA, APO_EXTRAN); week totals are no day
        constexpr int colExtra = 19, colExtraN = 20;
        QStringList todos;
        for (int r = sgAponta->FixedRows(); r < sgAponta->RowCount(); ++r) {
            const QString d = sgAponta->Cells(TPunchGrid::colData, r).trimmed();
            if (d.isEmpty() || sgAponta->RowTipo(r) == TPunchGrid::tpSemana || todos.contains(d))
                continue;
            if (sgAponta->Cells(colExtra, r).trimmed().isEmpty() && sgAponta->Cells(colExtraN, r).trimmed().isEmpty())
                continue;
            todos << d;
        }
        dias = datas(todos);
    }
    if (!funcionarios.isEmpty() && !dias.isEmpty())
        SessaoAtual().Abrir(QStringLiteral("AbrirExtrasDesconsiderar"),
                            {{QStringLiteral("funcionarios"), QVariant::fromValue(funcionarios)},
                             {QStringLiteral("dias"), datasArgs(dias)}});
}

void TfrmPrincipal::AbrirAnexoJustificativa()
{
    const QList<int> keys = chavesSelecionadas(sgAponta, TPunchGrid::tpJustificativa);
    if (keys.isEmpty())
        return;
    const TAnexoAberto a = AbrirArquivoJustificativa(ConexaoAtual(), keys.first());
    if (a.Arquivo.isEmpty())
        ShowMessageFocus(QStringLiteral("A justificativa não tem arquivo anexo."));
    else if (!a.Aberto)
        ShowMessageFocus(
            QStringLiteral("O arquivo anexo foi salvo em %1. Arquivos deste tipo não são abertos pelo sistema.")
                .arg(QDir::toNativeSeparators(a.Arquivo)));
}

void TfrmPrincipal::MarcacoesAutomaticas(bool personalizada)
{
    WLogin1.CheckAccess(QStringLiteral("003.004"));
    const TListaFuncionarios funcionarios = FuncionariosComando();
    const QList<QDate> dias = datas(DiasSelecionados());
    if (funcionarios.isEmpty() || dias.isEmpty())
        return;
    QString obs;
    if (personalizada) {
        obs = PerguntarTexto(QStringLiteral("Marcações Automáticas"),
                             QStringLiteral("Informe a descrição das marcações"), OpDescricaoAutomatica.Ler(WRegistry1))
                  .trimmed();
        if (obs.isEmpty())
            return;
        OpDescricaoAutomatica.Gravar(WRegistry1, obs);
    }
    QList<int> ids;
    for (const TItemFuncionario& f : funcionarios)
        ids << f.Id;
    TEdicaoDia(SessaoAtual()).PreencherMarcacoesAutomaticas(ids, dias, obs);
    SessaoAtual().Notificador().Alterado(QStringLiteral("dbo.marcacoes"));
}

void TfrmPrincipal::MarcacoesDoDia()
{
    const TFuncionario& f = WorkingContext().FuncionarioAtual;
    const QDate dia = DiaPrimeiraLinha();
    if (f.Id > 0 && dia.isValid())
        abrirFuncionario("AbrirMarcacoesFuncionario", f,
                         {{QStringLiteral("status"), 100}, {QStringLiteral("dia"), dia}});
}

void TfrmPrincipal::ApagarBancoHoras(int tag)
{
    WLogin1.CheckAccess(QStringLiteral("003.007"));
    TComandosApontamento comandos = TComandosApontamento(SessaoAtual());
    const QDate inicio = comandos.InicioBancoHoras();
    const QString msg = tag == 1 ? QStringLiteral("Excluir o banco de horas anterior à ") +
                                       inicio.toString(QStringLiteral("dd/MM/yyyy")) +
                                       QStringLiteral(" dos funcionários selecionados?")
                                 : QStringLiteral("Excluir todo o banco de horas dos funcionários selecionados?");
    if (!ShowQuestion(msg))
        return;
    comandos.ApagarBancoHoras(FuncionariosSelecionados(sgFuncionarios), tag == 1);
}

void TfrmPrincipal::ExcluirFuncionarios()
{
    WLogin1.CheckAccess(QStringLiteral("002.002"));
    bool atualExcluido = false;
    QSet<QString> chaves;
    for (int row : sgFuncionarios->Selection()) {
        const QString chave = sgFuncionarios->Cells(3, row).trimmed();
        chaves.insert(chave);
        atualExcluido = atualExcluido || chave.toInt() == WorkingContext().FuncionarioAtual.Id;
    }
    if (!MarcarExclusaoFuncionariosSelecionados(ConexaoAtual(), sgFuncionarios))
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
    if (atualExcluido && WorkingContext().FuncionarioAtual.Id > 0)
        tvDeptosClick();  // the deleted employee leaves the right-hand pane too
}

void TfrmPrincipal::ReprocessarApontamento()
{
    TListaFuncionarios lista = FuncionariosSelecionados(sgFuncionarios);
    const TFuncionario& f = WorkingContext().FuncionarioAtual;
    if (lista.isEmpty() && f.Id > 0)
        lista << ItemFuncionario(f.Nome, QString(), f.DepartamentoCodigo, f.Id, f.DepartamentoId, f.DepartamentoNome);
    if (lista.isEmpty())
        return;
    TComandosApontamento(SessaoAtual()).Reprocessar(lista);
    if (WorkingContext().DataSelecionada.isValid())
        AtualizarApontamento();
    else if (WorkingContext().FuncionarioAtual.Id > 0)
        ExibirFuncionario();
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

void TfrmPrincipal::AbrirTerminal()
{
    WLogin1.CheckAccess(QStringLiteral("004.003"));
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
    if (!QProcess::startDetached(fi.absoluteFilePath(), {QStringLiteral("USUARIO:") + QString::number(WLogin1.UserId)}))
        ShowError(QStringLiteral("Não foi possível iniciar o programa ") + path, false);
}

void TfrmPrincipal::ExibirResumoResultados()
{
    const TResumoResultados r =
        TComandosApontamento(SessaoAtual()).ResumoResultados(WorkingContext().FuncionarioAtual.Id);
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
        connect(a, &QAction::triggered, this, [this, n] {
            GuardedCall([this, &n] {
                WLogin1.CheckAccess(QStringLiteral("005.007"));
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
    OpAgrupamento.Gravar(WRegistry1, Agrupamento = n);
    marcarOpcao("FuncAgrupamento", 4, n);
    CarregarFuncionarios();
}

void TfrmPrincipal::setClassificacao(int n)
{
    OpClassificacao.Gravar(WRegistry1, Classificacao = n);
    marcarOpcao("FuncClassificacao", 2, n);
    CarregarFuncionarios();
}

void TfrmPrincipal::setCampoFunc1(int n)
{
    OpCampoFunc1.Gravar(WRegistry1, CampoFunc1 = n);
    marcarOpcao("ExibirCampoFunc1", 8, n);
    sgFuncionarios->viewport()->update();
}

void TfrmPrincipal::setPendentesVermelho(bool on)
{
    OpPendentesVermelho.Gravar(WRegistry1, PendentesVermelho = on);
    acao("acPendentesVermelho")->setChecked(on);
    sgFuncionarios->viewport()->update();
}

QString TfrmPrincipal::SegundaLinha(int row) const
{
    return sgFuncionarios->Cells(ColunaCampo[qBound(0, CampoFunc1, 7)], row).trimmed();
}

void TfrmPrincipal::desenharFuncionario(QPainter* p, int col, int row, QRect& r)
{
    if (col != 0 || sgFuncionarios->RowKind(row) != TWRowKind::Data ||
        sgFuncionarios->Cells(3, row).trimmed().isEmpty())
        return;  // group rows draw themselves; the blank row the grid keeps has no employee
    const bool selected = sgFuncionarios->IsRowSelected(row);
    QRect full(0, r.top(), sgFuncionarios->viewport()->width(), r.height());
    p->fillRect(full, selected ? sgFuncionarios->ColorSelection : QColor(Qt::white));
    const int estado = sgFuncionarios->Cells(7, row).trimmed().toInt();
    QColor text = selected ? sgFuncionarios->ColorFontSelection : QColor(Qt::black);
    if (PendentesVermelho && (estado == 1 || estado == 2))
        text = Qt::red;
    QFont f = sgFuncionarios->font();
    f.setPointSize(10);
    p->setFont(f);
    p->setPen(text);
    const QFontMetrics fm(f);
    const int w = full.width() - 20;
    p->drawText(QRect(full.left() + 16, full.top() + 3, w, fm.height()), Qt::AlignLeft | Qt::AlignTop,
                fm.elidedText(sgFuncionarios->Cells(0, row).trimmed(), Qt::ElideRight, w));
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
