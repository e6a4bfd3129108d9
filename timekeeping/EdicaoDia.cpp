#include "EdicaoDia.h"

#include "Apontamento.h"
#include "PgConnection.h"
#include "SqlHelpers.h"
#include "TDescDsrBracket.h"
#include "TWSessao.h"
#include "WErrors.h"

namespace {
// A base-day time (1900-01-01, or 1900-01-02 after midnight) placed on the day.
QDateTime naData(const QDate& dia, const PgValue& v)
{
    if (v.isNull())
        return {};
    const QDateTime t = v.toDateTime();
    const qint64 dias = QDate(1900, 1, 1).daysTo(t.date());
    return QDateTime(dia.addDays(dias), t.time());
}
}  // namespace

TEdicaoDia::TEdicaoDia(TWSessao& sessao) : m_sessao(sessao) {}

PgConnection& TEdicaoDia::conn() const
{
    PgConnection* c = m_sessao.Conexao();
    if (!c)
        throw WError(QStringLiteral("Sem conexão com o banco de dados."));
    return *c;
}

TDiaMarcacoes TEdicaoDia::LerDia(int funcionario, const QDate& dia) const
{
    const PgResult r = conn().exec(
        QStringLiteral("SELECT a.apo_marcacao1, a.apo_marcacao2, a.apo_marcacao3, a.apo_marcacao4, a.apo_marcacao5, "
                       "a.apo_marcacao6, a.apo_marcacao7, a.apo_marcacao8, a.apo_ocorrencia1, a.apo_ocorrencia2, "
                       "a.apo_ocorrencia3, a.apo_ocorrencia4, a.apo_ocorrencia5, a.apo_ocorrencia6, a.apo_ocorrencia7, "
                       "a.apo_ocorrencia8, coalesce(e.int_intervalo_auto, 0), e.int_hora2, e.int_hora3, "
                       "coalesce(e.int_periodo_unico, 0), coalesce(e.int_tipotempo, '') = 'V' OR a.apo_hv IS NOT NULL, "
                       "EXISTS (SELECT 1 FROM dbo.calculo c WHERE c.cal_func = a.apo_func AND c.cal_data = a.apo_data "
                       "        AND c.cal_apontado = 1), "
                       "CASE WHEN coalesce(a.apo_h, 0) <= 0 "
                       "  THEN coalesce(nullif(dbo.fn_get_codigo_expediente(a.apo_h), '') || ', sem expediente', "
                       "                'dia sem expediente') "
                       "       || ': nada pode ser incluído; para que a marcação conte, ' "
                       "       || dbo.tk_texto_dia_sem_expediente() END "
                       "FROM dbo.aponta a LEFT JOIN dbo.expedientes e ON e.int_ind = a.apo_h "
                       "WHERE a.apo_func = $1 AND a.apo_data = $2"),
        {funcionario, dia});
    TDiaMarcacoes d;
    if (r.isEmpty())
        return d;
    d.Existe = true;
    for (int i = 0; i < 8; ++i) {
        d.Marcacao[i] = r.value(0, i).toDateTime();
        d.Ocorrencia[i] = r.value(0, 8 + i).toString().trimmed();
    }
    d.IntervaloAutomatico = r.value(0, 16).toInt() == 1;
    d.Hora2 = naData(dia, r.value(0, 17));
    d.Hora3 = naData(dia, r.value(0, 18));
    d.PeriodoUnico = r.value(0, 19).toInt() == 1;
    d.Variavel = r.value(0, 20).toBool();
    d.Fechado = r.value(0, 21).toBool();
    d.SemExpediente = r.value(0, 22).toString();
    return d;
}

std::array<QDateTime, 4> TEdicaoDia::HorariosExpediente(int funcionario, const QDate& dia) const
{
    // the day's schedule as the day builder resolves it; a day code (no schedule) gives nothing
    const PgResult r = conn().exec(
        QStringLiteral("SELECT e.int_hora1, e.int_hora2, e.int_hora3, e.int_hora4, coalesce(e.int_intervalo_auto, 0), "
                       "coalesce(e.int_periodo_unico, 0) FROM dbo.expedientes e "
                       "WHERE e.int_ind = (SELECT x.ret FROM dbo.expediente_dia($1, $2) x)"),
        {funcionario, dia});
    std::array<QDateTime, 4> out;
    if (r.isEmpty())
        return out;
    const bool automatico = r.value(0, 4).toInt() == 1;
    const bool unico = r.value(0, 5).toInt() == 1;
    out[0] = naData(dia, r.value(0, 0));
    if (unico) {
        out[1] = naData(dia, r.value(0, 1));
        return out;
    }
    if (!automatico) {
        out[1] = naData(dia, r.value(0, 1));
        out[2] = naData(dia, r.value(0, 2));
    }
    out[3] = naData(dia, r.value(0, 3));
    return out;
}

