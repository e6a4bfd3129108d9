#pragma once
// The dismissed employees of a department ("Funcionários Inativos em ...", to undo the dismissal) or
// its employees marked for deletion ("Funcionários Excluidos em ...", to restore them or delete them
// for good with all their data). A user bound to a department sees only his subtree. Properties opens
// the employee window; a change is announced as "dbo.funcionarios", and the list reloads on it.
// A list window of the base alone: the grouping ("acAgruparDepartamento"/"acNaoAgrupar", kept in the
// settings) is a pair of exclusive commands, and "lbStatus" under the grid counts the employees.
#include "TWListWindow.h"

#include <QString>

class TWSessao;

enum TModoInativos { InativosDemitidos = 0, InativosExcluidos = 1 };
// The grid's columns.
enum TColunaInativos { inaDepto, inaNome, inaCargo, inaAdmissao, inaDemissao, inaChave };

TWListDescriptor DescritorFuncionariosInativos(TWSessao& sessao, TModoInativos modo, int departamento,
                                               const QString& nomeDepartamento);
TWListWindow* NovaListaFuncionariosInativos(TWSessao& sessao, TModoInativos modo, int departamento,
                                            const QString& nomeDepartamento, QWidget* parent = nullptr);
