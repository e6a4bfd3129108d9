#pragma once
// The payroll variables typed for an employee or a department ("Variáveis"): every stored row,
// whatever its period, grouped by employee; typing more for one employee, deleting and printing.

#include "TWListWindow.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

class TWSessao;

// The routines the variables windows call besides the session (its connection, active group, open
// period and user): the typing launcher for one employee and the refresh of the lists.
struct TVariaveisAcoes {
    // Opens the typing dialog for one employee (its launcher checks the right).
    std::function<void(int funcionario)> DigitarVariaveis;
    // Reloads every open variables list after a change; none = this window reloads itself only.
    std::function<void()> VariaveisAlteradas;
};

// A list window (TWListWindow): its descriptor gives the columns, the delete of dbo.variaveis by
// key, typing as the New command and the print; the query follows the employee or department.
class TfrmVariaveis : public TWListWindow {
    Q_OBJECT
public:
    explicit TfrmVariaveis(TWSessao& sessao, TVariaveisAcoes acoes = {}, QWidget* parent = nullptr);

    // One employee (typing allowed) or a department with its sub-departments; then CarregarLista.
    void SetFuncionario(int funcionario, const QString& nome);
    void SetDepartamento(int departamento, const QString& nome);
    void CarregarLista() override;

    int Funcionario() const { return m_funcionario; }
    int Departamento() const { return m_departamento; }

    enum Cols { colEvento, colCodigo, colPeriodo, colHoras, colValor, colDigitado, colFuncionario, colInd };

    // The base's grid, menu and New command under this window's names.
    TWStringGrid* sgVariaveis;
    QAction* acDigitacao;
    QMenu* pmVariaveis;

private:
    TWSessao& m_sessao;
    TVariaveisAcoes m_acoes;
    int m_funcionario = 0;
    int m_departamento = 0;
    QString m_nome;
};
