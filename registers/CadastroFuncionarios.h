#pragma once
// Employee register routines the register windows share: the next register number of a group,
// the PIS check of a new employee, whether a department lies in a user's subtree, the closing of
// badges at a dismissal, the dismissal date with the days it moves, and deleting employees for good.
#include <QDate>
#include <QList>
#include <QString>

#include <functional>

class PgConnection;
class TWComboBox;
class TWSessao;

// One above the highest register of the group that is a whole number; "1" when there is none.
// Registers that are not numbers ("A-12") do not count.
QString ProximoRegistro(PgConnection& conn, int grupo);
// The PIS as stored: leading zeros, "." and "-" removed (dbo.fn_pis_trim).
QString PisNormalizado(PgConnection& conn, const QString& pis);
// The refusal for a new employee whose PIS another employee (also one marked as deleted) already
// holds, after normalisation; "" when the PIS is free.
QString MensagemPisEmUso(PgConnection& conn, const QString& pis);
// True when the department lies in the subtree of departamentoUsuario (0 = every department).
bool DepartamentoPermitido(PgConnection& conn, int departamento, int departamentoUsuario);
// Refuses ("Departamento não permitido", WAbort) when a listed employee's stored department lies
// outside the subtree of departamentoUsuario (0 = every department). Keys of no employee pass.
void VerificarFuncionariosPermitidos(PgConnection& conn, int departamentoUsuario, const QList<int>& funcionarios);
// Badges open or ending after the employee's dismissal now end on it; a badge that starts after the
// dismissal is left alone. Nothing without a dismissal date.
void FecharCrachasNaDemissao(PgConnection& conn, int funcionario);
// Every write of a dismissal date goes through here: `gravar` stores or clears the date of some of
// the listed employees, and in the same transaction the days each changed date moves are built
// again, from the day after the earlier of its old and new dates to the end of the open period
// (time-keeping's launcher "ReconstruirDiasDemissao"). A busy employee undoes the date with his days.
// True when some date changed: once everything is committed the caller announces "dbo.aponta".
bool GravarDemissoes(TWSessao& sessao, const QList<int>& funcionarios, const std::function<void()>& gravar);
// Sets (or, with an invalid date, clears) the dismissal of every listed employee, through GravarDemissoes.
bool DefinirDemissao(TWSessao& sessao, const QList<int>& funcionarios, const QDate& data);
// Deletes the employees for good with every row that belongs to them (time-keeping data, register,
// history, fingerprints, memos, ...), all in one transaction: on any error nothing is deleted.
void ExcluirFuncionariosDefinitivamente(PgConnection& conn, const QList<int>& funcionarios);
// The employees of the group in the combo (value the key, text the name), those dismissed before
// the period start left out; only the user's subtree when he is bound to a department; with
// semCracha only those without any badge and not marked for deletion.
void CarregarComboFuncionariosGrupo(PgConnection& conn, int grupo, int departamentoUsuario, const QDate& dataAp1,
                                    bool semCracha, TWComboBox* combo);
// A badge number as the user types it, in decimal or hexadecimal digits; false when it is no
// whole number from 0 to 7FFFFFFFFFFFFFFF.
bool LerNumeroCracha(const QString& texto, bool hexadecimal, qint64& numero);
