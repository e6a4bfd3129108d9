// The register look-ups and the spreadsheet imports, on the test cluster.
#include "TestDatabase.h"

using testdb::DbSuite;

// Runs the SQL functions of schema dbo on a PostgreSQL database and compares their results with
// values worked out by hand. SetUp empties the shared tables and inserts two groups; each test
// then builds its own departments and employees with the helpers, which hand back the generated
// keys, and queries through call and count. The second group mostly serves to show that a look-up
// or an import stays inside the group it is given. Rows are changed between checks, so the
// statements of a test depend on their order. A test that fills a table outside the SetUp list
// empties it again itself.
class SqlFuncRegisters : public DbSuite {
protected:
    void SetUp() override
    {
        // The inherited preparation runs before the first use of db() here.
        DbSuite::SetUp();
        // Rows that hold keys go before the rows they name: hora before funcionarios and
        // expedientes, funcionarios before empresas and cargos, and grupos last. Keep that order
        // when adding a table, or a foreign key could stop the cleaning. Cleaning at the start
        // also removes what a failed test left in these tables.
        db().exec("DELETE FROM dbo.bcohoras; DELETE FROM dbo.hora; DELETE FROM dbo.crachas; DELETE FROM dbo.calculo; "
                  "DELETE FROM dbo.feriados; DELETE FROM dbo.funcionarios; DELETE FROM dbo.cargos; "
                  "DELETE FROM dbo.parametros; DELETE FROM dbo.expedientes; DELETE FROM dbo.empresas; "
                  "DELETE FROM dbo.grupos");
        // The keys come from the database and differ from run to run, so tests compare with grupoA
        // and grupoB and not with literal numbers.
        grupoA = newGroup("A");
        grupoB = newGroup("B");
    }

    // RETURNING hands back the new key in the same statement, so no second query has to find the
    // row.
    int newGroup(const char* nome)
    {
        return db()
            .scalar("INSERT INTO dbo.grupos (gru_descricao) VALUES ($1) RETURNING gru_ind", {QString::fromLatin1(nome)})
            .toInt();
    }
    // The dotted code alone places a node in the tree; no parent key is stored, and the ancestors
    // need not exist. Without a cnpj the column gets SQL NULL, which makes the node a plain
    // department in the company look-ups.
    int node(int grupo, const char* cod, const char* nome = "Depto", const char* cnpj = nullptr)
    {
        return db()
            .scalar("INSERT INTO dbo.empresas (emp_grupo, emp_cod, emp_nome, emp_cnpj) VALUES ($1, $2, $3, $4) "
                    "RETURNING emp_ind",
                    {grupo, QString::fromLatin1(cod), QString::fromUtf8(nome),
                     cnpj ? QVariant(QString::fromLatin1(cnpj)) : QVariant()})
            .toInt();
    }
    // The admission date is fixed at 2019-01-01, so the employee is already admitted on the 2019
    // dates used below. A missing reg or pis is stored as NULL, and a given one exactly as typed,
    // with its zeros and punctuation.
    int employee(int depto, const char* nome, const char* reg = nullptr, const char* pis = nullptr)
    {
        return db()
            .scalar("INSERT INTO dbo.funcionarios (func_empresa, func_nome, func_dt_adm, func_reg, func_pis) "
                    "VALUES ($1, $2, '2019-01-01', $3, $4) RETURNING func_ind",
                    {depto, QString::fromLatin1(nome), reg ? QVariant(QString::fromLatin1(reg)) : QVariant(),
                     pis ? QVariant(QString::fromLatin1(pis)) : QVariant()})
            .toInt();
    }
    // The value is returned unconverted so that a test can ask isNull(); after toInt() a NULL
    // result may no longer be told from a number.
    PgValue call(const QString& sql, const QVariantList& params = {}) { return db().scalar(sql, params); }
    int count(const QString& sql, const QVariantList& params = {}) { return db().scalar(sql, params).toInt(); }

    int grupoA = 0, grupoB = 0;
};

