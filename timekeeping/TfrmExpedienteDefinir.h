#pragma once
// One per-day definition for the chosen employees and days ("Definição de Expediente"): a schedule
// or a day off, how the day's overtime is taken and its weekly-rest flag. The days are rebuilt at
// once in one weekly-rest bracket and one transaction; closed days stay as they are.

#include "BaseWindows.h"
#include "TUiForm.h"

#include <QDate>
#include <QList>
#include <QVariant>

#include <array>

#include <functional>

class QCheckBox;

namespace Ui {
class frmExpedienteDefinir;
}  // namespace Ui

class PgConnection;
class TWHour;
class TWSessao;
struct TFiltroHorarios;

// Writes the exception of each employee on each day (schedule NULL = left as it is) and rebuilds
// those days, all or nothing.
void DefinirExpedienteDias(PgConnection& conn, const QList<int>& funcionarios, const QList<QDate>& dias,
                           const QVariant& horario, const QString& tipoExtra, int dsr);

class TfrmExpedienteDefinir : public TfrmDialogoVista_Parent {
    Q_OBJECT
public:
    // "Abrir Expediente" opens "AbrirExpediente"; Ok announces "dbo.aponta" with the employees' keys.
    explicit TfrmExpedienteDefinir(TWSessao& sessao, QWidget* parent = nullptr);

    void SetDias(const QList<int>& funcionarios, const QString& legendaFuncionarios, const QList<QDate>& dias);
    void WButtonsDialog1Ok(bool& validate);
    // Refills the picker with the schedules that pass the typed time filter.
    void FiltrarHorarios();

private:
    TUiForm<Ui::frmExpedienteDefinir> m_uiForm;
    Ui::frmExpedienteDefinir& ui = *m_uiForm;
    // edHora11, edHora12, ..., edHora41, edHora42 and their "+" boxes.
    std::array<TWHour*, 8> edHora;
    std::array<QCheckBox*, 8> cbProxDia;

    void atualizar();
    TWSessao& m_sessao;
    QList<int> m_funcionarios;
    QList<QDate> m_dias;
};
