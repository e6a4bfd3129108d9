#pragma once
// The two passes over a punch file: the check (layout, dates, every badge or PIS known) and the
// import (one filing per punch on the server, a log line each, the summary). They take what they
// need as arguments, so the wizard, the tests and the benchmark drive the same code.

#include "StatusPonto.h"
#include "TImportacaoMarcacoes.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

class PgConnection;

// Files one punch (importar_marcacao); the employee's name (trimmed, empty when none) comes back
// in nome. rep: the manufacturing number of the clock whose file brought it ("" not known). Errors
// of the call are raised.
int ImportarMarcacao(PgConnection& conn, int grupo, const QString& pis, const QDateTime& dataHora, qint64 cracha,
                     QString& nome, const QString& rep = {});

struct TParametrosImportacao {
    PgConnection* Conn = nullptr;
    int Grupo = 0;
    bool Afd = false;
    QString Arquivo;
    QDate Inicio;  // invalid = no bound
    QDate Termino;
    // The group's open period, which the passes name for the punches the dates leave out (invalid =
    // none known: those are only outside the dates).
    QDate PeriodoInicio, PeriodoFim;
    enum Filtro { Tudo, Cracha, Pis } FiltroNumero = Tudo;
    QString Numero;
    // The configured layout; absent = read from the group's ConfigPonto row.
    const TLayoutMarcacao* Layout = nullptr;
    // After every line: bytes read and file size; return false to stop the pass.
    std::function<bool(qint64 posicao, qint64 tamanho, const QString& linha)> Progresso;
    // Connections the import files on (0 = one per core, at most eight); an import inside an open
    // transaction or weekly-rest bracket files on Conn alone.
    int Conexoes = 0;
};

// The punches both passes leave out by their date (before the day before Inicio, after two days
// past Termino) that the number filter keeps: those outside the open period, and those inside it
// but outside the dates chosen for the import.
struct TForaPeriodo {
    QDate PeriodoInicio, PeriodoFim;  // the open period (invalid: none known)
    QDate Inicio, Termino;            // the dates chosen
    int Quantidade = 0;               // outside the open period
    QDate De, Ate;                    // ... their first and last dates
    int ForaDatas = 0;                // inside the open period (or none known), outside the dates
    QDate DatasDe, DatasAte;
    void Contar(const QDate& dia);
};
// "299 marcações fora do período aberto 01/12/2026 a 31/12/2026, de 02/11/2026 a 30/11/2026", or
// "" when there is none.
QString TextoForaPeriodo(const TForaPeriodo& f);
// How to bring them in.
inline const QString ComoTrazerForaPeriodo = QStringLiteral(
    "para trazê-las, abra o período delas em Apontamento > Abrir Apontamento (ou Iniciar Novo Apontamento, se o "
    "período ainda não foi iniciado) e importe o arquivo novamente");
// "12 marcações fora das datas escolhidas 10/12/2026 a 20/12/2026, de 01/12/2026 a 09/12/2026", or "".
QString TextoForaDatas(const TForaPeriodo& f);

struct TResultadoVerificacao {
    QStringList Mensagens;              // each text once, in the order first met
    QList<qint64> Linhas;               // for each message the file line it was first met on (0 = the whole file)
    bool LayoutIncorreto = false;       // the first line does not read in the configured layout
    bool ReferenciasInvalidas = false;  // messages other than the structure warnings
    QString Recusa;                     // not empty: the file is in no layout this program reads
    bool Interrompida = false;
    qint64 Registros = 0;       // punch records read (valid or not)
    int Avisos = 0;             // structure warnings of an AFD (texts beginning "AVISO: ")
    qint64 LinhasNaoLidas = 0;  // lines that are no record, or a record whose date or time is invalid
    TForaPeriodo ForaPeriodo;   // the messages name them
    bool Problemas() const
    {
        return LayoutIncorreto || ReferenciasInvalidas || !Recusa.isEmpty() || Avisos > 0 || ForaPeriodo.Quantidade > 0;
    }
};

// The check pass. Reads the file once; badge and PIS look-ups are asked once per distinct key.
TResultadoVerificacao VerificarArquivo(const TParametrosImportacao& p);

// Why the file cannot be imported at all (a newer AFD layout, whatever the AFD flag says; for an AFD,
// no punch record or none in the AFD's shape; an empty file), or "".
QString RecusaArquivo(const TParametrosImportacao& p);

// The file is plainly an AFD of the time-clock regulation (its first records all have the AFD's
// shape, one of them a punch): offered when the AFD flag is not set.
bool ArquivoPareceAfd(const QString& arquivo);

struct TResultadoImportacao {
    int Validas = 0;
    int Ignoradas = 0;
    QStringList Datas;  // "dd/mm/yyyy", in the order first met
    bool Interrompida = false;
    int JaImportadas = 0;             // of the ignored: stored before
    int ForaFaixa = 0;                // of the ignored: outside every band of their days
    int SemExpediente = 0;            // of the ignored: on days without schedule (day off, weekly rest, holiday...)
    int SemDia = 0;                   // of the ignored: on days the period's rows do not have yet
    int ForaDoContrato = 0;           // of the ignored: on days after the dismissal or before the admission
    int ComPisSemFuncionario = 0;     // of the ignored: a right PIS that no registered employee holds
    int ComPisInvalido = 0;           // of the ignored: a PIS with a wrong check digit, cut or unreadable
    int ComCrachaSemFuncionario = 0;  // of the ignored: a badge that no registered employee holds
    int PisSemFuncionario = 0;        // distinct right PIS of the file that no registered employee holds
    int PisInvalidos = 0;             // distinct wrong PIS of the file
    int CrachasSemFuncionario = 0;
    qint64 LinhasNaoLidas = 0;  // lines that are no record, or a record whose date or time is invalid
    // Likely double punches: a punch filed by the import a minute or two from the employee's
    // neighbouring punch (neither disregarded); each pair once, the first ones as "name: dd/mm/yyyy
    // hh:mm e hh:mm".
    int Duplas = 0;
    QStringList DuplasTextos;
    int Repetidas = 0;      // of the ignored: repeating, in their minute, another punch of the employee
    int NaoImportadas = 0;  // punches read but not filed, the import stopped before their run
    // Punches stored before this import that its rebuilt days moved into (Entraram) or out of
    // (Sairam) the calculation, the first ones as their log lines say them.
    int AnterioresEntraram = 0;
    int AnterioresSairam = 0;
    QStringList AnterioresTextos;
    TForaPeriodo ForaPeriodo;  // not imported, not in the totals
};