void TEdicaoDia::Digitar(int funcionario, const QDate& dia, const QList<TMarcacaoDigitada>& marcacoes)
{
    if (marcacoes.isEmpty())
        return;
    PgConnection& conn = this->conn();
    TDescDsrBracket bracket(conn);
    EditarDiasFuncionarios(conn, {funcionario}, [&] {
        for (const TMarcacaoDigitada& m : marcacoes)
            conn.exec(QStringLiteral("SELECT dbo.marcacao_digitar(p_func => $1, p_data => $2, p_marcacao => $3, "
                                     "p_marcacao_index => $4, p_usuario => $5, p_obs => $6)"),
                      {funcionario, dia, m.Momento, m.Slot, m_sessao.Usuario(), m.Motivo});
    });
    bracket.close();
}

void TEdicaoDia::Desconsiderar(int funcionario, const QDate& dia, const QList<TMarcacaoDesconsiderada>& marcacoes)
{
    if (marcacoes.isEmpty())
        return;
    PgConnection& conn = this->conn();
    TDescDsrBracket bracket(conn);
    EditarDiasFuncionarios(conn, {funcionario}, [&] {
        for (const TMarcacaoDesconsiderada& m : marcacoes)
            conn.exec(QStringLiteral("SELECT dbo.marcacao_desconsiderar(p_func => $1, p_data => $2, p_marcacao => $3, "
                                     "p_marcacao_index => $4, p_usuario => $5, p_obs => $6)"),
                      {funcionario, dia, m.Momento, m.Slot, m_sessao.Usuario(), m.Motivo});
        CriarApontamentoDia(conn, funcionario, dia);
    });
    bracket.close();
}

int TEdicaoDia::DesconsiderarExtras(const QList<int>& funcionarios, const QList<QDate>& dias, const QString& motivo)
{
    PgConnection& conn = this->conn();
    int n = 0;
    TDescDsrBracket bracket(conn);
    EditarDiasFuncionarios(conn, funcionarios, [&] {
        n = 0;
        for (const int f : funcionarios)
            for (const QDate& d : dias)
                if (d.isValid())
                    n += conn.scalar(QStringLiteral("SELECT dbo.extras_desconsiderar(p_func => $1, p_data => $2, "
                                                    "p_usuario => $3, p_motivo => $4)"),
                                     {f, d, m_sessao.Usuario(), motivo})
                             .toInt();
    });
    bracket.close();
    return n;
}

void TEdicaoDia::GravarObservacoes(const QList<int>& funcionarios, const QList<QDate>& dias, const QString& texto)
{
    PgConnection& conn = this->conn();
    // under the employees' locks: two workstations never add the same employee-day twice
    EditarDiasFuncionarios(conn, funcionarios, [&] {
        for (const int f : funcionarios)
            for (const QDate& d : dias) {
                if (!d.isValid())
                    continue;
                const PgResult r = conn.exec(QStringLiteral("UPDATE dbo.observacoes SET obs_descricao = $3 "
                                                            "WHERE obs_func = $1 AND obs_data = $2 RETURNING obs_ind"),
                                             {f, d, texto});
                if (r.isEmpty())
                    conn.exec(
                        QStringLiteral(
                            "INSERT INTO dbo.observacoes (obs_func, obs_data, obs_descricao) VALUES ($1, $2, $3)"),
                        {f, d, texto});
            }
    });
}

void TEdicaoDia::AlterarObservacao(int observacao, const QString& texto)
{
    PgConnection& conn = this->conn();
    // under the employee's lock, which checks the session's department
    EditarDiasFuncionarios(conn,
                           FuncionariosDasLinhas(conn, QStringLiteral("dbo.observacoes"), QStringLiteral("obs_ind"),
                                                 QStringLiteral("obs_func"), {observacao}),
                           [&] {
                               conn.exec(
                                   QStringLiteral("UPDATE dbo.observacoes SET obs_descricao = $2 WHERE obs_ind = $1"),
                                   {observacao, texto});
                           });
}

