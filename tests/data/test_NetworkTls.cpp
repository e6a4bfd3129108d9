// Connecting to a server of the network through the program's own connection code: the test cluster
// listens on 127.0.0.1 with TLS only (a certificate for localhost and 127.0.0.1 signed by a CA of the
// run), and on 127.0.0.2 under a name its certificate does not hold. Stand-in servers play the
// server without TLS and the one that asks for the password in clear.
#include "ConnectionSettings.h"
#include "FonteVersaoAnterior.h"
#include "LocalServer.h"
#include "PgConnection.h"
#include "ScopedEnvironment.h"
#include "TWRegistry.h"

#include <libpq-fe.h>

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString env(const char* name) { return QProcessEnvironment::systemEnvironment().value(QString::fromLatin1(name)); }

// The cluster's TLS settings; a missing one fails the test (scripts/test.sh sets them).
struct Cluster {
    QString tcpHost = env("TAVRINO_TEST_PGTCPHOST");
    QString tcpPort = env("TAVRINO_TEST_PGTCPPORT");
    QString socket = env("TAVRINO_TEST_PGHOST");
    QString socketPort = env("TAVRINO_TEST_PGPORT");
    QString ca = env("TAVRINO_TEST_PGSSLROOTCERT");
    QString tls = env("TAVRINO_TEST_PGTLSDIR");
    QString user = env("TAVRINO_TEST_PGUSER");
    QString password = env("TAVRINO_TEST_PGPASSWORD");
    bool ok() const { return !tcpHost.isEmpty() && !tcpPort.isEmpty() && !ca.isEmpty() && !tls.isEmpty(); }
};

TConnectionSettings settings(const Cluster& c, const QString& server, const QString& mode, const QString& ca)
{
    TConnectionSettings s;
    s.server = server;
    s.database = QStringLiteral("postgres");
    s.user = c.user;
    s.password = c.password;
    s.sslMode = mode;
    s.sslRootCert = ca;
    return s;
}

// Connects as the program does; "" when connected, else the message a failure shows.
QString connect(const TConnectionSettings& s, bool* tls = nullptr)
{
    PgConnection conn;
    if (!ConnectDatabase(conn, s, true))
        return LastConnectError();
    if (tls)
        *tls = conn.scalar(QStringLiteral("SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()")).toBool();
    return {};
}

