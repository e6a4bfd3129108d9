#pragma once
// "Marcações": the punches of a period by employee or by date, optionally with the group's
// punches of badges nobody holds and only one status.

#include "TfrmRelatorioDialogo.h"
#include "TUiForm.h"

namespace Ui {
class frmRelatorioMarcacoes;
}  // namespace Ui

class TfrmRelatorioMarcacoes : public TfrmRelatorioDialogo {
    Q_OBJECT
public:
    TfrmRelatorioMarcacoes(TWSessao& sessao, TSelecaoRelatorio selecao, QWidget* parent = nullptr);
    TOpcoesMarcacoes Opcoes() const;
    TTextoRelatorio Texto() override { return TextoRelatorioMarcacoes(Opcoes()); }

private:
    TUiForm<Ui::frmRelatorioMarcacoes> m_uiForm;
    Ui::frmRelatorioMarcacoes& ui = *m_uiForm;
};
