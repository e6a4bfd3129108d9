#pragma once
// "Variáveis": the payroll variables of the open period, by name or by register.

#include "TfrmRelatorioDialogo.h"
#include "TUiForm.h"

namespace Ui {
class frmRelatorioVariaveis;
}  // namespace Ui

class TfrmRelatorioVariaveis : public TfrmRelatorioDialogo {
    Q_OBJECT
public:
    TfrmRelatorioVariaveis(TWSessao& sessao, TSelecaoRelatorio selecao, QWidget* parent = nullptr);
    TOpcoesVariaveis Opcoes() const;
    TTextoRelatorio Texto() override { return TextoRelatorioVariaveis(Opcoes()); }

protected:
    // a department goes to the function itself
    bool UsaTabelaFuncionarios() const override { return FuncionariosSelecionados(); }

private:
    TUiForm<Ui::frmRelatorioVariaveis> m_uiForm;
    Ui::frmRelatorioVariaveis& ui = *m_uiForm;
};
