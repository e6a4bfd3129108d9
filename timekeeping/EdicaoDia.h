#pragma once
// Day edits from the punch grid: typing punches into empty slots, disregarding punches, disregarding
// the overtime of first entries and last exits, and writing day observations. Each edit of one
// call runs in one transaction with the recomputation of its days, behind the employees' locks
// (the ones the import and the period run take), inside one weekly-rest bracket: it is done
// whole or not at all.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <array>

class PgConnection;
class TWSessao;

// The day row as the typing and disregarding dialogs show it.
struct TDiaMarcacoes {
    bool Existe = false;                // the employee has a day row for the day
    std::array<QDateTime, 8> Marcacao;  // invalid = empty slot
    std::array<QString, 8> Ocorrencia;  // "O" imported, "I" typed, "P" pre-assigned, "D" disregarded
    bool IntervaloAutomatico = false;   // slots 2 and 3 are pre-assigned
    QDateTime Hora2, Hora3;             // the schedule's interval on the day (next day after midnight)
    bool PeriodoUnico = false;          // only slots 1 and 2
    bool Variavel = false;              // a variable schedule: eight slots
    bool Fechado = false;               // closed ("apontado"): nothing can be edited
    // A day without schedule (day off, weekly rest, holiday): no slot takes a typed punch.
    // SemExpediente says what the day is ("Folga, sem expediente") and what gives its punches a place.
    QString SemExpediente;
};

// A punch in no day: "dd/mm/yyyy hh:mm name: why", and the kind of the why (MotivosMarcacao.h).
struct TMarcacaoFora {
    QString Texto;
    QString Tipo;
};

// One slot to type: its slot (1 to 8), moment and reason.
struct TMarcacaoDigitada {
    int Slot = 0;
    QDateTime Momento;
    QString Motivo;
};

// One punch to disregard: its slot (1 to 8), moment (as the day row shows it) and reason.
struct TMarcacaoDesconsiderada {
    int Slot = 0;
    QDateTime Momento;
    QString Motivo;
};

class TEdicaoDia {
public:
    // Acts on the session's connection and user; the session must outlive this.
    explicit TEdicaoDia(TWSessao& sessao);

    TDiaMarcacoes LerDia(int funcionario, const QDate& dia) const;
    // The day's schedule times for slots 1 to 4 as the "fill with the schedule" button types them:
    // invalid where the schedule has no time or the slot is filed by itself (pre-assigned
    // interval, single period).
    std::array<QDateTime, 4> HorariosExpediente(int funcionario, const QDate& dia) const;

    // Files the typed punches into their slots in slot order; any refusal (a slot filled or a
    // minute taken meanwhile, a closed day) leaves the day as it was.
    void Digitar(int funcionario, const QDate& dia, const QList<TMarcacaoDigitada>& marcacoes);
    // Marks the punches as disregarded and recreates the day once.
    void Desconsiderar(int funcionario, const QDate& dia, const QList<TMarcacaoDesconsiderada>& marcacoes);
    // Every employee on every day; closed days and days without overtime are left as they are.
    // Returns how many punches were replaced.
    int DesconsiderarExtras(const QList<int>& funcionarios, const QList<QDate>& dias, const QString& motivo);
    // Writes the text as the observation of every employee on every day: a day that had one gets
    // the new text, the others a new row.
    void GravarObservacoes(const QList<int>& funcionarios, const QList<QDate>& dias, const QString& texto);
    // Replaces the text of one stored observation.
    void AlterarObservacao(int observacao, const QString& texto);

    // Types each day's schedule times as punches into the empty slots (a pre-assigned interval and
    // the second period of a single-period schedule are left out) and recomputes the day; a day
    // code types nothing, a closed day or one without a day row is left alone. An empty
    // observation is each employee's parameter text, else "PREENCHIMENTO AUTOMÁTICO". Returns
    // how many punches were typed.
    int PreencherMarcacoesAutomaticas(const QList<int>& funcionarios, const QList<QDate>& dias,
                                      const QString& observacao);

    // Sends the punches (keys) back to filing (only the disregarded ones, or all) and recreates the
    // open period of every employee they belong to; a punch without an employee (unknown badge or
    // PIS) is looked up again by its badge or PIS, and one whose badge or PIS nobody holds yet keeps
    // its status. Returns the employees recreated.
    QList<int> Reconsiderar(const QList<int>& marcacoes, bool somenteDesconsideradas);
    // The punches among the keys that are in no day (outside every band, badge or PIS of nobody,
    // still to be filed), in time order, each with why and its kind (dbo.fn_marcacao_motivo_fora).
    QList<TMarcacaoFora> ForaDoApontamento(const QList<int>& marcacoes) const;
    // Moves the punches to another employee in one transaction (all or none): each goes back to
    // filing; with recalcular each is filed under the new employee and the open period of every
    // former employee and of the new one is recreated.
    void MoverMarcacoes(const QList<int>& marcacoes, int novoFuncionario, bool recalcular);
    // Deletes the typed punches among the keys (a clock's punch is never deleted) and recreates
    // the days they were filed into; returns how many were deleted.
    int ExcluirDigitadas(const QList<int>& marcacoes);

private:
    PgConnection& conn() const;
    TWSessao& m_sessao;
};
