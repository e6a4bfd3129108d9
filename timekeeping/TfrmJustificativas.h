#pragma once
// The justifications of an employee or of a department in the open period ("Justificativas"),
// grouped by employee: opening an attached document, deleting (each day recalculated) and printing.
// A list window of the base alone: the descriptor and, in the grid, the attached file under the
// description.

#include "TWListWindow.h"

class TWSessao;

enum TColunaJustificativas {
    jusFuncionario,
    jusDescricao,
    jusData,
    jusValor,
    jusNoturno,
    jusResponsavel,
    jusInd,
    jusArquivo
};

// The list of one employee or of a department (TWListWindow::SetEscopoFuncionario/SetEscopoDepartamento)
// over the session's open period of each reload; reloads when "dbo.justificativas" is announced, and
// its Delete ("acExcluir") announces it.
TWListDescriptor DescritorJustificativas(TWSessao& sessao);
TWListWindow* NovaListaJustificativas(TWSessao& sessao, QWidget* parent = nullptr);
