#pragma once
// The commands acting on the days picked on the punch grid: closing a day ("apontado"), removing
// alternative schedules, justifications and observations, editing a punch's note, clearing the
// hours bank and rebuilding the period. The caller reads the selection and asks the questions;
// these only write, each edit of day rows inside the employees' locks.

#include "Apontamento.h"

#include <QDate>
#include <QList>
#include <QString>

class TWSessao;

// One employee's day picked on the grid.
struct TDiaApontamento {
    int Funcionario = 0;
    QDate Data;
    bool operator==(const TDiaApontamento&) const = default;
};
using TListaDiasApontamento = QList<TDiaApontamento>;

// Extras, discounts and absences of one employee in the open period, as the server formats them.
struct TResumoResultados {
    QString Extras = QStringLiteral("0:00");
    QString Descontos = QStringLiteral("0:00");
    QString Faltas = QStringLiteral("0");
};

class TComandosApontamento {
public:
    // The commands act on the session's connection, group, open period and login, read at each
    // command; the session must outlive this.
    explicit TComandosApontamento(TWSessao& sessao);

    // Marks (or unmarks) the days as closed, in one transaction.
    void MarcarApontado(const TListaDiasApontamento& dias, bool apontado);
    // Drops the alternative schedule of each employee on each day and rebuilds those days.
    void ExcluirExpedienteAlternativo(const TListaFuncionarios& funcionarios, const QList<QDate>& dias);
    // Drops the justifications (keys) of the employees' days; each day is recomputed.
    void ExcluirJustificativas(const QList<int>& funcionarios, const QList<int>& justificativas);
    // The note of each punch (keys).
    void AlterarJustificativaMarcacoes(const QList<int>& marcacoes, const QString& texto);
    void ExcluirObservacoes(const QList<int>& observacoes);
    // The limit of "earlier entries": the start of the open period, or the zero date (before every
    // entry) with none open.
    QDate InicioBancoHoras() const;
    // Every entry of the employees' hours bank, or only those before InicioBancoHoras().
    void ApagarBancoHoras(const TListaFuncionarios& funcionarios, bool somenteAnteriores);
    // Rebuilds the open period of the employees, with the progress dialog and the closing summary.
    TResultadoProcessamento Reprocessar(const TListaFuncionarios& funcionarios);
    TResumoResultados ResumoResultados(int funcionario) const;

private:
    PgConnection& conn() const;

    TWSessao& m_sessao;
};
