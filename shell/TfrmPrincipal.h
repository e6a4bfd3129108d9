#pragma once
// The main window: department tree and employee list on the left; on the right the punch-grid
// area (employee or date mode) or an HTML page (department summary, messages); the menus and
// tool bars from which every command starts. It takes the login component and the settings store
// from the session, which owns them, and shows what SelecaoAtual() holds, answering its changes.
#include "ItemFuncionario.h"
#include "Selecao.h"
#include "TWLogin.h"
#include "TWRegistry.h"

#include <QHash>
#include <QMainWindow>
#include <QStringList>
#include <QVariantMap>

#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPoint;
class QSplitter;
class QStackedWidget;
class QTextBrowser;
class QTimer;
class QToolBar;
class QTreeWidget;
class QWidget;
class TWComboBox;
class TWComboDate;
class TGradeFuncionarios;
class TPunchGrid;
class TComandosGrade;

// A command that opens an address of the settings (section "Atualizacoes", beside the support
// server): a web page, or for "Portaria 1510" also a document file.
struct TEnderecoComando {
    const char* acao;  // the command's object name
    QString legenda;   // its caption, also the window's
    const char* nome;  // the setting's name in "Atualizacoes"
};
const QList<TEnderecoComando>& EnderecosComandos();
// The address set for the command ("" when unset), read from the settings store.
QString EnderecoConfigurado(const TWRegistry& registry, const TEnderecoComando& e);

class TfrmPrincipal : public QMainWindow {
    Q_OBJECT
public:
    // The window's options, read from the settings when it is made and written when changed.
    struct TOpcoes {
        int Agrupamento = 1;    // the employee list's grouping: 0 none, 1 department, 2 job title, 3 place
        int Classificacao = 0;  // its order: 0 by name, 1 by register number
        int CampoFunc1 = 0;     // the second line of an employee's row (TfrmPrincipal::SegundaLinha)
        bool PendentesVermelho = false;
        int LarguraPainel = 260;  // the left panel's width
        bool ExibirPreAssinaladas = true;
    };

    explicit TfrmPrincipal(QWidget* parent = nullptr);
    ~TfrmPrincipal() override;

    // The session's settings store and login component, which every window uses.
    TWRegistry& Registro() const { return m_registro; }
    TWLogin& Login() const { return m_login; }
    const TOpcoes& Opcoes() const { return m_opcoes; }

    // The command of that object name ("acEventos", the punch grid's among them); nullptr when none.
    QAction* acao(const QString& name) const { return m_acoes.value(name); }
    // Runs the command of that name as its action does, after its rights (a refusal raises WAbort).
    void Executar(const QString& name);
    // The command whose caption is the text (menus and bars); nullptr when none.
    QAction* acaoPorTexto(const QString& caption) const;
    // The logged-in user's rights on every command: one he has no right to is disabled, its tooltip
    // the refusal (after each login).
    void HabilitarDireitos();
    // The address commands: enabled when their setting is set, else disabled naming the setting.
    void HabilitarEnderecos();
    // Opens the command's address: an http(s) address through ShowHtmlForm, else a document file
    // (a relative name in the program folder); unset, it says which setting to fill.
    void AbrirEndereco(const TEnderecoComando& e);

    void WLogin1Initialize();
    void FormCreate();
    void FormShow();
    void FormDestroy();
    void WLogin1AfterLogin();
    // The recent employees the login may reach (his department's subtree; all for a login bound to
    // none): the others are kept aside, not shown, and written back with the list.
    void filtrarRecentes();
    static void TraduzirExcecao(const QString& message);

