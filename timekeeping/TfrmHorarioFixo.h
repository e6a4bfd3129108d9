#pragma once
// The fixed schedule editor ("Horário Fixo"): one or two periods with their entry and exit times,
// the acceptance window of each punch slot, tolerances, options and overtime bands.

#include "TfrmExpediente.h"
#include "ui_TfrmHorarioFixo.h"

#include <array>

class TfrmHorarioFixo : public TfrmExpediente {
    Q_OBJECT
public:
    explicit TfrmHorarioFixo(TWSessao& sessao, QWidget* parent = nullptr);
    ~TfrmHorarioFixo() override;

    // "hh:nn" of the hours to work, or "??:??" when a period ends before it starts.
    QString HorasTrabalhar() const;
    void AtualizarHorasTrabalhar();
    // The windows of the period's two slots: each time minus and plus the period's width.
    void DefinirFaixaAutomatica(int periodo);

private:
    Ui::frmHorarioFixo ui;

public:
    TWEdit* const& edCodigo = ui.edCodigo;
    TWEdit* const& edDescricao = ui.edDescricao;
    QLabel* const& lbHorasTrab = ui.lbHorasTrab;
    QTabWidget* const& pcExpediente = ui.pcExpediente;
    // whHora1..4, then whFaixa11, 12, 21, 22, 31, 32, 41, 42, each with its "+" and "-" box.
    std::array<TWHour*, 4> whHora;
    std::array<TWHour*, 8> whFaixa;
    std::array<QCheckBox*, 12> cbProxDia;
    std::array<TWCheckBox*, 12> cbAntrDia;
    // Ext/Atr tolerances of slots 1 to 4.
    std::array<TWHour*, 4> whMinExt;
    std::array<TWHour*, 4> whMinAtr;
    TWCheckBox* const& edPeriodoUnico = ui.edPeriodoUnico;
    TWCheckBox* const& edCalcExtra = ui.edCalcExtra;
    TWCheckBox* const& edCalcExtraFer = ui.edCalcExtraFer;
    TWCheckBox* const& edCompensarIntervalo = ui.edCompensarIntervalo;
    TWCheckBox* const& edIntervaloAuto = ui.edIntervaloAuto;
    TWCheckBox* const& edCalcDsr = ui.edCalcDsr;
    TWCheckBox* const& edToleranciaDiaria = ui.edToleranciaDiaria;
    QWidget* const& pnToleranciaDiaria = ui.pnToleranciaDiaria;
    TWHour* const& whMinExtDiaria = ui.whMinExtDiaria;
    TWHour* const& whMinAtrDiaria = ui.whMinAtrDiaria;
    TWCheckBox* const& edNoturnoExtendido = ui.edNoturnoExtendido;
    TWComboBox* const& edFaixaExtras = ui.edFaixaExtras;
    TWComboBox* const& edFaixaExtrasF = ui.edFaixaExtrasF;
    TWHour* const& whAuto = ui.whAuto;
    TWHour* const& whAuto2 = ui.whAuto2;
    QPushButton* const& btAuto = ui.btAuto;
    QPushButton* const& btAuto2 = ui.btAuto2;
    TWStringGrid* const& sgFuncionarios = ui.sgFuncionarios;

protected:
    void validar() override;
    void aposLer() override;

private:
    void atualizarPeriodos();
    void atualizarIntervalo();
    void atualizarTolerancias();
};
