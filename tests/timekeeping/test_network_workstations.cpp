// Two workstations on one database over the network: two processes of the program's own code, each
// with its settings file and its connection over TCP with the server's certificate checked. One builds
// the month's period again and again while the other types punches, justifies days and posts
// hour-bank entries for the same employees. The employees' locks make each wait for the other; at
// the end every edit is there exactly once and the stored days equal a rebuild.
//
// The same program runs as either workstation: "--estacao periodo" or "--estacao digitacao".
#include "Apontamento.h"
#include "BancoHoras.h"
#include "ConnectionSettings.h"
#include "DayCalcSupport.h"
#include "EdicaoDia.h"
#include "Justificativas.h"
#include "TDM.h"
#include "TWRegistry.h"
#include "TestSessao.h"
#include "WDialogs.h"
#include "WErrors.h"
#include "WindowTestSupport.h"

#include <QApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <string>
#include <thread>

using namespace daycalc;

namespace {

const QDate Ap1(2019, 1, 1), Ap2(2019, 1, 31);
// Days the typing workstation edits: an absence it types the punches of, a late arrival it
// justifies, an hour of overtime it posts to the bank; then, for every employee in one go, an
// absence justified whole and a day's two hours of overtime posted.
const QDate Typed(2019, 1, 10), Late(2019, 1, 15), Overtime(2019, 1, 17), Absent(2019, 1, 22), Posted(2019, 1, 24);
constexpr int Employees = 32;  // 1001 to 1032: two connections share the period build
constexpr int FirstEmployee = 1001;

QList<int> employees()
{
    QList<int> l;
    for (int i = 0; i < Employees; ++i)
        l << FirstEmployee + i;
    return l;
}

// ---------------------------------------------------------------- the workstations

void say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

struct Workstation {
    TWRegistry reg{HorvaneRegistryRoot};
    TDM dm{reg};
    TTestSessao sessao;
    QString lastBox;

