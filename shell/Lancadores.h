#pragma once
// The program's session and its launchers: every window opens by name through `SessaoAtual().Abrir`
// (components/TWLancadores.h), each library registering its own launchers with their rights; this
// file joins them, keeps the shell's session (the login component and the settings store it owns, the
// data module's connection, the working context) and opens the employee window.
#include "Apontamento.h"
#include "RelatorioPersonalizado.h"

#include <QString>

class PgConnection;
class QWidget;
class TWLancadores;
class TWLogin;
class TWRegistry;
class TWSessao;

// The rights a registered launcher needs to open, joined by ","; "" for none or an unknown name.
QString DireitoLancador(const QString& launcher);

// What the launchers work with: the session's login component and settings store (the main window
// takes them from here), the data module's connection.
TWLogin& LoginAtual();
PgConnection& ConexaoAtual();
TWRegistry& RegistroAtual();
// The session handed to windows and routines: reads the above, the working context and what the user
// is looking at (SelecaoAtual()) at each call.
TWSessao& SessaoAtual();
// The shell's own launchers; every library's launchers joined to the program's registry (once).
void RegistrarLancadoresPrograma(TWLancadores& lancadores);
void RegistrarTodosLancadores();
// The group the user chose ("AbrirSelecaoGrupo", its USU_GRUPO already written) becomes active; the
// main window then shows it.
void TrocarGrupoAtivo();
// The placeholders of the working context in a custom report's SQL, for the session's login.
TPlaceholderRelatorio PlaceholdersRelatorios(const TWSessao& sessao);

// The support window from the first-access wizard, on the connection the operator just made: only
// while the database has no user (afterwards the main window's command, with its right, is the way).
void AbrirSuportePrimeiroAcesso(PgConnection& conn, const QString& servidor, const QString& pastaLog,
                                QWidget* parent = nullptr);
