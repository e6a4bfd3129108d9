// The login's department as the server's session knows it, on the day-computation company: a
// department "Loja" below "Empresa", a clerk bound to Loja, Ana (1001) in Empresa and Carla in Loja.
// Every stored function that takes an employee and writes, found in the catalogue, refuses Ana to the
// clerk's session before it writes anything; the jobs over the whole group and the readers are
// declared in one list, each with why.
#include "TestDatabase.h"

#include "Passwords.h"
#include "TWLogin.h"
#include "WErrors.h"

#include <QFile>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <optional>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

constexpr int Grupo = 1000, Empresa = 1000, Loja = 1010, Ana = 1001, Carla = 1003;
const QString Recusa = QStringLiteral("Departamento não permitido");

// The volatile functions that take an employee and are not refused: each says why.
struct TDeclarada {
    const char* nome;
    const char* tipo;  // "leitura": writes no row of the database's tables; "grupo": over the whole group
    const char* motivo;
};
const TDeclarada Declaradas[] = {
    {"rst_espelho", "leitura", "the timesheet's rows"},
    {"rst_espelho2", "leitura", "the timesheet's rows for other clients"},
    {"rst_espelho_lote", "leitura", "the timesheet's rows of a list (session tables only)"},
    {"rst_variaveis", "leitura", "the payroll variables (session tables only)"},
    {"rst_variaveis_texto", "leitura", "the payroll variables as text (session tables only)"},
    {"rst_variaveis_avisos", "leitura", "what the payroll file leaves out (session tables only)"},
    {"rst_relatorio_apontamento_totais", "leitura", "a report"},
    {"rst_relatorio_apontamento_detalhes", "leitura", "a report"},
    {"rst_banco_horas_totalizado", "leitura", "a report"},
    {"rst_banco_horas_detalhado", "leitura", "a report"},
    {"tk_dia_fechado_erro", "leitura", "refuses a closed day, writes nothing"},
};

// Parameters that name an employee, or a row of one (the test hands Ana's). A row's key is an
// integer; a parameter of the same name and another type is a moment, no key.
enum class TChave { Funcionario, Funcionarios, Marcacao, BancoHoras, Memorando };
const QMap<QString, TChave> Chaves{
    {"p_func", TChave::Funcionario},    {"p_funcionario", TChave::Funcionario},   {"p_func_ind", TChave::Funcionario},
    {"p_funcs", TChave::Funcionarios},  {"p_funcionarios", TChave::Funcionarios}, {"p_marcacao_ind", TChave::Marcacao},
    {"p_marcacao", TChave::Marcacao},   {"p_mrc_ind", TChave::Marcacao},          {"p_bcohoras", TChave::BancoHoras},
    {"p_memorando", TChave::Memorando},
};
// A parameter of another name that holds an employee in one function.
const QMap<QString, QString> ChavesProprias{{"foto_upload", "p_ind"}};

struct TParametro {
    QString nome, tipo;
    bool comPadrao = false;
    std::optional<TChave> chave;
};
struct TFuncao {
    QString nome, assinatura;
    QList<TParametro> entrada;  // IN and INOUT, in order
};

