#pragma once
// The punch list ("Marcações"): the stored punches themselves, of one employee or of the whole
// group with one status, over a day or the open period (up to two days after its end). From it
// typed punches are deleted, disregarded ones reconsidered, punches forced back into filing and
// punches read under the wrong employee moved to another one. A list window (TWListWindow) with
// its own query, sort modes, search panel and commands.

#include "StatusPonto.h"
#include "TWListWindow.h"

#include <QDate>
#include <QString>

#include <functional>

class TWSessao;

class TfrmMarcacoes : public TWListWindow {
    Q_OBJECT
public:
    enum Cols {
        colMarcacao,
        colApontamento,
        colCracha,
        colStatus,
        colMotivo,
        colFuncionario,
        colInd,
        colStatusCod,
        colFunc,
        colResponsavel,
        colDigitada  // hidden: typed (neither badge nor PIS)
    };

    // Reloads when "dbo.marcacoes" is announced; its own changes announce "dbo.marcacoes" and "dbo.aponta".
    explicit TfrmMarcacoes(TWSessao& sessao, QWidget* parent = nullptr);

    // The inputs, set before the first load: one employee (0 = the group), the status filter (a
    // punch status, MARCACOES_TODAS or MARCACOES_INCLUIDAS) and the day (invalid = the open period).
    void SetFiltro(int funcionario, const QString& nome, int status, const QDate& dia);
    void CarregarLista() override;

    // The query and title of the inputs and search text (the search only when the panel shows).
    struct TConsulta {
        QString Sql;
        QVariantList Params;
        QString Titulo;
    };
    TConsulta Consulta() const;

    // 0 the employee (default), 2 badge or PIS, 3 status, 4 reason.
    void SetClassificacao(int coluna);
    int Classificacao() const { return m_classificacao; }
    // 1 shows badges in column 2, 2 PIS numbers.
    void SetExibir(int modo);

    // The commands: each acts on the selected rows.
    void ExcluirMarcacoesLancadas();
    void ReconsiderarSelecionadas();
    void ForcarImportacao();
    void MoverMarcacoes(bool recalcular);
    void AtualizarComandos();
    // The employee the selected punches go to (0 = none chosen); by default the group's employees
    // in the input box.
    std::function<int()> EscolherFuncionario;

private:
    // The commands the window adds to the base's; tests reach them by name.
    QAction* acExcluirLancada;
    QAction* acReconsiderar;
    QAction* acForcarImportacao;
    QAction* acMover;
    QAction* acMoverSemCalcular;
    QAction* acExibirCracha;
    QAction* acExibirPis;
    QAction* acAtualizar;
    TWStringGrid* sgMarcacoes;  // the base's grid

    QList<int> chaves(const std::function<bool(int row)>& filtro) const;
    // A row's punch was typed (neither badge nor PIS), or is disregarded: from the row's data.
    bool digitada(int row) const;
    bool desconsiderada(int row) const;
    TWSessao& m_sessao;
    int m_funcionario = 0;
    QString m_nome;
    int m_status = MARCACOES_TODAS;
    QDate m_dia;
    int m_classificacao = 0;
    int m_exibir = 1;
};
