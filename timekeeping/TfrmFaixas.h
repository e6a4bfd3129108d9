#pragma once
// The overtime band tables of the active group ("Faixas de Cálculo"): each table with the events of
// its day bands; new, properties and delete.

#include "TWListWindow.h"

class TWSessao;

// Columns: 0 description, 1 the day bands' events joined, 2 to 4 the day bands' events 2 to 4, 5 to
// 8 the night bands' events, 9 the key. New and Properties open "AbrirFaixaEdicao".
namespace ColunasFaixas {
enum Cols { colDescricao, colEvento1, colIndice = 9 };
}
TWListDescriptor DescritorFaixas(TWSessao& sessao);
