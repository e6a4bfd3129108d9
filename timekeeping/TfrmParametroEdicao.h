#pragma once
// A parameter table of the active group ("Parâmetros"): the calculation rules its employees share,
// on seven tabs (overtime and lateness, hour bank, worked time and absences, DSR and holidays,
// night hours, default descriptions, the company printed on the timesheet).

#include "BaseWindows.h"
#include "TUiForm.h"

class TWComboBox;

namespace Ui {
class frmParametroEdicao;
}  // namespace Ui

class TWFormTable;
class TWSessao;

class TfrmParametroEdicao : public TfrmDialogoVista_Parent {
    Q_OBJECT
public:
    // Ok announces "dbo.parametros"; the band pickers follow "dbo.faixas".
    explicit TfrmParametroEdicao(TWSessao& sessao, QWidget* parent = nullptr);

    // Reads the table (0 = a new one with the defaults).
    void SetIndice(int key);
    // A new table filled from another: its values, no key, described "Cópia de " + its description.
    void SetIndiceCopia(int key);
    int Indice() const;

    // Refills both band pickers with the group's band tables, keeping their choices.
    void CarregarFaixas();
    void CarregarEventos();

    void WButtonsDialog1Ok(bool& validate);
    // The first rule the values break, as its message; empty when they can be saved.
    QString ConferirValores(QWidget** control = nullptr) const;
    // The hour-bank page follows the chosen mode; the night-end default button shows only when needed.
    void AtualizarBanco();
    void AtualizarNoturno();
    void AtualizarTrabalhado();
    void AtualizarDdsr();
    void AtualizarEmpresa();

protected:
    void hideEvent(QHideEvent* e) override;

private:
    void padroes();

    TUiForm<Ui::frmParametroEdicao> m_uiForm;
    Ui::frmParametroEdicao& ui = *m_uiForm;
    TWSessao& m_sessao;
    TWFormTable* ftParametros;
    static constexpr int NumEventos = 7;
    TWComboBox* cbEventos[NumEventos];  // the event pickers, filled from one list
};
