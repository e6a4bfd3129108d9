#pragma once
// The timesheet settings of the active group ("Configuração" / "Espelho de Ponto"): which layout
// prints, and per layout what it shows; one row of Config per group.

#include "BaseWindows.h"
#include "TUiForm.h"

namespace Ui {
class frmConfigEspelho;
}  // namespace Ui

class PgConnection;
class TWFormTable;

class TfrmConfigEspelho : public TfrmDialogoVista_Parent {
    Q_OBJECT
public:
    TfrmConfigEspelho(PgConnection& conn, int grupo, QWidget* parent = nullptr);

    // The group's Config row; 0 = none yet (a new row is written on Ok).
    static int ChaveConfig(PgConnection& conn, int grupo);
    // Reads the row (0 prepares a new one with the defaults).
    void SetIndice(int key);

    void WButtonsDialog1Ok(bool& validate);
    // The settings page follows the chosen layout.
    void AtualizarPagina();

private:
    TUiForm<Ui::frmConfigEspelho> m_uiForm;
    Ui::frmConfigEspelho& ui = *m_uiForm;
    int m_grupo;
    TWFormTable* ftConfig;
};
