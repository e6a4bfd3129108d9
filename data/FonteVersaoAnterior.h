#pragma once
// Reading a database of the program's previous version: list the server's databases and read a
// table whole as rows of typed values. The reads are plain "SELECT columns FROM table", so the
// same importer runs over SQL Server (FreeTDS) and over a PostgreSQL copy of the old tables.

#include "WErrors.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>

// The kind of a source column, as the copy rules need it.
enum class TTipoColunaAnterior {
    Texto,
    Inteiro,   // integer types and bit (read as 0/1)
    Real,      // float, real, money, decimal, numeric: the value is a decimal text with "."
    DataHora,  // date and date-time types: a QDateTime
    Outro,     // binary and anything else: its bytes
};

struct TTabelaAnterior {
    QStringList colunas;                 // as asked, in that order
    QVector<TTipoColunaAnterior> tipos;  // one per column
    QVector<QVector<QVariant>>
        linhas;  // NULL = invalid QVariant; Inteiro qint64, Real QString, DataHora QDateTime, Texto QString
};

struct TConexaoAnterior {
    // SQL Server: "host", "host:porta" or "host\instância"; PostgreSQL: the program's own server field
    QString servidor;
    QString login;
    QString senha;
    QString banco;              // may be empty to list databases
    int tempoLimiteLogin = 15;  // seconds
    // PostgreSQL only, as for the program's own connection: "" = the server's default mode; the CA file
    QString sslMode{};
    QString sslRootCert{};
};

class TFonteVersaoAnterior {
public:
    virtual ~TFonteVersaoAnterior() = default;
    // Raises WError with a Portuguese message when the server cannot be reached or refuses the login.
    virtual void Conectar(const TConexaoAnterior& conexao) = 0;
    virtual QStringList Bancos() = 0;
    // Names must be plain identifiers (letters, digits, "_"); anything else is refused.
    virtual TTabelaAnterior Ler(const QString& tabela, const QStringList& colunas) = 0;

    // "SELECT c1, c2 FROM t", refusing names that are not plain identifiers.
    static QString TextoSelect(const QString& tabela, const QStringList& colunas);
};

// SQL Server through FreeTDS (db-lib).
std::unique_ptr<TFonteVersaoAnterior> NovaFonteSqlServer();
// A PostgreSQL database holding the old tables (the tests' stand-in).
std::unique_ptr<TFonteVersaoAnterior> NovaFontePostgres();

// The old database's hour texts, ported exactly: minutes of "h:mm" ("-" in front for a negative
// amount), 0 for an empty text or one without ":"; a part that is not a number sets *ok false.
qint64 MinutosHoraAnterior(const QString& hora, bool* ok = nullptr);
// "h:mm" of a number of minutes: 0 gives "0:00", 61 "1:01", -61 "-1:01".
QString HoraDeMinutosAnterior(qint64 minutos);
