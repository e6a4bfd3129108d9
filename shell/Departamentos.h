#pragma once
// The active group and the department tree: choosing the group after login or a group change,
// building trees and lists of departments from their dotted codes, names and codes, deleting a
// department with what lies below it, the department page and the user's department limit.
#include "WorkingContext.h"

#include <QString>

class PgConnection;
class QTextBrowser;
class QTreeWidget;
class TWComboBox;
class TWLogin;

// GrupoAtivo from the logged-in user's USU_GRUPO (the first group when it is gone, a new
// "Minha Empresa" group when there is none), the group's first department when it has none,
// and the titles "Horvane4 - [group]".
void SelecionarGrupoAtivo(PgConnection& conn, const TWLogin& login);
// "Horvane4 - [group]" once a group is active.
QString TituloAplicacao(const TGrupoAtivo& grupo);
void CriarDepartamentoInicial(PgConnection& conn, int grupo);

// Node text EMP_NOME; data (Qt::UserRole) "EMP_IND;EMP_COD"; the selection survives a rebuild.
void CarregarArvoreDepartamentos(PgConnection& conn, int grupo, QTreeWidget* tree);
void SelecionarDepartamentoNaArvore(QTreeWidget* tree, int departamento);
// The key before ";" in the data of the selected node; -1 when nothing is selected.
int DepartamentoSelecionadoNaArvore(const QTreeWidget* tree);
// Display EMP_NOME, value EMP_IND, work text the level; in code order.
void CarregarComboDepartamentos(PgConnection& conn, int grupo, TWComboBox* combo);

QString NomeDepartamento(PgConnection& conn, int departamento);
QString CodigoDepartamento(PgConnection& conn, int departamento);
// True when another department's code begins with this one's ("001" counts "0010" too).
bool DepartamentoTemSubordinados(PgConnection& conn, int departamento);
// Deletes DepartamentoAtual and its sub-departments after the checks and the question.
// Refused while any employee of the subtree exists, also one marked as deleted (those are still
// restorable and the delete would take their punches with them).
void ExcluirDepartamento(PgConnection& conn, const TWLogin& login);
// The refusal text for a department that still has employees ("" when none).
QString MensagemDepartamentoComFuncionarios(const QString& nome, int ativos, int inativos, int excluidos);
// "Departamento não permitido" and a silent end when the user may not see the department.
void VerificarDepartamentoPermitido(PgConnection& conn, const TWLogin& login, int departamento);

// The style block and frame shared by the main window's pages; texts are escaped.
QString EstiloHtml();
QString DepartamentoHtml(const TDepartamento& departamento);
QString MensagemHtml(const QString& mensagem);
void ExibirDepartamentoHtml(QTextBrowser* viewer, const TDepartamento& departamento);
void ExibirMensagemHtml(QTextBrowser* viewer, const QString& mensagem);