    bool connect()
    {
        // every box is answered Ok and remembered: a busy employee's message is what a retry follows
        SetMessageHook([this](QMessageBox::Icon, const QString& text, QMessageBox::StandardButtons) {
            lastBox = text;
            std::fprintf(stderr, "caixa: %s\n", text.toUtf8().constData());
            return QMessageBox::Ok;
        });
        if (ConnectFromSettings(dm.Conn, reg, nullptr, true) != 0) {
            say(QStringLiteral("ERRO conexão: ") + LastConnectError());
            return false;
        }
        sessao.Conn = &dm.Conn;
        sessao.Registry = &reg;
        sessao.Grupo = Group;
        sessao.Ap1 = Ap1;
        sessao.Ap2 = Ap2;
        sessao.UsuarioId = 1;
        return true;
    }
};

// Builds the period until told to stop (a line or the end of the standard input), at least once.
int periodWorkstation()
{
    Workstation w;
    if (!w.connect())
        return 2;
    const bool tls = w.dm.Conn.scalar("SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()").toBool();
    say(QStringLiteral("PRONTO tls=%1").arg(tls ? 1 : 0));
    std::atomic<bool> stop{false};
    std::thread reader([&stop] {
        std::string line;
        std::getline(std::cin, line);
        stop = true;
    });
    reader.detach();
    int runs = 0, errors = 0;
    TApontamentoOpcoes opcoes;
    opcoes.MostrarResumo = false;
    opcoes.Conexoes = 2;
    try {
        do {
            const TResultadoProcessamento r = ProcessarApontamento(w.sessao, opcoes);
            ++runs;
            errors += r.Erros;
            if (r.Processados + r.Erros != Employees || r.Cancelado) {
                say(QStringLiteral("ERRO processamento: %1 de %2").arg(r.Processados).arg(r.Total));
                return 3;
            }
        } while (!stop.load());
    } catch (const std::exception& e) {
        say(QStringLiteral("ERRO ") + QString::fromUtf8(e.what()) + QStringLiteral(" | ") + w.lastBox);
        return 4;
    }
    say(QStringLiteral("PERIODO execucoes=%1 erros=%2").arg(runs).arg(errors));
    return 0;
}

// Types, justifies and posts for every employee, as a clerk would: an edit refused because the
// employee's days are busy elsewhere is done again.
int typingWorkstation()
{
    Workstation w;
    if (!w.connect())
        return 2;
    int retries = 0;
    auto retrying = [&](const std::function<void()>& edit) {
        for (int attempt = 0;; ++attempt) {
            w.lastBox.clear();
            try {
                edit();
                return;
            } catch (const WAbort&) {
                if (!w.lastBox.contains(QString::fromUtf8("em uso por outra sessão")) || attempt >= 30)
                    throw;
                ++retries;
                QThread::msleep(100);
            }
        }
    };
    int posted = 0;
    try {
        TEdicaoDia edicao(w.sessao);
        for (const int f : employees()) {
            retrying([&] {
                edicao.Digitar(f, Typed,
                               {{1, QDateTime(Typed, QTime(8, 0)), QStringLiteral("Esquecimento")},
                                {2, QDateTime(Typed, QTime(12, 0)), QStringLiteral("Esquecimento")},
                                {3, QDateTime(Typed, QTime(13, 0)), QStringLiteral("Esquecimento")},
                                {4, QDateTime(Typed, QTime(17, 0)), QStringLiteral("Esquecimento")}});
            });
            retrying([&] {
                TJustificativa j;
                j.Valor = QStringLiteral("0:30");
                j.Descricao = QStringLiteral("Consulta");
                Justificar(w.sessao, {f}, {Late}, j);
            });
            retrying([&] { LancarBancoHoras(w.sessao, f, Overtime, QStringLiteral("1:00"), 71, QString()); });
        }
        // every employee's lock at once, once the other workstation is building one of them
        say(QStringLiteral("GRANDE"));
        std::string go;
        std::getline(std::cin, go);
        retrying([&] {
            TJustificativa j;
            j.Tudo = true;
            j.Descricao = QString::fromUtf8("Atestado médico");
            Justificar(w.sessao, employees(), {Absent}, j);
        });
        retrying([&] { posted = LancarTudoBancoHoras(w.sessao, employees(), {Posted}); });
    } catch (const std::exception& e) {
        say(QStringLiteral("ERRO ") + QString::fromUtf8(e.what()) + QStringLiteral(" | ") + w.lastBox);
        return 4;
    }
    say(QStringLiteral("DIGITACAO repeticoes=%1 lancados=%2").arg(retries).arg(posted));
    return 0;
}

// ---------------------------------------------------------------- the test

class NetworkWorkstations : public testdb::DbSuite {
protected:
    void SetUp() override
    {
        DbSuite::SetUp();
        ASSERT_TRUE(testui::LoadCompanyFixture(db()));
        // thirty more employees like Ana on the same schedule, punching Monday to Friday at the
        // clock; the days the other workstation edits are set up for it. Their names sort against
        // their keys: the period build walks them by name, every edit locks them by key, so the two
        // meet halfway whenever they run at once.
        db().exec(
            QStringLiteral(
                "INSERT INTO dbo.funcionarios (func_ind, func_empresa, func_nome, func_dt_adm, func_pwd, "
                "func_tabparam, "
                "func_valordsr) SELECT f, 1000, 'Estacao ' || (2100 - f), '2018-01-01', '', 1000, '1900-01-01 07:20' "
                "FROM generate_series(1003, %1) f;"
                "INSERT INTO dbo.crachas (cra_func, cra_numero, cra_datainicial) "
                "SELECT f, f - 500, '2018-01-01' FROM generate_series(1003, %1) f;"
                "INSERT INTO dbo.hora (hr_func, hr_tipo, hr_datainicial, hr_horario) "
                "SELECT f, 0, '2018-01-01', 1001 FROM generate_series(1003, %1) f;"
                "UPDATE dbo.funcionarios SET func_descdsr = 0, func_bcohoras = 0;"
                "UPDATE dbo.funcionarios SET func_nome = 'Zulmira Teste' WHERE func_ind = 1001;"
                "UPDATE dbo.funcionarios SET func_nome = 'Zoe Teste' WHERE func_ind = 1002;")
                .arg(FirstEmployee + Employees - 1));
        db().exec(QStringLiteral(
                      "SELECT (dbo.importar_marcacao(p_func => f, p_data => to_char(d, 'DD/MM/YYYY'), "
                      "p_hora => h, p_calcular => 0)).ret "
                      "FROM generate_series(%1, %2) f, generate_series('2019-01-01'::date, '2019-01-31', '1 day') d, "
                      "LATERAL unnest(CASE d::date WHEN '2019-01-15' THEN ARRAY['08:30', '12:00', '13:00', '17:00'] "
                      "WHEN '2019-01-17' THEN ARRAY['08:00', '12:00', '13:00', '18:00'] "
                      "WHEN '2019-01-24' THEN ARRAY['08:00', '12:00', '13:00', '19:00'] "
                      "ELSE ARRAY['08:00', '12:00', '13:00', '17:00'] END) h "
                      "WHERE extract(isodow FROM d) <= 5 AND d::date NOT IN ('2019-01-10', '2019-01-22')")
                      .arg(FirstEmployee)
                      .arg(FirstEmployee + Employees - 1));
        sessao.Conn = &db();
        sessao.Grupo = Group;
        sessao.Ap1 = Ap1;
        sessao.Ap2 = Ap2;
        sessao.UsuarioId = 1;
    }

