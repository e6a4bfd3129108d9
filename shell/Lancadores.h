#pragma once
// Window launchers: the one place where the windows of the registers and of time keeping are
// created. Each checks its window's right itself (whatever command or window calls it), creates
// the window, hands it its inputs and shows it. Modeless windows free themselves when closed;
// modal ones are freed here and the launcher answers whether they closed with Ok.
#include "Apontamento.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

class PgConnection;
class QWidget;
class TWLogin;
class TWRegistry;
class TWSessao;
struct TDepartamento;
struct TFuncionario;
struct TRelatoriosAcoes;

// The right of each launcher by its name; "" = a window without a right of its own.
const QMap<QString, QString>& DireitosLancadores();
QString DireitoLancador(const QString& launcher);
// CheckAccess of the launcher's right: the refusal "Acesso Não Liberado: ..." and a silent end.
void VerificarDireitoLancador(const TWLogin& login, const QString& launcher);

// What a launcher opened: the modeless window it showed (freed when closed), or whether its modal
// window closed with Ok (false for the modal windows that report no Ok: backup, database settings).
struct TJanelaAberta {
    QWidget* janela = nullptr;
    bool ok = false;
};
// The launchers that open without inputs, by name: each builds its window and shows or runs it.
// Every name here has its right in DireitosLancadores.
const QMap<QString, std::function<TJanelaAberta()>>& FabricasLancadores();
// Opens the launcher's window after checking its right; a name without a factory (or without a
// right entry) is refused with an error.
TJanelaAberta Lancar(const QString& launcher);

// What the launchers work with: the main window's login and settings, the data module's connection.
TWLogin& LoginAtual();
PgConnection& ConexaoAtual();
const TWRegistry& RegistroAtual();
// The session handed to windows and routines: reads the above and the working context at each call.
TWSessao& SessaoAtual();
// The shell's own launchers; every library's launchers joined to the program's registry (once).
class TWLancadores;
void RegistrarLancadoresPrograma(TWLancadores& lancadores);
void RegistrarTodosLancadores();
// What the custom reports window and the menu of custom reports run with: the placeholders of the
// working context, the refresh routine, the main window as owner of printing.
TRelatoriosAcoes AcoesRelatorios();

// The support window from the first-access wizard, on the connection the operator just made: only
// while the database has no user (afterwards the main window's command, with its right, is the way).
void AbrirSuportePrimeiroAcesso(PgConnection& conn, const QString& servidor, const QString& pastaLog, QWidget* parent = nullptr);
void AbrirBackup();
// The payroll file layout of the active group (modeless).
QWidget* AbrirConfigVariaveis();
void AbrirConfiguracaoBancoDados();
// A new database with its first user and company (modal); true on Ok.
bool AbrirBancoDadosNovo();
// A backup file restored as a new database that the stored settings then point at; true when restored.
bool AbrirBancoDadosExistente();

// Payroll variables: the stored variables of one employee or of a department and its
// sub-departments ("003.013"); typing variables for a list of employees ("003.008").
QWidget* AbrirVariaveisFuncionario(const TFuncionario& funcionario);
QWidget* AbrirVariaveisDepartamento(const TDepartamento& departamento);
QWidget* AbrirVariaveisDigitacao(const TListaFuncionarios& funcionarios);
// The timesheet settings of the active group (modal, "003.017"); true on Ok.
bool AbrirConfigEspelho();
// The timesheet of the listed employees in the regulation layout
// (AbrirEspelho) or the compact one (AbrirEspelho2), shown in the preview ("003.017").
void AbrirEspelho(const TListaFuncionarios& funcionarios, const QDate& fim, const QDate& ini);
void AbrirEspelho2(const TListaFuncionarios& funcionarios, const QDate& fim, const QDate& ini);
// The "Espelho de Ponto" command: the layout chosen for the active group, the open period; asks
// for a selection when the list is empty.
void ImprimirEspelhoPonto(const TListaFuncionarios& funcionarios);

