#pragma once
// Window launchers: the one place where the windows of the registers and of time keeping are
// created. Each checks its window's right itself (whatever command or window calls it), creates
// the window, hands it its inputs and shows it. Modeless windows free themselves when closed;
// modal ones are freed here and the launcher answers whether they closed with Ok.
#include <QMap>
#include <QString>

class PgConnection;
class QWidget;
class TWLogin;
class TWRegistry;

// The right of each launcher by its name; "" = a window without a right of its own.
const QMap<QString, QString>& DireitosLancadores();
QString DireitoLancador(const QString& launcher);
// CheckAccess of the launcher's right: the refusal "Acesso Não Liberado: ..." and a silent end.
void VerificarDireitoLancador(const TWLogin& login, const QString& launcher);

// What the launchers work with: the main window's login and settings, the data module's connection.
TWLogin& LoginAtual();
PgConnection& ConexaoAtual();
const TWRegistry& RegistroAtual();

QWidget* AbrirCalendario();
QWidget* AbrirImportacaoMarcacoes();
// The layout window of the active group's punch files, with the lines of a punch file as samples
// (none when empty); true on Ok, after the group's layout is saved.
bool AbrirConfigMarcacoes(const QString& arquivo = {});
// Starts (novo) or opens a period; true on Ok.
bool AbrirApontamentoIniciar(bool novo);
void AbrirBackup();
void AbrirConfiguracaoBancoDados();
