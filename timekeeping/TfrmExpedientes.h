#pragma once
// The schedule list ("Expedientes"): every schedule of the active group grouped by kind, with new
// fixed or variable schedules, properties, copies of one or many, a delete refused while anything
// names the schedule, the interval options set in bulk and how pickers show schedules. It keeps a
// class of its own for the drop-down buttons of its toolbar and the copy's caption, which follows
// the selection. What it writes it announces as "dbo.expedientes".

#include "TWListWindow.h"

#include <functional>

class QActionGroup;
class TWSessao;

class TfrmExpedientes : public TWListWindow {
    Q_OBJECT
public:
    // Columns of the query; 16 and 17 are what the list shows of the times and options.
    enum Coluna {
        colCodigo = 0,
        colDescricao = 1,
        colHV = 2,
        colHora1 = 3,
        colCalcExtra = 7,
        colCalcExtraFer = 8,
        colTipo = 9,
        colCompensar = 10,
        colIntervaloAuto = 11,
        colGrupo = 12,
        colPeriodoUnico = 13,
        colChave = 15,
        colHorarios = 16,
        colOpcoes = 17
    };

    explicit TfrmExpedientes(TWSessao& sessao, QWidget* parent = nullptr);

    void CarregarLista() override;

    // One selected: the editor on a copy; several: all copied at once and selected in the list.
    void acCopiarExecute();
    void DefinirIntervalo(bool compensar, bool valor);
    void SetExibicao(int tipo);

private:
    // The commands the window adds to the base's; tests reach them by name.
    QAction* acNovoVariavel = nullptr;
    QAction* acCopiar = nullptr;
    QAction* acCompensarSim = nullptr;
    QAction* acCompensarNao = nullptr;
    QAction* acIntervaloSim = nullptr;
    QAction* acIntervaloNao = nullptr;
    QAction* acExibirDescricao = nullptr;
    QAction* acExibirHorarios = nullptr;

    void atualizarCopia();
    void checarEdicao() const;
    void anunciar();
    TWSessao& m_sessao;
};

// The rotation list ("Escalas"): description and the 14 cycle days ("Folga", "DSR" or the code);
// New and Properties open "AbrirEscala".
TWListDescriptor DescritorEscalas(TWSessao& sessao);

// The history of one employee's assignments of one kind ("Quadro de Utilitação de Horários"), newest
// first: description ("Folga", "DSR" or the schedule's), code, times, start date. Properties opens
// the row's schedule; New assigns another; Delete removes the assignment rows chosen.
TWListDescriptor DescritorHorariosPeriodos(TWSessao& sessao, int funcionario, const QString& nome, int tipo);
