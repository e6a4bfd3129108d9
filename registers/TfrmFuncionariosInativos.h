#pragma once
// The dismissed employees of a department ("Funcionários Inativos em ...", to undo the dismissal) or
// its employees marked for deletion ("Funcionários Excluidos em ...", to restore them or delete them
// for good with all their data). A user bound to a department sees only his subtree. Properties opens
// the employee window; a change is announced as "dbo.funcionarios", and the list reloads on it.
#include "TWListWindow.h"

#include <QList>
#include <QString>

class QLabel;
class TWSessao;

class TfrmFuncionariosInativos : public TWListWindow {
    Q_OBJECT
public:
    enum TModo { Demitidos = 0, Excluidos = 1 };
    // The grid's columns.
    enum { colDepto, colNome, colCargo, colAdmissao, colDemissao, colChave };

    TfrmFuncionariosInativos(TWSessao& sessao, TModo modo, int departamento, const QString& nomeDepartamento,
                             QWidget* parent = nullptr);

    TModo Modo() const { return m_modo; }
    void CarregarLista() override;

    // 0 by department, 1 none; kept in the settings.
    int Agrupamento() const { return m_agrupamento; }
    void SetAgrupamento(int agrupamento);

    void acExcluirDefinitivoExecute();
    void acDesfazerDemissaoExecute();
    void acRestaurarExecute();

    QAction* acExcluirDefinitivo = nullptr;
    QAction* acDesfazerDemissao = nullptr;
    QAction* acRestaurar = nullptr;
    QAction* acAgruparDepartamento = nullptr;
    QAction* acNaoAgrupar = nullptr;
    QLabel* lbStatus = nullptr;

private:
    void atualizarComandos();
    TWSessao& m_sessao;
    TModo m_modo;
    int m_departamento;
    int m_agrupamento = 0;
};
