#pragma once
// Assigning a schedule of one kind (0 main, 1 to 7 a weekday, Sunday first) from a date to one or
// several employees ("Horário"), with a time filter for the schedule picker; and assigning a
// rotation for a period, with a preview of its cycle days for the first employee.

#include "BaseWindows.h"
#include "Expedientes.h"
#include "TUiForm.h"

#include <QDate>
#include <QList>

#include <array>
#include <functional>

namespace Ui {
class frmNovoHorarioPeriodo;
class frmNovoHorarioPeriodoEscala;
}  // namespace Ui

class TWSessao;

// "Horário Principal" for kind 0, "Horário " and the weekday's name for kinds 1 to 7.
QString LegendaTipoHorario(int tipo);
// The code of the rotation's day for the employee (fn_codhorario_escala_dia); 0 when none.
int CodigoHorarioEscalaDia(PgConnection& conn, int funcionario, int escala, const QDate& dia);
// The calendar's text of a day code: "DSR", "FER", "FOL" or the code with 3 digits.
QString TextoCodigoDia(int codigo);

class TfrmNovoHorarioPeriodo : public TfrmDialogoVista_Parent {
    Q_OBJECT
public:
    // Ok announces "dbo.hora"; the picker follows "dbo.expedientes".
    explicit TfrmNovoHorarioPeriodo(TWSessao& sessao, QWidget* parent = nullptr);

    void SetFuncionarios(const QList<int>& funcionarios, const QString& legenda, int tipo);
    // Refills the picker with the filter as typed (no filter: with "DSR" and "Folga").
    void FiltrarHorarios();
    TFiltroHorarios Filtro() const;
    void WButtonsDialog1Ok(bool& validate);

private:
    TUiForm<Ui::frmNovoHorarioPeriodo> m_uiForm;
    Ui::frmNovoHorarioPeriodo& ui = *m_uiForm;
    // edHora11, edHora12, ..., edHora41, edHora42 and their "+" boxes.
    std::array<TWHour*, 8> edHora;
    std::array<QCheckBox*, 8> cbProxDia;

    TWSessao& m_sessao;
    QList<int> m_funcionarios;
    int m_tipo = 0;
};

class TfrmNovoHorarioPeriodoEscala : public TfrmDialogoVista_Parent {
    Q_OBJECT
public:
    explicit TfrmNovoHorarioPeriodoEscala(TWSessao& sessao, QWidget* parent = nullptr);

    void SetFuncionarios(const QList<int>& funcionarios, const QString& legenda);
    // The preview: five weeks from the Sunday before the open period's start (or the month's first
    // day), each cell "day code"; hidden while no rotation is chosen.
    void DesenharCalendario();
    void WButtonsDialog1Ok(bool& validate);

private:
    TUiForm<Ui::frmNovoHorarioPeriodoEscala> m_uiForm;
    Ui::frmNovoHorarioPeriodoEscala& ui = *m_uiForm;
    TWSessao& m_sessao;
    QList<int> m_funcionarios;
};
