#pragma once
// The results page of an employee: the period's totals (worked hours, overtime by kind,
// discounts, night bonus, weekly rest, hour bank) and the payroll variables, side by side, as
// HTML for the main window's viewer. The page is built from the rows alone (PaginaResultadosHtml)
// so what it shows can be checked without a window; ExibirResultadosHtml reads the rows.
//
// Also: one day total of the calculation by hour-bank status, and opening the file attached to a
// justification.

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

class PgConnection;
class QTextBrowser;
class QUrl;

struct TVariavelResultado {
    QString Codigo;
    QString Descricao;
    QString Valor;  // the hours, else the value, else the days
};

// Whether a figure of the page counts as nothing: empty, "0" or "0:00" (trimmed).
bool ValorResultadoZero(const QString& valor);

// The page's lines: a style element, then one table of the results (field name -> text, as
// rst_resultados_detalhes gives them) beside one of the variables (none without variables).
// A variable's description without the event code it begins with (the page shows the code in its own cell).
QString DescricaoSemCodigo(const QString& codigo, const QString& descricao);
QStringList PaginaResultadosHtml(const QMap<QString, QString>& resultados, const QList<TVariavelResultado>& variaveis);

// The results and variables of the employee over the period, written into the viewer.
void ExibirResultadosHtml(QTextBrowser* viewer, PgConnection& conn, int funcionario, const QDate& inicio,
                          const QDate& fim);

// One day total of the employee by hour-bank status (1/71 overtime, 2/72 night overtime, 3/73
// holiday overtime, 4/74 holiday night overtime, 10/80 absence hours, 11/81 discount), as "h:mm";
// "" for another status or a day without its calculation.
QString TotaisCalculoDia(PgConnection& conn, int funcionario, int status, const QDate& dia);

// The extension kept of an attached file's name: the text after the last dot, trimmed, when it is
// 1 to 5 letters or digits; "" otherwise (no extension, or one that could carry anything else).
QString ExtensaoAnexo(const QString& nomeArquivo);
// Document types the desktop's opener may show; executables, scripts and launchers never are.
bool ExtensaoDocumento(const QString& extensao);

struct TAnexoAberto {
    QString Arquivo;      // where the file was written; "" when the justification holds none
    bool Aberto = false;  // handed to the opener (a document type)
};
// Writes the justification's file into a fresh private folder (owner only) with a plain name and
// the kept extension, never executable, and hands it to the opener when it is a document type
// (the desktop's opener when none is given).
TAnexoAberto AbrirArquivoJustificativa(PgConnection& conn, int justificativa,
                                       const std::function<bool(const QUrl&)>& abrir = {});
