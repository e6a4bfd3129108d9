#pragma once
// E-mailing employees their punches of the open period: the body made from the HTML template
// "emailponto.htm" (day, absence and week-separator blocks), one message per employee through
// TWSendEmail, the employee stamped only once the server accepted the message.
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include "TWOpcao.h"

#include <functional>

class PgConnection;
class TWSendEmail;
class TWSessao;
class QWidget;

struct TDiaEmail {
    QDate Data;
    QString Marcacao[4];                   // "h:mm", empty when none
    QString Trab, Extra, Abono, Desconto;  // hour texts
    bool Faltou = false;
    // What the day's own results moved into the hour bank (its overtime credits less its absence
    // and discount debits), a signed hour text: hours the day's Extras and Desconto no longer hold.
    // Empty (as 0:00) shows nothing; rows built without it move nothing.
    QString Banco{};
};

// The template with its blocks cut out and one row per day (in the order given) where the day
// block stood; a week separator after each Sunday.
QString MontarCorpoEmailPonto(QString modelo, const QList<TDiaEmail>& dias);
// The installed template (the program's folder, else the data folders); WError when missing.
QString ModeloEmailPonto();
// "%CARGO%" of the message: the job title, escaped for HTML; without one the placeholder goes, with
// the blank and parentheses around it, so the greeting never reads "(Cargo não definido)".
QString PreencherCargoEmail(QString texto, const QString& cargo);
// The logged-in user's sending settings into the sender; login and password unscrambled.
void ConfigurarEmailUsuario(PgConnection& db, int usuario, TWSendEmail& email);

struct TEnvioEmailOpcoes {
    // Resuming a run that was cancelled or cut off: employees stamped at or after this moment
    // were sent by it and are skipped.
    QDateTime RetomarDesde;
    QString Modelo;  // empty = the installed template
    // After each employee: done, total, name and the line shown; false cancels the rest.
    std::function<bool(int feitos, int total, const QString& nome, const QString& linha)> Progresso;
};

struct TResultadoEnvioEmail {
    QDateTime Inicio;  // what a resumed run passes as RetomarDesde
    int Enviados = 0;
    int JaEnviados = 0;
    QStringList SemEmail;
    QStringList Falhas;  // "name <address>: reply"
    bool Cancelado = false;
};

// Connection errors of the sender (settings, server down, TLS, login) are raised before any message.
TResultadoEnvioEmail EnviarApontamentoPorEmail(TWSessao& sessao, const QList<int>& funcionarios, TWSendEmail& email,
                                               const TEnvioEmailOpcoes& opcoes = {});
// The command: the user's settings, the progress window with Cancel, the summary of what failed.
TResultadoEnvioEmail EnviarApontamentoPorEmail(TWSessao& sessao, const QList<int>& funcionarios,
                                               const QDateTime& retomarDesde = {});

// This machine accepts the office server's own certificate (then nothing about it is checked).
inline constexpr TWOpcaoBool OpEmailCertificadoProprio{"Opcoes", "Email certificado proprio", false};
// The start (server clock) of a run cancelled or cut off; empty once a run ended.
inline constexpr TWOpcaoTexto OpEmailInterrompido{"Opcoes", "Envio email interrompido", ""};
// The send of the list of messages: offers to resume an interrupted run (whoever it reached is not
// sent again), keeps the run's start until it ends, then sends as the command above.
TResultadoEnvioEmail EnviarApontamentoComRetomada(TWSessao& sessao, const QList<int>& funcionarios);
