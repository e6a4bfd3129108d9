#pragma once
// The timesheet settings of the active group ("Configuração" / "Espelho de Ponto"): which layout
// prints, and per layout what it shows; one row of Config per group.

#include "BaseWindows.h"

class PgConnection;
class QGroupBox;
class QStackedWidget;
class TWCheckBox;
class TWFormTable;
class TWRadioButton;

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

    TWFormTable* ftConfig;
    QGroupBox* gbTipo;
    TWRadioButton* rbPortaria;
    TWRadioButton* rbHorvane;
    QStackedWidget* pcTipo;
    TWCheckBox* ckExibirResultados;
    TWCheckBox* ckExibirVariaveis;
    TWCheckBox* ckDoisPorFolha;

private:
    int m_grupo;
};
