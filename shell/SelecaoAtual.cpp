/*
 * Holds what the main window is looking at and announces its changes. Each setter stores the value
 * before it signals, so a slot that reads the object back already sees the new one.
 */
#include "SelecaoAtual.h"

void TSelecaoAtual::setDepartamento(const TDepartamento& departamento)
{
    m_departamento = departamento;
    emit departamentoAlterado();
}

void TSelecaoAtual::setFuncionario(const TItemFuncionario& funcionario)
{
    m_funcionario = funcionario;
    emit funcionarioAlterado();
}

void TSelecaoAtual::setDia(const QDate& dia)
{
    m_dia = dia;
    emit diaAlterado();
}

void TSelecaoAtual::Limpar()
{
    m_departamento = {};
    m_funcionario = {};
    m_dia = {};
}

TSelecaoAtual& SelecaoAtual()
{
    static TSelecaoAtual selecao;
    return selecao;
}
