#pragma once
// The rotation editor ("Escala"): description, first day of the cycle, whether it overrides
// holidays and up to 14 cycle days, each a schedule, "DSR" or "Folga". The cycle ends at the
// first day left empty.

#include "BaseWindows.h"
#include "TUiForm.h"

#include <array>

class TWComboBox;

namespace Ui {
class frmEscalaEdicao;
}  // namespace Ui

class TWFormTable;
class TWSessao;

class TfrmEscalaEdicao : public TfrmDialogoVista_Parent {
    Q_OBJECT
public:
    static constexpr int Dias = 14;

    // Saving announces "dbo.escalas"; the day pickers follow "dbo.expedientes".
    explicit TfrmEscalaEdicao(TWSessao& sessao, QWidget* parent = nullptr);

    // 0 = a new rotation.
    void Abrir(int chave);
    int Chave() const;
    // Refills the 14 pickers, keeping each day's choice.
    void CarregarDias();
    // Days from the first up to the first one left empty.
    int DiasCiclo() const;
    void WButtonsDialog1Ok(bool& validate);

private:
    TUiForm<Ui::frmEscalaEdicao> m_uiForm;
    Ui::frmEscalaEdicao& ui = *m_uiForm;
    std::array<TWComboBox*, Dias> cbDia;
    TWFormTable* ftEscala = nullptr;

    TWSessao& m_sessao;
};
