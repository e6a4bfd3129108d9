#pragma once
// Employees and hour-bank balances from a spreadsheet's rows, each import in one transaction: a row
// that fails rolls everything back and the error names the sheet line and the employee.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class PgConnection;
class TWLogin;
class TWStringGrid;

// Refuses the support account: imported rows must belong to a real user.
void VerificarUsuarioImportacao(const TWLogin* login);

// The active group, or the first group when none is active (the first-access wizard).
int GrupoImportacao(PgConnection& conn, int grupo);
// The current department, or the group's first company when none is chosen.
// For a user bound to a department (departamentoUsuario) his department, when none is chosen.
int DepartamentoImportacao(PgConnection& conn, int grupo, int depto, int departamentoUsuario = 0);

// Columns 8 to 19 of every row but the first: a cell without ":" that reads as a number (a fraction
// of a day) becomes "hh:nn".
void ReescreverHorasPlanilha(TWStringGrid& grid);

struct TOpcoesImportacaoFuncionarios {
    int Grupo = 0;
    int Empresa = 0;
    int LinhaInicial = 1;      // grid row where the import starts (1 skips the title line)
    bool Hexadecimal = false;  // badges in hexadecimal
    bool IgnorarRepetidos = true;
    bool GerarRegistros = false;         // replace the group's default registers first, in the import's transaction
    QDate PeriodoInicial, PeriodoFinal;  // the open period: the movable holidays of its years
    int Faixas[8] = {1, 1, 1, 1, 1, 1, 1, 1};  // hours before/after of periods 1 to 4
};

// Replaces the group's events, overtime bands, holidays, parameter tables and reasons by the default set
// (other groups are left alone); the group's employees whose parameter table is gone get the new one.
// The movable holidays are those of the years from inicio to fim (the open period), or of the current
// year when no period is given. Runs in the caller's transaction.
void GerarRegistrosPadrao(PgConnection& conn, int grupo, const QDate& inicio, const QDate& fim);

struct TOpcoesImportacaoBancoHoras {
    int Grupo = 0;
    int Depto = 0;
    int LinhaInicial = 1;
    QDate Data;
    QString Descricao;
};

// Sheet lines (1-based) an import did not send, so that its summary can name them.
struct TLinhasDeFora {
    QList<int> Titulos;             // above the start line, without data to import (titles, headings)
    QList<int> AcimaDoInicio;       // above the start line, with data the import would have sent
    QStringList AcimaDoInicioQuem;  // what each of those holds ("registro 1001, Ana Paula Ribeiro")
    QList<int> Incompletas;         // from the start line on, without what the import needs
};

struct TResultadoPlanilha {
    int Importadas = 0;
    QList<int> NaoEncontradas;  // sheet lines (1-based) whose employee was not found
    // sheet lines whose employee, register or department lies outside the department the session is
    // bound to: nothing written for them
    QList<int> Recusadas;
    TLinhasDeFora DeFora;
};

using TProgressoImportacao = std::function<void(int done, int total)>;

TResultadoPlanilha ImportarFuncionariosPlanilha(PgConnection& conn, const QVector<QStringList>& linhas,
                                                const TOpcoesImportacaoFuncionarios& opcoes,
                                                const TProgressoImportacao& progresso = {});
// Refuses an empty date or description before anything runs.
TResultadoPlanilha ImportarBancoHorasPlanilha(PgConnection& conn, const QVector<QStringList>& linhas,
                                              const TOpcoesImportacaoBancoHoras& opcoes,
                                              const TProgressoImportacao& progresso = {});

// The rows of a grid as the imports take them.
QVector<QStringList> LinhasDaGrade(const TWStringGrid& grid);

// Spreadsheet reference of a grid cell ("B3": column 1 of grid row 2, the sheet's third line).
QString ReferenciaCelula(int col, int row);
// True when the text holds a line break, tab or any other control character: such a text would split
// or shift a line of the fixed-width files (punch, payroll) it reaches.
bool TemCaractereControle(const QString& text);

// Checks that the rows to import read as the layout of the import (the title line above the first row,
// then every row that would be sent) before anything is stored; WError naming the first cell that does
// not fit and what its column holds. The imports run these checks themselves.
void VerificarPlanilhaFuncionarios(const QVector<QStringList>& linhas, const TOpcoesImportacaoFuncionarios& opcoes);
void VerificarPlanilhaBancoHoras(const QVector<QStringList>& linhas, const TOpcoesImportacaoBancoHoras& opcoes);

// What an employee import would store, read from the database without writing.
struct TPreviaFuncionarios {
    int Novos = 0;       // employees created
    int Existentes = 0;  // registers already in the group (they only get missing schedules and badge)
    // registers found only outside the department the session is bound to: their rows are refused
    int Recusados = 0;
    QStringList NovosDepartamentos;  // names as in the sheet, in sheet order
    // department names found only outside the session's subtree: their rows are refused
    QStringList DepartamentosDeFora;
    int LinhasDeFora = 0;  // the sheet's lines of those departments
    QStringList NovosCargos;
    QString AcimaDoInicio;  // employees above the start line, which the import leaves out (AvisoAcimaDoInicio)
};
TPreviaFuncionarios PreviaImportacaoFuncionarios(PgConnection& conn, const QVector<QStringList>& linhas,
                                                 const TOpcoesImportacaoFuncionarios& opcoes);
// The question shown before the import stores anything.
QString TextoPreviaFuncionarios(const TPreviaFuncionarios& previa, bool gerarRegistros);

// The spreadsheet templates, fetched over HTTPS from the support server.
enum class TModeloPlanilha { Funcionarios, BancoHoras };
// The columns a sheet of the model holds, in order from column A, with the form of each, as the
// import windows show them.
QString ColunasPlanilha(TModeloPlanilha modelo);

// "Importar Apartir da Linha" counts from the title line: 1 is the first line after it (the sheet's
// line 2); the lines above the start are left out. What the window says of the chosen number.
QString TextoLinhaInicial(int linhaInicial);
// The lines of the sheet an import leaves out, sorted by why ("" when none): titles above the start,
// data above the start (with what to choose to import them) and lines without what the import needs.
TLinhasDeFora LinhasDeFora(const QVector<QStringList>& linhas, int linhaInicial, TModeloPlanilha modelo);
QString TextoLinhasDeFora(const TLinhasDeFora& deFora, TModeloPlanilha modelo);
// Before the import: the data above the start line it would leave out ("" when none).
QString AvisoAcimaDoInicio(const TLinhasDeFora& deFora);
QString EnderecoPlanilhaModelo(const QString& servidor, TModeloPlanilha modelo);
// <documents>/Horvane/Arquivos/ModeloImplantacao.xlsx or ModeloBancoHoras.xlsx.
QString ArquivoPlanilhaModelo(TModeloPlanilha modelo);
// Downloads the template into destino (only a 200 answer with a readable workbook replaces an
// earlier file); WError with the reason otherwise. caFile: trusted authorities, "" for the system's.
void BaixarPlanilhaModelo(const QString& servidor, const QString& caFile, TModeloPlanilha modelo,
                          const QString& destino);