class DepartamentoSessao : public testdb::DbSuite {
protected:
    void SetUp() override
    {
        DbSuite::SetUp();
        if (db().scalar("SELECT count(*) FROM dbo.grupos WHERE gru_ind = 1000").toInt() == 0) {
            QFile f(QStringLiteral(TK_FIXTURE));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << TK_FIXTURE;
            db().exec(QString::fromUtf8(f.readAll()));
            db().exec(QStringLiteral(
                "INSERT INTO dbo.empresas (emp_ind, emp_grupo, emp_cod, emp_nome) VALUES (1010, 1000, '900.001', "
                "'Loja');"
                "INSERT INTO dbo.funcionarios (func_ind, func_empresa, func_nome, func_dt_adm, func_pwd, "
                "func_tabparam, "
                "func_valordsr, func_pis) VALUES (1003, 1010, 'Carla Teste', '2018-01-01', '', 1000, "
                "'1900-01-01 07:20', '11122233396');"
                "INSERT INTO dbo.crachas (cra_func, cra_numero, cra_datainicial) VALUES (1003, 503, '2018-01-01');"
                "INSERT INTO dbo.hora (hr_func, hr_tipo, hr_datainicial, hr_horario) VALUES (1003, 0, '2018-01-01', "
                "1001);"));
            // Ana's month, with a typed punch, a justification, an observation, an hour-bank entry and a memo
            db().exec("SELECT dbo.dsr_criar_tabela()");
            db().exec("SELECT dbo.criar_apontamento(p_func => 1001, p_data1 => '2019-01-01', p_data2 => '2019-01-31')");
            db().exec("SELECT dbo.marcacao_digitar(1001, '2019-01-09', '2019-01-09 08:00', 1, 1)");
            db().exec("SELECT dbo.justificar(p_func => 1001, p_data => '2019-01-08', p_descricao => 'Médico')");
            db().exec("INSERT INTO dbo.observacoes (obs_func, obs_data, obs_descricao) VALUES (1001, '2019-01-10', "
                      "'Nota')");
            db().exec("SELECT dbo.bancohoras_manual(p_func => 1001, p_data => '2019-01-11', p_valor => '1:00', "
                      "p_status => dbo.tk_bco_extd_manual())");
            db().exec("INSERT INTO dbo.memorandos (memo_func, memo_data, memo_tipo, memo_status) VALUES (1001, "
                      "'2019-01-14', 5, 0)");
            db().exec("SELECT dbo.dsr_calcular_desconto_lote(); DROP TABLE pg_temp.dbtdescdsr");
            db().exec("DELETE FROM dbo.usuarios");
            db().exec("INSERT INTO dbo.usuarios (usu_grupo, usu_login, usu_nome, usu_pwd, usu_depto) VALUES (1000, $1, "
                      "'Balconista', $2, '1010')",
                      {LoginKey("BALCAO"), HashPassword("senha", 1000)});
        }
        login.Connection = &db();
        login.UseDepartamento = true;
        login.FailureDelayMs = 0;
        ASSERT_TRUE(login.Login("balcao", "senha"));
        ASSERT_EQ(login.DepartmentId, Loja);
    }

    QString texto(const QString& sql, const QVariantList& p = {}) { return db().scalar(sql, p).toString(); }

    // Everything stored of the employee, table by table.
    QMap<QString, QString> retrato(int func) { return m_retrato.Ler(db(), func); }
    static QStringList mudancas(const QMap<QString, QString>& antes, const QMap<QString, QString>& depois)
    {
        return testdb::RetratoFuncionario::Mudancas(antes, depois);
    }

    // The volatile functions of dbo with a parameter that names an employee or a row of one.
    QList<TFuncao> funcoes()
    {
        const PgResult r = db().exec(
            "SELECT p.proname, p.oid::regprocedure::text, a.nome, format_type(a.tipo, NULL), a.modo, a.n, "
            "p.pronargs, p.pronargdefaults "
            "FROM pg_proc p CROSS JOIN LATERAL ("
            "  SELECT coalesce(p.proargnames[k], '') AS nome, coalesce(p.proallargtypes[k], p.proargtypes[k - 1]) AS "
            "tipo, coalesce(p.proargmodes[k], 'i') AS modo, k AS n "
            "  FROM generate_series(1, coalesce(array_length(p.proallargtypes, 1), p.pronargs)) k) a "
            "WHERE p.pronamespace = 'dbo'::regnamespace AND p.prokind = 'f' AND p.provolatile = 'v' "
            "AND p.prorettype <> 'trigger'::regtype "
            "ORDER BY p.proname, p.oid, a.n");
        QMap<QString, TFuncao> porAssinatura;
        QStringList ordem;
        QMap<QString, int> posicao;  // the input parameter's place, for the defaults
        for (int i = 0; i < r.rowCount(); ++i) {
            const QString assinatura = r.value(i, 1).toString();
            if (!porAssinatura.contains(assinatura)) {
                porAssinatura[assinatura] = TFuncao{r.value(i, 0).toString(), assinatura, {}};
                ordem << assinatura;
            }
            const QString modo = r.value(i, 4).toString();
            if (modo != QLatin1String("i") && modo != QLatin1String("b"))
                continue;
            TFuncao& f = porAssinatura[assinatura];
            // the last pronargdefaults inputs have defaults
            const int k = int(f.entrada.size()), n = r.value(i, 6).toInt(), d = r.value(i, 7).toInt();
            TParametro p{r.value(i, 2).toString(), r.value(i, 3).toString(), k >= n - d, std::nullopt};
            if (p.nome == ChavesProprias.value(f.nome))
                p.chave = TChave::Funcionario;
            else if (Chaves.contains(p.nome) && (Chaves[p.nome] != TChave::Marcacao || p.tipo == u"integer"))
                p.chave = Chaves[p.nome];
            f.entrada << p;
        }
        QList<TFuncao> out;
        for (const QString& a : ordem) {
            const TFuncao& f = porAssinatura[a];
            if (std::any_of(f.entrada.begin(), f.entrada.end(),
                            [](const TParametro& p) { return p.chave.has_value(); }))
                out << f;
        }
        return out;
    }

