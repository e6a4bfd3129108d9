#pragma once
// The badges of the current department ("Crachás"), or its employees without a badge ("acExibir"),
// grouped by department or not ("acAgruparDepartamento"/"acNaoAgrupar"), sorted by name or number
// (a click on the title of either column); grouping and sort are kept in the settings. A list window
// of the base alone: rows are chosen by employee, so a row without a badge can be selected too (a new
// badge for him). New, Properties and Delete are the list base's, behind the badge right: New and
// Properties open "AbrirCrachaNovo" (badge key or 0, employee key or 0), Delete takes the selected
// rows' badges and announces them; the list reloads when badges are announced.
#include "TWListWindow.h"

class TWSessao;

enum TColunaCrachas { craDepto, craFuncionario, craNumero, craInicial, craFinal, craCracha, craFunc };

TWListDescriptor DescritorCrachas(TWSessao& sessao);
TWListWindow* NovaListaCrachas(TWSessao& sessao, QWidget* parent = nullptr);
