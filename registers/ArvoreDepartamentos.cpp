#include "ArvoreDepartamentos.h"

#include "PgConnection.h"
#include "SqlHelpers.h"
#include "TWComboBox.h"

#include <QApplication>
#include <QTreeWidget>

namespace {

struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

QString parentCode(const QString& code)
{
    const qsizetype dot = code.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : code.left(dot);
}

QString nodeCode(const QTreeWidgetItem* item)
{
    return item->data(0, Qt::UserRole).toString().section(QLatin1Char(';'), 1);
}

}  // namespace

int DepartamentoSelecionadoNaArvore(const QTreeWidget* tree)
{
    const QTreeWidgetItem* item = tree->currentItem();
    if (!item)
        return -1;
    return item->data(0, Qt::UserRole).toString().section(QLatin1Char(';'), 0, 0).toInt();
}

void CarregarArvoreDepartamentos(PgConnection& conn, int grupo, QTreeWidget* tree, int restrito)
{
    const int lembrado = DepartamentoSelecionadoNaArvore(tree);
    WaitCursor wait;
    tree->setUpdatesEnabled(false);
    tree->clear();
    struct Cleanup {
        QTreeWidget* tree;
        int dep;
        ~Cleanup()
        {
            SelecionarDepartamentoNaArvore(tree, dep);
            tree->setUpdatesEnabled(true);
        }
    } cleanup{tree, lembrado};
    PgResult r =
        conn.exec(QStringLiteral("SELECT rtrim(emp_cod), emp_ind, rtrim(emp_nome), dbo.fn_niveldepto(emp_cod) AS nivel "
                                 "FROM dbo.empresas WHERE emp_grupo = $1 "
                                 "AND ($2 = 0 OR dbo.fn_departamentopertencente(emp_ind, $2) = 1) ORDER BY emp_cod"),
                  {grupo, restrito});
    QList<QTreeWidgetItem*> added;  // in the order they were added
    for (int row = 0; row < r.rowCount(); ++row) {
        const QString code = r.value(row, 0).toString().trimmed();
        auto* item = new QTreeWidgetItem(QStringList{r.value(row, 2).toString().trimmed()});
        item->setData(0, Qt::UserRole, QString::number(r.value(row, 1).toInt()) + QLatin1Char(';') + code);
        const QString parent = parentCode(code);
        QTreeWidgetItem* owner = nullptr;
        for (qsizetype i = added.size() - 1; i >= 0 && row > 0; --i) {
            const QString c = nodeCode(added[i]);
            if (c == parent) {
                owner = added[i];
                break;
            }
            if (!c.contains(QLatin1Char('.')))
                break;  // a top-level node that is not the parent: the row starts a new root
        }
        if (owner)
            owner->addChild(item);
        else
            tree->addTopLevelItem(item);
        added << item;
    }
}

void SelecionarDepartamentoNaArvore(QTreeWidget* tree, int departamento)
{
    const QString prefix = QString::number(departamento) + QLatin1Char(';');
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if ((*it)->data(0, Qt::UserRole).toString().startsWith(prefix)) {
            tree->setCurrentItem(*it);
            for (QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent())
                p->setExpanded(true);
            (*it)->setExpanded(true);
            tree->scrollToItem(*it);
            return;
        }
    }
    if (!tree->currentItem() && tree->topLevelItemCount() > 0) {
        tree->setCurrentItem(tree->topLevelItem(0));
        tree->topLevelItem(0)->setExpanded(true);
    }
}

void CarregarComboDepartamentos(PgConnection& conn, int grupo, TWComboBox* combo)
{
    combo->clearItems();
    QStringList items, values, work;
    PgResult r = conn.exec(QStringLiteral("SELECT emp_ind, rtrim(emp_nome), dbo.fn_niveldepto(emp_cod) AS nivel "
                                          "FROM dbo.empresas WHERE emp_grupo = $1 ORDER BY emp_cod"),
                           {grupo});
    for (int row = 0; row < r.rowCount(); ++row) {
        values << r.value(row, 0).toString().trimmed();
        items << r.value(row, 1).toString().trimmed();
        work << r.value(row, 2).toString().trimmed();
    }
    combo->setItems(items);
    combo->setItemsValues(values);
    combo->setItemsWork(work);
}

QString NomeDepartamento(PgConnection& conn, int departamento)
{
    return QueryValue(conn, QStringLiteral("SELECT emp_nome FROM dbo.empresas WHERE emp_ind = $1"), {departamento});
}

QString CodigoDepartamento(PgConnection& conn, int departamento)
{
    return QueryValue(conn, QStringLiteral("SELECT emp_cod FROM dbo.empresas WHERE emp_ind = $1"), {departamento});
}

bool DepartamentoTemSubordinados(PgConnection& conn, int departamento)
{
    const QString code = CodigoDepartamento(conn, departamento);
    if (code.isEmpty())
        return false;
    return QueryValue(
               conn,
               QStringLiteral(
                   "SELECT count(*) FROM dbo.empresas WHERE starts_with(rtrim(emp_cod), $1) AND rtrim(emp_cod) <> $1"),
               {code})
               .toInt() > 0;
}
