#pragma once
// "Variáveis": the payroll variables of the open period, by name or by register.

#include "TfrmRelatorioDialogo.h"
#include "ui_TfrmRelatorioVariaveis.h"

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
    Ui::frmRelatorioVariaveis ui;

public:
    TWRadioButton* const& rbTipoDeptoSelecionado = ui.rbTipoDeptoSelecionado;
    TWRadioButton* const& rbTipoFuncSelecionado = ui.rbTipoFuncSelecionado;
    TWEdit* const& edTitulo = ui.edTitulo;
    TWRadioButton* const& rbClassificacaoRegistro = ui.rbClassificacaoRegistro;
    TWRadioButton* const& rbClassificacaoNome = ui.rbClassificacaoNome;
};
