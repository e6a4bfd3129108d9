#include "BancoHoras.h"

#include "Apontamento.h"
#include "PgConnection.h"
#include "TDescDsrBracket.h"
#include "TWSessao.h"
#include "WErrors.h"

namespace {

PgConnection& conexao(const TWSessao& sessao)
{
    PgConnection* c = sessao.Conexao();
    if (!c)
        throw WError(QStringLiteral("Sem conexão com o banco de dados."));
    return *c;
}

QVariant usuario(const TWSessao& sessao) { return sessao.Usuario() > 0 ? QVariant(sessao.Usuario()) : QVariant(); }

}  // namespace

QString TotalCalculoDia(PgConnection& conn, int funcionario, const QDate& dia, int status)
{
    QString coluna;
    switch (status) {
    case BCO_EXTD_MANUAL:
        coluna = QStringLiteral("cal_extra");
        break;
    case BCO_EXTN_MANUAL:
        coluna = QStringLiteral("cal_extran");
        break;
    case BCO_EXTF_MANUAL:
        coluna = QStringLiteral("cal_extraf");
        break;
    case BCO_EXTNF_MANUAL:
        coluna = QStringLiteral("cal_extranf");
        break;
    case BCO_FALTA_MANUAL:
    case BCO_DESC_MANUAL:
        coluna = QStringLiteral("cal_desconto");
        break;
    default:
        return QStringLiteral("0:00");
    }
    const QString statuses = status == BCO_FALTA_MANUAL || status == BCO_DESC_MANUAL
                                 ? QStringLiteral("%1, %2").arg(BCO_FALTA_MANUAL).arg(BCO_DESC_MANUAL)
                                 : QString::number(status);
    return conn
        .scalar(
            QStringLiteral(
                "SELECT dbo.fn_minutetohourlong(coalesce((SELECT dbo.sdt_minutes(%1) FROM dbo.calculo "
                "WHERE cal_func = $1 AND cal_data = $2), 0) + coalesce((SELECT "
                "sum(abs(dbo.fn_hourlongtominute(bco_valor))) "
                "FROM dbo.bcohoras WHERE bco_func = $1 AND bco_data::date = $2 AND bco_status IN (%2)), 0)::bigint)")
                .arg(coluna, statuses),
            {funcionario, dia})
        .toString();
}

int LancarBancoHoras(TWSessao& sessao, int funcionario, const QDate& dia, const QString& valor, int status,
                     const QString& descricao)
{
    PgConnection& conn = conexao(sessao);
    int key = 0;
    TDescDsrBracket bracket(conn);
    EditarDiasFuncionarios(conn, {funcionario}, [&] {
        key = conn.scalar(QStringLiteral(
                              "SELECT dbo.bancohoras_manual(p_func => $1, p_data => $2, p_valor => $3, p_status => $4, "
                              "p_descricao => $5, p_usuario => $6)"),
                          {funcionario, dia, valor, status, descricao, usuario(sessao)})
                  .toInt();
    });
    bracket.close();
    return key;
}

int LancarTudoBancoHoras(TWSessao& sessao, const QList<int>& funcionarios, const QList<QDate>& dias)
{
    PgConnection& conn = conexao(sessao);
    int n = 0;
    TDescDsrBracket bracket(conn);
    EditarDiasFuncionarios(conn, funcionarios, [&] {
        n = 0;
        for (const int f : funcionarios)
            for (const QDate& d : dias)
                n += conn.scalar(QStringLiteral("SELECT dbo.bancohoras_manual_lancar_tudo(p_func => $1, p_data => $2, "
                                                "p_extras => 1, p_descontos => 1, p_usuario => $3)"),
                                 {f, d, usuario(sessao)})
                         .toInt();
    });
    bracket.close();
    return n;
}

void DesconsiderarBancoHorasAutomatico(TWSessao& sessao, const QList<int>& funcionarios, const QList<QDate>& dias)
{
    PgConnection& conn = conexao(sessao);
    TDescDsrBracket bracket(conn);
    EditarDiasFuncionarios(conn, funcionarios, [&] {
        for (const int f : funcionarios)
            for (const QDate& d : dias)
                conn.exec(QStringLiteral("SELECT dbo.bancohoras_desconsiderar_automatico(p_func => $1, p_data => $2)"),
                          {f, d});
    });
    bracket.close();
}

