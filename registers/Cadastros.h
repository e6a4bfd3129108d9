#pragma once
// Look-ups of a group's registers: the combos of its payroll events, overtime band tables, job
// titles, parameter tables and rotations, an event's description and one setting of the group's
// Config row. One query each; every value is bound.
#include <QString>
#include <QStringList>

class PgConnection;
class TWComboBox;

enum class TOrdemEventos { Descricao, Codigo };

// Value EVE_IND; text the code in three digits, the separator and the description.
void CarregarComboEventos(PgConnection& conn, int grupo, TWComboBox* combo,
                          const QString& separador = QStringLiteral("   "),
                          TOrdemEventos ordem = TOrdemEventos::Descricao);
// Value the key, text the description, by description.
void CarregarComboFaixas(PgConnection& conn, int grupo, TWComboBox* combo);
void CarregarComboCargos(PgConnection& conn, int grupo, TWComboBox* combo);
void CarregarComboParametros(PgConnection& conn, int grupo, TWComboBox* combo);
void CarregarComboEscalas(PgConnection& conn, int grupo, TWComboBox* combo);
// "" when the event does not exist.
QString DescricaoEvento(PgConnection& conn, int evento);

// A column of the group's first Config row, trimmed; "" when no row or NULL. The column is the
// program's own name and must be a plain identifier (anything else raises).
QString ReadConfigValue(PgConnection& conn, int grupo, const QString& column);
// The configuration program of the time clocks, as stored (not trimmed).
QString GetTerminalProgramPath(PgConnection& conn, int grupo);
// The descriptions of the group's custom reports, by description.
QStringList NomesRelatoriosPersonalizados(PgConnection& conn, int grupo);
