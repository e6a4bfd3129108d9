// The shell's own launchers: the database, import, support, e-mail and user windows, the PIS list,
// and the report windows that read the main window's selection, the data folders or the SQL
// placeholders (the others are the reports library's own).
#include "Lancadores.h"

#include "ConnectionSettings.h"
#include "Direitos.h"
#include "Funcionarios.h"
#include "ItemFuncionario.h"
#include "PgConnection.h"
#include "SqlVariables.h"
#include "TWLancadores.h"
#include "TWListWindow.h"
#include "TWLogin.h"
#include "TWSessao.h"
#include "TfrmArquivosPortaria.h"
#include "TfrmAtualizar.h"
#include "TfrmAviso.h"
#include "TfrmBackup.h"
#include "TfrmBancoDados.h"
#include "TfrmBancoDadosNovo.h"
#include "TfrmCalculadora.h"
#include "TfrmConfigEmail.h"
#include "TfrmEmailEnvio.h"
#include "TfrmImportacaoHorvane3.h"
#include "TfrmLoginAllUsersForm.h"
#include "TfrmPis.h"
#include "TfrmRelatorioApontamento.h"
#include "TfrmRelatorioBancoHoras.h"
#include "TfrmRelatorioJustificativas.h"
#include "TfrmRelatorioMarcacoes.h"
#include "TfrmRelatorioVariaveis.h"
#include "TfrmRelatorios.h"
#include "TfrmSuporte.h"
#include "TrelEspelho.h"
#include "WDialogs.h"
#include "WErrors.h"
#include "WFiles.h"
#include "WorkingContext.h"
#include "WFileDialogs.h"

#include <QInputDialog>
#include <QLineEdit>

namespace {
using TArgs = TWArgumentos;

const TWRegistry& configuracoes(const TWSessao& s)
{
    if (!s.Configuracoes())
        throw WError(QStringLiteral("A janela principal não está aberta"));
    return *s.Configuracoes();
}

int departamentoUsuario(const TWSessao& s) { return s.Login() ? s.Login()->DepartmentId : 0; }

template <class Dialogo> TWAberto modal(Dialogo& w) { return {nullptr, w.exec() == QDialog::Accepted, {}}; }

void registrar(TWLancadores& l, const char* nome, QStringList direitos, TWFabricaJanela fabrica)
{
    l.Registrar({QString::fromLatin1(nome), std::move(direitos), {}, {}, std::move(fabrica)});
}

// The employees of a standard report: those selected in the main window ("funcionarios"), or the
// department shown there with the employees the user may see.
TSelecaoRelatorio selecaoRelatorio(TWSessao& s, const TArgs& a)
{
    TSelecaoRelatorio selecao;
    const QList<int> ids =
        IdsFuncionarios(a.Valor<TListaFuncionarios>(QStringLiteral("funcionarios"), "uma lista de funcionários", {}));
    selecao.Selecionados = [ids] { return ids; };
    selecao.PreencherDepartamento = [&s](bool somenteAtivos) {
        InserirFuncionariosDepartamento(ConexaoLancador(s), s.DepartamentoAtual(), departamentoUsuario(s), false,
                                        somenteAtivos);
    };
    return selecao;
}

// A report dialog: modal; it stays open after each report until Cancel.
template <class Dialogo> TWAberto relatorioPadrao(TWSessao& s, const TArgs& a)
{
    ConexaoLancador(s);
    Dialogo w(s, selecaoRelatorio(s, a), s.JanelaPrincipal());
    return modal(w);
}

// The timesheets of the listed employees for the open period in a layout (1 the regulation's, 2 compact),
// with the settings the caller read to choose it ("espelho"), else those of the active group.
TWAberto espelho(TWSessao& s, const TArgs& a, int tipo)
{
    const QList<int> ids = IdsFuncionarios(FuncionariosArgumento(a));
    PgConnection& conn = ConexaoLancador(s);
    EspelhoConfig cfg = a.Tem(QStringLiteral("espelho"))
                            ? a.Valor<EspelhoConfig>(QStringLiteral("espelho"), "as configurações do espelho")
                            : ReadEspelhoConfig(conn, s.GrupoAtivo());
    cfg.tipo = tipo;
    AbrirEspelho(conn, ids, s.DataAp1(), s.DataAp2(), cfg, s.JanelaPrincipal());
    return {nullptr, true, {}};
}

bool bancoDadosExistente(const TWSessao& sessao)
{
    const TWRegistry& registry = configuracoes(sessao);
    const TConnectionSettings s = LoadConnectionSettings(registry, false);
    QWidget* dono = sessao.JanelaPrincipal();
    TOpenExisting ui;
    ui.selectFile = [dono] {
        QString f;
        return OpenFileDialog(QString(), QStringLiteral("Localização do arquivo de backup"), QStringLiteral("bak"), f,
                              QStringLiteral("Arquivos de Backup|*.bak|Todos os Arquivos|*.*"), dono)
                   ? f
                   : QString();
    };
    ui.ask = [](const QString& q) { return ShowQuestion(q); };
    ui.askName = [dono](const QString& current) {
        return QInputDialog::getText(dono, QStringLiteral("Abertura de Banco de Dados"),
                                     QStringLiteral("Digite o nome do banco de dados"), QLineEdit::Normal, current)
            .trimmed();
    };
    ui.restart = [] { RestartProgram(); };
    return OpenExistingDatabase(registry, s.login(), ui);
}

// The placeholders of the working context in a custom report's SQL.
TPlaceholderRelatorio placeholders(const TWSessao& s)
{
    return [&s](const QString& sql) {
        if (!s.Login())
            throw WError(QStringLiteral("Não há um usuário para os relatórios personalizados."));
        return ReplaceSqlVariables(ConexaoLancador(s), *s.Login(), sql);
    };
}
}  // namespace

