#pragma once
// "Apontamento": the period results of the department or of the selected employees, as totals per
// employee or day by day, with the columns chosen in the list.

#include "TfrmRelatorioDialogo.h"
#include "TUiForm.h"

namespace Ui {
class frmRelatorioApontamento;
}  // namespace Ui

class TfrmRelatorioApontamento : public TfrmRelatorioDialogo {
    Q_OBJECT
public:
    TfrmRelatorioApontamento(TWSessao& sessao, TSelecaoRelatorio selecao, QWidget* parent = nullptr);
    TOpcoesApontamento Opcoes() const;
    TTextoRelatorio Texto() override;

private:
    TUiForm<Ui::frmRelatorioApontamento> m_uiForm;
    Ui::frmRelatorioApontamento& ui = *m_uiForm;
};
