#include "CadastroFuncionarios.h"

#include "ItemFuncionario.h"
#include "PgConnection.h"
#include "SqlHelpers.h"
#include "TWComboBox.h"
#include "TWSessao.h"
#include "WDialogs.h"
#include "WErrors.h"

#include <QMap>

#include <limits>

QString ProximoRegistro(PgConnection& conn, int grupo)
{
    const PgValue v = conn.scalar(QStringLiteral("SELECT max(CAST(btrim(func_reg) AS numeric)) FROM dbo.funcionarios "
                                                 "INNER JOIN dbo.empresas ON emp_ind = func_empresa "
                                                 "WHERE emp_grupo = $1 AND btrim(func_reg) ~ '^[0-9]{1,15}$'"),
                                  {grupo});
    if (v.isNull())
        return QStringLiteral("1");
    return conn.scalar(QStringLiteral("SELECT ($1::numeric + 1)::text"), {v.toString()}).toString();
}

QString PisNormalizado(PgConnection& conn, const QString& pis)
{
    return conn.scalar(QStringLiteral("SELECT dbo.fn_pis_trim($1)"), {pis}).toString();
}

QString MensagemPisEmUso(PgConnection& conn, const QString& pis)
{
    // An active holder is named before a deleted one.
    PgResult r = conn.exec(QStringLiteral("SELECT func_marcado_exclusao FROM dbo.funcionarios "
                                          "WHERE dbo.fn_pis_trim(func_pis) = dbo.fn_pis_trim($1) "
                                          "ORDER BY func_marcado_exclusao LIMIT 1"),
                           {pis});
    if (r.isEmpty())
        return {};
    const QString quoted = QLatin1Char('\'') + pis + QLatin1Char('\'');
    if (r.value(0, 0).toInt() == 1)
        return QStringLiteral("O Pis ") + quoted +
               QStringLiteral(" já está sendo usado por um funcionário excluído.\r\rVerifique no menu "
                              "Empresa/Funcionário Excluídos");
    return QStringLiteral("O Pis ") + quoted +
           QStringLiteral(" já está sendo usado por outro funcionário.\r\rVerifique no menu Tabelas/Relação de Pis");
}

bool DepartamentoPermitido(PgConnection& conn, int departamento, int departamentoUsuario)
{
    if (departamentoUsuario <= 0)
        return true;
    return conn.scalar(QStringLiteral("SELECT dbo.fn_departamentopertencente($1, $2)"),
                       {departamento, departamentoUsuario})
               .toInt() == 1;
}

void VerificarFuncionariosPermitidos(PgConnection& conn, int departamentoUsuario, const QList<int>& funcionarios)
{
    if (departamentoUsuario <= 0 || funcionarios.isEmpty())
        return;
    QVariantList chaves;
    for (int f : funcionarios)
        chaves << f;
    if (conn.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM dbo.funcionarios WHERE func_ind = ANY($1::integer[]) "
                                   "AND dbo.fn_departamentopertencente(func_empresa, $2) IS DISTINCT FROM 1)"),
                    {PgArray(PgArray::Integer, chaves), departamentoUsuario})
            .toBool())
        ShowError(QStringLiteral("Departamento não permitido"));
}

void FecharCrachasNaDemissao(PgConnection& conn, int funcionario)
{
    conn.exec(QStringLiteral("UPDATE dbo.crachas c SET cra_datafinal = f.func_dt_dem FROM dbo.funcionarios f "
                             "WHERE f.func_ind = $1 AND c.cra_func = f.func_ind AND f.func_dt_dem IS NOT NULL "
                             "AND (c.cra_datafinal IS NULL OR c.cra_datafinal > f.func_dt_dem) "
                             "AND c.cra_datainicial <= f.func_dt_dem"),
              {funcionario});
}

namespace {
// The keys as one integer[] parameter.
QVariant listaChaves(const QList<int>& chaves)
{
    QVariantList v;
    for (int k : chaves)
        v << k;
    return PgArray(PgArray::Integer, v);
}
}  // namespace

bool GravarDemissoes(TWSessao& sessao, const QList<int>& funcionarios, const std::function<void()>& gravar)
{
    PgConnection* conn = sessao.Conexao();
    if (!conn)
        throw WError(QStringLiteral("Sem conexão com o banco de dados."));
    // the rows held from before the write to the commit: nobody changes the dates in between (no
    // key lock, so the punches filed for them meanwhile do not wait)
    const auto datas = [&] {
        QMap<int, QDate> out;
        const PgResult r = conn->exec(QStringLiteral("SELECT func_ind, func_dt_dem::date FROM dbo.funcionarios "
                                                     "WHERE func_ind = ANY($1::integer[]) FOR NO KEY UPDATE"),
                                      {listaChaves(funcionarios)});
        for (int i = 0; i < r.rowCount(); ++i)
            out.insert(r.value(i, 0).toInt(), r.value(i, 1).toDate());
        return out;
    };
    PgTransaction t(*conn);
    const QMap<int, QDate> antes = datas();
    gravar();
    const QMap<int, QDate> depois = datas();
    // a dismissal keeps its own day; its undoing gives back the days after the old one
    QMap<QDate, TListaFuncionarios> desde;
    for (auto it = depois.cbegin(); it != depois.cend(); ++it) {
        const QDate de = antes.value(it.key()), para = it.value();
        if (de == para)
            continue;
        TItemFuncionario item;
        item.Id = it.key();
        desde[(!de.isValid() || (para.isValid() && para < de) ? para : de).addDays(1)] << item;
    }
    for (auto it = desde.cbegin(); it != desde.cend(); ++it)
        sessao.Abrir(
            QStringLiteral("ReconstruirDiasDemissao"),
            {{QStringLiteral("funcionarios"), QVariant::fromValue(it.value())}, {QStringLiteral("dia"), it.key()}});
    t.commit();
    return !desde.isEmpty();
}

