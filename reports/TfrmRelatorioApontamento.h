#pragma once
// "Apontamento": the period results of the department or of the selected employees, as totals per
// employee or day by day, with the columns chosen in the list.

#include "TfrmRelatorioDialogo.h"
#include "ui_TfrmRelatorioApontamento.h"

class TfrmRelatorioApontamento : public TfrmRelatorioDialogo {
    Q_OBJECT
public:
    TfrmRelatorioApontamento(TWSessao& sessao, TSelecaoRelatorio selecao, QWidget* parent = nullptr);
    TOpcoesApontamento Opcoes() const;
    TTextoRelatorio Texto() override;

private:
    Ui::frmRelatorioApontamento ui;

public:
    TWCheckListBox* const& cbCampos = ui.cbCampos;
    TWRadioButton* const& rbTipoDetalhado = ui.rbTipoDetalhado;
    TWRadioButton* const& rbTipoTotalizado = ui.rbTipoTotalizado;
    TWRadioButton* const& rbTipoDeptoSelecionado = ui.rbTipoDeptoSelecionado;
    TWRadioButton* const& rbTipoFuncSelecionado = ui.rbTipoFuncSelecionado;
    TWEdit* const& edTitulo = ui.edTitulo;
    TWComboDate* const& edDataInicial = ui.edDataInicial;
    TWComboDate* const& edDataFinal = ui.edDataFinal;
    TWRadioButton* const& rbRetrato = ui.rbRetrato;
    TWRadioButton* const& rbPaisagem = ui.rbPaisagem;
    TWRadioButton* const& edFuncNome = ui.edFuncNome;
    TWRadioButton* const& edFuncNomeReg = ui.edFuncNomeReg;
    TWRadioButton* const& edFuncRegNome = ui.edFuncRegNome;
    TWCheckBox* const& cbExibirCargo = ui.cbExibirCargo;
    TWCheckBox* const& cbQuebraFuncionario = ui.cbQuebraFuncionario;
};
