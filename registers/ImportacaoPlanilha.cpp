#include "ImportacaoPlanilha.h"

#include "PgConnection.h"
#include "TWLogin.h"
#include "TWStringGrid.h"
#include "WErrors.h"
#include "WPlanilha.h"

#include <QRegularExpression>

namespace {

QString celula(const QStringList& l, int col) { return l.value(col).trimmed(); }
QVariant textoOuNulo(const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); }

// The server's message, then the sheet line and the employee.
[[noreturn]] void erroLinha(const QString& message, int row, const QString& nome)
{
    throw WError(message + QStringLiteral("\n\nLinha: \n") + QString::number(row + 1) + QStringLiteral("\n\nNome: \n")
                 + nome);
}

QDate dataAdmissao(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
    const auto m = re.match(text);
    const QDate d = m.hasMatch() ? QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt()) : QDate();
    if (!d.isValid())
        throw WError(QStringLiteral("Data de admissão inválida: \"%1\" (use dd/mm/aaaa)").arg(text));
    return d;
}

QVariant cracha(const QString& text, bool hexadecimal)
{
    if (text.isEmpty())
        return {};
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok, hexadecimal ? 16 : 10);
    if (!ok && !hexadecimal)
        throw WError(QStringLiteral("Crachá inválido: \"%1\"").arg(text));
    // A hexadecimal text that does not convert counts as no badge, as does 0.
    if (!ok || n <= 0)
        return {};
    return n;
}

const QString SqlFuncionario = QStringLiteral(
    "SELECT dbo.importar_funcionarios(p_grupo => $1, p_empresa => $2, p_ignorar_registro_repetido => $3, "
    "p_registro => $4, p_nome => $5, p_cargo => $6, p_depto => $7, p_cnpj => $8, p_admissao => $9::timestamp, "
    "p_pis => $10, p_cracha => $11::bigint, "
    "p_hora1 => $12, p_hora2 => $13, p_hora3 => $14, p_hora4 => $15, "
    "p_sab_hora1 => $16, p_sab_hora2 => $17, p_sab_hora3 => $18, p_sab_hora4 => $19, "
    "p_dom_hora1 => $20, p_dom_hora2 => $21, p_dom_hora3 => $22, p_dom_hora4 => $23, "
    "p_faixa11 => $24, p_faixa12 => $25, p_faixa21 => $26, p_faixa22 => $27, "
    "p_faixa31 => $28, p_faixa32 => $29, p_faixa41 => $30, p_faixa42 => $31)");

const QString SqlBancoHoras = QStringLiteral(
    "SELECT dbo.importar_banco_horas(p_grupo => $1, p_depto => $2, p_registro => $3, p_pis => $4, "
    "p_data => $5::timestamp, p_valor => $6, p_descricao => $7)");

}  // namespace

void VerificarUsuarioImportacao(const TWLogin* login)
{
    if (login && !login->SupportUserName.isEmpty() && login->UserName == login->SupportUserName)
        throw WError(QStringLiteral("Para importar é necessário logar com um usuário válido."));
}

int GrupoImportacao(PgConnection& conn, int grupo)
{
    if (grupo != 0)
        return grupo;
    return conn.scalar(QStringLiteral("SELECT gru_ind FROM dbo.grupos ORDER BY gru_ind LIMIT 1")).toInt();
}

int DepartamentoImportacao(PgConnection& conn, int grupo, int depto)
{
    if (depto != 0)
        return depto;
    return conn.scalar(QStringLiteral("SELECT emp_ind FROM dbo.empresas WHERE emp_grupo = $1 ORDER BY emp_cod, emp_ind LIMIT 1"),
                       {grupo}).toInt();
}

void ReescreverHorasPlanilha(TWStringGrid& grid)
{
    static const QRegularExpression numero(QStringLiteral("^-?\\d+(,\\d+)?$"));
    grid.BeginUpdate();
    for (int r = 1; r < grid.RowCount(); ++r)
        for (int c = 8; c <= 19 && c < grid.ColCount(); ++c) {
            const QString t = grid.Cells(c, r).trimmed();
            if (t.isEmpty() || t.contains(u':') || !numero.match(t).hasMatch())
                continue;
            grid.setCells(c, r, PlanilhaTextoHora(QString(t).replace(u',', u'.').toDouble()));
        }
    grid.EndUpdate();
}

