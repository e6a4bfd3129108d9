#pragma once
// "Banco de Horas": credits, debits and balance per employee, or the entries with their running
// balance (optionally of one entry kind and with the day's punches).

#include "TfrmRelatorioDialogo.h"
#include "ui_TfrmRelatorioBancoHoras.h"

class TfrmRelatorioBancoHoras : public TfrmRelatorioDialogo {
    Q_OBJECT
public:
    TfrmRelatorioBancoHoras(TWSessao& sessao, TSelecaoRelatorio selecao, QWidget* parent = nullptr);
    TOpcoesBancoHoras Opcoes() const;
    TTextoRelatorio Texto() override { return TextoRelatorioBancoHoras(Opcoes()); }
    // The entry kind is chosen only for the entries.
    void AtualizarTipo();

protected:
    bool SomenteAtivos() const override { return cbAtivos->isChecked(); }

private:
    Ui::frmRelatorioBancoHoras ui;

public:
    TWComboDate* const& edData1 = ui.edData1;
    TWComboDate* const& edData2 = ui.edData2;
    TWRadioButton* const& rbTipoDeptoSelecionado = ui.rbTipoDeptoSelecionado;
    TWRadioButton* const& rbTipoFuncSelecionado = ui.rbTipoFuncSelecionado;
    TWRadioButton* const& rbTipoDetalhado = ui.rbTipoDetalhado;
    TWRadioButton* const& rbTipoTotalizado = ui.rbTipoTotalizado;
    TWEdit* const& edTitulo = ui.edTitulo;
    TWCheckBox* const& cbExibirMarcacoes = ui.cbExibirMarcacoes;
    TWCheckBox* const& cbAtivos = ui.cbAtivos;
    TWComboBox* const& edTipoBco = ui.edTipoBco;
    TWRadioButton* const& edFuncNome = ui.edFuncNome;
    TWRadioButton* const& edFuncNomeReg = ui.edFuncNomeReg;
    TWRadioButton* const& edFuncRegNome = ui.edFuncRegNome;
};