QList<int> TEdicaoDia::Reconsiderar(const QList<int>& marcacoes, bool somenteDesconsideradas)
{
    PgConnection& conn = this->conn();
    QList<int> funcionarios;
    if (marcacoes.isEmpty())
        return funcionarios;
    QVariantList chaves;
    for (int k : marcacoes)
        chaves << k;
    const PgArray lista(PgArray::Integer, chaves);
    // the employees of the punches, those without one found again by badge or PIS
    const PgResult r = conn.exec(
        QStringLiteral("SELECT DISTINCT coalesce(m.mrc_func, CASE WHEN m.mrc_cracha IS NOT NULL "
                       "  THEN dbo.fn_funcionario_cracha(m.mrc_grupo, m.mrc_cracha, m.mrc_datahora::date::timestamp) "
                       "  ELSE dbo.fn_funcionario_pis(m.mrc_grupo, m.mrc_pis, m.mrc_datahora::date::timestamp) END) "
                       "FROM dbo.marcacoes m WHERE m.mrc_ind = ANY ($1::integer[]) "
                       "AND ($2 = 0 OR m.mrc_status = dbo.tk_mrc_desconsiderada())"),
        {lista, somenteDesconsideradas ? 1 : 0});
    for (int i = 0; i < r.rowCount(); ++i)
        if (r.value(i, 0).toInt() > 0)
            funcionarios << r.value(i, 0).toInt();
    const QDate d1 = m_sessao.DataAp1(), d2 = m_sessao.DataAp2();
    TDescDsrBracket bracket(conn);
    EditarDiasFuncionarios(conn, funcionarios, [&] {
        // to be filed again by band (0), the slot a person gave it cleared; a badge or PIS that
        // nobody holds yet stays as it was (4, 8): no build would ever take it
        conn.exec(QStringLiteral(
                      "UPDATE dbo.marcacoes m SET mrc_status = CASE "
                      "  WHEN q.func IS NOT NULL THEN dbo.tk_mrc_a_arquivar() "
                      "  WHEN m.mrc_cracha IS NOT NULL THEN dbo.tk_mrc_cracha_invalido() "
                      "  ELSE dbo.tk_mrc_pis_invalido() END, "
                      "mrc_marc_index = 0, mrc_index_forcado = 0, mrc_func = q.func "
                      "FROM (SELECT x.mrc_ind, coalesce(x.mrc_func, nullif(CASE WHEN x.mrc_cracha IS NOT NULL "
                      "  THEN dbo.fn_funcionario_cracha(x.mrc_grupo, x.mrc_cracha, x.mrc_datahora::date::timestamp) "
                      "  WHEN x.mrc_pis IS NOT NULL "
                      "  THEN dbo.fn_funcionario_pis(x.mrc_grupo, x.mrc_pis, x.mrc_datahora::date::timestamp) END, "
                      "  -1)) AS func FROM dbo.marcacoes x WHERE x.mrc_ind = ANY ($1::integer[])) q "
                      "WHERE m.mrc_ind = q.mrc_ind AND ($2 = 0 OR m.mrc_status = dbo.tk_mrc_desconsiderada())"),
                  {lista, somenteDesconsideradas ? 1 : 0});
        if (d1.isValid())
            for (int f : funcionarios)
                conn.callProc(
                    QStringLiteral("criar_apontamento"),
                    {{QStringLiteral("P_FUNC"), f}, {QStringLiteral("P_DATA1"), d1}, {QStringLiteral("P_DATA2"), d2}});
    });
    bracket.close();
    return funcionarios;
}

QList<TMarcacaoFora> TEdicaoDia::ForaDoApontamento(const QList<int>& marcacoes) const
{
    QVariantList chaves;
    for (int k : marcacoes)
        chaves << k;
    const PgResult r =
        conn().exec(QStringLiteral("SELECT to_char(m.mrc_datahora, 'DD/MM/YYYY HH24:MI') || ' ' || "
                                   "coalesce(rtrim(f.func_nome), 'Inválido') || ': ' || w.r_motivo, w.r_tipo "
                                   "FROM dbo.marcacoes m LEFT JOIN dbo.funcionarios f ON f.func_ind = m.mrc_func "
                                   "CROSS JOIN LATERAL dbo.fn_marcacao_motivo_fora(m.mrc_ind) w "
                                   "WHERE m.mrc_ind = ANY ($1::integer[]) AND w.r_motivo IS NOT NULL "
                                   "ORDER BY m.mrc_datahora, m.mrc_ind"),
                    {PgArray(PgArray::Integer, chaves)});
    QList<TMarcacaoFora> out;
    for (int i = 0; i < r.rowCount(); ++i)
        out << TMarcacaoFora{r.value(i, 0).toString(), r.value(i, 1).toString()};
    return out;
}

