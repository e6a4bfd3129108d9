#pragma once
// The SQL texts of the standard report dialogs: one comment line of layout directives, a line
// break and the call of a report function (or, for punches, a SELECT). Built from plain option
// structs, so the texts are checked without any window. Values typed or chosen by the user travel
// as bound parameters ($1, $2, ...); the program's own flags and kinds are written as the digits
// they are. Titles lose what would end the comment line or cut the directive.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

struct TTextoRelatorio {
    QString Sql;
    QVariantList Parametros;
};

// Dates that stand for "from the start" and "to the end" when a period edit is left empty.
QDate DataMinimaRelatorio();  // 01/01/1900
QDate DataMaximaRelatorio();  // 01/01/2050

// The title without CR, LF and "#", and without the "*" of "/*" or "*/": it stays one directive on
// the comment line and never opens or closes a comment.
QString LimparTituloRelatorio(const QString& titulo);

// How the employee is named: 0 name, 1 name and register, 2 register and name.
enum TExibicaoFuncionario { efNome = 0, efNomeRegistro = 1, efRegistroNome = 2 };

// ---- period results ---------------------------------------------------------------------------
struct TCampoApontamento {
    const char* Legenda;
    int Largura;            // printed width when marked
    const char* Parametro;  // the function's flag, empty for the columns without one
};
// The 17 items of the column list, in order.
const QVector<TCampoApontamento>& CamposApontamento();

struct TOpcoesApontamento {
    bool Totalizado = true;
    QVector<bool> Campos = QVector<bool>(17, true);  // marked items of CamposApontamento()
    int Departamento = 0;                            // the department chosen, 0 = the employees selected (NULL)
    QString Titulo;
    QDate DataInicial, DataFinal;
    bool Retrato = true;
    int Exibicao = efNome;
    bool ExibirCargo = false;
    bool QuebraFuncionario = false;
};
// The marked items that count: the totals have no schedule or punch column, so items 0 and 1 are
// off with Totalizado.
QVector<bool> CamposMarcadosApontamento(const TOpcoesApontamento& o);
// "0,300," followed by each item's width when marked or "0", comma-separated.
QString LargurasApontamento(const QVector<bool>& campos);
TTextoRelatorio TextoRelatorioApontamento(const TOpcoesApontamento& o);

// ---- justifications ---------------------------------------------------------------------------
struct TOpcoesJustificativas {
    QDate DataInicial, DataFinal;  // invalid = from the start / to the end
    QString Titulo;
    QStringList Motivos;  // reasons marked; none = every reason
};
TTextoRelatorio TextoRelatorioJustificativas(const TOpcoesJustificativas& o);

// ---- punches --------------------------------------------------------------------------------------
struct TStatusMarcacao {
    const char* Legenda;
    int Valor;  // 0 = the empty item, no status filter
};
// The items of the status filter, in order (the empty one last).
const QVector<TStatusMarcacao>& StatusMarcacoesRelatorio();

struct TOpcoesMarcacoes {
    QDate DataInicial, DataFinal;
    QString Titulo;
    bool CrachasInvalidos = false;  // punches with a badge nobody holds, of the group
    int Grupo = 0;
    bool PorFuncionario = true;  // ordered by employee, else by date
    int Status = 0;              // 0 = every status
};
TTextoRelatorio TextoRelatorioMarcacoes(const TOpcoesMarcacoes& o);

// ---- payroll variables --------------------------------------------------------------------------
struct TOpcoesVariaveis {
    QDate DataInicial, DataFinal;  // the open period
    QString Titulo;
    int Departamento = 0;  // 0 = the employees selected (NULL)
    bool PorNome = true;   // else by register
};
TTextoRelatorio TextoRelatorioVariaveis(const TOpcoesVariaveis& o);

// ---- hour bank -------------------------------------------------------------------------------------
// The entry kinds (statuses) of the "Tipo de Lançamento" filter, in order; each shown by its
// DescricaoEventoBancoAutomatico.
const QVector<int>& TiposLancamentoBanco();

struct TOpcoesBancoHoras {
    QDate DataInicial, DataFinal;  // invalid = from the start / to the end
    QString Titulo;
    bool Totalizado = true;
    int Exibicao = efNome;         // totals only
    bool ExibirMarcacoes = false;  // entries only
    int Status = 0;                // entries only; 0 = every kind
};
// The widths of the totals by display kind.
QString LargurasBancoHorasTotalizado(int exibicao);
TTextoRelatorio TextoRelatorioBancoHoras(const TOpcoesBancoHoras& o);
