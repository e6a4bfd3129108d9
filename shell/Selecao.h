#pragma once
// What the user chose in the main window, as one value the commands read when they run: the
// employees selected in the employee list, the rows of the punch grid (each with its employee, day and
// row kind as the server gave them) and which of them are selected, and, as SelecaoAtual() holds
// them, the current employee and the day of date mode. The window takes it from those three; nothing
// in it is read back from the texts drawn except what a row shows (its punches, its note, its
// schedule code).
#include "ItemFuncionario.h"
#include "TPunchGrid.h"

#include <QDate>
#include <QList>
#include <QString>

// One row of the punch grid as the commands see it.
struct TLinhaGrade {
    TPunchGrid::TLinha Linha;  // the employee, day, row kind, detail key and the day's schedule
    QString Nome;              // the employee's name (date mode shows it on every row)
    QString CodigoExpediente;  // the schedule code as shown ("001")
    bool ComMarcacao = false;  // a punch among the first four
    bool ComExtras = false;    // overtime, by day or by night
    bool ComAnexo = false;     // a justification with an attached file
    QString Observacao;        // the note of a detail row, as shown
};

struct TSelecao {
    bool ModoData = false;  // the grid shows a department on Dia; otherwise Atual over the period
    QDate Dia;
    TItemFuncionario Atual;    // the current employee (date mode: of the first selected row)
    TListaFuncionarios Lista;  // the employees selected in the employee list, in selection order
    QList<TLinhaGrade> Grade;  // every row of the punch grid, in its order
    QList<int> Selecionadas;   // the selected rows, positions in Grade, in selection order

    // The selected rows, in selection order.
    QList<TLinhaGrade> Linhas() const;
    // The first selected row; an empty one (no employee, no day) without a selection.
    TLinhaGrade Primeira() const;
    // The distinct days of the selected rows, in selection order.
    QList<QDate> Dias() const;
    // The day of the first selected row; invalid without a selection.
    QDate PrimeiroDia() const { return Primeira().Linha.Data; }
    // The distinct employees of the selected rows, in selection order.
    QList<int> FuncionariosDasLinhas() const;
    // The detail keys (above 0) of the selected rows of that kind (TPunchGrid::Tipo).
    QList<int> Ocorrencias(int tipo) const;
};

// The rows of the punch grid and its selection.
void LerGrade(const TPunchGrid& grade, TSelecao& selecao);