// Relations in the tree are read from the codes. Nodes are inserted out of order, 001.003 before
// 001.002, and the deep node lacks most of its ancestors, so neither insertion order nor a
// complete chain can be what makes the checks pass.
TEST_F(SqlFuncRegisters, DepartmentTree)
{
    const int n001 = node(grupoA, "001", "Matriz", "11.111.111/0001-11");
    node(grupoA, "001.001");
    node(grupoA, "001.003");
    const int n002 = node(grupoA, "001.002");
    const int n002003 = node(grupoA, "001.002.003");
    const int n0021 = node(grupoA, "001.0021");
    const int n10 = node(grupoB, "10");
    const int n10001 = node(grupoB, "10.001");
    const int deep = node(grupoA, "001.002.003.004.005.006.007.008.009.010.011");

    // The level is the number of dots: 001.002.003 has two, and the eleven parts of the deep code
    // give ten.
    EXPECT_EQ(call("SELECT dbo.fn_niveldepto('001.002.003')").toInt(), 2);
    EXPECT_EQ(call("SELECT dbo.fn_niveldepto(emp_cod) FROM dbo.empresas WHERE emp_ind = $1", {deep}).toInt(), 10);

    // Next codes: 001.004 after 001.001 and 001.003 (001.0021 is a child numbered 21; 001.002.003 is deeper).
    db().exec("DELETE FROM dbo.empresas WHERE emp_ind = $1", {n0021});
    // The direct children left are 1, 2 and 3, so the next is 4, padded to three digits. The node
    // 001.0021 had to be deleted first, since its 21 would count as the highest.
    EXPECT_EQ(call("SELECT dbo.fn_get_proximo_codigo_depto($1)", {n001}).toString(), "001.004");
    EXPECT_EQ(call("SELECT dbo.fn_get_proximo_codigo_depto($1)", {n002}).toString(), "001.002.004");
    // The deep node also begins with this code but is no direct child, so numbering starts at 001.
    EXPECT_EQ(call("SELECT dbo.fn_get_proximo_codigo_depto($1)", {n002003}).toString(), "001.002.003.001");
    // Top level counts every group; 10 is its numeric maximum.
    EXPECT_EQ(call("SELECT dbo.fn_get_proximo_codigo_depto(NULL)").toString(), "011");
    // A parent "10" has only its own children, not those of "1" or "100".
    EXPECT_EQ(call("SELECT dbo.fn_get_proximo_codigo_depto($1)", {n10}).toString(), "10.002");
    // A key that matches no node gives NULL, whereas a NULL argument asks for a top-level code.
    EXPECT_TRUE(call("SELECT dbo.fn_get_proximo_codigo_depto(-5)").isNull());
    // Inserted again for the ancestry cases below; it has a new key, and n0021 no longer names a
    // row.
    const int n0021b = node(grupoA, "001.0021");

    // The parent is the node whose code remains after the last part is cut: 001.002.003 leads to
    // 001.002. A top node has none and gives NULL.
    EXPECT_EQ(call("SELECT dbo.fn_get_depto_pai($1)", {n002003}).toInt(), n002);
    EXPECT_EQ(call("SELECT dbo.fn_get_depto_pai($1)", {n002}).toInt(), n001);
    EXPECT_TRUE(call("SELECT dbo.fn_get_depto_pai($1)", {n001}).isNull());
    EXPECT_EQ(call("SELECT dbo.fn_get_depto_pai($1)", {n10001}).toInt(), n10);
    EXPECT_TRUE(call("SELECT dbo.fn_get_depto_pai(NULL)").isNull());

    // As plain text 001.0021 begins with 001.002, so a prefix test without the dot would wrongly
    // accept the first pair. A node belongs to itself, and the relation runs upwards only: 001.002
    // is not under 001.002.003.
    struct {
        int node, ancestor, expected;
    } belongs[] = {
        {n0021b, n002, 0},  // the dot is required
        {n002003, n002, 1}, {n002003, n001, 1}, {n002, n002, 1}, {n002, n002003, 0}, {n10001, n001, 0}, {deep, n001, 1},
    };
    for (const auto& b : belongs)
        EXPECT_EQ(call("SELECT dbo.fn_departamentopertencente($1, $2)", {b.node, b.ancestor}).toInt(), b.expected)
            << b.node << " under " << b.ancestor;

    // Company: the nearest node with a CNPJ, the node itself first.
    EXPECT_EQ(call("SELECT dbo.fn_getempresa($1)", {n002003}).toInt(), n001);
    // The search passes over the ancestors that have no row and still reaches 001, at this point
    // the one node with a CNPJ.
    EXPECT_EQ(call("SELECT dbo.fn_getempresa($1)", {deep}).toInt(), n001);
    // Once 001.002 has a CNPJ it is nearer than 001, so the answer for 001.002.003 changes from
    // n001 to n002.
    db().exec("UPDATE dbo.empresas SET emp_cnpj = '22' WHERE emp_ind = $1", {n002});
    EXPECT_EQ(call("SELECT dbo.fn_getempresa($1)", {n002003}).toInt(), n002);
    EXPECT_EQ(call("SELECT dbo.fn_getempresa($1)", {n002}).toInt(), n002);
    // Neither 10.001 nor 10 has a CNPJ, so there is no company to return.
    EXPECT_TRUE(call("SELECT dbo.fn_getempresa($1)", {n10001}).isNull());

    // The employee look-ups start from the department: 001.002.003 leads to company 001.002 and to
    // group A.
    const int f = employee(n002003, "Ana");
    EXPECT_EQ(call("SELECT dbo.fn_getempresafuncionario($1)", {f}).toInt(), n002);
    EXPECT_EQ(call("SELECT dbo.fn_get_grupo_funcionario($1)", {f}).toInt(), grupoA);
    EXPECT_EQ(call("SELECT dbo.fn_departamento_responsavel($1)", {n002003}).toInt(), n002);
    EXPECT_EQ(call("SELECT dbo.fn_departamento_responsavel($1)", {n001}).toInt(), 0);
}

// Each insert raises the maximum that the following call sees, so the steps cannot be reordered.
TEST_F(SqlFuncRegisters, NextTopLevelCodeOrdersNumbers)
{
    // The first company is seeded with code '1'; as texts '1' sorts after '002' and the next code
    // would be one already in use.
    node(grupoA, "1");
    // The highest number is 1, so the next is 2, written with three digits although the existing
    // code has one.
    EXPECT_EQ(call("SELECT dbo.fn_get_proximo_codigo_depto(NULL)").toString(), "002");
    node(grupoA, "002");
    EXPECT_EQ(call("SELECT dbo.fn_get_proximo_codigo_depto(NULL)").toString(), "003");
    node(grupoB, "999");
    // Three digits are a minimum width: 999 plus one becomes 1000 and is not cut.
    EXPECT_EQ(call("SELECT dbo.fn_get_proximo_codigo_depto(NULL)").toString(), "1000");
    node(grupoB, "1000");
    // As text 1000 sorts before 999, and a text maximum would offer 1000 again.
    EXPECT_EQ(call("SELECT dbo.fn_get_proximo_codigo_depto(NULL)").toString(), "1001");
    // This function looks at one group and does not pad: group A holds 1 and 002, so it gives 3
    // although group B has reached 1000.
    EXPECT_EQ(call("SELECT dbo.fn_get_proximo_codigo_grupo($1)", {grupoA}).toString(), "3");
}

