#pragma once
// The schedule list ("Expedientes"): every schedule of the active group grouped by kind, with new
// fixed or variable schedules, properties, copies of one or many, a delete refused while anything
// names the schedule, the interval options set in bulk and how pickers show schedules.

#include "TWListWindow.h"

#include <functional>

class QActionGroup;
class TWSessao;

struct TExpedientesAcoes {
    // Opens an editor: a new fixed ('F') or variable ('V') schedule, or a schedule by key.
    std::function<void(const QString& tipo)> Novo;
    std::function<void(int chave, bool copia)> Abrir;
    // After a change made here (copies, options, delete): the schedule windows' refresh routine.
    std::function<void()> ExpedientesAlterados;
};

class TfrmExpedientes : public TWListWindow {
    Q_OBJECT
public:
    // Columns of the query; 16 and 17 are what the list shows of the times and options.
    enum Coluna {
        colCodigo = 0, colDescricao = 1, colHV = 2, colHora1 = 3, colCalcExtra = 7, colCalcExtraFer = 8, colTipo = 9,
        colCompensar = 10, colIntervaloAuto = 11, colGrupo = 12, colPeriodoUnico = 13, colChave = 15, colHorarios = 16,
        colOpcoes = 17
    };

    TfrmExpedientes(TWSessao& sessao, TExpedientesAcoes acoes, QWidget* parent = nullptr);

    void CarregarLista() override;

    // One selected: the editor on a copy; several: all copied at once and selected in the list.
    void acCopiarExecute();
    // Refused with the list of what names a schedule; else the base's question and delete.
    void acExcluirExpedienteExecute();
    void DefinirIntervalo(bool compensar, bool valor);
    void SetExibicao(int tipo);

    QAction* acNovoVariavel = nullptr;
    QAction* acCopiar = nullptr;
    QAction* acCompensarSim = nullptr;
    QAction* acCompensarNao = nullptr;
    QAction* acIntervaloSim = nullptr;
    QAction* acIntervaloNao = nullptr;
    QAction* acExibirDescricao = nullptr;
    QAction* acExibirHorarios = nullptr;

private:
    void atualizarCopia();
    TWSessao& m_sessao;
    TExpedientesAcoes m_acoes;
};

// The rotation list ("Escalas"): description and the 14 cycle days ("Folga", "DSR" or the code).
TWListDescriptor DescritorEscalas(TWSessao& sessao, std::function<void(int chave)> editar, std::function<void()> aposExcluir);

// The history of one employee's assignments of one kind ("Quadro de Utilitação de Horários"), newest
// first: description ("Folga", "DSR" or the schedule's), code, times, start date. Properties opens
// the row's schedule; New assigns another; Delete removes the assignment rows chosen.
TWListDescriptor DescritorHorariosPeriodos(TWSessao& sessao, int funcionario, const QString& nome, int tipo,
                                           std::function<void(int expediente)> abrirExpediente,
                                           std::function<void()> novo, std::function<void()> aposExcluir);
