// The script runner: loading, batches at GO lines, PRINT lines, placeholders, failures.
#include "ScriptTestSupport.h"

#include "CarriedScripts.h"

using testdb::DbSuite;

namespace {

// Text ending in a newline yields a last empty line, so scripts that end in "GO\n" also check that
// such a remainder is not taken for a batch.
QStringList lines(const char* text) { return QString::fromUtf8(text).split(QLatin1Char('\n')); }

}  // namespace

TEST(ScriptVersions, FixedPositionsOfTheVersionFile)
{
    // The numbers belong to the carried version file and must be changed together with it.
    const TScriptVersions carried = ReadScriptVersions();
    EXPECT_EQ(carried.tables, 170);
    EXPECT_EQ(carried.procedures, 486);
    EXPECT_EQ(carried.appMarker, "Horvane");

    // The text before "=" is not checked: only the positions count. CRLF files read the same.
    const TScriptVersions v = ParseScriptVersions("ABCDEFGHIJKLMN0007\r\nXXXXXXXXXXXXXXXXXXXXXXX12\r\nAPP=Outro\r\n");
    // The first 14 characters, the length of "VERSAOTABELAS=", are skipped and 0007 is read as 7.
    // The second line shows that a number need not have four digits.
    EXPECT_EQ(v.tables, 7);
    EXPECT_EQ(v.procedures, 12);
    EXPECT_EQ(v.appMarker, "Outro");

    // A letter among the digits, a missing number and an empty file must all raise. Read as zero,
    // such a version would never be ahead of a database, and the upgrade would silently run
    // nothing.
    for (const char* bad : {"VERSAOTABELAS=01x6\nVERSAOSTOREDPROCEDURES=0454\nAPP=Horvane\n",
                            "VERSAOTABELAS=0166\nVERSAOSTOREDPROCEDURES=\nAPP=Horvane\n", ""}) {
        EXPECT_THROW(ParseScriptVersions(QString::fromLatin1(bad)), WError) << bad;
    }
}

TEST(ScriptLoading, MissingOrEmptyScriptIsAnErrorUnlessOptional)
{
    // Only the upper-case <DATABASE> is a placeholder; the lower-case one must come through
    // untouched. The replacement is inserted as given, so the caller supplies the double quotes an
    // identifier with a blank needs.
    const TScriptSource src = mapSource({{"full", "SELECT <DATABASE>, <database>\nGO\n"}, {"blank", " \n\n"}});
    const QStringList l = LoadScript("full", "\"Banco A\"", false, src);
    EXPECT_EQ(l.value(0), "SELECT \"Banco A\", <database>");

    // The optional flag covers a script that exists but is blank, not one that the source does not
    // know. The error has to name the script.
    try {
        LoadScript("absent", {}, true, src);
        FAIL() << "a missing script must raise, even an optional one";
    } catch (const WError& e) {
        EXPECT_TRUE(e.message().contains("absent")) << qPrintable(e.message());
    }
    // The same blank script raises when required and gives an empty list when optional.
    EXPECT_THROW(LoadScript("blank", {}, false, src), WError);
    EXPECT_TRUE(LoadScript("blank", {}, true, src).isEmpty());

    // The carried resources: every name exists; the required ones never load as nothing.
    for (const char* name : {"sqlscript_versao", "sqlscript_database", "sqlscript_tables", "sqlscript_storedprocedure",
                             "sqlscript_data"}) {
        // This asks only whether the name is known, so a carried script may still be blank. The
        // loop after it demands content from the two that an upgrade cannot do without.
        EXPECT_TRUE(CarriedScriptSource()(QString::fromLatin1(name)).has_value()) << name;
    }
    for (const char* name : {"sqlscript_tables", "sqlscript_storedprocedure"})
        EXPECT_FALSE(LoadScript(QString::fromLatin1(name)).isEmpty()) << name;
}

// Adds nothing to the base; it only gives these tests a suite name of their own.
class ScriptRunnerTest : public DbSuite {};

