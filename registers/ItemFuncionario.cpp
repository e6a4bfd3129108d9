#include "ItemFuncionario.h"

QString LegendaFuncionariosSelecionados(const TListaFuncionarios& list)
{
    if (list.size() == 1)
        return list.first().Nome;
    return QString::number(list.size()) + QStringLiteral(" funcionários selecionados");
}

QList<int> IdsFuncionarios(const TListaFuncionarios& list)
{
    QList<int> ids;
    for (const TItemFuncionario& item : list)
        ids << item.Id;
    return ids;
}

TListaFuncionarios ListaFuncionariosArgumento(const QVariant& valor) { return valor.value<TListaFuncionarios>(); }