    // The key of one of Ana's rows.
    QString linha(const char* sql)
    {
        const QString k = texto(QString::fromLatin1(sql), {Ana});
        if (k.isEmpty())
            ADD_FAILURE() << "Ana has no row for " << sql;
        return k;
    }
    // A key parameter's value: the employee's for an employee, Ana's row for a row; an ordinary one
    // of its type for the others.
    QString valor(const TParametro& p, int func)
    {
        if (p.chave) {
            switch (*p.chave) {
            case TChave::Funcionario:
                return QString::number(func);
            case TChave::Funcionarios:
                return QStringLiteral("{%1}").arg(func);
            case TChave::Marcacao:
                return linha("SELECT min(mrc_ind) FROM dbo.marcacoes WHERE mrc_func = $1");
            case TChave::BancoHoras:
                return linha("SELECT min(bco_ind) FROM dbo.bcohoras WHERE bco_func = $1");
            case TChave::Memorando:
                return linha("SELECT min(memo_ind) FROM dbo.memorandos WHERE memo_func = $1");
            }
        }
        // a day of the open period, its first slot, the fixture's group and schedule
        static const QMap<QString, QString> porNome{
            {"p_grupo", "1000"},
            {"p_horario", "1001"},
            {"p_marcacao_index", "1"},
            {"p_slot", "1"},
            {"p_index", "1"},
            {"p_data2", "2019-01-11"},
            {"p_datafinal", "2019-01-11"},
            {"p_ate", "2019-01-11"},
            {"p_hora", "08:00"},
            {"p_dedo", "1"},
            {"p_n", "1"},
        };
        if (porNome.contains(p.nome))
            return porNome[p.nome];
        const QString t = p.tipo;
        if (t == QLatin1String("integer") || t == QLatin1String("bigint") || t == QLatin1String("smallint"))
            return QStringLiteral("0");
        if (t == QLatin1String("numeric") || t == QLatin1String("double precision"))
            return QStringLiteral("1");
        if (t == QLatin1String("boolean"))
            return QStringLiteral("false");
        if (t.startsWith(QLatin1String("timestamp")))
            return QStringLiteral("2019-01-10 08:00");
        if (t == QLatin1String("date"))
            return QStringLiteral("2019-01-10");
        if (t == QLatin1String("text") || t.startsWith(QLatin1String("character")))
            return QStringLiteral("1:00");
        if (t.endsWith(QLatin1String("[]")))
            return QStringLiteral("{}");
        return QString();  // NULL
    }

    // The call with every key given and the other parameters without a default given an ordinary
    // value; the employee keys name func, the row keys Ana's rows.
    QString chamada(const TFuncao& f, int func)
    {
        QStringList args;
        for (const TParametro& p : f.entrada) {
            if (p.comPadrao && !p.chave)
                continue;
            const QString v = valor(p, func);
            args << QStringLiteral("%1 => %2::%3")
                        .arg(p.nome, v.isNull() ? QStringLiteral("NULL") : db().quoteLiteral(v), p.tipo);
        }
        return QStringLiteral("SELECT * FROM dbo.%1(%2)").arg(f.nome, args.join(QStringLiteral(", ")));
    }

    TWLogin login;
    testdb::RetratoFuncionario m_retrato;
};

}  // namespace

