#pragma once
// What every command of the main window shares, whoever owns it (the window or the punch grid's
// handler): its rights are data of its action, its own right (checked before it runs) and the launcher
// of the window it opens (whose rights it needs as well), and its action is enabled by one rule: a
// command the login has no right to stays disabled, its tooltip the refusal a click would give.
#include <QString>
#include <QStringList>

class QAction;
class TWLogin;

// Marks the action as a command: whether it can run at all ("pronto"), its own right and the launcher
// it opens ("" for none).
void DefinirComando(QAction* a, bool pronto, const QString& direito, const QString& lancador = {});
// The rights the command needs, its own first.
QStringList DireitosComando(const QAction* a);
// The first right of the command the login lacks is refused with the login's message (WAbort).
void VerificarDireitosComando(const TWLogin& login, const QAction* a);
// Enables the command when `on`, else disables it saying why (`motivo`, its tooltip); enabled, the
// tooltip is the caption again.
void HabilitarComando(QAction* a, bool on, const QString& motivo);
// The login's rights for the command, after each login: a right missing disables it.
void AplicarDireitosComando(QAction* a, const TWLogin& login);