TEST_F(ScriptRunnerTest, BatchesEndAtGoLinesAndTheLastRunsWithoutOne)
{
    // A GO line counts whatever its case and surrounding blanks. The last batch holds two
    // statements and no GO, so it runs only because the end of the script also ends a batch.
    const QStringList script = lines("CREATE TABLE runner_a (v integer)\n"
                                     "  go  \n"
                                     "INSERT INTO runner_a VALUES (1)\n"
                                     "Go\n"
                                     "GO\n"  // an empty batch is skipped
                                     "INSERT INTO runner_a VALUES (2);\n"
                                     "INSERT INTO runner_a VALUES (3)");
    EXPECT_TRUE(RunSqlScript(db(), script));
    // Order and completeness are checked together: a lost batch leaves a gap, and one run twice
    // would repeat a number.
    EXPECT_EQ(db().scalar("SELECT string_agg(v::text, ',' ORDER BY v) FROM runner_a").toString(), "1,2,3");

    // "GO" followed by a comment is not a batch end: it goes to the server with its batch.
    try {
        RunSqlScript(db(), lines("SELECT 1\nGO -- fim\nSELECT 2"));
        FAIL() << "GO with a comment must stay in the batch";
    } catch (const PgError& e) {
        // The reported command is the batch as it was sent, with its lines joined by CRLF. Finding
        // both SELECTs in it proves that the batch was not split at the GO line.
        EXPECT_TRUE(e.message().endsWith("SELECT 1\r\nGO -- fim\r\nSELECT 2")) << qPrintable(e.message());
    }
}

TEST_F(ScriptRunnerTest, PrintLinesAreShownNeverSent)
{
    const QStringList script =
        lines("PRINT 'Acidentes'\n"
              "CREATE TABLE runner_p (v text)\n"
              "GO\n"
              "print 'Uma linha bem comprida que passa de cinquenta caracteres no total, cortada'\n"
              "INSERT INTO runner_p VALUES ('x')\n"
              "GO\n");
    // With log switched off, this receiver offers a label and a bar but no memo, which decides
    // where PRINT texts go.
    RecordingProgress label;
    label.log = false;
    TScriptRun run;
    run.progress = &label;
    EXPECT_TRUE(RunSqlScript(db(), script, run));
    // The bar's total is the number of batches, here 2, and it steps once per batch. PRINT texts
    // lose their quotes, and the long one is cut to 48 characters for the label. The bar is hidden
    // before the label.
    EXPECT_EQ(label.events, QStringList({"status:", "bar:2", "status:Acidentes", "step",
                                         "status:Uma linha bem comprida que passa de cinquenta ca", "step", "hideBar",
                                         "hideStatus"}));

    // Memo without label: the lines go to the memo, which stays shown (not hidden at the end).
    RecordingProgress memo;
    // With label and bar off as well, only the memo is left. It is cleared once at the start so
    // that lines of an earlier run do not mix with the new ones.
    memo.status = false;
    memo.bar = false;
    run.progress = &memo;
    EXPECT_TRUE(RunSqlScript(db(), lines("PRINT 'Memo'\nSELECT 1\nGO"), run));
    EXPECT_EQ(memo.events, QStringList({"clearLog", "log:Memo"}));

    // Without label and memo a PRINT line is still not sent (it would be a syntax error here).
    EXPECT_TRUE(RunSqlScript(db(), lines("PRINT 'BcoHoras'\nINSERT INTO runner_p VALUES ('y')\nGO")));
    // One row comes from the first script and one from this last run, so the batches around the
    // PRINT lines did reach the server.
    EXPECT_EQ(db().scalar("SELECT count(*) FROM runner_p").toInt(), 2);
}

TEST_F(ScriptRunnerTest, PlaceholdersAreReplacedCaseSensitively)
{
    TScriptRun run;
    // Pairs are separated by semicolons, and one at the end is allowed. A value is pasted in as
    // SQL text, quotes included: XNOME turns into the literal 'Ana', and %GRUPO%%GRUPO% becomes
    // 55, one number.
    run.placeholders = "%GRUPO%=5;XNOME='Ana';";
    EXPECT_TRUE(RunSqlScript(db(),
                             lines("CREATE TABLE runner_ph (g text, n text)\nGO\n"
                                   // the same word in lower case is a column of its own, left alone
                                   "INSERT INTO runner_ph SELECT %GRUPO%::text, XNOME UNION ALL "
                                   "SELECT (%GRUPO%%GRUPO%)::text, xnome FROM (SELECT 'minúsculo' AS xnome) s\nGO\n"
                                   // a colon or a dollar sign is never taken for a parameter
                                   "INSERT INTO runner_ph VALUES (':g', '$1')"),
                             run));
    // The C collation sorts by byte value, so the order 5, 55, :g does not depend on the locale of
    // the server.
    PgResult r = db().exec("SELECT g, n FROM runner_ph ORDER BY g COLLATE \"C\"");
    ASSERT_EQ(r.rowCount(), 3);
    EXPECT_EQ(r.value(0, 0).toString(), "5");
    EXPECT_EQ(r.value(0, 1).toString(), "Ana");
    EXPECT_EQ(r.value(1, 0).toString(), "55");
    EXPECT_EQ(r.value(1, 1).toString(), QString::fromUtf8("minúsculo"));
    // Script text is sent without parameters, so ':g' and '$1' inside it are stored as written.
    EXPECT_EQ(r.value(2, 0).toString(), ":g");
    EXPECT_EQ(r.value(2, 1).toString(), "$1");
}

