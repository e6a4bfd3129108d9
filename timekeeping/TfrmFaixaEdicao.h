#pragma once
// An overtime band table of the active group ("Tabelas"): up to four bands of day overtime and four
// of night overtime, each its size in hours and the payroll event it is posted to.

#include "BaseWindows.h"
#include "TUiForm.h"

#include <functional>

namespace Ui {
class frmFaixaEdicao;
}  // namespace Ui

class TWComboBox;
class TWFormTable;
class TWHour;
class TWSessao;

class TfrmFaixaEdicao : public TfrmDialogoVista_Parent {
    Q_OBJECT
public:
    // `alteradas` runs after a save (the refresh of the band lists and pickers).
    // Ok announces "dbo.faixas".
    explicit TfrmFaixaEdicao(TWSessao& sessao, QWidget* parent = nullptr);

    // Reads the table (0 = a new one).
    void SetIndice(int key);
    void WButtonsDialog1Ok(bool& validate);
    // Refills the eight event pickers with the group's events, keeping their choices.
    void CarregarEventos();

    // The first fault of the bands as the message that names its row; empty when they are sound.
    QString ConferirFaixas(QWidget** control = nullptr) const;

private:
    TUiForm<Ui::frmFaixaEdicao> m_uiForm;
    Ui::frmFaixaEdicao& ui = *m_uiForm;
    TWSessao& m_sessao;
    TWFormTable* ftFaixas;
    // Rows of the two sets: [0] day overtime, [1] night overtime; bands 1 to 4.
    TWHour* edAte[2][4];
    TWComboBox* cbEvento[2][4];
};
