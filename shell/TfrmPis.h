#pragma once
// The PIS list of the active group's employees ("Relação de Pis"), with a search panel that filters
// by a part of the name or of the PIS; employees marked for deletion carry " [Excluído]". Properties
// opens the employee window. A list of the base alone: this is its descriptor.
#include "TWListWindow.h"

class TWSessao;

TWListDescriptor DescritorPis(TWSessao& sessao);