TEST_F(ScriptRunnerTest, PlaceholdersInsideQuotedValuesStayAsTheyAre)
{
    TScriptRun run;
    run.placeholders = "%GRUPO%=5;<DATABASE>=\"outro\"";
    // These are the quoting forms of PostgreSQL: plain literals, doubled quotes, E strings with
    // escaped quotes, and dollar quoting with and without a tag. In the tagged form the inner $$
    // does not end the value; taking it for the end would expose the second placeholder.
    const QString kept[] = {
        "'%GRUPO%'",          "'<DATABASE>'",      "'it''s %GRUPO%'",          "E'\\' %GRUPO% \\''",
        "E'linha\\n%GRUPO%'", "$$%GRUPO% e 'x'$$", "$v$%GRUPO% $$ %GRUPO%$v$", "'a' || E'\\r\\n' || '<DATABASE>'",
    };
    db().exec("CREATE TABLE runner_q (i integer, v text)");
    QString sql;
    // Each statement ends in a comment with a lone quote. If the scanner took that quote for the
    // start of a literal, it would be out of step for the statements after it.
    for (int i = 0; i < int(std::size(kept)); ++i)
        sql += QString("INSERT INTO runner_q VALUES (%1, %2); -- %GRUPO% ' \n").arg(i).arg(kept[i]);
    // after every quoted form and comment the placeholder is replaced again
    sql += "/* %GRUPO% ' /* nested */ */ INSERT INTO runner_q SELECT %GRUPO%%GRUPO%, \"v\" FROM (SELECT 'fim' AS "
           "\"v\") s\n";
    // Only the last line is GO, so all the statements form one batch and the scanner has to keep
    // its state right from the first to the last.
    ASSERT_TRUE(RunSqlScript(db(), (sql + "GO").split(QLatin1Char('\n')), run));
    for (int i = 0; i < int(std::size(kept)); ++i) {
        SCOPED_TRACE(kept[i].toStdString());
        // The server evaluates the same literal directly, without the runner, which gives the
        // expected value with escapes already resolved.
        const QString expected = db().scalar("SELECT " + kept[i]).toString();
        EXPECT_EQ(db().scalar("SELECT v FROM runner_q WHERE i = $1", {i}).toString(), expected);
        // Guards the test itself: a kept value without a placeholder would prove nothing.
        EXPECT_TRUE(expected.contains("%GRUPO%") || expected.contains("<DATABASE>"));
    }
    // The key 55 exists only if both placeholders after the nested comment were replaced.
    // PostgreSQL nests block comments, so the scanner must wait for the second closing mark.
    EXPECT_EQ(db().scalar("SELECT v FROM runner_q WHERE i = 55").toString(), "fim");

    // A loaded script keeps the name out of its values too, and still names the database in PRINT lines.
    const QStringList loaded = LoadScript("s", "\"base\"", false, [](const QString&) -> std::optional<QString> {
        return QString("PRINT 'Criando <DATABASE>'\n"
                       "COMMENT ON DATABASE <DATABASE> IS '<DATABASE>'\nGO");
    });
    // The quoted text after PRINT is a message for the user, so the name is filled in there. The
    // quoted text after IS is data and stays, although both look alike.
    EXPECT_EQ(loaded, QStringList({"PRINT 'Criando \"base\"'", "COMMENT ON DATABASE \"base\" IS '<DATABASE>'", "GO"}));
}

