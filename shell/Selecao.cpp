/*
 * Copies the punch grid's rows and selection into a plain value and answers the commands'
 * questions from that copy. LerGrade() fills Grade and Selecionadas together, and the queries walk
 * Selecionadas and look each position up in Grade, so their results follow selection order. The
 * copy does not follow the grid afterwards: once the grid changes it has to be read again.
 */
#include "Selecao.h"

namespace {
// The day's and the night's overtime of a day row (APO_EXTRA, APO_EXTRAN), after the hours to work.
constexpr int colExtra = TPunchGrid::colAtrb + 1;
constexpr int colExtraN = TPunchGrid::colAtrb + 2;
}  // namespace

QList<TLinhaGrade> TSelecao::Linhas() const
{
    QList<TLinhaGrade> out;
    for (int i : Selecionadas)
        out << Grade.value(i);
    return out;
}

TLinhaGrade TSelecao::Primeira() const
{
    return Selecionadas.isEmpty() ? TLinhaGrade() : Grade.value(Selecionadas.first());
}

QList<QDate> TSelecao::Dias() const
{
    QList<QDate> out;
    for (int i : Selecionadas)
        if (const QDate d = Grade.value(i).Linha.Data; d.isValid() && !out.contains(d))
            out << d;
    return out;
}

QList<int> TSelecao::FuncionariosDasLinhas() const
{
    QList<int> out;
    // The first occurrence fixes the place: selected rows of employees 7, 3 and 7 give 7, 3.
    for (int i : Selecionadas)
        if (const int f = Grade.value(i).Linha.Funcionario; f > 0 && !out.contains(f))
            out << f;
    return out;
}

QList<int> TSelecao::Ocorrencias(int tipo) const
{
    QList<int> out;
    for (int i : Selecionadas)
        if (const TPunchGrid::TLinha& l = Grade.value(i).Linha; l.Tipo == tipo && l.Ocorrencia > 0)
            out << l.Ocorrencia;
    return out;
}

// Dia, Atual and Lista keep what they held; only the mode, the rows and the selection are
// replaced.
void LerGrade(const TPunchGrid& g, TSelecao& s)
{
    s.ModoData = g.DateMode();
    s.Grade.clear();
    s.Selecionadas.clear();
    const int primeira = g.FixedRows();
    for (int row = primeira; row < g.RowCount(); ++row) {
        TLinhaGrade l;
        l.Linha = g.Linha(row);
        l.Nome = g.Cells(TPunchGrid::colNome, row).trimmed();
        l.CodigoExpediente = g.CodigoExpediente(row);
        for (int i = 0; i < 4; ++i)
            l.ComMarcacao = l.ComMarcacao || !g.Cells(TPunchGrid::colMarcacao1 + i, row).trimmed().isEmpty();
        l.ComExtras = !g.Cells(colExtra, row).trimmed().isEmpty() || !g.Cells(colExtraN, row).trimmed().isEmpty();
        l.ComAnexo = !g.Cells(TPunchGrid::colArquivo, row).trimmed().isEmpty();
        l.Observacao = g.Cells(TPunchGrid::colOcorrenciaObs, row);
        s.Grade << l;
    }
    // Grade leaves out the fixed rows, so grid rows become positions: with one fixed row, selected
    // row 3 is stored as 2. A selected fixed row has no position and is dropped.
    for (int row : g.Selection())
        if (row >= primeira)
            s.Selecionadas << row - primeira;
}