// The employee window: the listed employees ("002.002"; nothing for an empty list) or a new
// employee in the department ("002.002.001").
QWidget* AbrirPropFuncionario(const TListaFuncionarios& funcionarios);
QWidget* AbrirNovoFuncionario(int departamento);
// The small registers' edit dialogs with a row key (0 = a new row), modeless: "Cargo" ("001.010"),
// "Evento" ("001.002"), "Motivo" ("001.018"), "Feriados".
QWidget* AbrirCargoEdicao(int cargo);
QWidget* AbrirEventoEdicao(int evento);
QWidget* AbrirMotivoEdicao(int motivo);
QWidget* AbrirFeriadoEdicao(int feriado);
// Assigns the active group's terminals to the listed employees ("Associar Terminal").
QWidget* AbrirTerminalAssociarFuncionario(const TListaFuncionarios& funcionarios);
// Parameter tables ("001.003" the list, "001.004" a table): a table by key (0 = new), or a new one
// copied from a table; the parameter table of the first listed employee (an error when he has none).
QWidget* AbrirParametroEdicao(int key, bool copia = false);
QWidget* AbrirParametroEdicaoFuncionario(const TListaFuncionarios& funcionarios);
// An overtime band table by key, 0 = new ("001.016"); the list is "AbrirFaixas" ("001.015").
QWidget* AbrirFaixaEdicao(int key);

// A company or department of the active group ("002.001"), modeless: an existing one, or a new one
// below a parent (0 = a new top-level company).
QWidget* AbrirPropEmpresa(int departamento);
QWidget* AbrirPropEmpresaNovo(int pai);
// The group dialog (modal, 0 = a new group); the saved key, 0 when cancelled.
int AbrirGrupoEdicao(int grupo);

// The dismissal date of the listed employees (modal); true on Ok.
bool AbrirFuncionarioDemissao(const TListaFuncionarios& funcionarios);
// The dismissed ("002.002.002") or deleted ("002.002") employees of the department.
QWidget* AbrirFuncionariosDemitidos(const TDepartamento& departamento);
QWidget* AbrirFuncionariosExcluidos(const TDepartamento& departamento);
// The badge dialog ("001.008"): a badge by key, else a new badge of the employee (0: chosen in it).
QWidget* AbrirCrachaNovo(int cracha, int funcionario);
// The employee's register ("002.004") and its history dialogs (key 0: a new row); vacations for
// several employees at once ("002.004").
QWidget* AbrirRegistro(const TFuncionario& funcionario);
QWidget* AbrirAlteracaoEdicao(int chave, int funcionario);
QWidget* AbrirAcidenteEdicao(int chave, int funcionario);
QWidget* AbrirFeriasEdicao(int chave, int funcionario);
QWidget* AbrirFeriasEdicaoLista(const TListaFuncionarios& funcionarios);
QWidget* AbrirAfastamentoEdicao(int chave, int funcionario);
// Schedules: the editor of a schedule by key, fixed or variable as stored ("001.012"; with copia a
// new row copied from it), the fixed and variable editors themselves (0 = a new schedule), and the
// rotation editor (0 = a new rotation, "001.014"). Without inputs: "AbrirExpedientes" (the list),
// "AbrirHorarioFixo", "AbrirHorarioVariavel", "AbrirEscalas", "AbrirEscala".
QWidget* AbrirExpediente(int chave, bool copia = false);
QWidget* AbrirHorarioFixo(int chave, bool copia = false);
QWidget* AbrirHorarioVariavel(int chave, bool copia = false);
QWidget* AbrirEscala(int chave);
// Assignments ("003.012"): a schedule of one kind (0 main, 1 to 7 a weekday) from a date for the
// listed employees, a rotation for a period, and the history of one employee's assignments of a kind.
QWidget* AbrirNovoHorarioPeriodo(const TListaFuncionarios& funcionarios, int tipo);
QWidget* AbrirNovoHorarioPeriodoEscala(const TListaFuncionarios& funcionarios);
QWidget* AbrirHorariosPeriodos(int funcionario, int tipo);
// One per-day definition for the listed employees on the days ("dd/mm/yyyy"), rebuilt at once ("003.012").
QWidget* AbrirExpedienteDefinir(const TListaFuncionarios& funcionarios, const QStringList& dias);
// The calendar of per-day schedules of the listed employees ("003.012"); nothing for an empty list.
QWidget* AbrirCalendarioHorarios(const TListaFuncionarios& funcionarios);
// The standard report dialogs (modal, they stay open for the next report): period results
// ("005.001"), justifications ("005.003"), punches ("005.004"), payroll variables ("005.005") and
// the hour bank ("005.002").
void AbrirRelatorioApontamento();
void AbrirRelatorioJustificativas();
void AbrirRelatorioMarcacoes();
void AbrirRelatorioVariaveis();
void AbrirRelatorioBancoHoras();
// The list of messages to send: the listed employees with their address and sending state, from
// which the period's timesheet is e-mailed to them; nothing for an empty list.
QWidget* AbrirEmailEnvio(const TListaFuncionarios& funcionarios);
