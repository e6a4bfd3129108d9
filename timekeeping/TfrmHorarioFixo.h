#pragma once
// The fixed schedule editor ("Horário Fixo"): one or two periods with their entry and exit times,
// the acceptance window of each punch slot, tolerances, options and overtime bands.

#include "TfrmExpediente.h"
#include "TUiForm.h"

#include <array>

class TWCheckBox;

namespace Ui {
class frmHorarioFixo;
}  // namespace Ui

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
    TUiForm<Ui::frmHorarioFixo> m_uiForm;
    Ui::frmHorarioFixo& ui = *m_uiForm;
    // whHora1..4, then whFaixa11, 12, 21, 22, 31, 32, 41, 42, each with its "+" and "-" box.
    std::array<TWHour*, 4> whHora;
    std::array<TWHour*, 8> whFaixa;
    std::array<QCheckBox*, 12> cbProxDia;
    std::array<TWCheckBox*, 12> cbAntrDia;
    // Ext/Atr tolerances of slots 1 to 4.
    std::array<TWHour*, 4> whMinExt;
    std::array<TWHour*, 4> whMinAtr;

protected:
    void validar() override;
    void aposLer() override;

private:
    void atualizarPeriodos();
    void atualizarIntervalo();
    void atualizarTolerancias();
};
