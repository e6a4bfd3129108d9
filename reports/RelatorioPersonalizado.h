#pragma once
// Custom reports: SQL texts users keep in table Relatorios (one set per company group), laid out by
// the directives of their comments (DiretivasRelatorio.h) into a string grid with group rows and
// group totals of their own, and printed through the grid printer.
//
// The user's SQL never runs on the program's connection: it runs as one statement (the extended
// protocol refuses a second one) on a connection of its own under the database's report role
// (UsuarioRelatorios.h), inside a READ ONLY transaction with a statement time-out, rolled back after.

#include "DiretivasRelatorio.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class PgConnection;
class QWidget;
class TWStringGrid;

// Replaces the placeholders of a user's SQL text (the shell gives ReplaceSqlVariables).
using TPlaceholderRelatorio = std::function<QString(const QString& texto)>;

class TWRegistry;

// Bounds of a custom report run: its statement time-out and the rows and the text it may bring to this
// machine.
struct TLimitesRelatorio {
    int TempoLimiteSegundos = 120;
    int MaximoLinhas = 100000;
    int MaximoMegabytes = 64;  // of result text, as the server sends it
};
// Read from the settings "Relatorios/Tempo limite" (seconds), "Relatorios/Maximo de linhas" and
// "Relatorios/Maximo de megabytes"; a value that is no number above zero reads as the default.
TLimitesRelatorio LerLimitesRelatorio(const TWRegistry& reg);

struct TColunaResultado {
    QString Nome;
    int Tamanho = 0;    // declared length; 0 = none
    unsigned Tipo = 0;  // the server's type (PgOid); 0 = text
};

// A result read to the end, as texts.
struct TResultadoRelatorio {
    QVector<TColunaResultado> Colunas;
    QVector<QStringList> Linhas;
};

// REL_SQL of the first row of the group with that description; "" when there is none.
QString CarregarRelatorioPersonalizado(PgConnection& conn, int grupo, const QString& descricao);

// Runs the text under the guard described above; raises with the server's message, with a message of
// its own when the text is no query (its first word after comments is not SELECT, WITH, VALUES or
// TABLE), and when the result passes limites.MaximoLinhas or limites.MaximoMegabytes (rows are read one
// at a time as they arrive and the read stops at the first row past a limit; a single row larger than the
// byte limit the server refuses before sending it). Without limites, the user's settings give them.
TResultadoRelatorio ExecutarSqlRelatorio(PgConnection& conn, const QString& sql);
TResultadoRelatorio ExecutarSqlRelatorio(PgConnection& conn, const QString& sql, const TLimitesRelatorio& limites);
// True when the first word of sql after blanks, comments and opening parentheses is SELECT, WITH, VALUES
// or TABLE (any case).
bool ConsultaRelatorio(const QString& sql);

// Pixel width of result column k: the k-th item of LARGURA# as an integer (raises when it is none),
// else the width of "X" in the report font times the declared size (10 for none).
int LarguraColunaRelatorio(const QStringList& larguras, int k, int tamanho);

// Lays the result into the grid as the directives say: titles, widths (group column "0"), one empty
// column more than the result, group rows, data rows and "_Total n" rows each with its row kind,
// then two empty rows. Everything that can fail is checked before the grid changes.
void MontarGradeRelatorio(TWStringGrid* grid, const TDiretivasRelatorio& diretivas, const QString& subtitulo,
                          const TResultadoRelatorio& resultado);

// Fills grid with the custom report descricao of group grupo; titulo and subtitulo come back with the
// placeholders replaced and every "'" removed. On any error the grid keeps what it had.
void PreencherGradeRelatorio(PgConnection& conn, TWStringGrid* grid, int grupo, const QString& descricao,
                             const TPlaceholderRelatorio& placeholder, QString& titulo, QString& subtitulo);

// Prints the report through the preview with a hidden grid of owner; false when nothing was printed.
// preview: shows the report instead of the preview window (tests save it); none = the preview.
using TMostrarRelatorio = std::function<void(TWStringGrid* grid, const QString& titulo, const QString& subtitulo)>;
bool ImprimirRelatorioPersonalizado(PgConnection& conn, QWidget* owner, int grupo, const QString& descricao,
                                    const TPlaceholderRelatorio& placeholder, const TMostrarRelatorio& mostrar = {});
