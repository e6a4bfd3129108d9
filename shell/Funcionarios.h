#pragma once
// Employees as items and as sets: the employee item that travels between windows (TItemFuncionario,
// registers/ItemFuncionario.h), single-value look-ups, badge look-up, combos, the dbtfuncionarios set
// and the recent lists. The main window's list and its query are TGradeFuncionarios.
#include "Apontamento.h"
#include "WorkingContext.h"

#include <QDate>
#include <QString>
#include <QStringList>

class PgConnection;
class QLabel;
class TWComboBox;
class TWLogin;

QString NomeItemFuncionario(const TItemFuncionario& item);
int IdItemFuncionario(const TItemFuncionario& item);

QString NomeFuncionario(PgConnection& conn, int funcionario);
QString CargoFuncionario(PgConnection& conn, int funcionario);
QDate AdmissaoFuncionario(PgConnection& conn, int funcionario);
QDate DemissaoFuncionario(PgConnection& conn, int funcionario);
QString EmailFuncionario(PgConnection& conn, int funcionario);
// 0 when some employee holds the PIS (after fn_pis_trim), -1 when none.
int PisCadastrado(PgConnection& conn, const QString& pis);
// Adds the employee's item (texts trimmed; job title empty when none); nothing when there is no such employee.
void DadosFuncionario(PgConnection& conn, TListaFuncionarios& list, int funcionario);
// The employee holding the badge on that day in the active group, or -1.
int FuncionarioPorCracha(PgConnection& conn, const QDate& data, qint64 cracha);
void CarregarFotoFuncionario(PgConnection& conn, int funcionario, QLabel* image);

void CarregarComboFuncionarios(PgConnection& conn, const TWLogin& login, TWComboBox* combo);
void CarregarComboFuncionariosSemCracha(PgConnection& conn, const TWLogin& login, TWComboBox* combo);

// The connection's set of employees handed to stored code: dbtfuncionarios (func integer).
void CriarTabelaFuncionarios(PgConnection& conn);
void ApagarTabelaFuncionarios(PgConnection& conn);
void InserirFuncionariosTabela(PgConnection& conn, const TListaFuncionarios& list, bool criar);
void InserirFuncionariosDepartamento(PgConnection& conn, int departamento, int departamentoUsuario, bool criar,
                                     bool somenteAtivos);

// Recent lists (at most 10, newest first). The recent employees: each item his name, his key as its
// value and his department's key as its work text.
void ComboRecentesFuncionario(TWComboBox* combo, const TItemFuncionario& funcionario);
void ComboRecentesTexto(TWComboBox* combo);
// The recent employees' work texts as stored: older lists kept the department as "key;code;name",
// which becomes its key alone.
QStringList DepartamentosRecentes(const QStringList& stored);

// Marks the employees for deletion, after the question "Excluir o funcionário <name>?" (or "os n
// funcionários selecionados"); true when done, false for none or No.
bool MarcarExclusaoFuncionarios(PgConnection& conn, const QList<int>& funcionarios);
