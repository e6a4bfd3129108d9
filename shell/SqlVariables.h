#pragma once
// Placeholders of SQL texts filled from the working context, settings of the active group, the
// register look-up lists of the active group and the caption of a day selection.
#include <QString>
#include <QStringList>

class PgConnection;
class TWComboBox;
class TWLogin;

// %FUNCIONARIO%, %DATAINICIAL%, %DATAFINAL%, %GRUPO%, %DEPSELECIONADO%, %DEPSELECIONADOIND%,
// %DEPSELECIONADONOME%, %USUARIO%, %DATASELECIONADA%, %DEPUSUARIONOME% in that order, case-sensitive.
// Department codes and names go in with their quotes doubled (they sit inside '...' in the text),
// dates as quoted "dd/mm/yyyy" literals.
QString ReplaceSqlVariables(PgConnection& conn, const TWLogin& login, const QString& sql);
QString ReplacePeriodPlaceholders(const QString& sql);

// A column of the active group's Config row, trimmed; "" when no row or NULL. The column is the
// program's own name (a plain identifier).
QString ReadConfigValue(PgConnection& conn, const QString& column);
QString GetTerminalProgramPath(PgConnection& conn);
// "" for none, the day for one, "n Dias Selecionados" for more.
QString SelectedDaysCaption(const QStringList& days);

void CarregarComboEventos(PgConnection& conn, TWComboBox* combo);
void CarregarComboFaixas(PgConnection& conn, TWComboBox* combo);
void CarregarComboCargos(PgConnection& conn, TWComboBox* combo);
void CarregarComboParametros(PgConnection& conn, TWComboBox* combo);
void CarregarComboEscalas(PgConnection& conn, TWComboBox* combo);
QString DescricaoEvento(PgConnection& conn, int evento);
