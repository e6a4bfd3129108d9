#pragma once
// Typing payroll variables for a list of employees ("Digitação de Variáveis"): up to ten events,
// each with a value or an hour, for the open period only or for every period ("Indeterminado").
// Everything typed is saved in one transaction: all of it or nothing.

#include "BaseWindows.h"
#include "TUiForm.h"

#include <QList>
#include <QString>

#include <array>

class TWComboBox;
class TWComboCalc;
class TWHour;

namespace Ui {
class frmVariaveisDigitacao;
}  // namespace Ui

class TWSessao;

class TfrmVariaveisDigitacao : public TfrmDialogoVista_Parent {
    Q_OBJECT
public:
    static constexpr int Linhas = 10;

    // Ok announces "dbo.variaveis".
    explicit TfrmVariaveisDigitacao(TWSessao& sessao, QWidget* parent = nullptr);

    // The employees the variables go to and their caption (the heading).
    void SetFuncionarios(const QList<int>& funcionarios, const QString& legenda);
    const QList<int>& Funcionarios() const { return m_funcionarios; }

    // Ok: saves every row with an event for every employee; a failure saves nothing, says so and
    // keeps the dialog open.
    void WButtonsDialog1Ok(bool& validate);

private:
    TUiForm<Ui::frmVariaveisDigitacao> m_uiForm;
    Ui::frmVariaveisDigitacao& ui = *m_uiForm;
    // The form's rows (edEvento1 ... edEvento10 and so on) and controls; tests reach them by name.
    std::array<TWComboBox*, Linhas> edEvento;
    std::array<TWComboCalc*, Linhas> edValor;
    std::array<TWHour*, Linhas> edHora;

    void salvar();
    TWSessao& m_sessao;
    QList<int> m_funcionarios;
};
