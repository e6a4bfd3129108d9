#pragma once
// "Justificativas": the justifications of a period per employee, of the reasons marked (none
// marked: every reason).

#include "TfrmRelatorioDialogo.h"
#include "ui_TfrmRelatorioJustificativas.h"

class TfrmRelatorioJustificativas : public TfrmRelatorioDialogo {
    Q_OBJECT
public:
    TfrmRelatorioJustificativas(TWSessao& sessao, TSelecaoRelatorio selecao, QWidget* parent = nullptr);
    TOpcoesJustificativas Opcoes() const;
    TTextoRelatorio Texto() override { return TextoRelatorioJustificativas(Opcoes()); }

private:
    Ui::frmRelatorioJustificativas ui;

public:
    TWComboDate* const& edData1 = ui.edData1;
    TWComboDate* const& edData2 = ui.edData2;
    TWRadioButton* const& rbTipoDeptoSelecionado = ui.rbTipoDeptoSelecionado;
    TWRadioButton* const& rbTipoFuncSelecionado = ui.rbTipoFuncSelecionado;
    TWEdit* const& edTitulo = ui.edTitulo;
    TWCheckListBox* const& cbMotivos = ui.cbMotivos;
};