    void AtualizarTudo();
    void CarregarDepartamentos();
    void CarregarFuncionarios();
    void SelecionarFuncionarios(const TListaFuncionarios& entries);
    // The current employee's header and period (or results page).
    void ExibirFuncionario();
    // The department's day of date mode, the rows of these employees selected.
    void ExibirDia(const TListaFuncionarios& entries = {});
    // The punch grid filled again for what SelecaoAtual() holds: the department's day in date mode,
    // else the current employee's period; the rows of these employees selected.
    void AtualizarApontamento(const TListaFuncionarios& entries = {});
    // After punches were imported or day data was written: the employee or date shown now, with its
    // totals, read again (nothing on a department page).
    void AtualizarAposImportacao();
    void CarregarRelatoriosPersonalizados();
    void AtualizarBotaoTerminal();
    // A table was announced as changed: the parts of the window that show it are read again.
    void TabelaAlterada(const QString& tabela, const QVariant& chave = {});

    void tvDeptosClick();
    void sgFuncionariosAfterSelectRow();
    void edFuncionariosChange();
    void edPesquisarEnter();
    void edDataApChange();
    void timerAvisoTimer();

    // What the user chose: the employee list's selected employees, the punch grid's rows and which of
    // them are selected, the current employee and the day of date mode.
    TSelecao Selecao() const;
    // The punch grid's commands.
    TComandosGrade& Grade() { return *m_grade; }
    // After the grid's selection changed: in date mode the first selected row's employee becomes the
    // current one; the commands follow the selection.
    void sgApontaAfterSelectRow();
    // The grid's context menu: its right (a refusal shows its message and no menu), then the items
    // for the selection; true when the menu was shown.
    bool pmApontaAbrir(const QPoint& globalPos);
    void pmApontaPrepare();
    // The search bar of date mode: the next row whose employee name holds the text, or the first one.
    void LocalizarFuncData(bool doInicio);
    // "Ir para": the employee's period with the day's row selected (his row of the list when it lists him).
    void IrPara(int funcionario, const QDate& dia);
    void ApagarBancoHoras(int tag);
    void ExcluirFuncionarios();
    void ExibirResumoResultados();
    // The time-clock maker's program of the group's settings, started with the user's key; only an
    // executable file named by its full path is started, with an argument list and no shell.
    void AbrirTerminal();

    void setAgrupamento(int n);
    void setClassificacao(int n);
    void setCampoFunc1(int n);
    void setPendentesVermelho(bool on);

    // Hides each submenu of the menu (at any depth) that has no visible item.
    static void OcultarSubmenusVazios(QMenu* menu);

    // "Nenhum funcionário", "1 funcionário", "n funcionários".
    static QString TextoContagem(int n);
    // "admitido em ..." / "demitido em ..." for the open period.
    static QString TextoAdmDem(const QDate& adm, const QDate& dem, const QDate& dataAp1, const QDate& dataAp2);
    // The second line of an employee's row for the chosen field.
    QString SegundaLinha(int row) const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    // The controls the window builds; tests reach them by name, as they do a form's.
    // status line
    QLabel* lbNFuncionarios;
    QLabel* lbDataAp;
    QLabel* lbUsuario;
    QLabel* lbDatabase;
    // left panel
    QSplitter* Splitter1;
    QWidget* pnFuncionarios;
    QTreeWidget* tvDeptos;
    QWidget* pnPesquisar;
    TWComboBox* edPesquisar;
    TGradeFuncionarios* sgFuncionarios;
    // right panel
    QWidget* lbTitulo;  // employee header
    QLabel* lbNome;
    QLabel* lbFuncCargo;
    QLabel* lbFuncDepto;
    QLabel* lbAdmDem;
    QLabel* lbExtras;
    QLabel* lbDescontos;
    QLabel* lbFaltas;
    QLabel* imFoto;
    QWidget* lbData;  // date header
    QLabel* lbTitData;
    QStackedWidget* pcPrincipal;
    QWidget* pnAponta;  // page 0: the punch grid's place
    QWidget* pnPesquisarFuncData;
    QLineEdit* edPesquisarFuncData;
    TPunchGrid* sgAponta;
    QMenu* pmAponta;
    QTextBrowser* HTMLViewer1;  // page 1
    // tool bars
    QToolBar* Barra1;
    QToolBar* Barra2;
    TWComboBox* edFuncionarios;
    TWComboDate* edDataAp;
    QTimer* timerAviso;
    QMenu* pmDeptos;
    QMenu* pmFuncionarios;
    QMenu* mnPersonalizados;

