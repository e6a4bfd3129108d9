#pragma once
// The period start window: base day, month and year of the period to start or open, with a
// preview of its dates; and the year calendar.

#include "Apontamento.h"
#include "BaseWindows.h"
#include "TUiForm.h"

#include <QColor>
#include <QDate>

namespace Ui {
class frmApontamentoIniciar;
}  // namespace Ui

class TWFormState;
class TWYear;

class TfrmApontamentoIniciar : public TWDialogBase {
    Q_OBJECT
public:
    // dataAp1: the open period's start (invalid = none); the window proposes its day, month and
    // year, or day 1 of the current month.
    explicit TfrmApontamentoIniciar(const QDate& dataAp1, QWidget* parent = nullptr);

private:
    TUiForm<Ui::frmApontamentoIniciar> m_uiForm;
    Ui::frmApontamentoIniciar& ui = *m_uiForm;
    TWFormState* WFormState1;

public:
    // The caption over the choice ("Abrir Apontamento" when the dialog opens a period).
    void SetTitulo(const QString& titulo);
    int dia() const;
    int mes() const { return m_mes; }  // 1..12, 0 = none
    int ano() const { return m_ano; }  // 0 = none

    // The user's actions on the month grid (what the mouse does on a cell).
    void sgMesesClick(int row, int col);
    void sgMesesDblClick(int row, int col);

    // The month of a cell: column + row x 3 + 1.
    static int mesDaCelula(int row, int col) { return col + row * 3 + 1; }
    // Text colour of a month's cell: silver for a month still to come.
    QColor corMes(int mes) const;
    // "21/JAN/2019 - 20/FEV/2019"; "-" without month or year.
    QString textoPeriodo() const;
    static QString dataPeriodo(const QDate& d);

private:
    void atualizarPeriodo();
    int m_mes = 0;
    int m_ano = 0;
};

// Shows the window (heading "Abrir Apontamento" when abrir) and, on Ok, starts or opens the
// period; starting a new one also processes every employee. Opening a month the group never
// started asks whether to start it instead (No opens nothing). Needs `Direito::IniciarApontamentos`.
bool ExecutarApontamentoIniciar(TWSessao& sessao, const TApontamentoOpcoes& opcoes, bool abrir,
                                QWidget* parent = nullptr);

class TfrmCalendario : public TfrmTemplateJanelas {
    Q_OBJECT
public:
    explicit TfrmCalendario(QWidget* parent = nullptr);

private:
    TWYear* WYear1;
};