TPlaceholderRelatorio PlaceholdersRelatorios(const TWSessao& sessao) { return placeholders(sessao); }

void RegistrarLancadoresPrograma(TWLancadores& l)
{
    // The database, import, support and e-mail windows carry the right their commands checked, so
    // that no caller can open them without it.
    registrar(l, "AbrirBancoDadosNovo", {Direito::AdministrarOBancoDeDados},
              [](TWSessao& s, const TArgs&, const TWLancador&) {
                  TfrmBancoDadosNovoHorvane w(configuracoes(s), s.JanelaPrincipal());
                  return modal(w);
              });
    registrar(l, "AbrirBancoDadosExistente", {Direito::AdministrarOBancoDeDados},
              [](TWSessao& s, const TArgs&, const TWLancador&) {
                  return TWAberto{nullptr, bancoDadosExistente(s), {}};
              });
    registrar(l, "AbrirConfiguracaoBancoDados", {Direito::AdministrarOBancoDeDados},
              [](TWSessao& s, const TArgs&, const TWLancador&) {
                  ShowDatabaseSettings(&ConexaoLancador(s), configuracoes(s), QStringLiteral("HoraEscala"), nullptr);
                  return TWAberto{};  // it reports no Ok
              });
    registrar(l, "AbrirBackup", {Direito::Backup}, [](TWSessao& s, const TArgs&, const TWLancador&) {
        const TWLogin* login = s.Login();
        ShowBackupDialog(ConexaoLancador(s), configuracoes(s), login ? login->Server : QString(),
                         login ? login->Database : QString());
        return TWAberto{};  // it reports no Ok
    });
    registrar(l, "AbrirImportacaoHorvane3", {Direito::AdministrarOBancoDeDados},
              [](TWSessao& s, const TArgs&, const TWLancador&) {
                  if (departamentoUsuario(s) > 0)
                      ShowError(QStringLiteral("A importação do Horvane 3 substitui os dados de todos os "
                                               "departamentos; um usuário vinculado a um departamento não pode "
                                               "executá-la."));
                  TfrmImportacaoHorvane3 w(s, PastaLogs(), s.JanelaPrincipal());
                  const TWAberto aberto = modal(w);
                  if (aberto.Ok) {
                      s.Notificador().Alterado(QStringLiteral("dbo.empresas"));
                      s.Notificador().Alterado(QStringLiteral("dbo.funcionarios"));
                  }
                  return aberto;
              });
    registrar(l, "AbrirSuporteHorvane", {Direito::Suporte}, [](TWSessao& s, const TArgs&, const TWLancador&) {
        ConexaoLancador(s);
        // its scripts run over the whole database, the session's department setting included
        if (departamentoUsuario(s) > 0)
            ShowError(QStringLiteral("A janela de suporte executa comandos sobre o banco de dados inteiro; um usuário "
                                     "vinculado a um departamento não pode abri-la."));
        const TWLogin* login = s.Login();
        TfrmSuporte w(s, login ? login->Server : QString(), login ? login->Database : QString(), PastaLogs(),
                      s.JanelaPrincipal());
        w.exec();
        return TWAberto{};  // it reports no Ok
    });
    registrar(l, "AbrirConfigEmail", {Direito::ConfiguracoesDeEmail}, [](TWSessao& s, const TArgs&, const TWLancador&) {
        ConexaoLancador(s);
        // The settings are the logged-in user's own: without one there is nothing to edit.
        if (s.Usuario() <= 0)
            ShowError(QStringLiteral("É necessário logar como um usuário válido para alterar estas configurações"));
        TfrmConfigEmail w(s, s.JanelaPrincipal());
        return modal(w);
    });
    registrar(l, "AbrirUsuarios", {Direito::AdministrarUsuarios}, [](TWSessao& s, const TArgs&, const TWLancador&) {
        AbrirUsuarios(s, s.JanelaPrincipal());
        return TWAberto{};  // it reports no Ok
    });
    registrar(l, "AbrirAtualizar", {}, [](TWSessao& s, const TArgs&, const TWLancador&) {
        TfrmAtualizar w(s, s.JanelaPrincipal());
        return modal(w);
    });
    registrar(l, "AbrirAviso", {},
              [](TWSessao& s, const TArgs&, const TWLancador&) { return MostrarJanela(new TfrmAviso(s)); });
    registrar(l, "AbrirCalculadora", {},
              [](TWSessao&, const TArgs&, const TWLancador&) { return MostrarJanela(new TfrmCalculadora(nullptr)); });
    registrar(l, "AbrirPis", {Direito::RelacaoDePis}, [](TWSessao& s, const TArgs&, const TWLancador&) {
        ConexaoLancador(s);
        auto* w = new TWListWindow(DescritorPis(s));
        w->resize(520, 480);
        w->CarregarLista();
        return MostrarJanela(w);
    });
    // The list of messages to send for the listed employees; nothing for an empty list.
    registrar(l, "AbrirEmailEnvio", {Direito::EnvioDeEmailsDeApontamento},
              [](TWSessao& s, const TArgs& a, const TWLancador&) {
                  const TListaFuncionarios lista = FuncionariosArgumento(a);
                  if (lista.isEmpty())
                      return TWAberto{};
                  ConexaoLancador(s);
                  return MostrarJanela(NovaListaEmailEnvio(s, lista));
              });

    // The standard report dialogs: period results, hour bank, justifications, punches, payroll variables.
    registrar(
        l, "AbrirRelatorioApontamento", {Direito::RelatorioDeApontamento},
        [](TWSessao& s, const TArgs& a, const TWLancador&) { return relatorioPadrao<TfrmRelatorioApontamento>(s, a); });
    registrar(
        l, "AbrirRelatorioBancoHoras", {Direito::RelatorioDeBancoDeHoras},
        [](TWSessao& s, const TArgs& a, const TWLancador&) { return relatorioPadrao<TfrmRelatorioBancoHoras>(s, a); });
    registrar(l, "AbrirRelatorioJustificativas", {Direito::RelatorioDeJustificativas},
              [](TWSessao& s, const TArgs& a, const TWLancador&) {
                  return relatorioPadrao<TfrmRelatorioJustificativas>(s, a);
              });
    registrar(
        l, "AbrirRelatorioMarcacoes", {Direito::RelatorioDeMarcacoes},
        [](TWSessao& s, const TArgs& a, const TWLancador&) { return relatorioPadrao<TfrmRelatorioMarcacoes>(s, a); });
    registrar(
        l, "AbrirRelatorioVariaveis", {Direito::RelatorioDeVariaveis},
        [](TWSessao& s, const TArgs& a, const TWLancador&) { return relatorioPadrao<TfrmRelatorioVariaveis>(s, a); });
    registrar(l, "AbrirRelatorios", {Direito::RelatoriosPersonalizados, Direito::ApontamentoRelatoriosPersonalizados},
              [](TWSessao& s, const TArgs&, const TWLancador&) {
                  ConexaoLancador(s);
                  return MostrarJanela(AbrirRelatorios(s, placeholders(s), nullptr));
              });
    // The legal files of the department chosen in the main window, with the employees the user may see.
    registrar(l, "AbrirArquivosPortaria", {}, [](TWSessao& s, const TArgs&, const TWLancador&) {
        PgConnection& conn = ConexaoLancador(s);
        const int departamento = s.DepartamentoAtual();
        const int usuario = departamentoUsuario(s);
        TfrmArquivosPortaria w(
            s, departamento, {PastaAfd(), PastaAcjef(), PastaLogs()},
            [&conn, departamento, usuario] {
                InserirFuncionariosDepartamento(conn, departamento, usuario, false, false);
            },
            s.JanelaPrincipal());
        return modal(w);
    });
    // The timesheets of the listed employees ("funcionarios") for the open period.
    registrar(l, "AbrirEspelho", {Direito::EspelhoDePonto},
              [](TWSessao& s, const TArgs& a, const TWLancador&) { return espelho(s, a, 1); });
    registrar(l, "AbrirEspelho2", {Direito::EspelhoDePonto},
              [](TWSessao& s, const TArgs& a, const TWLancador&) { return espelho(s, a, 2); });
}