int TEdicaoDia::ExcluirDigitadas(const QList<int>& marcacoes)
{
    PgConnection& conn = this->conn();
    QVariantList chaves;
    for (int k : marcacoes)
        chaves << k;
    const PgArray lista(PgArray::Integer, chaves);
    const QString digitadas = QStringLiteral("m.mrc_ind = ANY ($1::integer[]) "
                                             "AND m.mrc_cracha IS NULL AND m.mrc_pis IS NULL");
    // every punch's employee is locked (and so checked), a punch in no day as well
    const PgResult r = conn.exec(QStringLiteral("SELECT DISTINCT m.mrc_func, m.mrc_dataap::date FROM dbo.marcacoes m "
                                                "WHERE ") +
                                     digitadas + QStringLiteral(" AND m.mrc_func IS NOT NULL"),
                                 {lista});
    QList<int> funcionarios;
    QList<std::pair<int, QDate>> dias;
    for (int i = 0; i < r.rowCount(); ++i) {
        funcionarios << r.value(i, 0).toInt();
        if (!r.value(i, 1).isNull())
            dias << std::pair{r.value(i, 0).toInt(), r.value(i, 1).toDate()};
    }
    int n = 0;
    TDescDsrBracket bracket(conn);
    EditarDiasFuncionarios(conn, funcionarios, [&] {
        n = int(conn.exec(QStringLiteral("DELETE FROM dbo.marcacoes m WHERE ") + digitadas, {lista}).affectedRows());
        for (const auto& [f, d] : dias)
            CriarApontamentoDia(conn, f, d);
    });
    bracket.close();
    return n;
}

int TEdicaoDia::PreencherMarcacoesAutomaticas(const QList<int>& funcionarios, const QList<QDate>& dias,
                                              const QString& observacao)
{
    PgConnection& conn = this->conn();
    int n = 0;
    TDescDsrBracket bracket(conn);
    EditarDiasFuncionarios(conn, funcionarios, [&] {
        n = 0;
        for (const int f : funcionarios) {
            QString obs = observacao.trimmed();
            if (obs.isEmpty())
                obs = conn.scalar(QStringLiteral(
                                      "SELECT rtrim(p.par_mrc_automatica) FROM dbo.parametros p "
                                      "JOIN dbo.funcionarios f ON f.func_tabparam = p.par_ind WHERE f.func_ind = $1"),
                                  {f})
                          .toString()
                          .trimmed();
            if (obs.isEmpty())
                obs = QStringLiteral("PREENCHIMENTO AUTOMÁTICO");
            for (const QDate& d : dias) {
                const TDiaMarcacoes dia = LerDia(f, d);
                if (!dia.Existe || dia.Fechado)
                    continue;
                const std::array<QDateTime, 4> h = HorariosExpediente(f, d);
                for (int i = 0; i < 4; ++i) {
                    if (!h[i].isValid() || dia.Marcacao[i].isValid())
                        continue;
                    conn.exec(
                        QStringLiteral("SELECT dbo.marcacao_digitar(p_func => $1, p_data => $2, p_marcacao => $3, "
                                       "p_marcacao_index => $4, p_usuario => $5, p_obs => $6)"),
                        {f, d, h[i], i + 1, m_sessao.Usuario(), obs});
                    ++n;
                }
                conn.exec(QStringLiteral("SELECT dbo.calcular_apontamento(p_func => $1, p_data1 => $2, p_data2 => $2)"),
                          {f, d});
            }
        }
    });
    bracket.close();
    return n;
}

void TEdicaoDia::MoverMarcacoes(const QList<int>& marcacoes, int novoFuncionario, bool recalcular)
{
    PgConnection& conn = this->conn();
    if (marcacoes.isEmpty() || novoFuncionario <= 0)
        return;
    QVariantList chaves;
    for (int k : marcacoes)
        chaves << k;
    const PgArray lista(PgArray::Integer, chaves);
    const PgResult r = conn.exec(QStringLiteral("SELECT DISTINCT mrc_func FROM dbo.marcacoes "
                                                "WHERE mrc_ind = ANY ($1::integer[]) AND mrc_func IS NOT NULL"),
                                 {lista});
    QList<int> antigos;
    for (int i = 0; i < r.rowCount(); ++i)
        antigos << r.value(i, 0).toInt();
    QList<int> todos = antigos;
    todos << novoFuncionario;
    const QDate d1 = m_sessao.DataAp1(), d2 = m_sessao.DataAp2();
    TDescDsrBracket bracket(conn);
    EditarDiasFuncionarios(conn, todos, [&] {
        for (int k : marcacoes) {
            // a slot a person gave the punch was the other employee's
            conn.exec(QStringLiteral("UPDATE dbo.marcacoes SET mrc_func = $1, mrc_status = dbo.tk_mrc_a_arquivar(), "
                                     "mrc_index_forcado = 0 WHERE mrc_ind = $2"),
                      {novoFuncionario, k});
            if (recalcular)
                conn.exec(QStringLiteral("SELECT * FROM dbo.importar_marcacao(p_mrc_ind => $1)"), {k});
        }
        if (recalcular && d1.isValid())
            for (int f : todos)
                conn.callProc(
                    QStringLiteral("criar_apontamento"),
                    {{QStringLiteral("P_FUNC"), f}, {QStringLiteral("P_DATA1"), d1}, {QStringLiteral("P_DATA2"), d2}});
    });
    bracket.close();
}
