#pragma once
// The active group and the departments: choosing the group after login or a group change,
// deleting a department with what lies below it, the department page and the user's department
// limit. The tree, the combo and the name and code look-ups live in registers/.
#include "Empresas.h"
#include "ArvoreDepartamentos.h"
#include "SelecaoAtual.h"
#include "WorkingContext.h"

#include <QString>

class PgConnection;
class QTextBrowser;
class TWLogin;
class TWSessao;

// GrupoAtivo from the logged-in user's USU_GRUPO (the first group when it is gone, a new
// "Minha Empresa" group when there is none), the group's first department when it has none,
// and the titles "Horvane4 - [group]".
void SelecionarGrupoAtivo(PgConnection& conn, const TWLogin& login);
// "Horvane4 - [group]" once a group is active.
QString TituloAplicacao(const TGrupoAtivo& grupo);

// Deletes the department and its sub-departments after the checks and the question, and announces
// it through the session. Refused while any employee of the subtree exists, also one marked as
// deleted (those are still restorable and the delete would take their punches with them).
void ExcluirDepartamento(const TWSessao& sessao, const TDepartamento& dep);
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
