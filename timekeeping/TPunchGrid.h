#pragma once
// The main window's punch grid (sgAponta): the rows of rst_apontamento (one employee over a range
// of days) or rst_apontamento_data (a department on one day), read by column position and drawn
// by row kind.
#include "TWStringGrid.h"

#include <QDate>
#include <QVector>

class PgConnection;
class TWRegistry;

class TPunchGrid : public TWStringGrid {
    Q_OBJECT
public:
    // Positions of the server's result columns.
    enum Col {
        colData = 0,
        colNome = 1,
        colFunc = 2,
        colDescricao = 3,
        colH1 = 4,
        colMarcacao1 = 8,
        colMarcacao5 = 12,
        colTrab = 16,
        colAtrb = 18,
        colAtraso = 23,
        colAbono = 24,
        colCredito = 28,
        colDebito = 29,
        colSaldo = 30,
        colSpace = 31,
        colH = 32,
        colIntInd = 33,
        colTipo = 34,
        colTipoExpediente = 35,
        colOcorrenciaInd = 36,
        colOcorrenciaMarcacao = 37,
        colOcorrenciaStatus = 38,
        colOcorrenciaObs = 39,
        colApontado = 40,
        colMarcExtra1 = 41,
        colMarcAtraso1 = 45,
        colArquivo = 49,
        colCount = 50
    };
    enum Tipo {
        tpAdmissao = 0,
        tpDia = 1,
        tpJustificativa = 2,
        tpOcorrencia = 3,
        tpSemana = 5,
        tpObservacao = 7,
        tpDemissao = 9,
        tpMes = 20
    };

    explicit TPunchGrid(QWidget* parent = nullptr);

    // Employee mode over the range; date mode for the department on the day. A failed query
    // leaves the grid empty and raises its error; no rows leave it empty too.
    void FillEmployee(PgConnection& conn, int func, const QDate& d1, const QDate& d2, bool preAssinalados);
    void FillDate(PgConnection& conn, int depto, const QDate& day);
    // No rows below the titles (the one row the grid keeps is blank).
    void Esvaziar();

    bool DateMode() const { return m_dateMode; }

    // What a row stands for, kept beside its cells as the server gave it: the employee, the day, the
    // row's kind, the key of its detail (the punch, justification or observation) and the day's
    // schedule with its kind (1 main, 2 alternative, 3 rotation). Commands read these, never the
    // texts shown; the title row and a blank row give an empty one (no employee, no day).
    struct TLinha {
        int Funcionario = 0;
        QDate Data;
        int Tipo = -1;
        int Ocorrencia = 0;
        int Expediente = 0;
        int TipoExpediente = 0;
    };
    const TLinha& Linha(int row) const;
    int Funcionario(int row) const { return Linha(row).Funcionario; }
    QDate Data(int row) const { return Linha(row).Data; }
    int Ocorrencia(int row) const { return Linha(row).Ocorrencia; }
    // The total columns the user chose to see, kept in the settings store; edited by ChooseColumns.
    void ConfigurarColunas(TWRegistry* registry);
    // The day's schedule code padded to three digits ("001"), or the code text as it is when it
    // is no number ("DSR").
    QString CodigoExpediente(int row) const;
    bool DestacarExtras = false;
    bool DestacarAtrasos = false;

    // What the painting uses, answerable without painting.
    int RowTipo(int row) const;
    QColor RowBackground(int row) const;
    // Colour of punch n (1..4) of a day row; overtime wins over lateness.
    QColor PunchColor(int row, int n) const;
    // "FALTA" days: scheduled hours, a discount and no punch among the first four; navy when
    // time was justified, red otherwise. An invalid colour when the day is no such day.
    QColor FaltaColor(int row) const;
    // The badge letter of a detail row ("I", "D", "P", "J", "O"), empty when none.
    QString Badge(int row) const;

private:
    void fill(const class PgResult& r, bool dateMode);
    void clearBlankRow();
    void paintCell(QPainter* p, int col, int row, QRect& rect);
    // Where a day row draws its weekday, and its schedule times, punches and description.
    int inicioDiaSemana(int row) const;
    int inicioHorarios(int row) const;
    void alargarDescricao();
    // The description column's own width; a longer day description widens it (alargarDescricao).
    static constexpr int LarguraDescricao = 280;
    bool m_dateMode = false;
    QVector<TLinha> m_linhas;  // one per data row, from FixedRows()
};
