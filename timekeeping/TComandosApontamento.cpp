#include "TComandosApontamento.h"

#include "ItemFuncionario.h"
#include "SqlHelpers.h"
#include "TDescDsrBracket.h"
#include "TWSessao.h"
#include "WErrors.h"

TComandosApontamento::TComandosApontamento(TWSessao& sessao) : m_sessao(sessao) {}

PgConnection& TComandosApontamento::conn() const
{
    PgConnection* c = m_sessao.Conexao();
    if (!c)
        throw WError(QStringLiteral("Sem conexão com o banco de dados."));
    return *c;
}

void TComandosApontamento::MarcarApontado(const TListaDiasApontamento& dias, bool apontado)
{
    PgConnection& conn = this->conn();
    QList<int> ids;
    for (const TDiaApontamento& d : dias)
        ids << d.Funcionario;
    EditarDiasFuncionarios(conn, ids, [&] {
        for (const TDiaApontamento& d : dias)
            conn.exec(QStringLiteral("UPDATE dbo.calculo SET cal_apontado = $1 WHERE cal_func = $2 AND cal_data = $3"),
                      {apontado ? 1 : 0, d.Funcionario, d.Data});
    });
}

void TComandosApontamento::ExcluirExpedienteAlternativo(const TListaFuncionarios& funcionarios,
                                                        const QList<QDate>& dias)
{
    PgConnection& conn = this->conn();
    TDescDsrBracket bracket(conn);
    const QList<int> ids = IdsFuncionarios(funcionarios);
    EditarDiasFuncionarios(conn, ids, [&] {
        for (const int func : ids) {
            for (const QDate& d : dias) {
                if (!d.isValid())
                    continue;
                conn.exec(QStringLiteral("DELETE FROM dbo.hmovel WHERE hrm_func = $1 AND hrm_data = $2"), {func, d});
                CriarApontamentoDia(conn, func, d);
            }
        }
    });
    bracket.close();
}

void TComandosApontamento::ExcluirJustificativas(const QList<int>& funcionarios, const QList<int>& justificativas)
{
    PgConnection& conn = this->conn();
    TDescDsrBracket bracket(conn);
    // the rows' own employees too, whatever the rows said
    const QList<int> todos =
        funcionarios + FuncionariosDasLinhas(conn, QStringLiteral("dbo.justificativas"), QStringLiteral("jus_ind"),
                                             QStringLiteral("jus_func"), justificativas);
    EditarDiasFuncionarios(conn, todos, [&] {
        for (int k : justificativas)  // one row per statement: the delete trigger recomputes each day
            DeleteRecord(conn, QStringLiteral("dbo.justificativas"), QStringLiteral("jus_ind"), k);
    });
    bracket.close();
}

void TComandosApontamento::AlterarJustificativaMarcacoes(const QList<int>& marcacoes, const QString& texto)
{
    PgConnection& conn = this->conn();
    // under the punches' employees' locks, which check the session's department
    EditarDiasFuncionarios(
        conn,
        FuncionariosDasLinhas(conn, QStringLiteral("dbo.marcacoes"), QStringLiteral("mrc_ind"),
                              QStringLiteral("mrc_func"), marcacoes),
        [&] {
            for (int k : marcacoes)
                conn.exec(QStringLiteral("UPDATE dbo.marcacoes SET mrc_obs = $1 WHERE mrc_ind = $2"), {texto, k});
        });
}

void TComandosApontamento::ExcluirObservacoes(const QList<int>& observacoes)
{
    PgConnection& conn = this->conn();
    EditarDiasFuncionarios(conn,
                           FuncionariosDasLinhas(conn, QStringLiteral("dbo.observacoes"), QStringLiteral("obs_ind"),
                                                 QStringLiteral("obs_func"), observacoes),
                           [&] {
                               for (int k : observacoes)
                                   DeleteRecord(conn, QStringLiteral("dbo.observacoes"), QStringLiteral("obs_ind"), k);
                           });
}

QDate TComandosApontamento::InicioBancoHoras() const
{
    const QDate inicio = m_sessao.DataAp1();
    return inicio.isValid() ? inicio : QDate(1899, 12, 30);
}

void TComandosApontamento::ApagarBancoHoras(const TListaFuncionarios& funcionarios, bool somenteAnteriores)
{
    PgConnection& conn = this->conn();
    const QDate inicio = InicioBancoHoras();
    EditarDiasFuncionarios(conn, IdsFuncionarios(funcionarios), [&] {
        for (const TItemFuncionario& item : funcionarios) {
            if (somenteAnteriores)
                conn.exec(QStringLiteral("DELETE FROM dbo.bcohoras WHERE bco_func = $1 AND bco_data < $2"),
                          {item.Id, inicio});
            else
                conn.exec(QStringLiteral("DELETE FROM dbo.bcohoras WHERE bco_func = $1"), {item.Id});
        }
    });
}

TResultadoProcessamento TComandosApontamento::Reprocessar(const TListaFuncionarios& funcionarios)
{
    return ProcessarApontamento(m_sessao, {}, 0, &funcionarios);
}

TResumoResultados TComandosApontamento::ResumoResultados(int funcionario) const
{
    const PgResult r = conn().exec(QStringLiteral("SELECT extras, descontos, faltas FROM dbo.resultados_resumo(p_func "
                                                  "=> $1, p_datainicial => $2, p_datafinal => $3)"),
                                   {funcionario, m_sessao.DataAp1(), m_sessao.DataAp2()});
    TResumoResultados out;
    if (!r.isEmpty()) {
        out.Extras = r.value(0, 0).toString().trimmed();
        out.Descontos = r.value(0, 1).toString().trimmed();
        out.Faltas = r.value(0, 2).toString().trimmed();
    }
    return out;
}
