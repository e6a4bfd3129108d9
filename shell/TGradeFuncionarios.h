#pragma once
// The main window's employee list (sgFuncionarios): the employees of a department as the list query
// gives them, one row each under the group rows of the chosen grouping. Each row keeps what it stands
// for beside its cells (the employee, his department, his pending state), as the query gave it;
// commands and selections read those, never the texts drawn.
#include "ItemFuncionario.h"
#include "TWStringGrid.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVector>

class PgConnection;
class TWLogin;

// The list query with its bound values (department, user department, period, search) and the column
// its group rows take their text from (-1: none).
struct TConsultaFuncionarios {
    QString sql;
    QVariantList params;
    int colGroup = -1;
};
TConsultaFuncionarios ConsultaFuncionarios(int departamento, int departamentoUsuario, const QDate& dataAp1,
                                           const QDate& dataAp2, int ordem, int agrupamento, const QString& pesquisa);

class TGradeFuncionarios : public TWStringGrid {
    Q_OBJECT
public:
    // The list query's columns, in its order.
    enum Col {
        colNome = 0,
        colCargo = 1,
        colDeptoCod = 2,
        colFunc = 3,
        colDepInd = 4,
        colDeptoNome = 5,
        colLocal = 6,
        colDivergencia = 7,  // 0 none, 1 divergences, 2 no schedule; -1 without a period
        colCracha = 8,
        colHorario = 9,
        colAdmissao = 10,
        colRegistro = 11,
        colEmailData = 12,
        colInicial = 13,
        colCount = 14
    };

    // What an employee's row stands for; a group row and the blank row give an empty one (no employee).
    struct TLinha {
        TItemFuncionario Funcionario;  // keys, and the name, job title and department texts as listed
        int Divergencia = 0;
    };

    explicit TGradeFuncionarios(QWidget* parent = nullptr);

    // The employees of the query (group rows when it groups); a failed query shows its error and leaves
    // the list empty. Returns the number of employees listed.
    int Carregar(PgConnection& conn, const TConsultaFuncionarios& consulta);

    const TLinha& Linha(int row) const;
    // The employee key of the row; 0 for a group row or the blank row.
    int Funcionario(int row) const { return Linha(row).Funcionario.Id; }
    // The row of the employee; -1 when he is not listed.
    int LinhaDoFuncionario(int funcionario) const;
    // The selected employees, in selection order (group rows are never selected).
    TListaFuncionarios Selecionados() const;
    // The rows of these employees become the selection (those not listed are left out).
    void Selecionar(const QList<int>& funcionarios);

private:
    QVector<TLinha> m_linhas;  // by grid row
};

// The list of the department (within the user's own department, for the open period, sorted, grouped
// and searched as asked), filled into the grid; returns the number of employees listed.
int CarregarGradeFuncionarios(PgConnection& conn, const TWLogin& login, int departamento, TGradeFuncionarios* grid,
                              int ordem, int agrupamento, const QString& pesquisa);
// The employee's row becomes the only selected one; nothing when he is not listed.
void SelecionarFuncionarioGrid(TGradeFuncionarios* grid, int funcionario);
