#pragma once
// A holiday of the active group ("Feriados"): fixed (day and month, every year) or movable (the one
// date of its year), for the whole group or only for a department. A new holiday for a department
// is also saved for each department below it, all rows in one transaction.

#include "TfrmCadastroEdicao.h"

#include <QRadioButton>

class TWComboBox;
class TWComboDate;
class TWEdit;
class TWSpinEdit;

class TfrmFeriadoEdicao : public TfrmCadastroEdicao {
    Q_OBJECT
public:
    explicit TfrmFeriadoEdicao(TWSessao& sessao, std::function<void()> feriadosAlterados = {},
                               QWidget* parent = nullptr);

    // Only the panel of the checked kind is enabled.
    void AtualizarPaineis();

protected:
    void Salvar() override;

private:
    // The form's controls by their names; tests reach them by name.
    TWEdit* edDescricao;
    QRadioButton* rbDataFixa;
    QRadioButton* rbDataMovel;
    QWidget* pnDataFixa;
    QWidget* pnDataMovel;
    TWComboBox* edMes;
    TWSpinEdit* edDia;
    TWComboDate* edData;
    TWComboBox* edEmpresa;
};
