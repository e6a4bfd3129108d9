#pragma once
// The notice shown once after start: its close records that this notice was seen and whether it
// may come back.
#include "BaseWindows.h"
#include "TUiForm.h"

namespace Ui {
class frmAviso;
}  // namespace Ui

class TWRegistry;
class TWSessao;

// The notice's support paragraph: hours and contacts from the settings (section "Suporte":
// "Atendimento", "Telefone", "E-mail", "Pagina"), as rich text with the values escaped.
QString TextoSuporteAviso(const TWRegistry* reg);

// The number of the current notice: an older number seen brings the notice back.
inline constexpr int NumeroAvisoAtual = 2;

// A database this program creates never knew the change the notice tells of: its creator's settings
// record the current notice as seen and not to be shown again.
void MarcarAvisoVisto(const TWRegistry& registry);

class TfrmAviso : public TWForm {
    Q_OBJECT
public:
    explicit TfrmAviso(TWSessao& sessao, QWidget* parent = nullptr);

private:
    TUiForm<Ui::frmAviso> m_uiForm;
    Ui::frmAviso& ui = *m_uiForm;

public:
protected:
    void closeEvent(QCloseEvent* e) override;
    // Centred on the main window (on the screen without one) the first time it shows.
    void showEvent(QShowEvent* e) override;

private:
    TWSessao& m_sessao;
    bool m_placed = false;
};
