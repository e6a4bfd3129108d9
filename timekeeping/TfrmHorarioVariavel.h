#pragma once
// The variable schedule editor ("Horário Variável"): a number of hours to work inside one allowed
// window, which every punch slot shares; the official times used only by the legal files.

#include "TfrmExpediente.h"
#include "TUiForm.h"

namespace Ui {
class frmHorarioVariavel;
}  // namespace Ui

class TfrmHorarioVariavel : public TfrmExpediente {
    Q_OBJECT
public:
    explicit TfrmHorarioVariavel(TWSessao& sessao, QWidget* parent = nullptr);

private:
    TUiForm<Ui::frmHorarioVariavel> m_uiForm;
    Ui::frmHorarioVariavel& ui = *m_uiForm;

public:
protected:
    void validar() override;
    void antesDeGravar() override;
};
