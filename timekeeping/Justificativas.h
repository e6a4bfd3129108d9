#pragma once
// Justifications of employees' days: storing one (with its attached document) and recomputing the
// day in the same transaction behind the employee's lock, excusing every discount of the open period,
// and opening an attached document.

#include <QDate>
#include <QList>
#include <QString>

class PgConnection;
class TWSessao;

// What a justification excuses: day and night hours ("h:mm", each under 24:00) or, with Tudo, the
// whole discount of the day; a description and optionally a file stored with it.
struct TJustificativa {
    QString Valor = QStringLiteral("0:00");
    QString ValorNoturno = QStringLiteral("0:00");
    QString ExtraNoturna = QStringLiteral("0:00");
    QString Descricao;
    bool Tudo = false;
    QString Arquivo;  // path of the attached file; "" for none
};

// One day of one employee; the caller holds the employee's lock and the weekly-rest bracket. The
// day is recalculated at once. Returns the new key, 0 for a closed day (left as it was).
int JustificarDia(PgConnection& conn, int funcionario, const QDate& dia, const TJustificativa& j, int usuario);

// Every day of every employee, inside one weekly-rest bracket and one transaction behind the
// employees' locks: all days are justified or none. A file that cannot be read stops before any
// change. Returns how many days were justified (closed days are not).
int Justificar(TWSessao& sessao, const QList<int>& funcionarios, const QList<QDate>& dias, const TJustificativa& j);

// Excuses the whole discount of every day of the open period of the employees; days without
// discount keep no justification. Returns how many days were justified.
int AbonarPeriodo(TWSessao& sessao, const QList<int>& funcionarios, const QString& descricao);

// Deletes justifications by key; each day is recalculated and its week's DSR settled again, in
// one transaction behind the employees' locks.
void ExcluirJustificativasDias(TWSessao& sessao, const QList<int>& justificativas);

// The document types an attachment may be opened as (lower-case extensions without the dot).
const QStringList& TiposAnexoPermitidos();
// Writes the attachment of the justification into a private folder of this program under a
// cleaned name and opens it with the desktop's viewer; types other than TiposAnexoPermitidos are
// refused with a message. Returns the path written ("" when nothing was opened).
QString AbrirArquivoJustificativa(PgConnection& conn, int justificativa);
