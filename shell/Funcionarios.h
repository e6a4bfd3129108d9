#pragma once
// Employees as rows, as items and as sets: the main window's list query, the employee item that
// travels between windows (TItemFuncionario, timekeeping/Apontamento.h), single-value look-ups,
// badge look-up, combos, the dbtfuncionarios set and the recent lists.
#include "Apontamento.h"
#include "WorkingContext.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

class PgConnection;
class QLabel;
class TWComboBox;
class TWLogin;
class TWStringGrid;

// The 14-column list query with its bound values (department, user department, period, search).
struct TConsultaFuncionarios {
    QString sql;
    QVariantList params;
    int colGroup = -1;
};
TConsultaFuncionarios ConsultaFuncionarios(int departamento, int departamentoUsuario, const QDate& dataAp1,
                                           const QDate& dataAp2, int ordem, int agrupamento, const QString& pesquisa);
// Fills the grid (group rows when grouping) and returns the number of employees listed.
int CarregarGradeFuncionarios(PgConnection& conn, const TWLogin& login, int departamento, TWStringGrid* grid, int ordem,
                              int agrupamento, const QString& pesquisa);

// The selected rows of the employee grid as employee items, in selection order (rows without a key skipped).
TListaFuncionarios FuncionariosSelecionados(const TWStringGrid* grid);
void SelecionarFuncionarioGrid(TWStringGrid* grid, int funcionario);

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

// Recent lists (at most 10, newest first).
void ComboRecentesFuncionario(TWComboBox* combo, const TFuncionario& funcionario);
void ComboRecentesTexto(TWComboBox* combo);

// Marks the employees selected on the grid (key in column 3) for deletion, after its question;
// true when done.
bool MarcarExclusaoFuncionariosSelecionados(PgConnection& conn, TWStringGrid* grid);
