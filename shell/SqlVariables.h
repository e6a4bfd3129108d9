#pragma once
// Placeholders of SQL texts filled from the working context, the caption of a day selection, and
// the register look-ups of registers/ for the active group.
#include "Apontamento.h"
#include "Cadastros.h"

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

// The look-ups of Cadastros.h for the active group.
QString ReadConfigValue(PgConnection& conn, const QString& column);
QString GetTerminalProgramPath(PgConnection& conn);
void CarregarComboEventos(PgConnection& conn, TWComboBox* combo);
void CarregarComboFaixas(PgConnection& conn, TWComboBox* combo);
void CarregarComboCargos(PgConnection& conn, TWComboBox* combo);
void CarregarComboParametros(PgConnection& conn, TWComboBox* combo);
void CarregarComboEscalas(PgConnection& conn, TWComboBox* combo);