    // Every stored result of the employees, row by row.
    QString stored()
    {
        return db()
            .scalar(QStringLiteral(
                        "SELECT string_agg(t, E'\\n' ORDER BY t) FROM ("
                        " SELECT (c.*)::text AS t FROM dbo.calculo c WHERE cal_func BETWEEN $1 AND $2"
                        " UNION ALL SELECT (a.*)::text FROM dbo.aponta a WHERE apo_func BETWEEN $1 AND $2"
                        " UNION ALL SELECT (p.*)::text FROM dbo.preaponta p WHERE papo_func BETWEEN $1 AND $2"
                        " UNION ALL SELECT (b.*)::text FROM dbo.bcohoras b WHERE bco_func BETWEEN $1 AND $2"
                        " UNION ALL SELECT (m.*)::text FROM dbo.marcacoes m WHERE mrc_func BETWEEN $1 AND $2) s"),
                    {FirstEmployee, FirstEmployee + Employees - 1})
            .toString();
    }
    int count(const QString& sql) { return db().scalar(sql).toInt(); }

    // A workstation's own settings file: the server over TCP, its certificate checked against the CA.
    QString settingsFolder(const QString& server)
    {
        auto* dir = new QTemporaryDir;
        folders.emplace_back(dir);
        const QByteArray old = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", dir->path().toUtf8());
        {
            TWRegistry reg(HorvaneRegistryRoot);
            const PgConnectionParams& p = dbParams();
            SaveConnectionSettings(reg, server, p.database, p.password, p.user);
            SaveConnectionTls(reg, QStringLiteral("verify-full"), qEnvironmentVariable("TAVRINO_TEST_PGSSLROOTCERT"),
                              server);
        }
        qputenv("XDG_CONFIG_HOME", old);
        return dir->path();
    }

    void start(QProcess& p, const QString& role, const QString& folder)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder);
        env.insert(QStringLiteral("HOME"), folder);  // no CA file of the person running the tests
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--estacao"), role});
    }

    static QString line(QProcess& p, int ms)
    {
        QDeadlineTimer deadline(ms);
        while (!p.canReadLine() && !deadline.hasExpired() && p.state() != QProcess::NotRunning)
            p.waitForReadyRead(50);
        return QString::fromUtf8(p.readLine()).trimmed();
    }

    TTestSessao sessao;
    std::vector<std::unique_ptr<QTemporaryDir>> folders;
};

}  // namespace