    // The layout, one part each: the status line, the left panel (tree, search, employee list), the
    // employee's and the date's headers, the two pages on the right (punch grid, HTML) and the notice
    // timer.
    void criarLayout();
    QWidget* criarLinhaEstado(QWidget* parent);
    QWidget* criarPainelFuncionarios(QWidget* parent);
    QWidget* criarCabecalhoFuncionario(QWidget* parent);
    QWidget* criarCabecalhoData(QWidget* parent);
    QWidget* criarPaginas(QWidget* parent);
    QWidget* criarPaginaApontamento(QWidget* parent);
    void criarTemporizadorAviso();
    // The menus, tool bars and context menus with their commands, one function each.
    void criarComandos();
    void criarMenuTabelas(QMenuBar* bar);
    void criarMenuEmpresa(QMenuBar* bar);
    void criarMenuFuncionario(QMenuBar* bar);
    void criarMenuApontamento(QMenuBar* bar);
    void criarMenuUtilitarios(QMenuBar* bar);
    void criarMenuRelatorios(QMenuBar* bar);
    void criarBarras();
    void criarMenusContexto();
    // Checks the one command of the option group "<prefixo>0".."<prefixo><quantas-1>" that is n.
    void marcarOpcao(const char* prefixo, int quantas, int n);
    // A command: its action, what it runs, the right checked before and the launcher of the window it
    // opens (its rights are the command's too); placed on the menu when given.
    QAction* comando(QMenu* menu, const QString& name, const QString& caption, std::function<void()> run = {},
                     const char* direito = "", const char* lancador = "");
    // A command that opens the launcher's window with the inputs of the moment.
    QAction* janela(QMenu* menu, const QString& name, const QString& caption, const char* lancador,
                    std::function<QVariantMap()> args = {});
    void adicionar(QMenu* menu, QAction* a);
    // The punch grid's context menu from its items' names.
    void criarMenuAponta();
    // The window answers what SelecaoAtual() signals (seguirSelecao): the commands that carry the
    // department's name follow it; in employee mode the current employee's period is shown and the
    // list selects him; a day chosen shows the department's day.
    void seguirSelecao();
    void funcionarioAlterado();
    void diaAlterado();
    // The department chosen in the tree: the commands that carry its name.
    void legendasDepartamento();
    // The employee list again, its selected employees still selected.
    void recarregarFuncionariosMantendoSelecao();
    // The employee becomes the current one and his period is shown (date mode left).
    void mostrarPeriodo(const TItemFuncionario& item);
    // The employee of a date-mode row, as the list gives him when it lists him, else as stored.
    TItemFuncionario funcionarioDaLinha(int funcionario, const QString& nome) const;
    void habilitarComandosFuncionario(bool on);
    void habilitarComandosSelecao();
    void ajustarColunasFuncionarios();
    void desenharFuncionario(class QPainter* p, int col, int row, QRect& rect);

    TWRegistry& m_registro;
    TWLogin& m_login;
    TOpcoes m_opcoes;
    // Every command by its object name, the punch grid's among them.
    QHash<QString, QAction*> m_acoes;
    bool m_shown = false;
    bool m_carregando = false;
    // The recent employees another login may reach and this one may not: name, key, department.
    QStringList m_recentesOcultos[3];
    bool m_direitosAplicados = false;  // a user logged in: commands follow his rights
    TComandosGrade* m_grade;           // a child of the window
    QHash<QString, std::function<void()>> m_execucoes;
};

// "Espelho de Ponto": the employees' timesheets in the layout chosen for the active group, for the
// open period; asks for a selection when the list is empty.
void ImprimirEspelhoPonto(const TListaFuncionarios& funcionarios);
