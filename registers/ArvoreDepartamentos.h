#pragma once
// The department tree of a group from the dotted codes of its departments, the department combo,
// and a department's name, code and whether others lie below it.
#include <QString>

class PgConnection;
class QTreeWidget;
class TWComboBox;

// Node text EMP_NOME; data (Qt::UserRole) "EMP_IND;EMP_COD"; the selection survives a rebuild.
// With a restricting department only it and what lies below it are shown, the department as the root.
void CarregarArvoreDepartamentos(PgConnection& conn, int grupo, QTreeWidget* tree, int restrito = 0);
void SelecionarDepartamentoNaArvore(QTreeWidget* tree, int departamento);
// The key before ";" in the data of the selected node; -1 when nothing is selected.
int DepartamentoSelecionadoNaArvore(const QTreeWidget* tree);
// Display EMP_NOME, value EMP_IND, work text the level; in code order.
void CarregarComboDepartamentos(PgConnection& conn, int grupo, TWComboBox* combo);

QString NomeDepartamento(PgConnection& conn, int departamento);
QString CodigoDepartamento(PgConnection& conn, int departamento);
// True when another department's code begins with this one's ("001" counts "0010" too).
bool DepartamentoTemSubordinados(PgConnection& conn, int departamento);