// The catalogue's writers of an employee, as a class: under the clerk's session each refuses Ana with
// the message of a department he may not see, and nothing of hers changes. A new function that takes
// an employee is covered at once, or fails here until the list above says why it is not refused.
TEST_F(DepartamentoSessao, EveryStoredWriterOfAnEmployeeRefusesOneOutsideTheSessionsDepartment)
{
    ASSERT_EQ(texto("SELECT dbo.fn_departamento_sessao()"), QString::number(Loja));
    QMap<QString, const TDeclarada*> declaradas;
    for (const TDeclarada& d : Declaradas)
        declaradas.insert(QString::fromLatin1(d.nome), &d);
    const QList<TFuncao> lista = funcoes();
    ASSERT_GT(lista.size(), 40) << "the catalogue's employee writers were not found";
    QSet<QString> vistas;
    QStringList falhas;
    for (const TFuncao& f : lista) {
        vistas.insert(f.nome);
        const TDeclarada* d = declaradas.value(f.nome);
        if (d && QLatin1String(d->tipo) == QLatin1String("grupo"))
            continue;
        if (d) {
            // a reader: it runs, and its transaction writes no row of the database's tables (its
            // session tables aside; the counts may hold rows of earlier transactions not yet
            // reported, hence the difference)
            const QString contagem = QStringLiteral("SELECT coalesce(sum(n_tup_ins + n_tup_upd + n_tup_del), 0) "
                                                    "FROM pg_stat_xact_user_tables WHERE schemaname = 'dbo'");
            QString erro;
            int escritas = -1;
            db().exec("BEGIN");
            try {
                const int inicio = db().scalar(contagem).toInt();
                db().exec(chamada(f, Ana));
                escritas = db().scalar(contagem).toInt() - inicio;
            } catch (const WError& e) {
                erro = e.message();
            }
            db().rollback();
            if (!erro.isEmpty())
                falhas << QStringLiteral("%1 (declared %2): %3").arg(f.assinatura, QLatin1String(d->tipo), erro);
            else if (escritas != 0)
                falhas << QStringLiteral("%1 (declared %2) wrote %3 rows")
                              .arg(f.assinatura, QLatin1String(d->tipo))
                              .arg(escritas);
            continue;
        }
        // Ana as the employee; and where a row's key comes beside the employee, Carla (of Loja) as
        // the employee and Ana's row
        const bool comLinha = std::any_of(f.entrada.begin(), f.entrada.end(), [](const TParametro& p) {
            return p.chave == TChave::Marcacao || p.chave == TChave::BancoHoras || p.chave == TChave::Memorando;
        });
        const bool comFuncionario = std::any_of(f.entrada.begin(), f.entrada.end(), [](const TParametro& p) {
            return p.chave == TChave::Funcionario || p.chave == TChave::Funcionarios;
        });
        QList<int> quem{Ana};
        if (comLinha && comFuncionario)
            quem << Carla;
        for (const int func : quem) {
            const QString como =
                func == Ana ? f.assinatura : f.assinatura + QStringLiteral(" with Carla and Ana's row");
            const QMap<QString, QString> antes = retrato(Ana);
            QString erro;
            try {
                db().exec(chamada(f, func));
                erro = QStringLiteral("ran");
            } catch (const WError& e) {
                erro = e.message();
            }
            if (erro != Recusa)
                falhas << QStringLiteral("%1: %2").arg(como, erro);
            if (const QStringList m = mudancas(antes, retrato(Ana)); !m.isEmpty())
                falhas << QStringLiteral("%1 changed Ana's %2").arg(como, m.join(u' '));
        }
    }
    EXPECT_TRUE(falhas.isEmpty()) << falhas.join(u'\n').toStdString();
    for (const TDeclarada& d : Declaradas)
        EXPECT_TRUE(vistas.contains(QString::fromLatin1(d.nome)))
            << d.nome << " is declared but is no volatile function taking an employee";
}

