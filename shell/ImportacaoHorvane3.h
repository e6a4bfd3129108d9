#pragma once
// Copies the registers of a database of the program's previous version into this one, and posts
// each employee's hour-bank balance at a date. The target tables are replaced whole (every group),
// in one transaction with a savepoint per row: a row the target refuses is logged and the copy goes
// on; anything else rolls the whole import back.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class PgConnection;
class TFonteVersaoAnterior;
class TWLog;

// One column pair of a table map: source column and target column. A source "##GRUPO##" stands for
// the active group's key; an empty source names a target column set by a rule.
struct TCampo {
    QString Origem;
    QString Destino;
};

struct TTabelaImportacao {
    QString origem;
    QString destino;
    bool chavesMantidas = false;
    QString chaveDestino;  // the identity column, when the keys are kept
    QVector<TCampo> campos;
};

// The twelve tables in the order they are copied.
const QVector<TTabelaImportacao>& TabelasImportacaoHorvane3();

struct TImportacaoHorvane3Opcoes {
    bool cadastros = true;
    bool bancoHoras = false;
    QDate dataSaldo;
    int grupo = 0;
    std::function<void(const QString& tabela, int total)> aoIniciarTabela;
    std::function<void(int linha)> aoAvancar;
};

// A department code of the old database ("1.2") padded part by part ("001.002"), under "001." when
// a root was made.
QString CodigoDepartamentoHorvane3(const QString& codigo, bool sobRaiz);

// Why the registers cannot be replaced in this database, or "" when they can: rows tied to the
// employees that deleting them would refuse (punches, processed periods, biometrics...) or leave
// behind to reattach to imported employees under reused keys.
QString ImpedimentoImportacaoHorvane3(PgConnection& destino);

// Runs the import; returns the number of rows logged as refused. Raises on anything that is not a
// refused row, after rolling back.
int ImportarHorvane3(PgConnection& destino, TFonteVersaoAnterior& fonte, const TImportacaoHorvane3Opcoes& opcoes,
                     TWLog& log);