TEST_F(SqlFuncRegisters, BadgeAndPisLookUps)
{
    const int dA = node(grupoA, "001");
    const int dB = node(grupoB, "002");
    // The PIS numbers are stored in different spellings on purpose. Ana's, without its leading
    // zeros, equals Caio's 12345678 in the other group, so only the group can tell the two apart.
    const int ana = employee(dA, "Ana", "1", "00012345678");
    const int bia = employee(dA, "Bia", "2", "123.4567.890-1");
    const int caio = employee(dB, "Caio", "3", "12345678");
    // The two periods of badge 77 overlap from 15 to 31 March. A NULL end date leaves a badge
    // valid without limit.
    db().exec("INSERT INTO dbo.crachas (cra_func, cra_numero, cra_datainicial, cra_datafinal) VALUES "
              "($1, 77, '2019-01-01', '2019-03-31'), ($2, 77, '2019-03-15', NULL), ($3, 88, '2019-01-01', NULL)",
              {ana, bia, caio});

    // On 10 March only Ana holds badge 77. On 20 March both periods match and Bia's start of 15
    // March beats 1 January. On 1 April Ana's period is over. The result is -1 when nobody in the
    // group holds the badge.
    struct {
        int grupo;
        qint64 cracha;
        const char* data;
        int expected;
    } badges[] = {
        {grupoA, 77, "2019-03-10 08:00", ana},  {grupoA, 77, "2019-03-20 08:00", bia},  // the later start wins
        {grupoA, 77, "2019-04-01 07:00", bia},  {grupoB, 77, "2019-03-10 08:00", -1},   // another group's badge
        {grupoB, 88, "2018-12-31 23:59", -1},                                           // not yet valid
        {grupoB, 88, "2019-01-01 00:00", caio},
    };
    for (const auto& b : badges)
        EXPECT_EQ(call("SELECT dbo.fn_funcionario_cracha($1, $2, $3)", {b.grupo, b.cracha, QString::fromLatin1(b.data)})
                      .toInt(),
                  b.expected)
            << b.cracha << " " << b.data;

    // Valid through its last day, whatever the time of the punch; -1 on the next day.
    db().exec("UPDATE dbo.crachas SET cra_datafinal = '2019-03-31' WHERE cra_func = $1", {bia});
    // With Ana's row gone, only Bia's period can answer the two checks that follow.
    db().exec("DELETE FROM dbo.crachas WHERE cra_func = $1", {ana});
    // The end date is stored as the start of its day, so comparing it directly with 23:30 would
    // reject the last day; the comparison has to go by day.
    EXPECT_EQ(call("SELECT dbo.fn_funcionario_cracha($1, 77, '2019-03-31 23:30')", {grupoA}).toInt(), bia);
    EXPECT_EQ(call("SELECT dbo.fn_funcionario_cracha($1, 77, '2019-04-01 00:00')", {grupoA}).toInt(), -1);
    // Employees marked for deletion hold no badge.
    db().exec("UPDATE dbo.funcionarios SET func_marcado_exclusao = 1 WHERE func_ind = $1", {bia});
    // 20 March lies inside Bia's period, so only the deletion mark can explain the -1.
    EXPECT_EQ(call("SELECT dbo.fn_funcionario_cracha($1, 77, '2019-03-20')", {grupoA}).toInt(), -1);

    // Punctuation and leading zeros are ignored on both sides: 000.1234.5678 becomes 12345678 and
    // finds Ana, stored as 00012345678. A NULL PIS matches nobody, not even an employee stored
    // without one.
    struct {
        int grupo;
        const char* pis;
        int expected;
    } pis[] = {
        {grupoA, "12345678", ana},
        {grupoA, "000.1234.5678", ana},
        {grupoA, "12345678901", -1},  // Bia is marked for deletion
        {grupoB, "12345678", caio},
        {grupoB, "99", -1},
        {grupoA, "", -1},
        {grupoA, nullptr, -1},
    };
    for (const auto& p : pis)
        EXPECT_EQ(call("SELECT dbo.fn_funcionario_pis($1, $2)",
                       {p.grupo, p.pis ? QVariant(QString::fromLatin1(p.pis)) : QVariant()})
                      .toInt(),
                  p.expected)
            << (p.pis ? p.pis : "NULL");
    // Two employees with the same PIS: the first by key.
    const int dup = employee(dA, "Dan", "4", "12345678");
    // The next check means something only if Dan's key is the higher of the two.
    EXPECT_GT(dup, ana);
    // The third argument is passed as NULL here, while the calls above leave it to its default.
    EXPECT_EQ(call("SELECT dbo.fn_funcionario_pis($1, '12345678', NULL)", {grupoA}).toInt(), ana);

    // The second argument names the employee whose own badge is disregarded. Badge 88 is
    // open-ended and so covers May: with 0 it is in use, with Caio himself it is free, and in
    // group A nobody holds it.
    EXPECT_EQ(call("SELECT dbo.fn_cracha_em_uso($1, $2, 88, '2019-05-01', '2019-05-31')", {grupoB, 0}).toInt(), 1);
    EXPECT_EQ(call("SELECT dbo.fn_cracha_em_uso($1, $2, 88, '2019-05-01', '2019-05-31')", {grupoB, caio}).toInt(), 0);
    EXPECT_EQ(call("SELECT dbo.fn_cracha_em_uso($1, $2, 88, '2019-05-01', '2019-05-31')", {grupoA, 0}).toInt(), 0);
}

