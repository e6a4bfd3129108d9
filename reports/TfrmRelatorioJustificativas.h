#pragma once
// "Justificativas": the justifications of a period per employee, of the reasons marked (none
// marked: every reason).

#include "TfrmRelatorioDialogo.h"
#include "TUiForm.h"

namespace Ui {
class frmRelatorioJustificativas;
}  // namespace Ui

class TfrmRelatorioJustificativas : public TfrmRelatorioDialogo {
    Q_OBJECT
public:
    TfrmRelatorioJustificativas(TWSessao& sessao, TSelecaoRelatorio selecao, QWidget* parent = nullptr);
    TOpcoesJustificativas Opcoes() const;
    TTextoRelatorio Texto() override { return TextoRelatorioJustificativas(Opcoes()); }

private:
    TUiForm<Ui::frmRelatorioJustificativas> m_uiForm;
    Ui::frmRelatorioJustificativas& ui = *m_uiForm;
};
