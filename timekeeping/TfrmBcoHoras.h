#pragma once
// The hour-bank statement of an employee ("Banco de Horas"): every entry of the period with its
// running balance after the balance carried from before; loose entries, posting the balance to
// payroll, editing an entry's description, deleting what was entered by hand, and printing.

#include "TWListWindow.h"

#include <QDate>
#include <QString>

#include <functional>

class QPushButton;
class TWComboDate;
class TWSessao;

class TfrmBcoHoras : public TWListWindow {
    Q_OBJECT
public:
    // The manual-entry and payroll dialogs open through the session's launchers ("AbrirBancoHorasManual",
    // "AbrirBancoHorasFolha"); reloads when "dbo.bcohoras" is announced.
    explicit TfrmBcoHoras(TWSessao& sessao, QWidget* parent = nullptr);

    void SetFuncionario(int funcionario, const QString& nome);
    // The period of the search panel when it is shown (empty boxes: 01/01/2000 and 31/12/2050),
    // else the open period.
    void CarregarExtrato();
    void CarregarLista() override { CarregarExtrato(); }

    void acExcluirLancamentosExecute();
    void acEditarDescricaoExecute();
    void acLancarFolhaExecute();
    void acPesquisarExecute();
    void AtualizarComandos();
    // The new description ("" = keep); none asks with the input box.
    std::function<QString(const QString& atual)> PerguntarDescricao;
    // What deleting entries needs, from the launcher; none = no right of its own.
    QString DireitoExcluir;

    enum Cols { colFuncionario, colData, colCredito, colDebito, colDescricao, colSaldo, colStatus, colInd };

private:
    // What the window adds to the base's; tests reach them by name.
    TWStringGrid* sgBanco;  // the base's grid
    QAction* acLancamentoAvulso;
    QAction* acLancarFolha;
    QAction* acEditarDescricao;
    QAction* acExcluirLancamentos;
    QAction* acPesquisar;
    QWidget* pnPesquisa;
    TWComboDate* edData1;
    TWComboDate* edData2;
    QPushButton* btPesquisar;

    QList<int> linhasSelecionadas() const;
    TWSessao& m_sessao;
    int m_funcionario = 0;
    QString m_nome;
};