bool DefinirDemissao(TWSessao& sessao, const QList<int>& funcionarios, const QDate& data)
{
    if (funcionarios.isEmpty())
        return false;
    return GravarDemissoes(sessao, funcionarios, [&] {
        sessao.Conexao()->exec(QStringLiteral("UPDATE dbo.funcionarios SET func_dt_dem = $1::timestamp "
                                              "WHERE func_ind = ANY($2::integer[])"),
                               {data.isValid() ? QVariant(data) : QVariant(), listaChaves(funcionarios)});
    });
}

void ExcluirFuncionariosDefinitivamente(PgConnection& conn, const QList<int>& funcionarios)
{
    if (funcionarios.isEmpty())
        return;
    // Every table that holds rows of an employee, children before the employee. Badges, schedule
    // assignments and movable schedules go with the employee's delete trigger, vacations, rotation
    // assignments and terminal links by their cascading keys; the rest is deleted here, also the
    // tables whose key to the employee would refuse the delete (fingerprints, memos).
    static const char* const tabelas[][2] = {
        {"dbo.aponta", "apo_func"},
        {"dbo.apontaimpressao", "apoi_func"},
        {"dbo.acidentes", "aci_func"},
        {"dbo.afastamentos", "afa_func"},
        {"dbo.alteracoes", "alt_func"},
        {"dbo.bcohoras", "bco_func"},
        {"dbo.bcohorasdesconsiderados", "bcod_func"},
        {"dbo.calculo", "cal_func"},
        {"dbo.justificativas", "jus_func"},
        {"dbo.justificativaspedidos", "jusped_func"},
        {"dbo.marcacoes", "mrc_func"},
        {"dbo.preaponta", "papo_func"},
        {"dbo.registro", "reg_func"},
        {"dbo.variaveis", "var_func"},
        {"dbo.observacoes", "obs_func"},
        {"dbo.marcacoestemp", "mrct_func"},
        {"dbo.biometrias", "bio_func"},
        {"dbo.memorandos", "memo_func"},
        {"dbo.emails", "email_funcionario"},
        {"dbo.funcionarios", "func_ind"},
    };
    const QVariant chaves = listaChaves(funcionarios);
    PgTransaction tx(conn);
    for (const auto& t : tabelas)
        conn.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ANY($1::integer[])")
                      .arg(QLatin1String(t[0]), QLatin1String(t[1])),
                  {chaves});
    tx.commit();
}

void CarregarComboFuncionariosGrupo(PgConnection& conn, int grupo, int departamentoUsuario, const QDate& dataAp1,
                                    bool semCracha, TWComboBox* combo)
{
    QVariantList params{grupo, dataAp1.isValid() ? QVariant(dataAp1) : QVariant()};
    QString sql = QStringLiteral(
        "SELECT func_ind, rtrim(func_nome) FROM dbo.funcionarios INNER JOIN dbo.empresas ON emp_ind = func_empresa "
        "WHERE emp_grupo = $1 AND (func_dt_dem IS NULL OR $2::timestamp IS NULL OR func_dt_dem >= $2::timestamp) ");
    if (semCracha)
        sql += QStringLiteral(
            "AND func_marcado_exclusao = 0 AND NOT EXISTS (SELECT 1 FROM dbo.crachas WHERE cra_func = func_ind) ");
    if (departamentoUsuario > 0) {
        params << departamentoUsuario;
        sql += QStringLiteral("AND dbo.fn_departamentopertencente(func_empresa, $3) = 1 ");
    }
    sql += QStringLiteral("ORDER BY func_nome");
    combo->clearItems();
    combo->fillFromSql(conn, sql, params);
}

bool LerNumeroCracha(const QString& texto, bool hexadecimal, qint64& numero)
{
    const QString t = texto.trimmed();
    if (t.isEmpty() || t.startsWith(u'-') || t.startsWith(u'+'))
        return false;
    bool ok = false;
    const qulonglong n = t.toULongLong(&ok, hexadecimal ? 16 : 10);
    if (!ok || n > qulonglong(std::numeric_limits<qint64>::max()))
        return false;
    numero = qint64(n);
    return true;
}
