#pragma once
// Window launchers: the one place where the windows of the registers and of time keeping are
// created. Each checks its window's right itself (whatever command or window calls it), creates
// the window, hands it its inputs and shows it. Modeless windows free themselves when closed;
// modal ones are freed here and the launcher answers whether they closed with Ok.
#include "Apontamento.h"
#include "RelatorioPersonalizado.h"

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
// The placeholders of the working context in a custom report's SQL, for the session's login.
TPlaceholderRelatorio PlaceholdersRelatorios(const TWSessao& sessao);
// The group the user chose ("AbrirSelecaoGrupo", its USU_GRUPO already written) becomes active and the
// main window follows.
void TrocarGrupoAtivo();

// The support window from the first-access wizard, on the connection the operator just made: only
// while the database has no user (afterwards the main window's command, with its right, is the way).
void AbrirSuportePrimeiroAcesso(PgConnection& conn, const QString& servidor, const QString& pastaLog, QWidget* parent = nullptr);
QWidget* AbrirCalendario();
QWidget* AbrirImportacaoMarcacoes();
// The layout window of the active group's punch files, with the lines of a punch file as samples
// (none when empty); true on Ok, after the group's layout is saved.
bool AbrirConfigMarcacoes(const QString& arquivo = {});
// Starts (novo) or opens a period; true on Ok.
bool AbrirApontamentoIniciar(bool novo);

// Day edits of the punch grid: typing punches ("003.004") and disregarding them ("003.005") on one
// employee's day; disregarding the overtime of employees' days; a day observation, stored (its
// key) or new for employees and days.
QWidget* AbrirMarcacoesDigitar(const TFuncionario& funcionario, const QDate& dia);
QWidget* AbrirMarcacoesDesconsiderar(const TFuncionario& funcionario, const QDate& dia);
QWidget* AbrirExtrasDesconsiderar(const TListaFuncionarios& funcionarios, const QList<QDate>& dias);
QWidget* AbrirObservacaoEdicao(int observacao, const TListaFuncionarios& funcionarios = {}, const QList<QDate>& dias = {});
// The punch list ("003.015"): one employee's punches (status 101 = typed only) on a day or the open
// period, or the group's punches of one status (100 = all, 101 = typed).
QWidget* AbrirMarcacoesFuncionario(const TFuncionario& funcionario, int status, const QDate& dia = {});
QWidget* AbrirMarcacoesStatus(int status);
// The employee window: the listed employees ("002.002"; nothing for an empty list) or a new
// employee in the department ("002.002.001").
QWidget* AbrirPropFuncionario(const TListaFuncionarios& funcionarios);
QWidget* AbrirNovoFuncionario(int departamento);

// Justifications: justifying days of employees (modal, "003.003"; the days as "dd/mm/yyyy"),
// excusing every discount of the open period ("003.003"), and the list of one employee's or a
// department's justifications ("003.014"). The dialogs answer true on Ok.
bool AbrirAbono(const TListaFuncionarios& funcionarios, const QStringList& dias);
bool AbrirAbonoTudo(const TListaFuncionarios& funcionarios);
QWidget* AbrirJustificativasFuncionario(const TFuncionario& funcionario);
QWidget* AbrirJustificativasDepartamento(const TDepartamento& departamento);

// The hour bank: an entry by hand for an employee's day (modal, "003.007"; status 71 to 74 or 81
// for the day's overtime or discount, 0 for a loose entry; an invalid day is chosen in the
// dialog), the statement of an employee ("003.006") and posting a balance to payroll (modal).
bool AbrirBancoHorasManual(int funcionario, int status, const QDate& dia);
QWidget* AbrirBcoHoras(const TFuncionario& funcionario);
bool AbrirBancoHorasFolha(int funcionario, const QDate& dia);
