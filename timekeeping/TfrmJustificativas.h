#pragma once
// The justifications of an employee or of a department in the open period ("Justificativas"),
// grouped by employee: opening an attached document, deleting (each day recalculated) and printing.

#include "TWListWindow.h"

#include <QString>

#include <functional>

class TWSessao;

class TfrmJustificativas : public TWListWindow {
    Q_OBJECT
public:
    // Reloads when "dbo.justificativas" is announced; a delete announces it.
    explicit TfrmJustificativas(TWSessao& sessao, QWidget* parent = nullptr);

    void SetFuncionario(int funcionario, const QString& nome);
    void SetDepartamento(int departamento, const QString& nome);
    void CarregarLista() override;

    // After "Excluir os n registros selecionados?": the selected rows by key, each day recalculated.
    void acExcluirJustificativasExecute();
    // The attachment of the first selected row, through the private viewer folder.
    void acAbrirArquivoExecute();
    void AtualizarComandos();

    enum Cols { colFuncionario, colDescricao, colData, colValor, colNoturno, colResponsavel, colInd, colArquivo };

    TWStringGrid* sgJustificativas;
    QMenu* pmJustificativas;
    QAction* acExcluirJustificativas;
    QAction* acAbrirArquivo;

private:
    TWSessao& m_sessao;
    int m_funcionario = 0;
    int m_departamento = 0;
    QString m_nome;
};
