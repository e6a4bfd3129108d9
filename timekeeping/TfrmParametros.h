#pragma once
// The parameter tables of the active group ("Parâmetros"): new, new copied from the selected one
// ("acNovaCopia", shown with exactly one table selected), properties and delete. New, Properties and
// the copy open "AbrirParametroEdicao".

#include "TWListWindow.h"

class TWSessao;

namespace ColunasParametros {
enum Cols { colDescricao, colIndice };
}
TWListDescriptor DescritorParametros(TWSessao& sessao);
