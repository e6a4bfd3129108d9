#pragma once
// "Marcações": the punches of a period by employee or by date, optionally with the group's
// punches of badges nobody holds and only one status.

#include "TfrmRelatorioDialogo.h"
#include "ui_TfrmRelatorioMarcacoes.h"

class TfrmRelatorioMarcacoes : public TfrmRelatorioDialogo {
    Q_OBJECT
public:
    TfrmRelatorioMarcacoes(TWSessao& sessao, TSelecaoRelatorio selecao, QWidget* parent = nullptr);
    TOpcoesMarcacoes Opcoes() const;
    TTextoRelatorio Texto() override { return TextoRelatorioMarcacoes(Opcoes()); }

private:
    Ui::frmRelatorioMarcacoes ui;

public:
    TWComboDate* const& edData1 = ui.edData1;
    TWComboDate* const& edData2 = ui.edData2;
    TWRadioButton* const& rbTipoDeptoSelecionado = ui.rbTipoDeptoSelecionado;
    TWRadioButton* const& rbTipoFuncSelecionado = ui.rbTipoFuncSelecionado;
    TWCheckBox* const& cbCrachasInvalidos = ui.cbCrachasInvalidos;
    TWEdit* const& edTitulo = ui.edTitulo;
    TWRadioButton* const& rbClassifData = ui.rbClassifData;
    TWRadioButton* const& rbClassifFunc = ui.rbClassifFunc;
    TWComboBox* const& cbStatus = ui.cbStatus;
};
