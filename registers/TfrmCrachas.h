#pragma once
// The badges of the current department ("Crachás"), or its employees without a badge, grouped by
// department or not, sorted by name or number; grouping and sort are kept in the settings.
#include "TWListWindow.h"

class QLabel;
class TWSessao;

class TfrmCrachas : public TWListWindow {
    Q_OBJECT
public:
    enum { colDepto, colFuncionario, colNumero, colInicial, colFinal, colCracha, colFunc };

    // New and Properties open "AbrirCrachaNovo" (badge key or 0, employee key or 0); the list reloads
    // when badges are announced.
    explicit TfrmCrachas(TWSessao& sessao, QWidget* parent = nullptr);

    void CarregarLista() override;
    // Toggles between the badges and the employees without one.
    void btExibirClick();
    bool SemCracha() const { return m_semCracha; }
    // 1 by department, 2 none.
    void SetAgrupamento(int agrupamento);
    int Agrupamento() const { return m_agrupamento; }
    // 1 by name, 2 by number.
    void SetClassificacao(int coluna);

    void acExcluirCrachaExecute();

    QAction* acNovoCracha = nullptr;
    QAction* acPropriedadesCracha = nullptr;
    QAction* acExcluirCracha = nullptr;
    QAction* acExibir = nullptr;
    QAction* acAgruparDepartamento = nullptr;
    QAction* acNaoAgrupar = nullptr;

private:
    void atualizarComandos();
    TWSessao& m_sessao;
    bool m_semCracha = false;
    int m_agrupamento = 1;
    int m_classificacao = 1;
};