TEST_F(NetworkWorkstations, PeriodBuildAndTypingAtOnceLoseNothingAndMatchARebuild)
{
    const QString host = qEnvironmentVariable("TAVRINO_TEST_PGTCPHOST");
    const QString port = qEnvironmentVariable("TAVRINO_TEST_PGTCPPORT");
    ASSERT_FALSE(host.isEmpty() || port.isEmpty()) << "no TCP listener of the test cluster (scripts/test.sh)";
    testui::OkMessages boxes;
    TApontamentoOpcoes opcoes;
    opcoes.MostrarResumo = false;
    ASSERT_EQ(ProcessarApontamento(sessao, opcoes).Processados, Employees);

    // One workstation names the server by its address, the other by the name in its certificate.
    QProcess period, typing;
    start(period, QStringLiteral("periodo"), settingsFolder(host + ':' + port));
    const QString ready = line(period, 60000);
    ASSERT_EQ(ready, "PRONTO tls=1") << ready.toStdString();

    // Whoever waits for an employee's lock, and for which of them: sampled while both run.
    std::atomic<bool> watching{true};
    std::atomic<int> periodWaited{0}, typingWaited{0};
    std::thread watcher([&] {
        PgConnection mon;
        try {
            mon.open(dbParams());
        } catch (const std::exception&) {
            return;  // no samples: the expectations below say so
        }
        while (watching.load()) {
            const PgResult r = mon.exec(
                QStringLiteral("SELECT count(*) FILTER (WHERE a.query ILIKE '%criar_apontamento%'), "
                               "count(*) FILTER (WHERE a.query ILIKE '%tk_bloquear_funcionario%') "
                               "FROM pg_locks l JOIN pg_stat_activity a ON a.pid = l.pid "
                               "WHERE NOT l.granted AND l.locktype = 'advisory' AND a.datname = current_database()"));
            periodWaited += r.value(0, 0).toInt();
            typingWaited += r.value(0, 1).toInt();
            QThread::msleep(2);
        }
    });
    struct Join {
        std::thread& t;
        std::atomic<bool>& flag;
        ~Join()
        {
            flag = false;
            if (t.joinable())
                t.join();
        }
    } join{watcher, watching};

    start(typing, QStringLiteral("digitacao"), settingsFolder("localhost:" + port));
    const QString oneByOne = line(typing, 300000);
    ASSERT_EQ(oneByOne, "GRANDE") << oneByOne.toStdString();
    // the edits of every employee at once start while the period build is inside an employee
    {
        PgConnection c;
        c.open(dbParams());
        QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired() &&
               c.scalar("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND state = "
                        "'active' AND query ILIKE 'SELECT * FROM dbo.criar_apontamento%' AND pid <> pg_backend_pid()")
                       .toInt() == 0)
            QThread::msleep(2);
    }
    typing.write("vai\n");
    typing.closeWriteChannel();
    ASSERT_TRUE(typing.waitForFinished(300000)) << "the typing workstation did not finish";
    const QString typed = QString::fromUtf8(typing.readAllStandardOutput()).trimmed();  // after GRANDE
    EXPECT_EQ(typing.exitCode(), 0) << typed.toStdString();
    period.write("fim\n");
    period.closeWriteChannel();
    ASSERT_TRUE(period.waitForFinished(300000)) << "the period workstation did not finish";
    const QString built = QString::fromUtf8(period.readAllStandardOutput()).trimmed();
    EXPECT_EQ(period.exitCode(), 0) << built.toStdString();
    watching = false;
    watcher.join();
    std::printf("%s\n%s\nesperas: periodo %d, digitacao %d (amostras)\n", built.toUtf8().constData(),
                typed.toUtf8().constData(), periodWaited.load(), typingWaited.load());
    EXPECT_TRUE(built.startsWith("PERIODO execucoes=")) << built.toStdString();
    EXPECT_TRUE(built.endsWith(" erros=0")) << built.toStdString();
    EXPECT_TRUE(typed.startsWith("DIGITACAO repeticoes=")) << typed.toStdString();
    EXPECT_TRUE(typed.endsWith(QStringLiteral(" lancados=%1").arg(Employees))) << typed.toStdString();
    EXPECT_GT(periodWaited.load(), 0) << "the period build never waited for the typing";
    EXPECT_GT(typingWaited.load(), 0) << "the typing never waited for the period build";

    // Every edit exactly once.
    const QString range = QStringLiteral(" BETWEEN %1 AND %2").arg(FirstEmployee).arg(FirstEmployee + Employees - 1);
    EXPECT_EQ(
        count("SELECT count(*) FROM dbo.marcacoes WHERE mrc_func" + range + " AND mrc_datahora::date = '2019-01-10'"),
        4 * Employees);
    EXPECT_EQ(count("SELECT count(DISTINCT (mrc_func, mrc_datahora)) FROM dbo.marcacoes WHERE mrc_func" + range +
                    " AND mrc_datahora::date = '2019-01-10'"),
              4 * Employees);
    EXPECT_EQ(count("SELECT count(*) FROM dbo.calculo WHERE cal_func" + range +
                    " AND cal_data = '2019-01-10' AND dbo.sdt_minutes(cal_faltahora) = 0 "
                    "AND dbo.sdt_minutes(cal_trab) = 480"),
              Employees)
        << "the typed punches count as worked";
    for (const char* day : {"2019-01-15", "2019-01-22"}) {
        SCOPED_TRACE(day);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM dbo.justificativas WHERE jus_func") + range +
                        " AND jus_data::date = '" + day + "'"),
                  Employees);
        EXPECT_EQ(count(QStringLiteral("SELECT count(DISTINCT jus_func) FROM dbo.justificativas WHERE jus_func") +
                        range + " AND jus_data::date = '" + day + "'"),
                  Employees);
    }
    EXPECT_EQ(count("SELECT count(*) FROM dbo.calculo WHERE cal_func" + range +
                    " AND cal_data = '2019-01-15' AND dbo.sdt_minutes(cal_abono) = 30 "
                    "AND dbo.sdt_minutes(cal_desconto) = 0"),
              Employees);
    EXPECT_EQ(count("SELECT count(*) FROM dbo.calculo WHERE cal_func" + range +
                    " AND cal_data = '2019-01-22' AND dbo.sdt_minutes(cal_desconto) = 0"),
              Employees);
    struct Bank {
        const char* day;
        const char* value;
    } banks[] = {{"2019-01-17", "1:00"}, {"2019-01-24", "2:00"}};
    for (const Bank& b : banks) {
        SCOPED_TRACE(b.day);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM dbo.bcohoras WHERE bco_status = 71 AND bco_func") + range +
                        " AND bco_data::date = '" + b.day + "'"),
                  Employees);
        EXPECT_EQ(count(QStringLiteral("SELECT count(DISTINCT bco_func) FROM dbo.bcohoras WHERE bco_status = 71 "
                                       "AND rtrim(bco_valor) = '") +
                        b.value + "' AND bco_func" + range + " AND bco_data::date = '" + b.day + "'"),
                  Employees);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM dbo.calculo WHERE dbo.sdt_minutes(cal_extra) = 0 "
                                       "AND cal_func") +
                        range + " AND cal_data = '" + b.day + "'"),
                  Employees)
            << "the overtime went into the bank";
    }
    EXPECT_EQ(count("SELECT count(*) FROM dbo.bcohoras WHERE bco_func" + range), 2 * Employees) << "no other entry";

    // The stored days are what a build of the period makes of them.
    const QString before = stored();
    ASSERT_EQ(ProcessarApontamento(sessao, opcoes).Processados, Employees);
    EXPECT_EQ(stored(), before);
}

int main(int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--estacao") == 0) {
            QApplication app(argc, argv);
            const QString role = QString::fromLatin1(argv[i + 1]);
            return role == QLatin1String("periodo") ? periodWorkstation() : typingWorkstation();
        }
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
