#pragma once
// The calendar of per-day schedules ("Calendário de Horários"): six weeks of the resolved schedule
// of one or several employees, where the chosen days get an exception (a schedule, a day off, an
// overtime kind, the weekly-rest flag) or lose it. Days are not rebuilt here: the period run does.

#include "BaseWindows.h"
#include "TUiForm.h"

#include <QDate>
#include <QList>
#include <QVariant>
#include <QVector>

#include <array>

namespace Ui {
class frmHMovel;
}  // namespace Ui

class QCheckBox;
class QGroupBox;
class QMenu;
class TWHour;
class TWSessao;

class TfrmHMovel : public TfrmDialogoVista_Parent {
    Q_OBJECT
public:
    static constexpr int Semanas = 6;

    explicit TfrmHMovel(TWSessao& sessao, QWidget* parent = nullptr);

    void SetFuncionarios(const QList<int>& funcionarios, const QString& legenda);
    // Reads every cell's day for every employee in one query; fields that differ show "???".
    void Atualizar();
    // The day of a cell and its five fields "date;code;extra;dsr;source".
    QDate DiaCelula(int linha, int coluna) const;
    QString TextoCelula(int linha, int coluna) const;
    QList<QDate> DiasSelecionados() const;

    // Commands on the selected days of every employee.
    void AssociarHorario(int horario);
    void DefinirTipoExtra(const QString& tipo);
    void DefinirDsr();
    void ExcluirHorarios();
    // Shows or hides the time filter; applying it refills the picker.
    void SetFiltroVisivel(bool visivel);
    void FiltrarHorarios();

private:
    TUiForm<Ui::frmHMovel> m_uiForm;
    Ui::frmHMovel& ui = *m_uiForm;
    // edHora11, edHora12, ..., edHora41, edHora42 and their "+" boxes.
    std::array<TWHour*, 8> edHora;
    std::array<QCheckBox*, 8> cbProxDia;
    QMenu* pmCal = nullptr;

    void salvar(const QVariant& horario, const QVariant& tipoExtra, const QVariant& dsr);
    TWSessao& m_sessao;
    QList<int> m_funcionarios;
    QDate m_inicio;                 // the first cell's day (a Sunday)
    QVector<QStringList> m_campos;  // per cell: code, extra, dsr, source
};
