#pragma once
// Typing payroll variables for a list of employees ("Digitação de Variáveis"): up to ten events,
// each with a value or an hour, for the open period only or for every period ("Indeterminado").
// Everything typed is saved in one transaction: all of it or nothing.

#include "BaseWindows.h"
#include "TfrmVariaveis.h"

#include <QList>
#include <QString>

class QGroupBox;
class TWComboBox;
class TWComboCalc;
class TWHour;
class TWRadioButton;

class TfrmVariaveisDigitacao : public TfrmDialogoVista_Parent {
    Q_OBJECT
public:
    static constexpr int Linhas = 10;

    explicit TfrmVariaveisDigitacao(const TVariaveisContexto& ctx, QWidget* parent = nullptr);

    // The employees the variables go to and their caption (the heading).
    void SetFuncionarios(const QList<int>& funcionarios, const QString& legenda);
    const QList<int>& Funcionarios() const { return m_funcionarios; }

    // Ok: saves every row with an event for every employee; a failure saves nothing, says so and
    // keeps the dialog open.
    void WButtonsDialog1Ok(bool& validate);

    TWComboBox* edEvento[Linhas];
    TWComboCalc* edValor[Linhas];
    TWHour* edHora[Linhas];
    QGroupBox* gbPeriodo;
    TWRadioButton* rbApenasPeriodo;
    TWRadioButton* rbIndeterminado;

private:
    void salvar();
    TVariaveisContexto m_ctx;
    QList<int> m_funcionarios;
};