TEST_F(ScriptRunnerTest, FailedBatchGivesMessageAndCommandAndRollsBackItsTransaction)
{
    // Four batches of which the third fails: the first two show what is kept or undone, the fourth
    // that the run stops at the error.
    const QStringList script = lines("CREATE TABLE runner_f1 (v integer)\n"
                                     "GO\n"
                                     "INSERT INTO runner_f1 VALUES (1)\n"
                                     "GO\n"
                                     "INSERT INTO runner_f1\n"
                                     "  SELECT v FROM runner_nowhere WHERE v = %V%\n"
                                     "GO\n"
                                     "INSERT INTO runner_f1 VALUES (4)\n");

    for (bool transaction : {false, true}) {
        SCOPED_TRACE(transaction ? "with transaction" : "without transaction");
        // The round without a transaction leaves its table behind, and the second round's CREATE
        // TABLE would fail on it.
        db().exec("DROP TABLE IF EXISTS runner_f1");
        TScriptRun run;
        run.placeholders = "%V%=9";
        run.useTransaction = transaction;
        try {
            RunSqlScript(db(), script, run);
            FAIL() << "the third batch must fail";
        } catch (const PgError& e) {
            // LastScriptError holds the server's message alone. The exception adds the command to
            // it, with the placeholder already replaced, so the text shows 9 and not %V%.
            const QString server = LastScriptError();
            EXPECT_TRUE(server.contains("runner_nowhere")) << qPrintable(server);
            EXPECT_EQ(e.message(), server + "\r\rComando: \r"
                                            "INSERT INTO runner_f1\r\n  SELECT v FROM runner_nowhere WHERE v = 9");
            // 42P01 is PostgreSQL's code for an undefined table; it has to survive the rewording
            // of the message.
            EXPECT_EQ(e.sqlState(), "42P01");
        }
        // The fourth batch never ran; with a transaction nothing of the script stays.
        EXPECT_EQ(db().scalar("SELECT to_regclass('runner_f1') IS NOT NULL").toBool(), !transaction);
        // Without a transaction each batch stands by itself, so the table and its first row
        // remain.
        if (!transaction) {
            EXPECT_EQ(db().scalar("SELECT count(*) FROM runner_f1").toInt(), 1);
        }
        // In both modes the connection must come back with no transaction open, or the next
        // statement would join a failed one.
        EXPECT_FALSE(db().inTransaction());
    }
}

TEST_F(ScriptRunnerTest, SilentFailureReturnsFalseAndTheErrorStaysAfterSuccess)
{
    RecordingProgress p;
    TScriptRun run;
    // Silent turns the exception into a false result; the reason is then available only through
    // LastScriptError.
    run.silent = true;
    run.progress = &p;
    EXPECT_FALSE(RunSqlScript(db(), lines("SELECT 1\nGO\nSELECT * FROM silent_missing\nGO\nSELECT 3"), run));
    EXPECT_TRUE(LastScriptError().contains("silent_missing"));
    // The bar and label are hidden after a failure too.
    EXPECT_EQ(p.events.mid(p.events.size() - 2), QStringList({"hideBar", "hideStatus"}));

    // This variant also accepts GO as an entry in its list.
    EXPECT_TRUE(RunSqlStatements(db(), {"SELECT 1", "GO", "SELECT 2"}));
    EXPECT_TRUE(LastScriptError().contains("silent_missing")) << "a success never clears the last error";

    // The last argument is the silent flag. A new failure replaces the stored error, whereas the
    // successful run above left it alone.
    EXPECT_FALSE(RunSqlStatements(db(), {"SELECT * FROM other_missing"}, {}, true));
    EXPECT_TRUE(LastScriptError().contains("other_missing"));
}

TEST_F(ScriptRunnerTest, ScriptTransactionInsideACallersTransactionIsASavepoint)
{
    db().exec("CREATE TABLE runner_sp (v integer)");
    // PostgreSQL refuses further work in a transaction after an error until something is rolled
    // back. The script's savepoint limits that to its own part: row 2 disappears, while row 1
    // survives and can still be committed.
    PgTransaction tx(db());
    db().exec("INSERT INTO runner_sp VALUES (1)");
    TScriptRun run;
    run.silent = true;
    run.useTransaction = true;
    EXPECT_FALSE(RunSqlScript(db(), lines("INSERT INTO runner_sp VALUES (2)\nGO\nSELECT * FROM sp_missing"), run));
    tx.commit();
    EXPECT_EQ(db().scalar("SELECT string_agg(v::text, ',') FROM runner_sp").toString(), "1");
}