QString readLog(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A settings file of the test's own, and no command line left behind.
class SettingsFolder {
public:
    SettingsFolder() : m_old(qgetenv("XDG_CONFIG_HOME"))
    {
        qputenv("XDG_CONFIG_HOME", m_dir.path().toUtf8());
        SetProgramParameters({});
    }
    ~SettingsFolder()
    {
        qputenv("XDG_CONFIG_HOME", m_old);
        SetProgramParameters({});
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_old;
};

const QString Root = QStringLiteral("Tervalis\\Horvane4");

// "127.1" is 127.0.0.1 to libpq (and to the resolver) but no loopback address as typed: the stand-in on
// 127.0.0.1 then plays a server of the network.
QString networkServer(int port) { return QStringLiteral("127.1:%1").arg(port); }

class HomeFolder {
public:
    HomeFolder() : m_old(qgetenv("HOME")) { qputenv("HOME", m_dir.path().toUtf8()); }
    ~HomeFolder() { qputenv("HOME", m_old); }

private:
    QTemporaryDir m_dir;
    QByteArray m_old;
};

}  // namespace

TEST(NetworkTls, CheckedCertificateConnectsAndEveryWrongOneIsRefusedWithItsFix)
{
    const Cluster c;
    ASSERT_TRUE(c.ok()) << "no TLS listener of the test cluster: run the tests through scripts/test.sh";
    // libpq's default CA file lives in the home folder: an empty one, so that nothing is found there
    const HomeFolder home;
    const QString server = c.tcpHost + ':' + c.tcpPort;
    const QString otherCa = c.tls + QStringLiteral("/outra-ca.crt");
    struct Case {
        const char* name;
        QString server, mode, ca;
        QStringList says;  // empty: connects, with TLS
    } cases[] = {
        {"verify-full with the run's CA", server, "verify-full", c.ca, {}},
        {"the certificate's name instead of the address", "localhost:" + c.tcpPort, "verify-full", c.ca, {}},
        {"verify-ca", server, "verify-ca", c.ca, {}},
        {"this machine without a stored mode", server, "", "", {}},
        {"a CA that did not sign the server's certificate",
         server,
         "verify-full",
         otherCa,
         {QString::fromUtf8("não foi emitido pela autoridade certificadora (CA)"), otherCa,
          QString::fromUtf8("Certificado da CA")}},
        {"a name the certificate does not hold",
         "127.0.0.2:" + c.tcpPort,
         "verify-full",
         c.ca,
         {QString::fromUtf8("não vale para o nome \"127.0.0.2\""), "\"localhost\"", "campo \"Servidor\""}},
        {"the other CA under verify-ca", server, "verify-ca", otherCa, {QString::fromUtf8("não foi emitido")}},
        {"no CA file given",
         server,
         "verify-full",
         "",
         {QString::fromUtf8("nenhum arquivo do certificado da autoridade certificadora (CA) foi informado"),
          "Certificado da CA"}},
        {"a CA file that does not exist",
         server,
         "verify-full",
         c.tls + "/nao-existe.crt",
         {c.tls + "/nao-existe.crt", QString::fromUtf8("não existe")}},
        {"an unreadable CA file",
         server,
         "verify-full",
         c.tls + "/openssl.log",
         {QString::fromUtf8("não pôde ser lido"), "PEM"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        bool tls = false;
        const QString message = connect(settings(c, k.server, k.mode, k.ca), &tls);
        if (k.says.isEmpty()) {
            EXPECT_EQ(message, "") << message.toStdString();
            EXPECT_TRUE(tls) << "connected without TLS";
            continue;
        }
        ASSERT_FALSE(message.isEmpty()) << "connected";
        for (const QString& part : k.says)
            EXPECT_TRUE(message.contains(part)) << message.toStdString() << "\n  lacks: " << part.toStdString();
    }
    // The server's own words stay available below the message.
    PgConnection conn;
    try {
        conn.open(ServerParams(settings(c, server, "verify-full", otherCa).login(), "postgres"));
        ADD_FAILURE() << "connected with another CA";
    } catch (const PgError& e) {
        EXPECT_EQ(e.sqlState(), "08001");
        EXPECT_TRUE(e.detail().contains("certificate verify failed")) << e.detail().toStdString();
    }
}

TEST(NetworkTls, ASocketFolderStillConnectsWhateverTheMode)
{
    const Cluster c;
    ASSERT_FALSE(c.socket.isEmpty());
    const HomeFolder home;
    for (const char* mode : {"", "prefer", "verify-full"}) {
        SCOPED_TRACE(mode);
        bool tls = true;
        EXPECT_EQ(connect(settings(c, c.socket + ':' + c.socketPort, mode, ""), &tls), "");
        EXPECT_FALSE(tls) << "no TLS on a Unix socket";
    }
}

TEST(NetworkTls, AServerWithoutTlsIsRefusedWhenTlsIsRequired)
{
    const Cluster c;
    QTemporaryDir dir;
    const QString log = dir.filePath("stub.log");
    TestLocalServer stub(QStringLiteral(PG_STUB_SERVER), {"plain", log});
    ASSERT_GT(stub.port(), 0);
    for (const char* mode : {"require", "verify-full"}) {
        SCOPED_TRACE(mode);
        const QString message = connect(settings(c, "127.0.0.1:" + QString::number(stub.port()), mode, c.ca));
        EXPECT_TRUE(message.contains(QString::fromUtf8("não aceita conexões criptografadas (TLS)")))
            << message.toStdString();
        EXPECT_TRUE(message.contains("ssl = on")) << message.toStdString();
    }
    EXPECT_TRUE(readLog(log).contains("tls-refused"));
    EXPECT_FALSE(readLog(log).contains("startup")) << "nothing was sent after the refusal";
}

TEST(NetworkTls, ThePasswordIsNeverSentInClear)
{
    // A server with a valid certificate that asks for the password in clear instead of SCRAM gets
    // nothing: the login must be bound to the TLS channel.
    const Cluster c;
    QTemporaryDir dir;
    const QString log = dir.filePath("stub.log");
    TestLocalServer stub(QStringLiteral(PG_STUB_SERVER),
                         {"tls-clear", c.tls + "/server.crt", c.tls + "/server.key", log});
    ASSERT_GT(stub.port(), 0);
    for (const char* mode : {"verify-full", "require"}) {
        SCOPED_TRACE(mode);
        const QString message = connect(settings(c, "127.0.0.1:" + QString::number(stub.port()), mode, c.ca));
        EXPECT_TRUE(message.contains("SCRAM")) << message.toStdString();
        EXPECT_TRUE(message.contains("pg_hba.conf")) << message.toStdString();
    }
    const QString seen = readLog(log);
    EXPECT_EQ(seen.count("startup"), 2) << seen.toStdString();
    EXPECT_FALSE(seen.contains("password ")) << "the password reached the server: " << seen.toStdString();
}

TEST(NetworkTls, AServerListIsRefusedWithNothingSent)
{
    // libpq reads "Servidor" as a list of hosts tried in turn: a socket folder or a name under .localhost
    // in the list must not lend the server of the network beside it this machine's rules.
    const Cluster c;
    ASSERT_TRUE(c.ok()) << "run the tests through scripts/test.sh";
    const HomeFolder home;
    QTemporaryDir dir;
    const QString log = dir.filePath("stub.log");
    TestLocalServer stub(QStringLiteral(PG_STUB_SERVER), {"plain", log});
    ASSERT_GT(stub.port(), 0);
    const QString port = QString::number(stub.port());

    // Alone, that server is one of the network: refused for its lack of TLS.
    const QString alone = connect(settings(c, networkServer(stub.port()), "", c.ca));
    EXPECT_TRUE(alone.contains(QString::fromUtf8("não aceita conexões criptografadas (TLS)"))) << alone.toStdString();

    const QString lists[] = {"/nao-existe,127.1:" + port, "@nao-existe,127.1:" + port, "127.1,a.localhost:" + port,
                             "localhost,127.1:" + port};
    for (const QString& server : lists) {
        SCOPED_TRACE(server.toStdString());
        const QString message = connect(settings(c, server, "", ""));
        EXPECT_TRUE(message.contains(QString::fromUtf8("Informe um só servidor"))) << message.toStdString();

        // the same text given on the command line over stored settings of this machine
        const SettingsFolder folder;
        TWRegistry reg(Root);
        SaveConnectionSettings(reg, c.socket + ':' + c.socketPort, "postgres", c.password, c.user);
        SetProgramParameters({"/Servidor:" + server});
        PgConnection conn;
        EXPECT_EQ(ConnectFromSettings(conn, reg, nullptr, true), -2);
        EXPECT_TRUE(LastConnectError().contains(QString::fromUtf8("Informe um só servidor")))
            << LastConnectError().toStdString();
    }
    const QString seen = readLog(log);
    EXPECT_EQ(seen.count("tls-refused"), 1) << seen.toStdString();
    EXPECT_FALSE(seen.contains("startup")) << "a server list reached the server: " << seen.toStdString();
    EXPECT_FALSE(seen.contains("password ")) << "the password reached the server: " << seen.toStdString();
}

TEST(NetworkTls, AStoredUncheckedModeAppliesOnlyToTheServerItWasChosenFor)
{
    const Cluster c;
    ASSERT_TRUE(c.ok()) << "run the tests through scripts/test.sh";
    const HomeFolder home;
    QTemporaryDir dir;
    const QString log = dir.filePath("stub.log");
    TestLocalServer stub(QStringLiteral(PG_STUB_SERVER), {"plain", log});
    ASSERT_GT(stub.port(), 0);
    const QString remote = networkServer(stub.port());
    const QString local = c.socket + ':' + c.socketPort;
    // Files written before a mode was stored with its server: only "SSLMode".
    struct Case {
        const char* name;
        QString stored;       // "Login"/"S"
        const char* mode;     // "Login"/"SSLMode"
        QString commandLine;  // "Servidor" of the command line, "" for none
    } cases[] = {
        {"an unchecked mode stored for this machine, the command line naming another server", local, "disable", remote},
        {"the same under prefer", local, "prefer", remote},
        {"an unchecked mode with a server of the network, not known to be confirmed for it", remote, "disable", ""},
        {"allow with it", remote, "allow", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const SettingsFolder folder;
        TWRegistry reg(Root);
        SaveConnectionSettings(reg, k.stored, "postgres", c.password, c.user);
        reg.WriteValue("Login", "SSLMode", QString::fromLatin1(k.mode));
        reg.WriteValue("Login", "SSLRootCert", c.ca);
        if (!k.commandLine.isEmpty())
            SetProgramParameters({"/Servidor:" + k.commandLine});
        PgConnection conn;
        EXPECT_EQ(ConnectFromSettings(conn, reg, nullptr, true), -2);
        EXPECT_TRUE(LastConnectError().contains(QString::fromUtf8("não aceita conexões criptografadas (TLS)")))
            << LastConnectError().toStdString();
    }
    const QString seen = readLog(log);
    EXPECT_FALSE(seen.contains("startup")) << "the stored mode reached another server: " << seen.toStdString();
    EXPECT_FALSE(seen.contains("password ")) << "the password reached the server: " << seen.toStdString();
}

TEST(NetworkTls, ThePreviousVersionSourceConnectsUnderTheProgramsRules)
{
    // The PostgreSQL source of the previous version's data: a server of the network has its certificate
    // checked, a list of servers is refused, and the messages are the program's.
    const Cluster c;
    ASSERT_TRUE(c.ok()) << "run the tests through scripts/test.sh";
    const HomeFolder home;
    QTemporaryDir dir;
    const QString log = dir.filePath("stub.log");
    TestLocalServer stub(QStringLiteral(PG_STUB_SERVER), {"plain", log});
    ASSERT_GT(stub.port(), 0);
    struct Case {
        QString server;
        QString says;
    } cases[] = {
        {networkServer(stub.port()), QString::fromUtf8("não aceita conexões criptografadas (TLS)")},
        {"/nao-existe," + networkServer(stub.port()), QString::fromUtf8("Informe um só servidor")},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.server.toStdString());
        TConexaoAnterior con;
        con.servidor = k.server;
        con.login = c.user;
        con.senha = QStringLiteral("senha-da-versao-anterior");
        con.banco = QStringLiteral("horvane3");
        try {
            NovaFontePostgres()->Conectar(con);
            ADD_FAILURE() << "connected";
        } catch (const WError& e) {
            EXPECT_TRUE(e.message().contains(k.says)) << e.message().toStdString();
            EXPECT_TRUE(e.message().startsWith(QString::fromUtf8("Não foi possível conectar ao servidor ")))
                << e.message().toStdString();
        }
    }
    // A server that asks for the password in clear gets nothing: the login is bound to the TLS channel.
    TestLocalServer clear(QStringLiteral(PG_STUB_SERVER),
                          {"tls-clear", c.tls + "/server.crt", c.tls + "/server.key", log});
    ASSERT_GT(clear.port(), 0);
    TConexaoAnterior con;
    con.servidor = QStringLiteral("localhost:%1").arg(clear.port());
    con.login = c.user;
    con.senha = QStringLiteral("senha-da-versao-anterior");
    con.sslMode = QStringLiteral("verify-full");
    con.sslRootCert = c.ca;
    try {
        NovaFontePostgres()->Conectar(con);
        ADD_FAILURE() << "connected";
    } catch (const WError& e) {
        EXPECT_TRUE(e.message().contains("SCRAM")) << e.message().toStdString();
    }
    const QString seen = readLog(log);
    EXPECT_EQ(seen.count("startup"), 1) << seen.toStdString();
    EXPECT_FALSE(seen.contains("password ")) << "the password reached the server: " << seen.toStdString();
}

namespace {

// A service entry that sends a connection to address:port.
QString serviceEntry(const QString& address, int port)
{
    return QStringLiteral("[tavrino]\nhostaddr=%1\nport=%2\nsslmode=disable\n").arg(address).arg(port);
}

bool writeFile(const QString& path, const QString& text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) == text.toUtf8().size();
}

using Variables = QList<QPair<QByteArray, QString>>;

}  // namespace

TEST(NetworkTls, LibpqsEnvironmentTakesThePasswordNowhere)
{
    // Each variable would send the login of a server the program takes for a socket folder or this
    // machine (where "prefer" allows a server without TLS) to a stand-in that asks for it in clear; the
    // others, where the program requires TLS, would weaken what it chose.
    const Cluster c;
    ASSERT_TRUE(c.ok()) << "run the tests through scripts/test.sh";
    QTemporaryDir home;
    const ScopedEnvironment homeVar({{"HOME", home.path()}});
    QTemporaryDir dir;
    const QString log = dir.filePath("stub.log");
    TestLocalServer stub(QStringLiteral(PG_STUB_SERVER), {"plain", log});
    ASSERT_GT(stub.port(), 0);
    const QString port = QString::number(stub.port());
    const QString entry = serviceEntry("127.0.0.1", stub.port());
    ASSERT_TRUE(QDir().mkpath(dir.filePath("etc")));
    ASSERT_TRUE(writeFile(home.filePath(".pg_service.conf"), entry));
    ASSERT_TRUE(writeFile(dir.filePath("servicos.conf"), entry));
    ASSERT_TRUE(writeFile(dir.filePath("etc/pg_service.conf"), entry));
    const QString network = networkServer(stub.port());
    struct Case {
        const char* variable;
        Variables set;
        QString server;
        QString mode;
    } cases[] = {
        {"PGHOSTADDR", {{"PGHOSTADDR", "127.0.0.1"}}, "/nao-existe:" + port, ""},
        {"PGHOST", {{"PGHOST", "127.0.0.1"}, {"PGPORT", port}}, "", ""},
        {"PGPORT", {{"PGPORT", port}}, "localhost", ""},
        {"PGSERVICE", {{"PGSERVICE", "tavrino"}}, "/nao-existe", ""},
        {"PGSERVICEFILE",
         {{"PGSERVICEFILE", dir.filePath("servicos.conf")}, {"PGSERVICE", "tavrino"}},
         "/nao-existe",
         ""},
        {"PGSYSCONFDIR", {{"PGSYSCONFDIR", dir.filePath("etc")}, {"PGSERVICE", "tavrino"}}, "/nao-existe", ""},
        {"PGSSLMODE", {{"PGSSLMODE", "disable"}}, network, ""},
        {"PGSSLROOTCERT", {{"PGSSLROOTCERT", c.ca}}, network, ""},
        {"PGSSLMINPROTOCOLVERSION", {{"PGSSLMINPROTOCOLVERSION", "TLSv1"}}, network, ""},
        {"PGCHANNELBINDING", {{"PGCHANNELBINDING", "disable"}}, network, "require"},
        {"PGGSSENCMODE", {{"PGGSSENCMODE", "disable"}}, network, ""},
        {"PGTARGETSESSIONATTRS", {{"PGTARGETSESSIONATTRS", "any"}}, network, ""},
        {"PGOPTIONS", {{"PGOPTIONS", "-c application_name=outro"}}, network, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.variable);
        const ScopedEnvironment vars(k.set);
        TConnectionSettings s = settings(c, k.server, k.mode, c.ca);
        s.password = QStringLiteral("senha-") + QString::fromLatin1(k.variable);
        const QString message = connect(s);
        EXPECT_FALSE(message.isEmpty()) << "connected to the stand-in";
        EXPECT_FALSE(readLog(log).contains("password " + s.password))
            << "the password reached the server of " << k.variable;
        if (k.server.isEmpty()) {
            EXPECT_TRUE(message.startsWith(QString::fromUtf8("Servidor não informado."))) << message.toStdString();
        }
    }
    EXPECT_FALSE(readLog(log).contains("password ")) << readLog(log).toStdString();
}

TEST(NetworkTls, LibpqsEnvironmentChangesNothingOfAConnection)
{
    // With each variable set a connection opens (or fails) as without it: the same keywords, the same
    // server address, TLS and session (its time zone, date style, planner and encoding among them).
    const Cluster c;
    ASSERT_TRUE(c.ok()) << "run the tests through scripts/test.sh";
    QTemporaryDir home;  // no CA file of libpq's own, and a service file of the user
    const ScopedEnvironment homeVar({{"HOME", home.path()}});
    QTemporaryDir dir;
    const QString entry = serviceEntry("127.0.0.2", c.tcpPort.toInt());
    ASSERT_TRUE(QDir().mkpath(dir.filePath("etc")));
    ASSERT_TRUE(writeFile(home.filePath(".pg_service.conf"), entry));
    ASSERT_TRUE(writeFile(dir.filePath("servicos.conf"), entry));
    ASSERT_TRUE(writeFile(dir.filePath("etc/pg_service.conf"), entry));
    const QString socket = c.socket + ':' + c.socketPort;
    const QString local = "localhost:" + c.tcpPort;
    struct Case {
        const char* variable;
        Variables set;
        QString server, mode, ca;
    } cases[] = {
        {"PGHOSTADDR", {{"PGHOSTADDR", "127.0.0.2"}}, socket, "", ""},
        {"PGHOST", {{"PGHOST", "127.0.0.2"}}, local, "", ""},
        {"PGPORT", {{"PGPORT", c.socketPort}}, c.socket, "", ""},
        {"PGSERVICE", {{"PGSERVICE", "tavrino"}}, socket, "", ""},
        {"PGSERVICEFILE", {{"PGSERVICEFILE", dir.filePath("servicos.conf")}, {"PGSERVICE", "tavrino"}}, socket, "", ""},
        {"PGSYSCONFDIR", {{"PGSYSCONFDIR", dir.filePath("etc")}, {"PGSERVICE", "tavrino"}}, socket, "", ""},
        {"PGSSLMODE", {{"PGSSLMODE", "disable"}}, local, "", ""},
        {"PGSSLROOTCERT", {{"PGSSLROOTCERT", c.ca}}, local, "verify-full", ""},
        {"PGSSLMINPROTOCOLVERSION", {{"PGSSLMINPROTOCOLVERSION", "TLSv1.3"}}, local, "", ""},
        {"PGCHANNELBINDING", {{"PGCHANNELBINDING", "require"}}, local, "", ""},
        {"PGGSSENCMODE", {{"PGGSSENCMODE", "require"}}, local, "", ""},
        {"PGTARGETSESSIONATTRS", {{"PGTARGETSESSIONATTRS", "standby"}}, local, "", ""},
        {"PGOPTIONS", {{"PGOPTIONS", "-c default_transaction_read_only=on"}}, local, "", ""},
        {"PGTZ", {{"PGTZ", "Pacific/Kiritimati"}}, local, "", ""},
        {"PGDATESTYLE", {{"PGDATESTYLE", "SQL, MDY"}}, local, "", ""},
        {"PGGEQO", {{"PGGEQO", "off"}}, local, "", ""},
        {"PGCLIENTENCODING", {{"PGCLIENTENCODING", "LATIN1"}}, local, "", ""},
    };
    // What a connection is: its routing and TLS keywords, the server's address, TLS and session as
    // the server sees them; or the message of its failure.
    const auto outcome = [&](const Case& k) {
        const TConnectionSettings s = settings(c, k.server, k.mode, k.ca);
        PgConnection conn;
        if (!ConnectDatabase(conn, s, true))
            return QStringLiteral("falhou: ") + LastConnectError();
        QStringList seen;
        PQconninfoOption* options = PQconninfo(conn.handle());
        for (PQconninfoOption* o = options; o && o->keyword; ++o) {
            const QByteArray key = o->keyword;
            if (key == "host" || key == "hostaddr" || key == "port" || key == "service" || key.startsWith("ssl") ||
                key == "channel_binding" || key == "gssencmode" || key == "target_session_attrs" || key == "options")
                seen << QString::fromLatin1(key) + '=' + QString::fromUtf8(o->val ? o->val : "");
        }
        PQconninfoFree(options);
        const PgResult r = conn.exec(QStringLiteral(
            "SELECT coalesce(inet_server_addr()::text, 'soquete'), coalesce((SELECT ssl::text FROM pg_stat_ssl "
            "WHERE pid = pg_backend_pid()), '?'), current_setting('default_transaction_read_only'), "
            "current_setting('TimeZone'), current_setting('DateStyle'), current_setting('geqo'), "
            "current_setting('client_encoding')"));
        for (int i = 0; i < 7; ++i)
            seen << r.value(0, i).toString();
        return seen.join(QLatin1Char(' '));
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.variable);
        const QString without = outcome(k);
        const ScopedEnvironment vars(k.set);
        EXPECT_EQ(outcome(k), without);
    }
}

TEST(NetworkTls, APasswordFileStillGivesThePassword)
{
    // A login whose password is left empty takes it from PGPASSFILE, over the socket and over TCP.
    const Cluster c;
    ASSERT_TRUE(c.ok()) << "run the tests through scripts/test.sh";
    QTemporaryDir home;
    const ScopedEnvironment homeVar({{"HOME", home.path()}});
    QTemporaryDir dir;
    const QString file = dir.filePath("senhas");
    ASSERT_TRUE(writeFile(file, QStringLiteral("*:*:*:%1:%2\n").arg(c.user, c.password)));
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    for (const QString& server : {c.socket + ':' + c.socketPort, "localhost:" + c.tcpPort}) {
        SCOPED_TRACE(server.toStdString());
        TConnectionSettings s = settings(c, server, "", "");
        s.password.clear();
        EXPECT_FALSE(connect(s).isEmpty()) << "connected without a password";
        const ScopedEnvironment vars({{"PGPASSFILE", file}});
        EXPECT_EQ(connect(s), "");
    }
}