// Only 001 and 001.001 have a CNPJ. The company of 001.001.001 is therefore the branch and that of
// 001.002 the head office, which decides who shares a company's holiday.
TEST_F(SqlFuncRegisters, HolidaysApplyToGroupDepartmentOrCompany)
{
    const int matriz = node(grupoA, "001", "Matriz", "111");
    const int filial = node(grupoA, "001.001", "Filial", "222");
    const int setor = node(grupoA, "001.001.001", "Setor");
    const int outro = node(grupoA, "001.002", "Outro");
    const int fSetor = employee(setor, "Ana");
    const int fFilial = employee(filial, "Bia");
    const int fOutro = employee(outro, "Caio");
    const int fB = employee(node(grupoB, "002"), "Dan");
    // A holiday given by month and day has no year and here no department, so it returns every
    // year for the whole group.
    db().exec("INSERT INTO dbo.feriados (fer_grupo, fer_mes, fer_dia, fer_descricao) VALUES ($1, 1, 1, 'Ano novo')",
              {grupoA});
    // These holidays have a full date and are tied to one node: the branch, the sector and the
    // head office.
    db().exec(
        "INSERT INTO dbo.feriados (fer_grupo, fer_data, fer_descricao, fer_empresa) VALUES "
        "($1, '2019-03-05', 'Da filial', $2), ($1, '2019-03-06', 'Do setor', $3), ($1, '2019-03-07', 'Da matriz', $4)",
        {grupoA, filial, setor, matriz});

    // The time of day plays no part, as the rows with 10:00 and 14:00 show. Dan's group has no
    // holidays, and 8 March is an ordinary day for everybody.
    struct {
        int func;
        const char* data;
        int expected;
    } cases[] = {
        {fSetor, "2019-01-01", 1},
        {fOutro, "2020-01-01 10:00", 1},
        {fB, "2019-01-01", 0},
        // Holiday of the branch: its own employees and those whose company it is.
        {fFilial, "2019-03-05", 1},
        {fSetor, "2019-03-05", 1},
        {fOutro, "2019-03-05", 0},
        // Holiday of a department: its employees only.
        {fSetor, "2019-03-06 14:00", 1},
        {fFilial, "2019-03-06", 0},
        // Holiday of the head office: the department without a CNPJ of its own belongs to it; the
        // sector belongs to the branch, its nearer company.
        {fOutro, "2019-03-07", 1},
        {fSetor, "2019-03-07", 0},
        {fFilial, "2019-03-07", 0},
        {fSetor, "2019-03-08", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(call("SELECT dbo.fn_data_eh_feriado($1, $2)", {c.func, QString::fromLatin1(c.data)}).toInt(),
                  c.expected)
            << c.func << " " << c.data;
}

TEST_F(SqlFuncRegisters, AdmissionAndDivergences)
{
    const int d = node(grupoA, "001");
    const int f = employee(d, "Ana");
    // The period is 1 to 31 March. An admission on 1 April comes too late, and a dismissal on 15
    // March falls inside and gives 0, while one on 15 April leaves the whole period covered and
    // gives 1. The two rows without a period differ only in the dismissal date.
    struct {
        const char* adm;
        const char* dem;
        const char* ini;
        const char* fim;
        int expected;
    } adm[] = {
        {"2019-01-01", nullptr, "2019-03-01", "2019-03-31", 1},
        {"2019-04-01", nullptr, "2019-03-01", "2019-03-31", 0},
        {"2019-01-01", "2019-03-15", "2019-03-01", "2019-03-31", 0},
        {"2019-01-01", "2019-04-15", "2019-03-01", "2019-03-31", 1},
        {"2019-01-01", "2019-04-15", nullptr, nullptr, 1},
        {"2019-01-01", nullptr, nullptr, nullptr, 0},
    };
    for (const auto& a : adm) {
        // One employee serves all cases. Both dates are written each time, so that a dismissal
        // date from the previous case does not remain.
        db().exec("UPDATE dbo.funcionarios SET func_dt_adm = $2, func_dt_dem = $3 WHERE func_ind = $1",
                  {f, QString::fromLatin1(a.adm), a.dem ? QVariant(QString::fromLatin1(a.dem)) : QVariant()});
        EXPECT_EQ(call("SELECT dbo.fn_funcionario_admitido($1, $2, $3)",
                       {f, a.ini ? QVariant(QString::fromLatin1(a.ini)) : QVariant(),
                        a.fim ? QVariant(QString::fromLatin1(a.fim)) : QVariant()})
                      .toInt(),
                  a.expected)
            << a.adm << " " << (a.dem ? a.dem : "-") << " " << (a.ini ? a.ini : "-");
    }
    EXPECT_EQ(call("SELECT dbo.fn_funcionario_admitido(-1, '2019-03-01', '2019-03-31')").toInt(), 0);

    // The query is repeated after each change below: 2 means no schedule, 1 something open in the
    // period, 0 nothing to report.
    const QString div = QStringLiteral("SELECT dbo.fn_funcionario_tem_divergencias($1, '2019-03-01', '2019-03-31')");
    EXPECT_EQ(call(div, {f}).toInt(), 2);  // no schedule yet
    // A row in hora is enough to leave state 2. SetUp has emptied expedientes, so -990 names no
    // row there.
    db().exec("INSERT INTO dbo.hora (hr_func, hr_tipo, hr_datainicial, hr_horario) VALUES ($1, 0, '2019-01-01', -990)",
              {f});
    EXPECT_EQ(call(div, {f}).toInt(), 0);
    // A calculated day without any differing time is no divergence by itself.
    db().exec("INSERT INTO dbo.calculo (cal_func, cal_data) VALUES ($1, '2019-03-05')", {f});
    EXPECT_EQ(call(div, {f}).toInt(), 0);
    // Durations are stored as times on the base day 1900-01-01, so this is ten minutes of extra
    // time.
    db().exec("UPDATE dbo.calculo SET cal_extra = '1900-01-01 00:10' WHERE cal_func = $1", {f});
    EXPECT_EQ(call(div, {f}).toInt(), 1);
    db().exec("UPDATE dbo.calculo SET cal_apontado = 1 WHERE cal_func = $1", {f});  // closed days do not count
    EXPECT_EQ(call(div, {f}).toInt(), 0);
    // Reopens the day and sets the extra time back to zero, so that only the hour bank entry
    // inserted next can bring the result to 1.
    db().exec("UPDATE dbo.calculo SET cal_apontado = 0, cal_extra = '1900-01-01' WHERE cal_func = $1", {f});
    db().exec(
        "INSERT INTO dbo.bcohoras (bco_func, bco_data, bco_valor, bco_status) VALUES ($1, '2019-03-05', '1:00', 0)",
        {f});
    EXPECT_EQ(call(div, {f}).toInt(), 1);
}

// An import first looks for an equal schedule in the group and creates one only when it finds
// none. The returned key is therefore the same when the times are repeated.
TEST_F(SqlFuncRegisters, ImportedSchedules)
{
    // Times are stored on the base day 1900-01-01. An exit earlier than the entry falls on the
    // next day, so 22:00 to 06:00 ends on 1900-01-02. The last window closes one hour after the
    // exit: 06:00 gives 07:00, and 12:00 gives 13:00.
    struct {
        const char* h1;
        const char* h2;
        const char* h3;
        const char* h4;
        const char* hora2;
        const char* faixa22;
        const char* descricao;
    } fixed[] = {
        {"22:00", "06:00", nullptr, nullptr, "1900-01-02 06:00:00", "1900-01-02 07:00:00", "22:00-06:00"},
        {"08:00", "12:00", "13:00", "17:00", "1900-01-01 12:00:00", "1900-01-01 13:00:00", "08:00-12:00-13:00-17:00"},
    };
    for (const auto& c : fixed) {
        SCOPED_TRACE(c.descricao);
        const QVariantList p{grupoA, QString::fromLatin1(c.h1), QString::fromLatin1(c.h2),
                             c.h3 ? QVariant(QString::fromLatin1(c.h3)) : QVariant(),
                             c.h4 ? QVariant(QString::fromLatin1(c.h4)) : QVariant()};
        // Arguments are passed by name so that the window parameters in between keep their
        // defaults.
        const QString sql = QStringLiteral(
            "SELECT dbo.importar_horarios(p_grupo => $1, p_hora1 => $2, p_hora2 => $3, p_hora3 => $4, p_hora4 => $5)");
        const int ind = call(sql, p).toInt();
        // The test stops here on failure, since the queries below need an existing key.
        ASSERT_GT(ind, 0);
        PgResult r = db().exec("SELECT int_hora2::text, int_faixa22::text, rtrim(int_descricao), int_tipotempo, "
                               "int_periodo_unico FROM dbo.expedientes WHERE int_ind = $1",
                               {ind});
        EXPECT_EQ(r.value(0, 0).toString(), c.hora2);
        EXPECT_EQ(r.value(0, 1).toString(), c.faixa22);
        EXPECT_EQ(r.value(0, 2).toString(), c.descricao);
        EXPECT_EQ(r.value(0, 3).toString(), "F");
        // A schedule without a second pair of times is marked as a single period.
        EXPECT_EQ(r.value(0, 4).toInt(), c.h3 ? 0 : 1);
        EXPECT_EQ(call(sql, p).toInt(), ind);  // found again, not created twice
    }
    // Codes follow the group's highest.
    EXPECT_EQ(count("SELECT max(int_cod) FROM dbo.expedientes WHERE int_grupo = $1", {grupoA}), 2);

    // One time: a variable schedule, matched whether the hour has one digit or two.
    const int v = call("SELECT dbo.importar_horarios($1, '08:00')", {grupoA}).toInt();
    EXPECT_EQ(call("SELECT dbo.importar_horarios($1, '8:00')", {grupoA}).toInt(), v);
    // The expected text is four values joined without separators: V, 08:00, and the first and last
    // window limits, 00:00 and 23:59. A variable schedule thus accepts punches through the whole
    // day.
    EXPECT_EQ(db().scalar("SELECT int_tipotempo || rtrim(int_hv) || int_faixa11::text || int_faixa42::text "
                          "FROM dbo.expedientes WHERE int_ind = $1",
                          {v})
                  .toString(),
              "V08:001900-01-01 00:00:001900-01-01 23:59:00");
    // The other group gets its own schedule.
    EXPECT_NE(call("SELECT dbo.importar_horarios($1, '08:00')", {grupoB}).toInt(), v);

    // Times matching none of the three forms create nothing.
    const int before = count("SELECT count(*) FROM dbo.expedientes");
    // The accepted forms are one time, one pair or two pairs. Here the second pair lacks its exit,
    // and the next call has an exit without an entry; the unchanged count shows that neither left
    // a row.
    EXPECT_EQ(call("SELECT dbo.importar_horarios($1, '08:00', '12:00', '13:00')", {grupoA}).toInt(), 0);
    EXPECT_EQ(call("SELECT dbo.importar_horarios($1, NULL, '12:00')", {grupoA}).toInt(), 0);
    EXPECT_EQ(count("SELECT count(*) FROM dbo.expedientes"), before);

    // A window that would start before the base day stays on it with the previous-day mark.
    const int early = call("SELECT dbo.importar_horarios($1, '00:30', '09:00', p_faixa11 => '1:00')", {grupoA}).toInt();
    // 00:30 less one hour is 23:30 of the day before. The date stays 1900-01-01 and
    // int_ant_faixa11 = 1 carries the shift, so a reader of the window must use both columns.
    EXPECT_EQ(db().scalar("SELECT int_faixa11::text || ' ' || int_ant_faixa11 FROM dbo.expedientes WHERE int_ind = $1",
                          {early})
                  .toString(),
              "1900-01-01 23:30:00 1");
}

// Both groups hold similar data, and the row is imported into group B. A look-up that forgot the
// group would find Ana, her department or her badge, and the checks on keys and counts would show
// it.
TEST_F(SqlFuncRegisters, EmployeeImportStaysInsideItsGroup)
{
    // Group A already has what the row names: a department, a job title and an employee with register 15.
    const int topA = node(grupoA, "001", "Empresa A");
    const int vendasA = node(grupoA, "001.001", "Vendas");
    db().exec("INSERT INTO dbo.cargos (car_grupo, car_descricao) VALUES ($1, 'Analista')", {grupoA});
    db().exec("INSERT INTO dbo.parametros (par_grupo, par_descricao) VALUES ($1, 'A')", {grupoA});
    // Each group has one parameter set; B's key is kept because the new employee must receive that
    // one and not A's.
    const int parB = db().scalar("INSERT INTO dbo.parametros (par_grupo, par_descricao) VALUES ($1, 'B') "
                                 "RETURNING par_ind",
                                 {grupoB})
                         .toInt();
    const int funcA = employee(vendasA, "Ana", "15");
    // Badge 555 is already held in group A, which must not stop group B from giving it out.
    db().exec("INSERT INTO dbo.crachas (cra_func, cra_numero, cra_datainicial) VALUES ($1, 555, '2019-01-01')",
              {funcA});
    const int topB = node(grupoB, "002", "Empresa B");

    // The row needs tidying on purpose: blanks around the name, the department in capitals and
    // punctuation in the PIS. It has two pairs of times for weekdays and one pair for Saturday.
    const QString sql = QStringLiteral(
        "SELECT dbo.importar_funcionarios(p_grupo => $1, p_empresa => $2, p_registro => '15', "
        "p_nome => ' JOÃO DA SILVA ', p_cargo => 'Frente de Caixa', p_depto => 'VENDAS', p_pis => '000.123.456-7', "
        "p_cracha => 555, p_hora1 => '08:00', p_hora2 => '12:00', p_hora3 => '13:00', p_hora4 => '17:00', "
        "p_sab_hora1 => '08:00', p_sab_hora2 => '12:00')");
    const int funcB = call(sql, {grupoB, topB}).toInt();
    ASSERT_GT(funcB, 0);
    EXPECT_NE(funcB, funcA);

    PgResult r = db().exec("SELECT rtrim(f.func_nome), rtrim(f.func_pis), f.func_tabparam, e.emp_grupo, "
                           "rtrim(e.emp_cod), rtrim(e.emp_nome), "
                           "c.car_grupo, rtrim(c.car_descricao), f.func_dt_adm::text, f.func_valordsr::text "
                           "FROM dbo.funcionarios f JOIN dbo.empresas e ON e.emp_ind = f.func_empresa "
                           "JOIN dbo.cargos c ON c.car_ind = f.func_cargo WHERE f.func_ind = $1",
                           {funcB});
    // The joins are inner joins, so exactly one row also proves that the employee has a department
    // and a job title.
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.value(0, 0).toString(), QString::fromUtf8("JOÃO DA SILVA"));  // the name and title as typed
    // 000.123.456-7 without punctuation is 0001234567, and without leading zeros 1234567.
    EXPECT_EQ(r.value(0, 1).toString(), "1234567");
    EXPECT_EQ(r.value(0, 2).toInt(), parB);
    EXPECT_EQ(r.value(0, 3).toInt(), grupoB);
    EXPECT_EQ(r.value(0, 4).toString(), "002.001");  // a new department under the company given
    // The department arrives as VENDAS and is stored as Vendas, while the employee's name keeps
    // its capitals.
    EXPECT_EQ(r.value(0, 5).toString(), "Vendas");
    EXPECT_EQ(r.value(0, 6).toInt(), grupoB);
    EXPECT_EQ(r.value(0, 7).toString(), "Frente de Caixa");
    // The row gives no admission date, so the import fills in a fixed one; likewise the 07:20
    // below, a duration on the base day.
    EXPECT_EQ(r.value(0, 8).toString(), "2000-01-01 00:00:00");
    EXPECT_EQ(r.value(0, 9).toString(), "1900-01-01 07:20:00");

    // Group A's employee got nothing; B's got his weekday and Saturday schedules and the badge
    // (the number is taken only in the other group).
    EXPECT_EQ(count("SELECT count(*) FROM dbo.hora WHERE hr_func = $1", {funcA}), 0);
    // The one badge is that inserted above, so the import added none to Ana.
    EXPECT_EQ(count("SELECT count(*) FROM dbo.crachas WHERE cra_func = $1", {funcA}), 1);
    // Type 0 is the weekday schedule and 7 the Saturday one; ordering inside string_agg keeps the
    // text stable.
    EXPECT_EQ(
        db().scalar("SELECT string_agg(hr_tipo::text, ',' ORDER BY hr_tipo) FROM dbo.hora WHERE hr_func = $1", {funcB})
            .toString(),
        "0,7");
    EXPECT_EQ(count("SELECT count(*) FROM dbo.crachas WHERE cra_func = $1 AND cra_numero = 555", {funcB}), 1);
    // The weekday times and the Saturday times differ, so each needs a schedule of its own.
    EXPECT_EQ(count("SELECT count(*) FROM dbo.expedientes WHERE int_grupo = $1", {grupoB}), 2);

    // The same row again finds everything in group B and adds nothing (the title in another case too).
    EXPECT_EQ(call(QString(sql).replace("'Frente de Caixa'", "'FRENTE DE CAIXA'"), {grupoB, topB}).toInt(), funcB);
    // The totals cover both groups: one employee and one badge in each, the titles Analista and
    // Frente de Caixa, and two schedule rows, both of them group B's. Any duplicate made by the
    // second run would raise one of them.
    EXPECT_EQ(count("SELECT count(*) FROM dbo.funcionarios"), 2);
    EXPECT_EQ(count("SELECT count(*) FROM dbo.empresas WHERE emp_grupo = $1", {grupoB}), 2);
    EXPECT_EQ(count("SELECT count(*) FROM dbo.cargos"), 2);
    EXPECT_EQ(count("SELECT count(*) FROM dbo.hora"), 2);
    EXPECT_EQ(count("SELECT count(*) FROM dbo.crachas"), 2);
    // Unless repeated registers are imported too.
    EXPECT_NE(
        call(sql.left(sql.size() - 1) + QStringLiteral(", p_ignorar_registro_repetido => 0)"), {grupoB, topB}).toInt(),
        funcB);
    // The closing parenthesis was cut from the query so that one more named argument could be
    // added. With 0 in it, register 15 is no longer looked up and a third employee appears.
    EXPECT_EQ(count("SELECT count(*) FROM dbo.funcionarios"), 3);

    // Without a department the employee goes to the company given; without a title, to the empty title.
    const int semDepto = call("SELECT dbo.importar_funcionarios(p_grupo => $1, p_empresa => $2, p_registro => '16', "
                              "p_nome => 'x', p_pis => '1')",
                              {grupoA, topA})
                             .toInt();
    // In SQL the operator || gives NULL as soon as one part is NULL, so this text also proves that
    // a title row exists. Its group is checked too, since the title must be group A's own.
    EXPECT_EQ(db().scalar("SELECT func_empresa::text || '/' || rtrim(c.car_descricao) || '/' || c.car_grupo "
                          "FROM dbo.funcionarios f JOIN dbo.cargos c ON c.car_ind = f.func_cargo WHERE func_ind = $1",
                          {semDepto})
                  .toString(),
              QStringLiteral("%1//%2").arg(topA).arg(grupoA));
}

// The function returns the key of the employee it wrote the entry for, or 0 when it found nobody
// in the group.
TEST_F(SqlFuncRegisters, HourBankImportReportsWhetherItFoundTheEmployee)
{
    const int top = node(grupoA, "001");
    const int dep1 = node(grupoA, "001.001");
    const int dep2 = node(grupoA, "001.002");
    const int inDep1 = employee(dep1, "Ana", "10", "0011");
    const int inDep2 = employee(dep2, "Bia", "20", "22");
    const int otherGroup = employee(node(grupoB, "002"), "Caio", "30", "33");
    // Ana Duas is inserted after Ana, so a search from the top node meets two holders of register
    // 10 and takes the earlier one.
    const int twinInDep2 = employee(dep2, "Ana Duas", "10", "44");  // register 10 twice in the group

    // A given PIS alone decides, even against a register that belongs to someone else; otherwise
    // the register is used. Either is sought first among the department and everything below it,
    // then in the rest of the group.
    struct {
        int depto;
        const char* reg;
        const char* pis;
        int expected;
    } cases[] = {
        {dep1, nullptr, "11", inDep1},
        {dep1, "20", "11", inDep1},     // the PIS decides when given
        {dep1, "20", nullptr, inDep2},  // by register number too in the whole group
        {top, "20", nullptr, inDep2},
        {dep1, "10", nullptr, inDep1},  // a register held twice: the subtree's first
        {dep2, "10", nullptr, twinInDep2},
        {dep1, nullptr, "22", inDep2},  // by PIS: the subtree first, then the rest of the group
        {top, nullptr, "33", 0},        // never another group's employee
        {top, "30", nullptr, 0},
        {top, nullptr, nullptr, 0},
    };
    int written = 0;
    for (const auto& c : cases) {
        const int r =
            call("SELECT dbo.importar_banco_horas(p_grupo => $1, p_depto => $2, p_registro => $3, p_pis => $4, "
                 "p_data => '2019-03-05', p_valor => '-2:30', p_descricao => 'Saldo')",
                 {grupoA, c.depto, c.reg ? QVariant(QString::fromLatin1(c.reg)) : QVariant(),
                  c.pis ? QVariant(QString::fromLatin1(c.pis)) : QVariant()})
                .toInt();
        EXPECT_EQ(r, c.expected) << (c.reg ? c.reg : "-") << " " << (c.pis ? c.pis : "-");
        // Entries are removed after each success. What is left after the loop could only come from
        // a case that returned 0.
        if (r > 0) {
            ++written;
            db().exec("DELETE FROM dbo.bcohoras");
        }
    }
    // Seven of the ten cases name an employee of group A; the other three must find nobody.
    EXPECT_EQ(written, 7);
    EXPECT_EQ(count("SELECT count(*) FROM dbo.bcohoras WHERE bco_func = $1", {otherGroup}), 0);

    // From the top node register 10 fits both Ana and Ana Duas; the entry must go to Ana.
    call("SELECT dbo.importar_banco_horas($1, $2, '10', NULL, '2019-03-05', '1:15', 'Saldo')", {grupoA, top});
    EXPECT_EQ(
        db().scalar("SELECT rtrim(bco_valor) || '/' || bco_status || '/' || bco_descricao || '/' || bco_data::text "
                    "FROM dbo.bcohoras WHERE bco_func = $1",
                    {inDep1})
            .toString(),
        "1:15/0/Saldo/2019-03-05 00:00:00");
}

// The sections share one employee three levels down. Most of the tables filled here are not in the
// SetUp list, so each section empties its own before the next begins.
TEST_F(SqlFuncRegisters, ObjectsOfTheOtherClient)
{
    const int top = node(grupoA, "001");
    const int dep = node(grupoA, "001.001");
    const int sub = node(grupoA, "001.001.001");
    const int f = employee(sub, "Ana");

    // Responsible logins: the nearest node that has one, at most five levels up.
    EXPECT_EQ(call("SELECT dbo.fn_departamento_responsavel_funcionario($1)", {f}).toInt(),
              top);  // none: the last reached
    // The login is set on the middle node. From the sector the search goes up one level and stops
    // there, where before it ran on to the top.
    db().exec("UPDATE dbo.empresas SET emp_responsavel1_login = 7 WHERE emp_ind = $1", {dep});
    EXPECT_EQ(call("SELECT dbo.fn_departamento_responsavel_funcionario($1)", {f}).toInt(), dep);
    EXPECT_EQ(call("SELECT dbo.fn_departamento_login_responsavel($1, 1)", {sub}).toInt(), 7);
    // The search never goes down: the top node does not see the login of the department below it.
    EXPECT_TRUE(call("SELECT dbo.fn_departamento_login_responsavel($1, 1)", {top}).isNull());

    // Employee and register saved by key; a new employee has no department and is refused.
    const QString save = QStringLiteral(
        "SELECT dbo.funcionario_salvar($1, 'Ana Maria', '77', '123', '2019-02-01', NULL, NULL, 'a@b.c', NULL, 1, 0, "
        "'01000-000', 'SP', 'São Paulo', 'Rua A', '10', NULL, 'Centro', '11', '5555-0000', NULL, NULL, 'F', 'S', 'M', "
        "NULL, NULL, NULL, NULL, 'Maria', '123', '2000-01-01', 'SSP', 'SP', '111.222.333-44', NULL, NULL, NULL, "
        "'123', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)");
    EXPECT_EQ(call(save, {f}).toInt(), f);
    // The first save had no row in registro to change and had to create it; the second must update
    // that row, which the count of 1 below confirms.
    EXPECT_EQ(call(save, {f}).toInt(), f);
    // Reads back from both tables, since one call writes the employee and the register.
    EXPECT_EQ(db().scalar("SELECT rtrim(f.func_nome) || '/' || rtrim(f.func_reg) || '/' || f.func_bcohoras || '/' || "
                          "rtrim(r.reg_dom_cidade) || '/' || rtrim(r.reg_fil_mae) FROM dbo.funcionarios f "
                          "JOIN dbo.registro r ON r.reg_func = f.func_ind WHERE f.func_ind = $1",
                          {f})
                  .toString(),
              QString::fromUtf8("Ana Maria/77/1/São Paulo/Maria"));
    EXPECT_EQ(count("SELECT count(*) FROM dbo.registro WHERE reg_func = $1", {f}), 1);
    EXPECT_THROW(call(save, {0}), PgError);

    // The doubled backslash is C++ escaping; PostgreSQL receives \x0102, two bytes in hexadecimal
    // form.
    db().exec("SELECT dbo.foto_upload($1, '\\x0102')", {f});
    // Storing the photo also fills its date column.
    EXPECT_EQ(
        count("SELECT count(*) FROM dbo.funcionarios WHERE func_image = '\\x0102' AND func_image_data IS NOT NULL"), 1);

    // Saving the same finger twice replaces the template, so finger 0 ends with b and not with two
    // rows.
    db().exec("SELECT dbo.biometria_salvar($1, 0, 'a')", {f});
    db().exec("SELECT dbo.biometria_salvar($1, 0, 'b')", {f});
    db().exec("SELECT dbo.biometria_salvar($1, 3, 'c')", {f});
    EXPECT_EQ(db().scalar("SELECT string_agg(bio_dedo || bio_template, ',' ORDER BY bio_dedo) FROM dbo.biometrias "
                          "WHERE bio_func = $1",
                          {f})
                  .toString(),
              "0b,3c");
    db().exec("SELECT dbo.biometria_excluir($1, 3)", {f});
    EXPECT_EQ(count("SELECT count(*) FROM dbo.biometrias"), 1);
    // Without a finger number all templates of the employee are removed.
    db().exec("SELECT dbo.biometria_excluir($1)", {f});
    EXPECT_EQ(count("SELECT count(*) FROM dbo.biometrias"), 0);

    // Dismissed, or a vacation or leave starting after the date.
    const QString away = QStringLiteral("SELECT dbo.fn_funcionario_afastado($1, '2019-03-05')");
    EXPECT_EQ(call(away, {f}).toInt(), 0);
    db().exec("INSERT INTO dbo.afastamentos (afa_func, afa_data1, afa_descricao_espelho, afa_descricao_sistema) "
              "VALUES ($1, '2019-03-10', 'x', 'x')",
              {f});
    EXPECT_EQ(call(away, {f}).toInt(), 1);
    // SetUp does not empty this table, and its rows hold the employee's key.
    db().exec("DELETE FROM dbo.afastamentos");

    const int trm = db().scalar("INSERT INTO dbo.terminais (trm_grupo, trm_numero, trm_descricao) VALUES ($1, 1, 'T') "
                                "RETURNING trm_ind",
                                {grupoA})
                        .toInt();
    db().exec("INSERT INTO dbo.terminaisfuncionarios (trmf_terminal, trmf_func, trmf_armazenado_no_terminal) "
              "VALUES ($1, $2, 1)",
              {trm, f});
    EXPECT_EQ(call("SELECT dbo.fn_funcionario_esta_no_terminal($1, $2)", {trm, f}).toInt(), 1);
    // The link row stays and only its flag changes, so the answer depends on the flag and not on
    // the row being there.
    db().exec("UPDATE dbo.terminaisfuncionarios SET trmf_armazenado_no_terminal = 0");
    EXPECT_EQ(call("SELECT dbo.fn_funcionario_esta_no_terminal($1, $2)", {trm, f}).toInt(), 0);
    // The link table goes first because it holds the terminal's key. The register rows must go
    // too, before the next SetUp deletes the employees they name.
    db().exec("DELETE FROM dbo.terminaisfuncionarios; DELETE FROM dbo.terminais; DELETE FROM dbo.registro");

    // Logins of the other client: found by e-mail without regard to case; the password is kept.
    const int l = call("SELECT dbo.login_interno_salvar('Ana', 'Ana@X.com', 'segredo', NULL, 'p1')").toInt();
    // The address differs only in case, so the same login is found. The name changes, while the
    // new password is ignored and the permissions left out of this call stay as they were.
    EXPECT_EQ(call("SELECT dbo.login_interno_salvar('Ana B', 'ana@x.com', 'outra')").toInt(), l);
    // No call passed a department key, yet the row holds the top node's.
    EXPECT_EQ(db().scalar("SELECT rtrim(logi_nome) || '/' || rtrim(logi_pwd) || '/' || logi_depto_permissao || '/' || "
                          "logi_permissoes FROM dbo.loginsinternos WHERE logi_ind = $1",
                          {l})
                  .toString(),
              QStringLiteral("Ana B/segredo/%1/p1").arg(top));
    db().exec("DELETE FROM dbo.loginsinternos");

    const int up = call("SELECT dbo.arquivo_temporario_upload('a.txt', '\\x41', 3)").toInt();
    // Joins the file name and the user number, so a.txt and 3 read as a.txt3.
    EXPECT_EQ(db().scalar("SELECT rtrim(temp_filename) || temp_user FROM dbo.temporaryfiles WHERE temp_ind = $1", {up})
                  .toString(),
              "a.txt3");
    db().exec("DELETE FROM dbo.temporaryfiles");
}

TEST_F(SqlFuncRegisters, RotationScheduleCodes)
{
    const int s = db().scalar("INSERT INTO dbo.expedientes (int_grupo, int_cod, int_descricao, int_tipotempo) "
                              "VALUES ($1, 7, 'x', 'F') RETURNING int_ind",
                              {grupoA})
                      .toInt();
    // Only days 1, 3 and 14 of the fourteen are filled, so the result must skip the gaps and still
    // reach the last day.
    const int e =
        db().scalar("INSERT INTO dbo.escalas (esc_grupo, esc_descricao, esc_inicio, esc_ndias, esc_dia1, esc_dia3, "
                    "esc_dia14) VALUES ($1, 'R', '2019-01-01', 14, $2, -999, $2) RETURNING esc_ind",
                    {grupoA, s})
            .toInt();
    // The expected text is built with fn_get_codigo_expediente, so the test does not depend on how
    // a code looks. Each code is followed by a blank, the last one included.
    EXPECT_EQ(call("SELECT dbo.fn_string_expedientes_escala($1)", {e}).toString(),
              call("SELECT dbo.fn_get_codigo_expediente($1) || ' ' || dbo.fn_get_codigo_expediente(-999) || ' ' || "
                   "dbo.fn_get_codigo_expediente($1) || ' '",
                   {s})
                  .toString());
    // Three blanks for three filled days: an empty day adds nothing, not even a blank.
    EXPECT_EQ(call("SELECT dbo.fn_string_expedientes_escala($1)", {e}).toString().count(QLatin1Char(' ')), 3);
    EXPECT_TRUE(call("SELECT dbo.fn_string_expedientes_escala(-1)").isNull());
    // The rotation holds the key of a schedule that the next SetUp deletes, and escalas is not in
    // its list.
    db().exec("DELETE FROM dbo.escalas");
}
