#pragma once
// The timesheet ("Espelho de Ponto") of a set of employees in the two layouts: the regulation
// layout (one employee per page, header repeated on continuation pages) and the compact layout
// with two day blocks, optionally two employees per sheet. Pages are built as report items, so
// the same pages go to the preview, the printer and PDF; they can also be written as they are laid
// out, for a timesheet of many employees.

#include "WReport.h"

#include <QDate>
#include <QDateTime>
#include <QPair>
#include <QStringList>
#include <QVector>

#include <memory>

class PgConnection;
class QWidget;

struct EspelhoConfig {
    int tipo = 1;                  // 1 regulation layout, 2 compact layout
    bool exibirResultados = true;  // layout 1
    bool exibirVariaveis = true;   // layout 1
    bool doisPorFolha = false;     // layout 2
};

using EspelhoPares = QVector<QPair<QString, QString>>;

// The timesheet settings of a company group (defaults when the group has no row).
EspelhoConfig ReadEspelhoConfig(PgConnection& db, int grupo);

// Result captions and values of the period, in the timesheet's order, without the "0:00" ones;
// "Saldo Atual" also when credits and debits are both set. At most limit + 1 lines are shown.
EspelhoPares PreencherResultadosEspelho(PgConnection& db, int func, const QDate& ini, const QDate& fim, int limit);
// Payroll variables "COD-DESCRICAO" and the value, else the hours; at most limit lines.
EspelhoPares PreencherVariaveisEspelho(PgConnection& db, int func, const QDate& ini, const QDate& fim, int limit);
// The schedules of the period: "0001  08:00  12:00  13:00  17:00" or "0003  Jornada: 08:00 hrs".
QStringList PreencherJornadasEspelho(PgConnection& db, int func, const QDate& ini, const QDate& fim);

// Day texts "04 seg" from the program's own weekday table.
QString EspelhoDiaSemana(const QDate& d);

// Lays out the timesheets of the employees of the session table dbtfuncionarios, in name order,
// handing each page to the sink as soon as it is complete: the employees' rows are read in
// batches and only the page being laid out is held, whatever the number of employees.
void EscreverEspelho(PgConnection& db, const QDate& ini, const QDate& fim, const EspelhoConfig& cfg,
                     const QDateTime& emissao, WReportSink& sink);
// The same pages written straight to a PDF; returns the page count.
int SalvarEspelhoPdf(PgConnection& db, const QDate& ini, const QDate& fim, const EspelhoConfig& cfg,
                     const QDateTime& emissao, const QString& fileName);
// The same pages for the preview: counted in one run, each laid out again when asked for.
std::shared_ptr<WReportSource> EspelhoPaginas(PgConnection& db, const QDate& ini, const QDate& fim,
                                              const EspelhoConfig& cfg, const QDateTime& emissao);
// The same pages collected into a report.
WReport BuildEspelho(PgConnection& db, const QDate& ini, const QDate& fim, const EspelhoConfig& cfg,
                     const QDateTime& emissao);

// Opens the timesheets of the listed employees in the preview (`Direito::EspelhoDePonto` checked by
// the caller's launcher). The employee set travels in the report's dbtfuncionarios.
void AbrirEspelho(PgConnection& db, const QList<int>& funcionarios, const QDate& ini, const QDate& fim,
                  const EspelhoConfig& cfg, QWidget* parent = nullptr);