// The sheet imports under the clerk's session: employees go only below his department, a row whose
// register or department is found only outside it is refused (-1) and leaves that one as it was, and
// an hour-bank line of Ana is refused the same way.
TEST_F(DepartamentoSessao, TheSheetImportsOfABoundSessionStoreOnlyIntoItsSubtree)
{
    {
        PgConnection livre;  // a session bound to none
        livre.open(dbParams());
        livre.exec("UPDATE dbo.funcionarios SET func_reg = 'A-1' WHERE func_ind = $1", {Ana});
    }
    const QMap<QString, QString> antes = retrato(Ana);
    EXPECT_EQ(texto("SELECT dbo.importar_funcionarios(p_grupo => 1000, p_empresa => 1010, p_registro => 'A-1', "
                    "p_nome => 'Ana Trocada')"),
              QStringLiteral("-1"));
    EXPECT_EQ(texto("SELECT dbo.importar_funcionarios(p_grupo => 1000, p_empresa => 1010, p_registro => 'N-1', "
                    "p_nome => 'Nova', p_depto => 'Empresa')"),
              QStringLiteral("-1"));
    try {
        db().exec("SELECT dbo.importar_funcionarios(p_grupo => 1000, p_empresa => 1000, p_registro => 'N-2', "
                  "p_nome => 'Outra')");
        ADD_FAILURE() << "an import into Empresa ran";
    } catch (const WError& e) {
        EXPECT_EQ(e.message(), Recusa);
    }
    EXPECT_EQ(texto("SELECT dbo.importar_banco_horas(p_grupo => 1000, p_depto => 1010, p_pis => '12345678901', "
                    "p_data => '2019-01-15', p_valor => '2:00')"),
              QStringLiteral("-1"));
    EXPECT_EQ(mudancas(antes, retrato(Ana)), QStringList());
    EXPECT_EQ(texto("SELECT count(*) FROM dbo.funcionarios WHERE func_nome IN ('Nova', 'Outra')"), QStringLiteral("0"));

    // his own department's employee is filed and posted as before
    EXPECT_EQ(texto("SELECT dbo.importar_banco_horas(p_grupo => 1000, p_depto => 1010, p_pis => '11122233396', "
                    "p_data => '2019-01-15', p_valor => '2:00')"),
              QString::number(Carla));
    const int nova = texto("SELECT dbo.importar_funcionarios(p_grupo => 1000, p_empresa => 1010, p_registro => 'N-3', "
                           "p_nome => 'Nova')")
                         .toInt();
    EXPECT_GT(nova, 0);
    EXPECT_EQ(texto("SELECT func_empresa FROM dbo.funcionarios WHERE func_ind = $1", {nova}), QString::number(Loja));
}

