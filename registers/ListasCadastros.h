#pragma once
// The small registers of the active group: the lists of job titles, payroll events, reasons and
// holidays (list windows from descriptors) and their edit dialogs (one dialog base configured per
// register). The launchers hand in what opens the dialogs and the refresh routines.

#include "TWListWindow.h"
#include "TfrmCadastroEdicao.h"

#include <functional>

class TWSessao;

// Per register: the edit launcher (0 = a new row) and the refresh routine run after a change.
struct TCadastroAcoes {
    std::function<void(int chave)> Editar;
    std::function<void()> Alterados;
};

// "Cargos", "Motivos" and "Feriados": the descriptor of each list of the active group.
TWListDescriptor DescritorCargos(TWSessao& sessao, const TCadastroAcoes& acoes);
TWListDescriptor DescritorMotivos(TWSessao& sessao, const TCadastroAcoes& acoes);
TWListDescriptor DescritorFeriados(TWSessao& sessao, const TCadastroAcoes& acoes);

// A list of the active group's rows: its descriptor's query runs with the group of the moment, so
// a list left open across a group switch shows the new group's rows when reloaded.
class TfrmCadastros : public TWListWindow {
    Q_OBJECT
public:
    TfrmCadastros(TWSessao& sessao, const TWListDescriptor& descriptor, QWidget* parent = nullptr);
    void CarregarLista() override;

private:
    TWSessao& m_sessao;
};

// "Eventos": sorted by the column whose title was clicked (code or description), kept in the
// settings for the next opening.
class TfrmEventos : public TWListWindow {
    Q_OBJECT
public:
    TfrmEventos(TWSessao& sessao, const TCadastroAcoes& acoes, QWidget* parent = nullptr);
    void CarregarLista() override;
    // 0 sorts by code, any other column by description.
    void Classificar(int coluna);
    int Classificacao() const { return m_coluna; }

private:
    TWSessao& m_sessao;
    int m_coluna = 1;
};

// The edit dialogs: "Cargo", "Evento", "Motivo" (the holiday's is TfrmFeriadoEdicao).
TWCadastroDescriptor DescritorCargoEdicao(std::function<void()> alterados);
TWCadastroDescriptor DescritorEventoEdicao(std::function<void()> alterados);
TWCadastroDescriptor DescritorMotivoEdicao(std::function<void()> alterados);
