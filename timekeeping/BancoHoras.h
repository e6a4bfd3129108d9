#pragma once
// Hour-bank entries made by hand: a day's overtime or discount moved into the bank (the day is
// recalculated in the same transaction, behind the employee's lock), loose entries, switching the
// automatic bank of days off and on, deleting and describing entries, and posting a balance to
// payroll together with its payroll variable.

#include "StatusPonto.h"

#include <QDate>
#include <QList>
#include <QString>

class PgConnection;
class TWSessao;

// The day's calculated total for a manual status (BCO_EXTD_MANUAL ... BCO_EXTNF_MANUAL: overtime,
// night, days off and holidays, their night; BCO_FALTA_MANUAL, BCO_DESC_MANUAL: discount), with
// what an entry of that status already moved into the bank added back: the value the day offers
// for the entry.
QString TotalCalculoDia(PgConnection& conn, int funcionario, const QDate& dia, int status);

// One entry (valor signed, "h:mm"); manual day statuses recalculate the day. Returns the key.
int LancarBancoHoras(TWSessao& sessao, int funcionario, const QDate& dia, const QString& valor, int status,
                     const QString& descricao);
// Every overtime and discount of the employees' days into the bank; the number of entries.
int LancarTudoBancoHoras(TWSessao& sessao, const QList<int>& funcionarios, const QList<QDate>& dias);
// Switches the automatic bank of the employees' days off, or back on where it was off.
void DesconsiderarBancoHorasAutomatico(TWSessao& sessao, const QList<int>& funcionarios, const QList<QDate>& dias);

// Deletes the entries by key that were made by hand or posted (statuses 0, 71 to 81, 100, 101);
// automatic entries stay. Days that lose a manual day entry are recalculated. Returns how many went.
int ExcluirLancamentosBanco(TWSessao& sessao, const QList<int>& lancamentos);
// The description of one entry (by key), marked as edited by hand.
void EditarDescricaoLancamento(PgConnection& conn, int lancamento, const QString& descricao);

// The balance of the employee's bank up to and including the day ("h:mm", "-" for a debit).
QString SaldoBancoHoras(PgConnection& conn, int funcionario, const QDate& dia);
// Posts an amount ("h:mm", no sign) of the balance to payroll: an entry that takes it out of the
// bank (status 100 for a credit balance, 101 for a debit one) and the payroll variable of the
// event in the month of the open period, both or neither.
void LancarSaldoFolha(TWSessao& sessao, int funcionario, const QDate& dataLancamento, const QString& valor,
                      bool saldoCredor, int evento, const QString& descricao);