// The log line: the PIS (badge -1) or the badge, padded on the left to 12, three blanks, the
// punch's "dd/mm/yyyy hh:nn", four blanks and the text.
QString LinhaResultado(const TMarcacao& m, const QString& texto);
// The log text of a status (empty for the statuses that log nothing).
QString TextoStatus(int status, const QString& nome, const QString& linha, const QString& erro = {});
// The summary of the last page.
QStringList Conclusao(const TResultadoImportacao& r);

// The import pass, inside one weekly-rest bracket (closed also on error or stop). A file that
// RecusaArquivo refuses raises WError before anything is filed. The file is read whole first; its
// punches go to the server each employee's together and in the order of their moments, in runs (one
// transaction each, every punch in its own subtransaction, each day computed once, the days a punch
// reached out of order built again once at the run's end); a file of more than one run shares its
// employees among several connections. A stop while reading files what was read up to that line; a
// stop while filing ends after the run being filed. Once every run is in, each log line goes to
// registrar in the order of the file, with the status its punch ended with, then the punches of
// earlier imports the import's rebuilt days moved into or out of the calculation.
TResultadoImportacao ImportarArquivo(const TParametrosImportacao& p,
                                     const std::function<void(const QString&)>& registrar);

// Texts of the passes.
namespace ImportacaoTextos {
inline const QString CrachaOuPisIncorreto = QStringLiteral("CRACHÁ OU PIS CONFIGURADO INCORRETAMENTE");
inline const QString MarcacaoIncorreta = QStringLiteral("MARCAÇÃO CONFIGURADA INCORRETAMENTE");
inline const QString DataHoraInvalidaCheck = QStringLiteral("DATA/HORA INVÁLIDA: ");
// A badge or PIS of nobody, one wording per reason on every page: the check page ("...: " and the
// number), the log, the summary and the punch list (dbo.fn_marcacao_motivo_fora says the same).
inline const QString PisInvalido = QStringLiteral("PIS INVÁLIDO");
inline const QString PisInvalidoCheck = PisInvalido + QStringLiteral(": ");
inline const QString PisSemFuncionario = QStringLiteral("PIS SEM FUNCIONÁRIO CADASTRADO");
inline const QString PisSemFuncionarioCheck = PisSemFuncionario + QStringLiteral(": ");
inline const QString CrachaInvalido = QStringLiteral("CRACHÁ INVÁLIDO");
inline const QString CrachaInvalidoCheck = CrachaInvalido + QStringLiteral(": ");
inline const QString DataHoraInvalida = QStringLiteral(": DATA/HORA INVÁLIDA");
inline const QString DataForaPeriodo = QStringLiteral(": DATA FORA DO PERÍODO");
inline const QString CrachaForaFiltro = QStringLiteral(": CRACHÁ FORA DO FILTRO");
inline const QString NaoImportada = QStringLiteral(": NÃO IMPORTADA (a importação parou antes dela)");
// The summary's first line: its figures are of this file's punches as this import left them.
inline const QString ComoFicaram = QStringLiteral("MARCAÇÕES DESTE ARQUIVO, COMO FICARAM AO FIM DESTA IMPORTAÇÃO:");
// The log's heading of the punches of earlier imports the import moved.
inline const QString AnterioresTitulo = QStringLiteral(
    "MARCAÇÕES DE IMPORTAÇÕES ANTERIORES QUE ESTA IMPORTAÇÃO MOVEU PARA DENTRO OU PARA FORA DO CÁLCULO:");
inline const QString AfdNovo = QStringLiteral(
    "O arquivo está no leiaute novo do AFD (datas no formato AAAA-MM-DDThh:mm e CPF do trabalhador), que não é "
    "lido por esta versão. Nenhuma marcação foi importada.");
inline const QString SemMarcacaoAfd = QStringLiteral(
    "O arquivo não contém nenhum registro de marcação do AFD (registro do tipo 3). Verifique se o arquivo "
    "escolhido é o AFD do relógio. Nenhuma marcação foi importada.");
inline const QString NaoAfd = QStringLiteral(
    "O arquivo não é um AFD: nenhum registro de marcação (tipo 3) tem o formato do AFD (34 dígitos, ou 38 "
    "caracteres com o CRC). Verifique se o arquivo escolhido é o AFD do relógio. Nenhuma marcação foi importada.");
inline const QString Aviso = QStringLiteral("AVISO: ");
// How the server's message begins when another import of the group keeps the group's turn past the bound.
inline const QString OutraImportacao = QStringLiteral("Outra importação de marcações do grupo ");
inline const QString SemMarcacao =
    QStringLiteral("O arquivo não contém nenhuma linha de marcação. Nenhuma marcação foi importada.");
}  // namespace ImportacaoTextos