TEST_F(ScriptRunnerTest, ScriptOnServerUsesAConnectionOfItsOwn)
{
    RecordingProgress p;
    p.bar = false;
    p.log = false;
    TScriptRun run;
    run.progress = &p;
    // The target database is the one the fixture uses, so the table made through the other
    // connection can be looked up from here. That works only if the script's work was committed.
    EXPECT_TRUE(RunScriptOnServer(adminLogin(), dbParams().database,
                                  lines("PRINT 'Servidor'\nCREATE TABLE runner_srv (v integer)\nGO"), run));
    EXPECT_TRUE(db().scalar("SELECT to_regclass('runner_srv') IS NOT NULL").toBool());
    EXPECT_EQ(p.events.last(), "hideStatus");

    // A server that cannot be reached raises to the caller.
    TServerLogin bad = adminLogin();
    // The changed password must be refused at login. A server set to trust local connections would
    // accept it and fail this test.
    bad.password += "x";
    EXPECT_THROW(RunScriptOnServer(bad, dbParams().database, lines("SELECT 1")), PgError);
}

TEST(ServerField, HostPortSocketFolderAndIpv6)
{
    // Without a stored mode, a server of the network has its certificate checked and its login bound
    // to the TLS channel; this machine (a socket, localhost, a loopback address) keeps "prefer".
    struct Case {
        // A port of 0 means the field named none. The server text is trimmed, brackets around an
        // IPv6 address are removed, and an address with several colons but no brackets is taken
        // whole, not cut into host and port.
        const char* server;
        const char* host;
        int port;
        const char* sslMode;
        const char* channelBinding;
    } cases[] = {
        {"db.example.com", "db.example.com", 0, "verify-full", "require"},
        {"db.example.com:5433", "db.example.com", 5433, "verify-full", "require"},
        {" 10.0.0.5:6543 ", "10.0.0.5", 6543, "verify-full", "require"},
        {"/run/postgresql", "/run/postgresql", 0, "prefer", ""},
        {"/tmp/pg sock:5439", "/tmp/pg sock", 5439, "prefer", ""},
        {"[::1]:5444", "::1", 5444, "prefer", ""},
        {"[fe80::1]", "fe80::1", 0, "verify-full", "require"},
        {"fe80::1", "fe80::1", 0, "verify-full", "require"},
        {"localhost:5432", "localhost", 5432, "prefer", ""},
        {"127.0.0.2", "127.0.0.2", 0, "prefer", ""},
        {"127.example.com", "127.example.com", 0, "verify-full", "require"},
        {"LocalHost", "LocalHost", 0, "prefer", ""},
        // a name under .localhost is whatever the resolver makes of it
        {"a.localhost", "a.localhost", 0, "verify-full", "require"},
        {"localhost.", "localhost.", 0, "verify-full", "require"},
        {"127.1", "127.1", 0, "verify-full", "require"},
    };
    for (const auto& c : cases) {
        // sslMode stays empty here, so the mode comes from the host alone. Names such as
        // 127.example.com and the short form 127.1 resemble a loopback address but get the strict
        // network rules.
        TServerLogin l;
        l.server = QString::fromUtf8(c.server);
        const PgConnectionParams p = ServerParams(l, "x");
        EXPECT_EQ(p.host, QString::fromUtf8(c.host)) << c.server;
        EXPECT_EQ(p.port, c.port) << c.server;
        EXPECT_EQ(p.sslMode, c.sslMode) << c.server;
        EXPECT_EQ(p.channelBinding, c.channelBinding) << c.server;
        // The default must agree with the mode ServerParams chose, so that a caller asking for the
        // default sees what a connection will use.
        EXPECT_EQ(DefaultSslMode(l.server), c.sslMode) << c.server;
        EXPECT_EQ(p.database, "x");
    }
    // A stored mode is the user's choice; TLS required over TCP always binds the login to the channel.
    struct Chosen {
        // The stored mode is read without regard to blanks or case, so " Require " counts as
        // require. The binding stays empty for prefer and disable, and also for a socket folder
        // under verify-full, because it applies to TCP only.
        const char* server;
        const char* stored;
        const char* sslMode;
        const char* channelBinding;
        const char* rootCert;  // the CA file counts where TLS is required
    } chosen[] = {
        {"db.example.com", "prefer", "prefer", "", ""},
        {"db.example.com", "disable", "disable", "", ""},
        {"db.example.com", " Require ", "require", "require", "/etc/ssl/escritorio-ca.crt"},
        {"db.example.com", "verify-ca", "verify-ca", "require", "/etc/ssl/escritorio-ca.crt"},
        {"127.0.0.1:5432", "verify-full", "verify-full", "require", "/etc/ssl/escritorio-ca.crt"},
        {"/run/postgresql", "verify-full", "verify-full", "", "/etc/ssl/escritorio-ca.crt"},
    };
    for (const auto& c : chosen) {
        TServerLogin l;
        l.server = QString::fromUtf8(c.server);
        l.sslMode = QString::fromUtf8(c.stored);
        // The blanks around the path are there to be trimmed. The path is filled in for every
        // login of this table, yet it is expected to be dropped for prefer and disable.
        l.sslRootCert = " /etc/ssl/escritorio-ca.crt ";
        const PgConnectionParams p = ServerParams(l);
        EXPECT_EQ(p.sslMode, c.sslMode) << c.server << " " << c.stored;
        EXPECT_EQ(p.channelBinding, c.channelBinding) << c.server << " " << c.stored;
        EXPECT_EQ(p.sslRootCert, c.rootCert) << c.server << " " << c.stored;
    }
    {
        TServerLogin l;
        l.server = "db.example.com";
        l.sslMode = "sim";
        try {
            ServerParams(l);
            ADD_FAILURE() << "an unknown TLS mode was accepted";
        } catch (const WError& e) {
            // The message must name the faulty setting and offer valid values, since a misspelt
            // mode has to be corrected by hand.
            EXPECT_TRUE(e.message().contains("SSLMode")) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains("verify-full")) << e.message().toStdString();
        }
    }
    // libpq would read a comma as a list of servers tried in turn, each under the first one's rules.
    for (const char* list : {"/nao-existe,servidor.remoto", "@x,servidor.remoto", "servidor.remoto,a.localhost",
                             "localhost,servidor.remoto:5432", "[::1],servidor.remoto", ",servidor.remoto"}) {
        // Several lists start with a local entry such as localhost or [::1]. Judging by that first
        // entry would give the remote server after it the loose local rules.
        TServerLogin l;
        l.server = QString::fromUtf8(list);
        try {
            ServerParams(l);
            ADD_FAILURE() << "a server list was accepted: " << list;
        } catch (const WError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8("Informe um só servidor"))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(l.server)) << e.message().toStdString();
        }
        // Even a refused list is classed as network, so code that asks only for the place or the
        // default mode gets the strict answer.
        EXPECT_EQ(ServerPlace(l.server), TServerPlace::Network) << list;
        EXPECT_EQ(DefaultSslMode(l.server), "verify-full") << list;
        // Blanks around the field must not change the refusal text.
        EXPECT_EQ(ServerFieldRefusal(l.server), ServerFieldRefusal(QStringLiteral(" ") + l.server + " ")) << list;
    }
    // An empty result means the field is accepted.
    EXPECT_EQ(ServerFieldRefusal("servidor.remoto:5433"), "");
    // An empty host would be libpq's own socket folder, or whatever PGHOST names: it is refused.
    for (const char* empty : {"", "  ", "[]", "[]:5432"}) {
        // Brackets with nothing between them count as empty too, even with a port behind them.
        TServerLogin l;
        l.server = QString::fromUtf8(empty);
        try {
            ServerParams(l);
            ADD_FAILURE() << "an empty server was accepted: " << empty;
        } catch (const WError& e) {
            EXPECT_TRUE(e.message().startsWith(QString::fromUtf8("Servidor não informado.")))
                << e.message().toStdString();
        }
        EXPECT_EQ(ServerPlace(l.server), TServerPlace::Network) << empty;
    }
    TServerLogin l;
    // 99999 is above 65535, the highest TCP port, and must raise instead of being cut down or
    // ignored.
    l.server = "host:99999";
    EXPECT_THROW(ServerParams(l), WError);
    l.server = "host";
    // Without a database argument the connection goes to "postgres", the maintenance database.
    EXPECT_EQ(ServerParams(l).database, "postgres");
}