int ExcluirLancamentosBanco(TWSessao& sessao, const QList<int>& lancamentos)
{
    PgConnection& conn = conexao(sessao);
    struct Linha {
        int func, status;
        QDate dia;
    };
    QList<Linha> linhas;
    QList<int> funcionarios;
    for (const int k : lancamentos) {
        const PgResult r =
            conn.exec(QStringLiteral("SELECT bco_func, bco_status, bco_data::date FROM dbo.bcohoras WHERE bco_ind = $1 "
                                     "AND (dbo.tk_bco_sem_dia(bco_status) OR dbo.tk_bco_manual(bco_status))"),
                      {k});
        if (r.isEmpty())
            continue;  // an automatic entry (or one gone meanwhile) stays
        linhas.append({r.value(0, 0).toInt(), r.value(0, 1).toInt(), r.value(0, 2).toDate()});
        funcionarios << r.value(0, 0).toInt();
    }
    int n = 0;
    TDescDsrBracket bracket(conn);
    EditarDiasFuncionarios(conn, funcionarios, [&] {
        n = 0;
        for (const int k : lancamentos)
            n += conn.exec(QStringLiteral("DELETE FROM dbo.bcohoras WHERE bco_ind = $1 "
                                          "AND (dbo.tk_bco_sem_dia(bco_status) OR dbo.tk_bco_manual(bco_status))"),
                           {k})
                     .affectedRows();
        // the day gets back the overtime or discount that the entry had taken off
        for (const Linha& l : linhas)
            if (BcoManual(l.status))
                conn.exec(QStringLiteral("SELECT dbo.calcular_apontamento($1, $2, $2)"), {l.func, l.dia});
    });
    bracket.close();
    return n;
}

void EditarDescricaoLancamento(PgConnection& conn, int lancamento, const QString& descricao)
{
    conn.exec(QStringLiteral(
                  "UPDATE dbo.bcohoras SET bco_descricao = left($1, 80), bco_descricao_edit = 1 WHERE bco_ind = $2"),
              {descricao, lancamento});
}

QString SaldoBancoHoras(PgConnection& conn, int funcionario, const QDate& dia)
{
    return conn
        .scalar(QStringLiteral(
                    "SELECT dbo.fn_minutetohourlong(coalesce(sum(dbo.fn_hourlongtominute(bco_valor)), 0)::bigint) "
                    "FROM dbo.bcohoras WHERE bco_func = $1 AND bco_data::date <= $2"),
                {funcionario, dia})
        .toString();
}

void LancarSaldoFolha(TWSessao& sessao, int funcionario, const QDate& dataLancamento, const QString& valor,
                      bool saldoCredor, int evento, const QString& descricao)
{
    PgConnection& conn = conexao(sessao);
    const QDate periodo = sessao.DataAp1().isValid() ? sessao.DataAp1() : dataLancamento;
    PgTransaction t(conn);
    conn.exec(QStringLiteral("INSERT INTO dbo.bcohoras (bco_func, bco_data, bco_valor, bco_status, bco_descricao, "
                             "bco_usuario, bco_obs_data) "
                             "VALUES ($1, $2, $3, $4, left($5, 80), $6, date_trunc('minute', localtimestamp))"),
              {funcionario, dataLancamento, saldoCredor ? QStringLiteral("-") + valor : valor,
               saldoCredor ? BCO_AVULSO_CREDITO : BCO_AVULSO_DEBITO, descricao, usuario(sessao)});
    conn.exec(QStringLiteral("INSERT INTO dbo.variaveis (var_func, var_evento, var_hora, var_mes, var_ano, "
                             "var_lancadopor, var_lancadoem) "
                             "VALUES ($1, $2, $3, $4, $5, $6, date_trunc('minute', localtimestamp))"),
              {funcionario, evento > 0 ? QVariant(evento) : QVariant(), valor, periodo.month(), periodo.year(),
               sessao.Usuario()});
    t.commit();
}
