#pragma once
// What the user is looking at in the main window: the department of the tree, the current employee
// and the day of date mode. The program has one owner of them (SelecaoAtual()); whoever changes one
// goes through its setter, and every change is signalled: the main window's punch grid answers by
// showing the employee's period or the department's day, its employee list by selecting the employee
// shown, and the session, the placeholders and the commands read them from here when they run. The
// rows selected in the employee list and in the punch grid stay with those grids; TSelecao (Selecao.h)
// joins them to these when a command runs.
#include "ItemFuncionario.h"

#include <QDate>
#include <QObject>
#include <QString>

struct TDepartamento {
    int Id = 0;
    QString Nome;
};

class TSelecaoAtual : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The department chosen in the tree; Id 0 = none.
    const TDepartamento& Departamento() const { return m_departamento; }
    // Id 0 = none. Employee mode: the employee whose period is shown; date mode: the employee of the
    // first row selected in the punch grid. Every field is his (keys, name, job title, department).
    const TItemFuncionario& Funcionario() const { return m_funcionario; }
    // The day the punch grid shows for the whole department; invalid = employee mode.
    QDate Dia() const { return m_dia; }
    bool ModoData() const { return m_dia.isValid(); }

    // Each setter signals, also when the value is the one held: choosing the employee shown again
    // shows him again.
    void setDepartamento(const TDepartamento& departamento);
    void setFuncionario(const TItemFuncionario& funcionario);
    void setDia(const QDate& dia);
    // Nothing looked at, and nothing signalled: a program, or a test, starting over.
    void Limpar();

signals:
    void departamentoAlterado();
    void funcionarioAlterado();
    void diaAlterado();

private:
    TDepartamento m_departamento;
    TItemFuncionario m_funcionario;
    QDate m_dia;
};

// The program's one owner.
TSelecaoAtual& SelecaoAtual();
