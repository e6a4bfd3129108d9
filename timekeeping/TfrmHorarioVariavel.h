#pragma once
// The variable schedule editor ("Horário Variável"): a number of hours to work inside one allowed
// window, which every punch slot shares; the official times used only by the legal files.

#include "TfrmExpediente.h"
#include "ui_TfrmHorarioVariavel.h"

class TfrmHorarioVariavel : public TfrmExpediente {
    Q_OBJECT
public:
    explicit TfrmHorarioVariavel(TWSessao& sessao, QWidget* parent = nullptr);

private:
    Ui::frmHorarioVariavel ui;

public:
    TWEdit* const& edCodigo = ui.edCodigo;
    TWEdit* const& edDescricao = ui.edDescricao;
    QTabWidget* const& pcExpediente = ui.pcExpediente;
    TWHour* const& whHora1 = ui.whHora1;  // "Tempo"
    TWHour* const& whFaixa11 = ui.whFaixa11;
    TWHour* const& whFaixa12 = ui.whFaixa12;
    QCheckBox* const& cbProxDiaFaixa11 = ui.cbProxDiaFaixa11;
    QCheckBox* const& cbProxDiaFaixa12 = ui.cbProxDiaFaixa12;
    TWCheckBox* const& cbAntrDiaFaixa11 = ui.cbAntrDiaFaixa11;
    TWCheckBox* const& cbAntrDiaFaixa12 = ui.cbAntrDiaFaixa12;
    TWHour* const& whMinExtEnt = ui.whMinExtEnt;
    TWHour* const& whMinAtrEnt = ui.whMinAtrEnt;
    TWHour* const& whHoraInicial = ui.whHoraInicial;
    TWHour* const& whHoraFinal = ui.whHoraFinal;
    TWCheckBox* const& edCalcExtra = ui.edCalcExtra;
    TWCheckBox* const& edCalcExtraFer = ui.edCalcExtraFer;
    TWCheckBox* const& edCalcDsr = ui.edCalcDsr;
    TWCheckBox* const& edNoturnoExtendido = ui.edNoturnoExtendido;
    TWComboBox* const& edFaixaExtras = ui.edFaixaExtras;
    TWComboBox* const& edFaixaExtrasF = ui.edFaixaExtrasF;
    TWStringGrid* const& sgFuncionarios = ui.sgFuncionarios;

protected:
    void validar() override;
    void antesDeGravar() override;
};
