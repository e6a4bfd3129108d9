#pragma once
// What the main window's source files share: its saved options and the small helpers of its layout
// and commands (TfrmPrincipal.cpp builds the window, ComandosPrincipal.cpp its menus and tool bars).
#include "Apontamento.h"
#include "TWOpcao.h"

#include <QString>
#include <QVariantMap>

class QLabel;
class QPoint;
class QWidget;
class TWStringGrid;

namespace principal {
// The main window's saved options.
const TWOpcaoInt OpAgrupamento{"Opcoes", "Agrupamento funcionarios", 1};
const TWOpcaoInt OpClassificacao{"Opcoes", "Classificacao funcionarios", 0};
const TWOpcaoInt OpCampoFunc1{"Opcoes", "Funcionarios exibir campo 1", 0};
const TWOpcaoBool OpPendentesVermelho{"Opcoes", "Funcionarios pendentes exibir vermelho", false};
const TWOpcaoInt OpLarguraPainel{"Opcoes", "Largura painel funcionarios", 260};
const TWOpcaoBool OpExibirPreAssinaladas{"Visualizacao", "Exibir marcacoes preassinaladas", true};
const TWOpcaoBool OpDestacarExtras{"Opcoes", "Apontamento destacar extras", false};
const TWOpcaoBool OpDestacarAtrasos{"Opcoes", "Apontamento destacar atrasos", false};
const TWOpcaoInt OpAvisoNumero{"Opcoes", "Aviso numero", 0};
// Only "1" hides the notices.
const TWOpcaoTexto OpNaoExibirAviso{"Opcoes", "Nao Exibir aviso", "0"};
const TWOpcaoLista OpFuncItems{"Funcionarios", "FuncItems", '|'};
const TWOpcaoLista OpFuncItemsValues{"Funcionarios", "FuncItemsValues", '|'};
const TWOpcaoLista OpFuncItemsWork{"Funcionarios", "FuncItemsWork", '|'};
const TWOpcaoLista OpPesquisas{"Funcionarios", "Pesquisas", '|'};
// A plain-text label with its object name.
QLabel* label(QWidget* parent, const char* name, const QString& text = {});
// Right-click acts on the row under the mouse: a row outside the selection becomes the selection.
void selecionarLinhaDoClique(TWStringGrid* g, const QPoint& p);
QVariantMap argsFuncionarios(const TListaFuncionarios& funcionarios);
}  // namespace principal