// The clock-file import is a job over the whole group: the clerk's import files Ana's punch with the
// others of the file, and the mark it leaves ends with its transaction.
TEST_F(DepartamentoSessao, TheClockFileIsFiledWholeForABoundSession)
{
    const PgResult r =
        db().exec("SELECT ordem, ret, erro FROM dbo.importar_marcacoes_lote(1000, ARRAY[NULL, NULL]::text[], "
                  "ARRAY[501, 503]::bigint[], ARRAY['2019-01-16 08:00', '2019-01-16 08:05']::timestamp[]) "
                  "ORDER BY ordem");
    ASSERT_EQ(r.rowCount(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(r.value(i, 2).toString().isEmpty()) << r.value(i, 2).toString().toStdString();
    EXPECT_EQ(
        texto("SELECT count(*) FROM dbo.marcacoes WHERE mrc_datahora = '2019-01-16 08:00' AND mrc_func = $1", {Ana}),
        QStringLiteral("1"));
    // the typed punch of the same session, after the file, is refused again
    try {
        db().exec("SELECT dbo.marcacao_digitar(1001, '2019-01-16', '2019-01-16 12:00', 2, 1)");
        ADD_FAILURE() << "a typed punch of Ana ran after the import";
    } catch (const WError& e) {
        EXPECT_EQ(e.message(), Recusa);
    }
}

// The tables of an employee's rows, as a class: each carries the trigger that refuses an outside
// employee's row to a bound session (the old row's employee and the new one's), or is declared here
// as one the day builders and the punch import write, whose writers check at their top.
TEST_F(DepartamentoSessao, EveryTableOfAnEmployeesRowsRefusesAnOutsideRowToTheSession)
{
    const QMap<QString, const char*> doMotor{
        {"aponta", "the days, written by the day builders"},
        {"apontaimpressao", "the days as printed, written by the period run"},
        {"bcohoras", "the hour bank, written by the day builders and its stored writers"},
        {"calculo", "the day totals, written by the day builders and the locked day edits"},
        {"marcacoes", "the punches, written by the import and the stored punch edits"},
        {"marcacoestemp", "the import's staging rows"},
        {"preaponta", "the day's places, written by the day builders"},
    };
    retrato(Ana);  // reads the tables' employee columns
    QStringList falhas;
    QSet<QString> vistas;
    for (const auto& [tabela, coluna] : m_retrato.Colunas()) {
        vistas.insert(tabela);
        if (doMotor.contains(tabela))
            continue;
        const QString funcao = tabela == u"funcionarios" ? QStringLiteral("tg_departamento_sessao_funcionario")
                                                         : QStringLiteral("tg_departamento_sessao");
        const QString argumento = tabela == u"funcionarios" ? QString() : coluna;
        const int gatilhos =
            db().scalar("SELECT count(*) FROM pg_trigger t JOIN pg_proc p ON p.oid = t.tgfoid "
                        "WHERE t.tgrelid = ('dbo.' || $1)::regclass AND p.proname = $2 AND NOT t.tgisinternal "
                        "AND t.tgtype & 1 = 1 AND t.tgtype & 2 = 2 AND t.tgtype & 28 = 28 "
                        "AND coalesce(convert_from(nullif(rtrim(t.tgargs::text, '\\000'), '')::bytea, 'UTF8'), '') "
                        "    = $3",
                        {tabela, funcao, argumento})
                .toInt();
        if (gatilhos != 1) {
            falhas << QStringLiteral("%1: no row trigger %2(%3) before insert, update and delete")
                          .arg(tabela, funcao, argumento);
            continue;
        }
        // where Ana has rows, touching them is refused and leaves them as they were
        const QString onde = QStringLiteral("FROM dbo.%1 WHERE %2 = $1").arg(tabela, coluna);
        if (db().scalar("SELECT count(*) " + onde, {Ana}).toInt() == 0)
            continue;
        const QMap<QString, QString> antes = retrato(Ana);
        for (const QString& sql : {QStringLiteral("UPDATE dbo.%1 SET %2 = %2 WHERE %2 = $1").arg(tabela, coluna),
                                   QStringLiteral("DELETE ") + onde}) {
            QString erro = QStringLiteral("ran");
            try {
                db().exec(sql, {Ana});
            } catch (const WError& e) {
                erro = e.message();
            }
            if (erro != Recusa)
                falhas << QStringLiteral("%1: %2").arg(sql, erro);
        }
        if (const QStringList m = mudancas(antes, retrato(Ana)); !m.isEmpty())
            falhas << QStringLiteral("%1 changed Ana's %2").arg(tabela, m.join(u' '));
    }
    EXPECT_TRUE(falhas.isEmpty()) << falhas.join(u'\n').toStdString();
    for (auto it = doMotor.cbegin(); it != doMotor.cend(); ++it)
        EXPECT_TRUE(vistas.contains(it.key())) << it.key().toStdString() << " is declared but holds no employee";

    // an employee moved out of the subtree, or into it from outside, or created outside it
    for (const auto& [sql, p] : QList<std::pair<QString, QVariantList>>{
             {"UPDATE dbo.funcionarios SET func_empresa = $1 WHERE func_ind = $2", {Empresa, Carla}},
             {"UPDATE dbo.funcionarios SET func_empresa = $1 WHERE func_ind = $2", {Loja, Ana}},
             {"INSERT INTO dbo.funcionarios (func_empresa, func_nome, func_dt_adm) VALUES ($1, 'Fora', '2019-01-01')",
              {Empresa}},
         }) {
        try {
            db().exec(sql, p);
            ADD_FAILURE() << sql.toStdString() << " ran";
        } catch (const WError& e) {
            EXPECT_EQ(e.message(), Recusa) << sql.toStdString();
        }
    }
    EXPECT_EQ(texto("SELECT func_empresa FROM dbo.funcionarios WHERE func_ind = $1", {Carla}), QString::number(Loja));
}
