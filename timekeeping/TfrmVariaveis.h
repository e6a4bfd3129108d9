#pragma once
// The payroll variables typed for an employee or a department ("Variáveis"): every stored row,
// whatever its period, grouped by employee; typing more for one employee ("acDigitacao", which
// opens "AbrirVariaveisDigitacao"), deleting and printing. The list's scope is the employee or the
// department with its sub-departments (SetEscopoFuncionario / SetEscopoDepartamento).

#include "TWListWindow.h"

class TWSessao;

namespace ColunasVariaveis {
enum Cols { colEvento, colCodigo, colPeriodo, colHoras, colValor, colDigitado, colFuncionario, colInd };
}
TWListDescriptor DescritorVariaveis(TWSessao& sessao);