QVector<QStringList> LinhasDaGrade(const TWStringGrid& grid)
{
    QVector<QStringList> out;
    out.reserve(grid.RowCount());
    for (int r = 0; r < grid.RowCount(); ++r) {
        QStringList l;
        for (int c = 0; c < grid.ColCount(); ++c)
            l << grid.Cells(c, r);
        out << l;
    }
    return out;
}

TResultadoPlanilha ImportarFuncionariosPlanilha(PgConnection& conn, const QVector<QStringList>& linhas,
                                                  const TOpcoesImportacaoFuncionarios& o,
                                                  const TProgressoImportacao& progresso)
{
    TResultadoPlanilha result;
    QVariantList faixas;
    for (int f : o.Faixas)
        faixas << QStringLiteral("%1:00").arg(f);
    const int total = std::max(0, int(linhas.size()) - o.LinhaInicial);
    int row = -1;
    QString nome;
    try {
        PgTransaction tx(conn);
        for (row = std::max(0, o.LinhaInicial); row < linhas.size(); ++row) {
            const QStringList& l = linhas[row];
            nome = celula(l, 1);
            if (progresso)
                progresso(row - o.LinhaInicial + 1, total);
            const QString registro = celula(l, 0);
            if (registro.isEmpty())
                continue;
            const QString admissao = celula(l, 5);
            QVariantList p{o.Grupo, o.Empresa, o.IgnorarRepetidos ? 1 : 0, registro, nome, textoOuNulo(celula(l, 2)),
                           textoOuNulo(celula(l, 3)), textoOuNulo(celula(l, 4)),
                           admissao.isEmpty() ? QVariant() : QVariant(dataAdmissao(admissao)), celula(l, 6),
                           cracha(celula(l, 7), o.Hexadecimal)};
            for (int c = 8; c <= 19; ++c)
                p << textoOuNulo(celula(l, c));
            p << faixas;
            conn.exec(SqlFuncionario, p);
            ++result.Importadas;
        }
        tx.commit();
    } catch (const WError& e) {
        if (row < 0)
            throw;
        erroLinha(e.message(), row, nome);
    }
    return result;
}

TResultadoPlanilha ImportarBancoHorasPlanilha(PgConnection& conn, const QVector<QStringList>& linhas,
                                                const TOpcoesImportacaoBancoHoras& o,
                                                const TProgressoImportacao& progresso)
{
    if (!o.Data.isValid())
        throw WError(QStringLiteral("Informe a data do lançamento"));
    if (o.Descricao.trimmed().isEmpty())
        throw WError(QStringLiteral("Informe a descrição do lançamento"));
    TResultadoPlanilha result;
    const int total = std::max(0, int(linhas.size()) - o.LinhaInicial);
    int row = -1;
    QString nome;
    try {
        PgTransaction tx(conn);
        for (row = std::max(0, o.LinhaInicial); row < linhas.size(); ++row) {
            const QStringList& l = linhas[row];
            nome = celula(l, 2);
            if (progresso)
                progresso(row - o.LinhaInicial + 1, total);
            const QString registro = celula(l, 0), pis = celula(l, 1), valor = celula(l, 3);
            if (valor.isEmpty() || (registro.isEmpty() && pis.isEmpty()))
                continue;
            const int func = conn.scalar(SqlBancoHoras, {o.Grupo, o.Depto, textoOuNulo(registro), textoOuNulo(pis), o.Data,
                                                         valor, o.Descricao.trimmed()})
                                 .toInt();
            if (func > 0)
                ++result.Importadas;
            else
                result.NaoEncontradas << row + 1;
        }
        tx.commit();
    } catch (const WError& e) {
        if (row < 0)
            throw;
        erroLinha(e.message(), row, nome);
    }
    return result;
}
