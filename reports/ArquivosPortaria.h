#pragma once
// The two legal files of a company unit for a period: the AFDT (every treated punch) and the ACJEF
// (schedules and the day totals). Records are fixed-width Windows-1252 lines ending in CR LF, built
// in memory and written at once, so a cancelled or failed run leaves no file behind. A value that
// does not fit its field is never cut: the employee is left out and the log says which field.

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

class PgConnection;

enum class ArquivoLegal { Afdt, Acjef };

struct GeracaoLegal {
    ArquivoLegal tipo = ArquivoLegal::Afdt;
    int departamento = 0;
    int grupo = 0;
    QDate inicio;
    QDate fim;
    QString pasta;      // folder of the file, created when missing
    QDateTime geracao;  // date and time written in the header and the file name
    // Called before each employee with its position (from 0), the count and the trimmed name;
    // returning false cancels the run.
    std::function<bool(int, int, const QString&)> passo;
    // AFDT: employees whose punches are read in one statement; 1 reads each employee alone. A
    // batch the server fails is read again employee by employee, so the log names whose failed.
    int lote = 200;
};

struct ResultadoLegal {
    QString arquivo;  // the file written; empty when none
    QString erro;     // why nothing was written (missing setting, server error); empty otherwise
    bool cancelado = false;
    QStringList log;    // per-employee problems; the file holds the other employees
    int registros = 0;  // records of the file, header and trailer included
    int dias = 0;       // employee-days read
    // ACJEF: days written without some of their overtime (beyond the bands, or beyond four pieces)
    int diasIncompletos = 0;
    // ACJEF: overtime written at 0%: the events without percentage (descriptions, in the order met) and
    // whether a band without event took some
    QStringList eventosSemPorcentagem;
    bool faixaSemEvento = false;
    // AFDT: punches that name no REP of their own while the group has no REP number either (the
    // file is then not written)
    int semNumeroRep = 0;
};

// Reads the employees of the session table dbtfuncionarios employed on some day of the period
// (one dismissed during it is in the file).
ResultadoLegal GerarArquivoLegal(PgConnection& db, const GeracaoLegal& g);

inline ResultadoLegal GerarAFDT(PgConnection& db, GeracaoLegal g)
{
    g.tipo = ArquivoLegal::Afdt;
    return GerarArquivoLegal(db, g);
}
inline ResultadoLegal GerarACJEF(PgConnection& db, GeracaoLegal g)
{
    g.tipo = ArquivoLegal::Acjef;
    return GerarArquivoLegal(db, g);
}

// What is missing when that many punches need the group's REP number, which is not set.
QString MensagemSemNumeroRep(int marcacoes);

// "afdt2019-02-07.txt" / "acjef2019-02-07.txt".
QString NomeArquivoLegal(ArquivoLegal tipo, const QDate& geracao);
