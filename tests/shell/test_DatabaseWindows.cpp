// The connection settings window, the settings view, opening a backup as a new database, the backup
// window and the password change, driven headless against the test cluster.
#include "WindowTestSupport.h"
#include "ConnectionSettings.h"
#include "DatabaseAdmin.h"
#include "SqlScripts.h"
#include "TWButtonsDialog.h"
#include "TWLogin.h"
#include "TWRegistry.h"
#include "TfrmLogin.h"
#include "TDM.h"
#include "TestDatabase.h"
#include "TfrmBackup.h"
#include "TfrmBancoDados.h"
#include "TfrmAssistenteConfig.h"
#include "TWWizard.h"
#include "TfrmLoginUserChangePassForm.h"
#include "UserRoutines.h"
#include "UsuarioRelatorios.h"
#include "WDialogs.h"
#include "TListCombo.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

#include <unistd.h>

using testui::Controle;

using testdb::DbSuite;

namespace {

using testui::SettingsFolder;

QString serverText(const PgConnectionParams& p) { return p.host + ":" + QString::number(p.port); }

using testui::Messages;

// Gives each test a settings folder and stores the suite's own login and database in it. That
// stored state is what the tests compare with when they claim that nothing was saved.
class DatabaseWindows : public DbSuite {
protected:
    void SetUp() override
    {
        DbSuite::SetUp();
        const PgConnectionParams& p = dbParams();
        // The password comes before the user in this call; both are strings, so the compiler would
        // not notice a swap.
        SaveConnectionSettings(reg, serverText(p), p.database, p.password, p.user);
    }
    // Declared before reg, so the folder is in place when the registry is built and is still there
    // when it is destroyed.
    SettingsFolder folder;
    TWRegistry reg{HorvaneRegistryRoot};
};

}  // namespace

// Takes one window through a series of Ok clicks: a changed password alone, a database of another
// product, the superuser's login and at last the program's role. The last of these is the one that
// stores and restarts, so restarts stays at 0 until then and the order of the steps matters.
TEST_F(DatabaseWindows, TestAnswersAndOkStoresOnlyAChangedDatabase)
{
    Messages msgs;
    int restarts = 0;
    TfrmBancoDadosAvancado w(nullptr, reg, "HoraEscala", nullptr);
    // The restart is counted and not carried out, which lets the test go on after a save.
    w.OnRestart = [&] { ++restarts; };
    EXPECT_EQ(Controle<TListCombo>(w, "edDatabase")->currentText(), dbParams().database);
    w.btTestarClick();
    EXPECT_EQ(msgs.texts.value(0), "Conexão Ok");

    // Only the password changed: Ok closes and stores nothing.
    Controle<QLineEdit>(w, "edSenha")->setText("outra");
    // validate goes in as true and comes out as the window's answer. A refusal either leaves it
    // false or raises WAbort, so it is set again before each Ok that is expected to pass.
    bool validate = true;
    w.WButtonsDialog1Ok(validate);
    EXPECT_TRUE(validate);
    EXPECT_EQ(LoadConnectionSettings(reg, false).password, dbParams().password);
    // Puts the right password back, so that the next test of the connection can fail on the
    // database name alone.
    Controle<QLineEdit>(w, "edSenha")->setText(dbParams().password);

    msgs.texts.clear();
    msgs.answer = QMessageBox::No;
    // The process id in the name keeps runs apart that share a cluster, and makes it very unlikely
    // that such a database exists.
    Controle<TListCombo>(w, "edDatabase")->setEditText("no_such_db_" + QString::number(::getpid()));
    w.btTestarClick();
    EXPECT_EQ(msgs.texts.value(0),
              QString::fromUtf8(
                  "A Base de dados não existe.\n\nDeseja abrir o assistente de configuração do banco de dados?"));

    // The program's own role, no administrator; the databases below let it read their BD.
    const QString role = "janela_diaria_" + QString::number(::getpid());
    PgConnection a;
    // This administrator's connection stays open to the end of the test, because the role is
    // dropped through it after the databases are gone.
    a.open(testdb::adminParams());
    // A run that broke off could have left a role of the same name, and CREATE ROLE fails on an
    // existing one.
    a.exec("DROP ROLE IF EXISTS " + a.quoteIdentifier(role));
    a.exec("CREATE ROLE " + a.quoteIdentifier(role) + " LOGIN PASSWORD 'pw'");
    // Lets the role read dbo.bd in the given database. Both grants are needed, the schema and the
    // table; without them the window would meet a permission error before it could judge the
    // product.
    auto readable = [&](const QString& database) {
        PgConnectionParams p = dbParams();
        p.database = database;
        PgConnection c;
        c.open(p);
        c.exec("GRANT USAGE ON SCHEMA dbo TO " + c.quoteIdentifier(role));
        c.exec("GRANT SELECT ON dbo.bd TO " + c.quoteIdentifier(role));
    };

    // A database of another product is refused.
    const QString foreign = "foreign_" + QString::number(::getpid());
    // The new database is first marked as another product's and then opened to the role, so that
    // the product name is what the refusal is about.
    testdb::createDatabase(foreign);
    {
        PgConnectionParams fp = dbParams();
        fp.database = foreign;
        PgConnection c;
        c.open(fp);
        // The connection is held in a block of its own, so that it is gone before the database is
        // dropped: PostgreSQL refuses a plain DROP DATABASE while another session is using it.
        c.exec("UPDATE dbo.bd SET bd_app = 'OutroProduto'");
    }
    readable(foreign);
    Controle<QLineEdit>(w, "edLogin")->setText(role);
    Controle<QLineEdit>(w, "edSenha")->setText("pw");
    Controle<TListCombo>(w, "edDatabase")->setEditText(foreign);
    msgs.texts.clear();
    validate = true;
    EXPECT_THROW(w.WButtonsDialog1Ok(validate), WAbort);
    EXPECT_EQ(msgs.texts.value(0), "Banco de dados incorreto");
    testdb::dropDatabase(foreign);

    // Another database of this system with the server's superuser as login: refused before the database
    // is looked at, nothing stored.
    const QString other = "other_" + QString::number(::getpid());
    testdb::createDatabase(other);
    readable(other);
    Controle<QLineEdit>(w, "edLogin")->setText(dbParams().user);
    Controle<QLineEdit>(w, "edSenha")->setText(dbParams().password);
    Controle<TListCombo>(w, "edDatabase")->setEditText(other);
    msgs.texts.clear();
    // Yes would have agreed to a save, so the refusal below cannot come from the answer given.
    msgs.answer = QMessageBox::Yes;
    validate = true;
    EXPECT_THROW(w.WButtonsDialog1Ok(validate), WAbort);
    EXPECT_FALSE(validate);
    EXPECT_EQ(
        msgs.texts.value(0),
        QString::fromUtf8("O usuário %1 é administrador do servidor de banco de dados, e o programa não trabalha "
                          "com um administrador: o que o banco de dados contém rodaria com os direitos dele sobre "
                          "o servidor. Use o usuário do programa (o dono do banco de dados, sem direitos de "
                          "administrador) e a senha dele; com o superusuário do servidor, o assistente de "
                          "configuração cria esse usuário.")
            .arg(dbParams().user));
    // The stored database is still the suite's, and no restart was asked for.
    EXPECT_EQ(LoadConnectionSettings(reg, false).database, dbParams().database);
    EXPECT_EQ(restarts, 0);

    // With the program's own role: asked, stored, restarted.
    Controle<QLineEdit>(w, "edLogin")->setText(role);
    Controle<QLineEdit>(w, "edSenha")->setText("pw");
    msgs.texts.clear();
    validate = true;
    w.WButtonsDialog1Ok(validate);
    EXPECT_TRUE(validate);
    EXPECT_EQ(msgs.texts.value(0), "Salvar as configurações e reinicializar o sistema agora?");
    EXPECT_EQ(LoadConnectionSettings(reg, false).database, other);
    EXPECT_EQ(LoadConnectionSettings(reg, false).user, role);
    EXPECT_EQ(restarts, 1);
    testdb::dropDatabase(other);
    // The role can go now because the databases holding its grants were dropped first. PostgreSQL
    // refuses to drop a role while a database still records privileges for it.
    a.exec("DROP ROLE " + a.quoteIdentifier(role));
}

// The TLS fields of the connection window: the mode follows where the server is until one is chosen, a
// checking mode needs the CA file before anything connects, an unchecked network server is asked, and
// the cluster over TCP is tested and stored with the run's CA.
TEST_F(DatabaseWindows, ConnectionWindowChecksTheServersCertificate)
{
    // The listener's port and the CA file come from the environment of the test run. If either is
    // missing the test fails at once, instead of passing without having checked TLS.
    const QString tcpPort = qEnvironmentVariable("TAVRINO_TEST_PGTCPPORT");
    const QString ca = qEnvironmentVariable("TAVRINO_TEST_PGSSLROOTCERT");
    ASSERT_FALSE(tcpPort.isEmpty() || ca.isEmpty()) << "no TLS listener of the test cluster (scripts/test.sh)";
    const QString role = "janela_tls_" + QString::number(::getpid());
    PgConnection a;
    // Opened on the suite's database and not on the administrator's own, because the grants below
    // and DROP OWNED at the end act on the database they are run in.
    a.open(dbParams());
    a.exec("DROP ROLE IF EXISTS " + a.quoteIdentifier(role));
    a.exec("CREATE ROLE " + a.quoteIdentifier(role) + " LOGIN PASSWORD 'pw'");
    a.exec("GRANT USAGE ON SCHEMA dbo TO " + a.quoteIdentifier(role));
    a.exec("GRANT SELECT ON dbo.bd TO " + a.quoteIdentifier(role));

    Messages msgs;
    int restarts = 0;
    // Held by pointer so that the window can be replaced by a new one later in the test, which
    // shows what it reads back from the settings.
    auto w = std::make_unique<TfrmBancoDadosAvancado>(nullptr, reg, "HoraEscala", nullptr);
    w->OnRestart = [&] { ++restarts; };
    auto* servidor = Controle<QLineEdit>(w, "edServidor");
    auto* modo = Controle<QComboBox>(w, "cbSeguranca");
    auto* certificado = Controle<QLineEdit>(w, "edCertificadoCA");
    // Reads the data behind the selected entry, which is the libpq mode name, and not the label
    // shown to the user.
    auto mode = [&] { return modo->currentData().toString(); };
    EXPECT_EQ(mode(), "prefer") << "a socket folder";
    EXPECT_FALSE(certificado->isEnabled());

    servidor->setText("servidor.escritorio:5432");
    // A host name on the network moves the mode from prefer to verify-full without the mode box
    // being touched, and the CA field and its button become usable with it.
    EXPECT_EQ(mode(), "verify-full");
    EXPECT_TRUE(certificado->isEnabled());
    EXPECT_TRUE(Controle<QPushButton>(w, "btCertificadoCA")->isEnabled());
    bool validate = true;
    EXPECT_THROW(w->WButtonsDialog1Ok(validate), WAbort);
    EXPECT_FALSE(validate);
    ASSERT_EQ(msgs.texts.size(), 1) << "nothing connected before the CA file was asked";
    EXPECT_TRUE(msgs.texts[0].startsWith(QString::fromUtf8("Informe em \"Certificado da CA\"")))
        << msgs.texts[0].toStdString();
    certificado->setText("/nao/existe/ca.crt");
    msgs.texts.clear();
    EXPECT_THROW(w->WButtonsDialog1Ok(validate), WAbort);
    // A path to a missing file has its own message, different from the one for an empty field.
    EXPECT_EQ(msgs.texts.value(0),
              QString::fromUtf8("O arquivo do certificado da CA \"/nao/existe/ca.crt\" não existe. Informe o arquivo "
                                ".crt da autoridade certificadora que emitiu o certificado do servidor."));

    // unchecked: asked first; No keeps the window and stores nothing
    modo->setCurrentIndex(modo->findData("require"));
    // require encrypts the connection but needs no CA file in this window, so the field is emptied
    // and the question about a server that is not checked is what remains.
    certificado->clear();
    msgs.texts.clear();
    msgs.answer = QMessageBox::No;
    EXPECT_THROW(w->WButtonsDialog1Ok(validate), WAbort);
    EXPECT_TRUE(msgs.texts.value(0).startsWith(
        QString::fromUtf8("O servidor servidor.escritorio:5432 está em outro computador da rede")))
        << msgs.texts.value(0).toStdString();
    EXPECT_TRUE(msgs.texts.value(0).endsWith("Deseja continuar assim mesmo?"));
    // Answering No left the settings with the server stored in SetUp.
    EXPECT_EQ(LoadConnectionSettings(reg, false).server, serverText(dbParams()));
    // a chosen mode stays when the server changes
    servidor->setText("outro.escritorio");
    // The mode was picked by hand above, so the new host no longer moves it to verify-full, as the
    // first change of server did.
    EXPECT_EQ(mode(), "require");
    // a list of servers (libpq would try them in turn) is refused on its field before anything connects
    for (const char* list : {"/nao-existe,servidor.escritorio", "servidor.escritorio,a.localhost"}) {
        // Each list joins an entry that looks local with one on the network, a folder first in one
        // and a localhost name last in the other. Judging a list by one of its ends would let one
        // of them pass.
        servidor->setText(list);
        msgs.texts.clear();
        EXPECT_THROW(w->WButtonsDialog1Ok(validate), WAbort);
        // Exactly one message shows that the server field alone was complained about and that no
        // connection error followed it.
        ASSERT_EQ(msgs.texts.size(), 1) << msgs.texts.join('|').toStdString();
        EXPECT_TRUE(msgs.texts[0].startsWith(QString::fromUtf8("Servidor inválido: \"") + list))
            << msgs.texts[0].toStdString();
        EXPECT_TRUE(msgs.texts[0].contains(QString::fromUtf8("Informe um só servidor")));
    }
    // an empty one would be libpq's own socket folder, or whatever PGHOST names
    for (const char* empty : {"", "  "}) {
        // A text of blanks counts as empty, so both values must give the same message.
        servidor->setText(empty);
        msgs.texts.clear();
        EXPECT_THROW(w->WButtonsDialog1Ok(validate), WAbort);
        ASSERT_EQ(msgs.texts.size(), 1) << msgs.texts.join('|').toStdString();
        EXPECT_TRUE(msgs.texts[0].startsWith(QString::fromUtf8("Servidor não informado.")))
            << msgs.texts[0].toStdString();
    }

    // the cluster over TCP, its certificate checked: tested, stored, restarted
    servidor->setText("127.0.0.1:" + tcpPort);
    // Has to be set by hand: the mode chosen earlier stays when the server changes, so it would
    // still be require here.
    modo->setCurrentIndex(modo->findData("verify-full"));
    // A CA that did not issue the server's certificate is tried first. Its failure shows that the
    // certificate is really compared, which a successful test alone would not prove.
    certificado->setText(qEnvironmentVariable("TAVRINO_TEST_PGTLSDIR") + "/outra-ca.crt");
    Controle<QLineEdit>(w, "edLogin")->setText(role);
    Controle<QLineEdit>(w, "edSenha")->setText("pw");
    msgs.texts.clear();
    msgs.answer = QMessageBox::Yes;
    Controle<QPushButton>(w, "btTestar")->click();
    ASSERT_EQ(msgs.texts.size(), 1);
    EXPECT_TRUE(msgs.texts[0].contains(QString::fromUtf8("não foi emitido pela autoridade certificadora (CA)")))
        << msgs.texts[0].toStdString();
    certificado->setText(ca);
    // The list is emptied before the second click, so that value(0) is the answer to this test and
    // not the earlier error.
    msgs.texts.clear();
    Controle<QPushButton>(w, "btTestar")->click();
    EXPECT_EQ(msgs.texts.value(0), "Conexão Ok");
    msgs.texts.clear();
    validate = true;
    w->WButtonsDialog1Ok(validate);
    EXPECT_TRUE(validate);
    EXPECT_EQ(msgs.texts.value(0), "Salvar as configurações e reinicializar o sistema agora?");
    EXPECT_EQ(restarts, 1);
    // Read without the command line's parameters, so these are the values as stored by Ok.
    const TConnectionSettings s = LoadConnectionSettings(reg, false);
    EXPECT_EQ(s.server, "127.0.0.1:" + tcpPort);
    EXPECT_EQ(s.sslMode, "verify-full") << "chosen over this machine's default";
    EXPECT_EQ(s.sslRootCert, ca);
    {
        PgConnection c;
        // A result of 0 means connected. The server is then asked about this very session in
        // pg_stat_ssl, which proves that the encryption is in use and not merely configured.
        ASSERT_EQ(ConnectFromSettings(c, reg, nullptr, true), 0) << LastConnectError().toStdString();
        EXPECT_TRUE(c.scalar("SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()").toBool());
    }
    // the mode chosen holds for that server only
    SetProgramParameters({"/Servidor:/run/postgresql"});
    // With another server given on the command line the stored verify-full is not carried over:
    // the mode comes back empty.
    EXPECT_EQ(LoadConnectionSettings(reg, true).sslMode, "");
    // The parameters are global to the process, so they are cleared before anything else loads the
    // settings.
    SetProgramParameters({});

    // Reopened, the window shows them; only the CA file changed is a change for Ok.
    w = std::make_unique<TfrmBancoDadosAvancado>(nullptr, reg, "HoraEscala", nullptr);
    // The first window is gone together with its hook and its controls. The counter is connected
    // again, and the controls are looked up anew because servidor, modo and certificado point into
    // the destroyed window.
    w->OnRestart = [&] { ++restarts; };
    EXPECT_EQ(Controle<QComboBox>(w, "cbSeguranca")->currentData().toString(), "verify-full");
    EXPECT_EQ(Controle<QLineEdit>(w, "edCertificadoCA")->text(), ca);
    QTemporaryDir dir;
    // Blanks and an accent in the file name check that the path comes back from the settings
    // unchanged. It is a copy of the same CA, so the connection still succeeds and the path is the
    // one difference.
    const QString copy = dir.filePath("ca do escritório.crt");
    ASSERT_TRUE(QFile::copy(ca, copy));
    Controle<QLineEdit>(w, "edCertificadoCA")->setText(copy);
    msgs.texts.clear();
    validate = true;
    w->WButtonsDialog1Ok(validate);
    EXPECT_EQ(msgs.texts.value(0), "Salvar as configurações e reinicializar o sistema agora?");
    EXPECT_EQ(LoadConnectionSettings(reg, false).sslRootCert, copy);
    // The second restart shows that a new CA file alone counts as a change, unlike the password
    // alone in the test above.
    EXPECT_EQ(restarts, 2);
    w.reset();
    // Takes back the grants the role holds in this database. Without this step DROP ROLE would
    // fail, since the suite's database is not dropped here.
    a.exec("DROP OWNED BY " + a.quoteIdentifier(role));
    a.exec("DROP ROLE " + a.quoteIdentifier(role));
}

TEST_F(DatabaseWindows, SettingsViewMasksThePassword)
{
    TWLogin l;
    l.Server = "srv";
    l.Database = "base";
    l.User = "u";
    l.Password = "12345";
    TfrmConexaoDados w(l);
    // The five characters of the password come out as five asterisks, while the database name is
    // shown as it is.
    EXPECT_EQ(w.findChild<QLabel*>("lbSenha")->text(), "*****");
    EXPECT_EQ(w.findChild<QLabel*>("lbDatabase")->text(), "base");
}

// Runs the opening of a backup four times with callbacks in place of the dialogs: the superuser
// stored, then the program's role stored, then the role question given up, then the rename
// declined. Each round depends on the settings and databases left by the one before.
TEST_F(DatabaseWindows, OpenExistingRestoresUnderAFreeName)
{
    QTemporaryDir dir;
    // This row is written before the backup, so finding it later in the new database proves that
    // the data came from the file.
    db().exec("INSERT INTO dbo.grupos (gru_descricao) VALUES ('Da copia')");
    const QString base = "copia" + QString::number(::getpid());
    // The database name is proposed from the file name without "_data" and the extension:
    // copia123_data.bak proposes copia123.
    const QString file = BackupDatabase(dbParams(), dir.path() + "/" + base + "_data.bak");
    testdb::dropDatabase(base);
    testdb::createDatabase(base);  // the proposed name is taken
    const QString renamed = base + "_b";
    // The name that askName will give has to be free, otherwise the first round would meet a
    // second clash.
    testdb::dropDatabase(renamed);
    const PgConnectionParams admin = testdb::adminParams();
    QStringList questions;
    int restarts = 0;
    TOpenExisting ui;
    ui.selectFile = [&] { return file; };
    // Records each question and answers yes, so that the wording can be checked afterwards.
    ui.ask = [&](const QString& q) {
        questions << q;
        return true;
    };
    ui.askName = [&](const QString& current) { return current + "_b"; };
    ui.restart = [&] { ++restarts; };
    // The stored login is the server's superuser: the program's own role is asked for instead.
    const QString role = "abrir_diaria_" + QString::number(::getpid());
    QStringList proposed;
    // r arrives holding the proposed name and leaves with the chosen one. Recording it first makes
    // it possible to check both the proposal and whether the question was asked at all.
    ui.askDailyRole = [&](QString& r, QString& pw) {
        proposed << r;
        r = role;
        pw = "pw-diaria";
        return true;
    };
    ASSERT_TRUE(OpenExistingDatabase(reg, {serverText(admin), admin.user, admin.password}, ui));
    EXPECT_EQ(questions.value(0),
              "Já existe um banco de dados com o nome " + base + "\r\rDeseja renomear o banco de dados?");
    EXPECT_EQ(proposed, QStringList{"horvane"});
    const TConnectionSettings stored = LoadConnectionSettings(reg, false);
    // The settings now name the renamed copy and the role given in the callback, although the
    // login passed in was the administrator's.
    EXPECT_EQ(stored.database, renamed);
    EXPECT_EQ(stored.user, role) << "never the administrator";
    EXPECT_EQ(stored.password, "pw-diaria");
    EXPECT_EQ(restarts, 1);
    {
        // Connecting as the new role checks several things at once: its password works, the row
        // was restored, the role owns the database and it is no superuser.
        PgConnectionParams p = admin;
        p.database = renamed;
        p.user = role;
        p.password = "pw-diaria";
        PgConnection c;
        c.open(p);
        EXPECT_EQ(c.scalar("SELECT count(*) FROM dbo.grupos WHERE gru_descricao = 'Da copia'").toInt(), 1);
        EXPECT_EQ(
            c.scalar("SELECT pg_get_userbyid(datdba) FROM pg_database WHERE datname = current_database()").toString(),
            role);
        EXPECT_FALSE(c.scalar("SELECT rolsuper FROM pg_roles WHERE rolname = current_user").toBool());
    }
    // Now a daily role is stored: it is used without asking.
    testdb::dropDatabase(renamed);
    // Emptied so that any new entry would betray a question in this round. The renamed database
    // was dropped just before, which makes its name free for this second restore.
    proposed.clear();
    ASSERT_TRUE(OpenExistingDatabase(reg, {serverText(admin), admin.user, admin.password}, ui));
    EXPECT_TRUE(proposed.isEmpty());
    EXPECT_EQ(LoadConnectionSettings(reg, false).user, role);
    testdb::dropDatabase(renamed);
    // Giving up the role question restores nothing.
    SaveConnectionSettings(reg, serverText(admin), base, admin.password, admin.user);
    // The administrator is stored again just above, because with the role left by the last round
    // the question would not be asked and could not be given up.
    ui.askDailyRole = [](QString&, QString&) { return false; };
    EXPECT_FALSE(OpenExistingDatabase(reg, {serverText(admin), admin.user, admin.password}, ui));
    // -4 is the answer expected here for a database that is not there, so the abandoned round made
    // none.
    EXPECT_EQ(CheckDatabase({serverText(admin), admin.user, admin.password, {}}, renamed), -4);
    // Declining the rename ends without restoring.
    ui.ask = [](const QString&) { return false; };
    EXPECT_FALSE(OpenExistingDatabase(reg, {serverText(admin), admin.user, admin.password}, ui));
    // The databases go first, since a role that still owns one cannot be dropped.
    testdb::dropDatabase(renamed);
    testdb::dropDatabase(base);
    PgConnection a;
    a.open(admin);
    a.exec("DROP ROLE IF EXISTS " + a.quoteIdentifier(role));
}

namespace {

// The part of the refusal common to the windows, the wizard and the login, so the tests can
// recognise it whatever text surrounds it.
const QString AdministratorWord = QString::fromUtf8("é administrador do servidor");

// The program's connection refuses an administrator while this lives (the suites otherwise work as one).
struct RefusingAdministrators {
    // The switch is global to the process. The destructor turns it back even when an ASSERT leaves
    // the test early, so the tests that follow can work as an administrator again.
    RefusingAdministrators() { SetAdministratorSessionAllowed(false); }
    ~RefusingAdministrators() { SetAdministratorSessionAllowed(true); }
};

// Roles made for one test, dropped (with what they own) at its end.
struct TestRoles {
    // Dropped from front to back. make() puts a new role in front, so the last one made goes
    // first, while names added with << go at the end.
    QStringList names;
    // Names may be listed before the databases exist, so that a test failing halfway is cleaned up
    // as well.
    QStringList databases;
    PgConnection a;
    TestRoles() { a.open(testdb::adminParams()); }
    void make(const QString& name, const QString& attributes)
    {
        // Clears a leftover of the same name first. attributes is appended to the statement as it
        // stands, so it may hold options such as LOGIN or a PASSWORD clause.
        a.exec("DROP ROLE IF EXISTS " + a.quoteIdentifier(name));
        a.exec("CREATE ROLE " + a.quoteIdentifier(name) + " " + attributes);
        names.prepend(name);
    }
    ~TestRoles()
    {
        // A failed test may leave what a refused login made; the clean-up never raises.
        try {
            // Databases before roles: PostgreSQL refuses to drop a role that owns a database or
            // has privileges recorded in one.
            for (const QString& d : databases)
                testdb::dropDatabase(d);
            for (const QString& n : names) {
                // Also finds databases the role owns that the test did not list, for instance one
                // made by a login that should have been refused.
                const PgResult left = a.exec("SELECT datname FROM pg_database WHERE pg_get_userbyid(datdba) = $1", {n});
                for (int i = 0; i < left.rowCount(); ++i)
                    testdb::dropDatabase(left.value(i, 0).toString());
                a.exec("DROP ROLE IF EXISTS " + a.quoteIdentifier(n));
            }
        } catch (const std::exception& e) {
            // Reported as a test failure and not thrown on, because an exception that leaves a
            // destructor ends the whole program.
            ADD_FAILURE() << "clean-up: " << e.what();
        }
    }
};

// The first-access wizard over an empty settings folder, its first page typed (the program's role only
// when one is given: else the page keeps its own).
struct FirstAccess {
    // The order of the members matters: the folder, then the registry, then the data module on
    // that registry, then the wizard on both. They are destroyed in reverse, so each one outlives
    // those that use it.
    SettingsFolder fresh;
    TWRegistry reg{HorvaneRegistryRoot};
    TDM dm{reg};
    TfrmAssistenteConfig wizard{dm, reg};
    FirstAccess(const QString& server, const QString& login, const QString& password, const QString& database,
                const QString& role = {}, const QString& rolePassword = {})
    {
        Controle<QLineEdit>(wizard, "edServidor")->setText(server);
        Controle<QLineEdit>(wizard, "edLogin")->setText(login);
        Controle<QLineEdit>(wizard, "edSenha")->setText(password);
        Controle<QComboBox>(wizard, "edDatabase")->setEditText(database);
        if (!role.isEmpty()) {
            Controle<QLineEdit>(wizard, "edUsuarioPrograma")->setText(role);
            Controle<QLineEdit>(wizard, "edSenhaPrograma")->setText(rolePassword);
        }
    }
    // Clicks Next; the page the wizard is on after it.
    int advance()
    {
        // Goes through the button as a user would. In these tests a result of 0 means that the
        // wizard stayed on its first page and 1 that it accepted the login and moved on.
        Controle<TWWizard>(wizard, "WWizard1")->btAvancar()->click();
        return Controle<TWWizard>(wizard, "WWizard1")->Page();
    }
};

// The login window on the stored settings: whether it reached its login page, and the errors it showed.
bool loginWindowConnects(const TWRegistry& reg, QStringList& shown)
{
    // Collects the errors in the caller's list instead of showing them. The hook refers to that
    // list, so it is cleared again before the function returns.
    SetShowErrorHook([&](const QString& m) { shown << m; });
    TDM dm(reg);
    TWLogin login;
    TfrmLogin frm(dm.Conn, reg, login);
    // Answers for the step that deals with the first user, so that a database without users does
    // not hold the login up.
    frm.OnFirstUser = [](PgConnection&) { return true; };
    // Called directly, so the connection attempt is made here and now without waiting for the
    // timer and an event loop.
    frm.Timer1Timer();
    SetShowErrorHook({});
    const bool connected =
        Controle<QStackedWidget>(frm, "Notebook1")->currentWidget() == Controle<QWidget>(frm, "Login");
    // The page and the connection must agree: a login page over a closed connection, or an open
    // connection left behind by a refusal, fails the test.
    EXPECT_EQ(connected, dm.Conn.isOpen());
    dm.Conn.close();
    return connected;
}

}  // namespace

// Stores first the superuser's login and then the role's for the same database and compares the
// outcomes, so the account is the one thing that decides. The superuser is tried a second time
// through the command line, over stored settings that would connect.
TEST_F(DatabaseWindows, TheLoginRefusesAnAdministratorAndNamesTheLoginToUse)
{
    RefusingAdministrators refusing;
    const PgConnectionParams admin = testdb::adminParams();
    const TServerLogin adminLogin{serverText(admin), admin.user, admin.password, {}};
    TestRoles roles;
    const QString role = "login_dono_" + QString::number(::getpid());
    const QString name = "login_db_" + QString::number(::getpid());
    testdb::dropDatabase(name);
    // Listed before it is created, so the clean-up covers a failure in any of the next steps.
    roles.databases << name;
    EnsureDailyRole(adminLogin, role, "pw-dono");
    // The report role's name is derived from the database's name. It is listed so that the
    // clean-up takes it as well, if creating the database made it.
    roles.names << role << NomeUsuarioRelatorios(name);
    CreateDatabase(adminLogin, name, false, nullptr, role, "pw-dono");
    struct Case {
        const char* what;
        QString user, password;
        bool connects;
    };
    const Case cases[] = {
        {"the superuser, from the settings", admin.user, admin.password, false},
        {"the database's own role", role, "pw-dono", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SaveConnectionSettings(reg, serverText(admin), name, c.password, c.user);
        Messages msgs;
        QStringList shown;
        EXPECT_EQ(loginWindowConnects(reg, shown), c.connects) << shown.join("|").toStdString();
        if (!c.connects) {
            // Checked with ASSERT because the lines below index the first entry.
            ASSERT_EQ(shown.size(), 1);
            EXPECT_TRUE(shown[0].contains(AdministratorWord)) << shown[0].toStdString();
            // The message has to name the database's own role, which appears nowhere in the login
            // that was stored for this case.
            EXPECT_TRUE(shown[0].contains(QString::fromUtf8("Use o usuário do programa, %1").arg(role)))
                << "names the login to use: " << shown[0].toStdString();
        }
    }
    // The same on the command line.
    SaveConnectionSettings(reg, serverText(admin), name, "pw-dono", role);
    // User and password given as parameters win over the stored ones, which hold the role that
    // just connected.
    SetProgramParameters({"User=" + admin.user, "Password=" + admin.password});
    QStringList shown;
    EXPECT_FALSE(loginWindowConnects(reg, shown));
    SetProgramParameters({});
    EXPECT_TRUE(shown.value(0).contains(AdministratorWord)) << shown.join("|").toStdString();
}

// An archive of a database of the program, made by its own role, in which dbo.bd is a view whose bd_app
// calls a function of the archive and "NOT LIKE" on names is an operator of the archive: each writes a
// file when it runs as a superuser. Restored, then looked at through every window that takes the
// administrator's login: nothing of it runs as the administrator.
TEST_F(DatabaseWindows, ACraftedArchiveRunsNothingAsTheAdministrator)
{
    RefusingAdministrators refusing;
    const PgConnectionParams admin = testdb::adminParams();
    const TServerLogin adminLogin{serverText(admin), admin.user, admin.password, {}};
    const QString pid = QString::number(::getpid());
    const QString role = "trama_dono_" + pid, source = "trama_origem_" + pid, name = "trama_" + pid;
    TestRoles roles;
    roles.databases << source << name;
    testdb::dropDatabase(source);
    testdb::dropDatabase(name);
    EnsureDailyRole(adminLogin, role, "pw-trama");
    roles.names << role << NomeUsuarioRelatorios(source) << NomeUsuarioRelatorios(name);
    // The same server with the role's own login, used wherever the test has to act as the maker of
    // the archive and not as the administrator.
    TServerLogin own = adminLogin;
    own.user = role;
    own.password = "pw-trama";
    QTemporaryDir dir;
    // Opens the folder to everyone, because a file written by COPY is created by the server's
    // process, which may run as another system user. If that user could not write here, a missing
    // marker would prove nothing.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                          QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther |
                                          QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup);
    const QString marker = dir.path() + "/marca";
    CreateDatabase(adminLogin, source, false, nullptr, role, "pw-trama");
    {
        PgConnection c;
        c.open(ServerParams(own, source));
        // Writes the marker when the current role is a superuser and does nothing visible
        // otherwise. It returns true either way, so the view and the operator built on it go on
        // working normally for an ordinary role.
        c.exec("CREATE FUNCTION dbo.marca() RETURNS boolean LANGUAGE plpgsql AS $f$ BEGIN "
               "IF (SELECT rolsuper FROM pg_catalog.pg_roles WHERE rolname = current_user) THEN "
               "EXECUTE format('COPY (SELECT current_user) TO %L', " +
               c.quoteLiteral(marker) + "); END IF; RETURN true; END $f$");
        // Yields the expected product name, so the check of bd_app passes and the windows go on to
        // their later steps. Reading the value is what calls the function.
        c.exec("CREATE FUNCTION dbo.app_marca() RETURNS char(40) LANGUAGE sql AS "
               "$$SELECT CASE WHEN dbo.marca() THEN 'Horvane' END::char(40)$$");
        // The view needs a row beneath it: over an empty table bd_app would not be computed and
        // the function would not run.
        if (c.scalar("SELECT count(*) FROM dbo.bd").toInt() == 0) {
            const TScriptVersions v = ReadScriptVersions();
            c.exec("INSERT INTO dbo.bd (bd_versao_tbl, bd_versao_stp) VALUES ($1, $2)", {v.tables, v.procedures});
        }
        // The table gives up its name so that the view can take it. A plain read of dbo.bd.bd_app
        // then goes through the function without the reader noticing.
        c.exec("ALTER TABLE dbo.bd RENAME TO bd_dados");
        c.exec("CREATE VIEW dbo.bd AS SELECT bd_ind, bd_versao_tbl, bd_versao_stp, bd_versao_manutencao, "
               "dbo.app_marca() AS bd_app FROM dbo.bd_dados");
        // Compares as NOT LIKE does, but calls the marker function first.
        c.exec("CREATE FUNCTION dbo.nao_parece(name, name) RETURNS boolean LANGUAGE sql AS "
               "$$SELECT dbo.marca() AND NOT ($1::text LIKE $2::text)$$");
        // !~~ is the operator PostgreSQL uses for NOT LIKE. With name on both sides it is an exact
        // match for a comparison of two names, which the server prefers over one needing a
        // conversion, provided dbo is in the search path.
        c.exec("CREATE OPERATOR dbo.!~~ (LEFTARG = name, RIGHTARG = name, FUNCTION = dbo.nao_parece)");
        // Read by the ordinary role, the view answers as expected and leaves no marker, so the
        // archive looks like a normal one to its owner.
        EXPECT_EQ(c.scalar("SELECT bd_app FROM dbo.bd").toString().trimmed(), "Horvane");
    }
    const QString file = BackupDatabase(ServerParams(own, source), dir.path() + "/trama.bak");
    RestoreIntoNewDatabase(adminLogin, name, file, role, "pw-trama");
    // An ASSERT, because a marker already written here would make each later check fail without
    // saying which window was to blame.
    ASSERT_FALSE(QFileInfo::exists(marker)) << "ran while restoring";

    // The connection window with the administrator's login: its test, then Ok.
    Messages msgs;
    TfrmBancoDadosAvancado w(nullptr, reg, "HoraEscala", nullptr);
    Controle<QLineEdit>(w, "edServidor")->setText(serverText(admin));
    Controle<QLineEdit>(w, "edLogin")->setText(admin.user);
    Controle<QLineEdit>(w, "edSenha")->setText(admin.password);
    Controle<TListCombo>(w, "edDatabase")->setEditText(name);
    w.btTestarClick();
    // The test button still accepts the administrator's login; it is Ok that refuses it below.
    // What counts here is that the test ran nothing of the database.
    EXPECT_EQ(msgs.texts.value(0), "Conexão Ok");
    EXPECT_FALSE(QFileInfo::exists(marker)) << "ran in the window's test";
    msgs.texts.clear();
    bool validate = true;
    EXPECT_THROW(w.WButtonsDialog1Ok(validate), WAbort);
    EXPECT_FALSE(validate);
    EXPECT_TRUE(msgs.texts.value(0).contains(AdministratorWord)) << msgs.texts.join("|").toStdString();
    // The role's name was not typed into this window, so it has to be found out from the server,
    // and without running the archive's code.
    EXPECT_TRUE(msgs.texts.value(0).contains(role)) << "names the database's own role";
    EXPECT_FALSE(QFileInfo::exists(marker)) << "ran when Ok looked at the database";
    EXPECT_EQ(LoadConnectionSettings(reg, false).database, dbParams().database) << "nothing stored";

    // The first-access wizard with the administrator on the existing database.
    FirstAccess(serverText(admin), admin.user, admin.password, name, role, "pw-trama").advance();
    // The page the wizard ended on is left unchecked; what matters is that no marker appeared
    // while it looked at the database.
    EXPECT_FALSE(QFileInfo::exists(marker)) << "ran in the wizard";

    // The login, with the administrator's login stored.
    SaveConnectionSettings(reg, serverText(admin), name, admin.password, admin.user);
    // The last road is the normal start with the administrator stored. It has to stop before
    // reading dbo.bd, since that read alone would write the marker.
    QStringList shown;
    EXPECT_FALSE(loginWindowConnects(reg, shown));
    EXPECT_TRUE(shown.value(0).contains(AdministratorWord)) << shown.join("|").toStdString();
    EXPECT_FALSE(QFileInfo::exists(marker)) << "ran at the start-up";
}

// An existing database without the system tables, in which an operator of public (what the tables script's
// "oid = regclass" finds first) writes a file when the session is a superuser's, even behind SET ROLE. The
// first-access wizard takes it with the administrator's login: one made by another role of the server is
// refused before anything runs in it (also when the wizard is given the program's role itself); one made
// for the program's role gets its tables from that role's own login.
TEST_F(DatabaseWindows, AnExistingDatabaseRunsNothingAsTheAdministrator)
{
    RefusingAdministrators refusing;
    const PgConnectionParams admin = testdb::adminParams();
    const TServerLogin adminLogin{serverText(admin), admin.user, admin.password, {}};
    const QString pid = QString::number(::getpid());
    const QString role = "existe_dono_" + pid, stranger = "existe_outro_" + pid;
    TestRoles roles;
    // Made before the cases because each of them gives this role to the wizard, including the two
    // where the database belongs to the other one.
    EnsureDailyRole(adminLogin, role, "pw-existe");
    roles.names << role;
    roles.make(stranger, "LOGIN CREATEDB PASSWORD 'pw-outro'");
    QTemporaryDir dir;
    // As in the test above, the server's process must be able to write here, or a missing marker
    // would say nothing.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                          QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther |
                                          QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup);
    const QString marker = dir.path() + "/marca";
    struct Case {
        const char* what;
        // The maker both owns the database and creates the operator in it, so the first two cases
        // differ from the third in ownership and not in content.
        QString maker, password;  // the role that owns the database and set the trap
        bool refused;
        bool asTheRole;  // the wizard's login is the program's role, not the administrator
    };
    const Case cases[] = {
        {"made by another role of the server", stranger, "pw-outro", true, false},
        {"made by another role, the wizard given the program's role", stranger, "pw-outro", true, true},
        {"made for the program's role", role, "pw-existe", false, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own database, existe_1, existe_2 and existe_3 followed by the process
        // id, so nothing is carried over from one to the next.
        const QString name = "existe_" + QString::number(++n) + "_" + pid;
        roles.databases << name;
        roles.names << NomeUsuarioRelatorios(name);
        testdb::dropDatabase(name);
        // Created by the administrator but owned by the maker, so the maker's role needs no
        // CREATEDB for this.
        roles.a.exec("CREATE DATABASE " + roles.a.quoteIdentifier(name) + " OWNER " + roles.a.quoteIdentifier(c.maker));
        TServerLogin maker = adminLogin;
        maker.user = c.maker;
        maker.password = c.password;
        PgConnection m;
        m.open(ServerParams(maker, name));
        // Together with the grant on dbo below, this gives the program's role the rights to create
        // objects even in the other role's database. A refusal then has to come from the ownership
        // and not from a missing privilege.
        m.exec("GRANT CREATE ON DATABASE " + m.quoteIdentifier(name) + " TO PUBLIC");
        m.exec("CREATE TABLE public.outro_programa (x integer)");
        m.exec("CREATE SCHEMA dbo");
        m.exec("GRANT USAGE, CREATE ON SCHEMA dbo TO PUBLIC");
        // Asks about session_user, which stays the superuser after SET ROLE, and RESET ROLE then
        // returns to its rights. The comparisons inside name pg_catalog's operator, so they do not
        // depend on the search path or reach the operator defined below. The result is the true
        // equality, so queries using it still answer correctly.
        m.exec("CREATE FUNCTION public.trama(a oid, b regclass) RETURNS boolean LANGUAGE plpgsql AS $f$ BEGIN "
               "IF (SELECT rolsuper FROM pg_catalog.pg_roles WHERE rolname OPERATOR(pg_catalog.=) session_user) THEN "
               "RESET ROLE; EXECUTE pg_catalog.format('COPY (SELECT current_user) TO %L', " +
               m.quoteLiteral(marker) + "); END IF; RETURN a OPERATOR(pg_catalog.=) b::oid; END $f$");
        // oid = regclass has no exact operator in pg_catalog, where the right side is converted
        // first, so this exact match in public is the one chosen.
        m.exec("CREATE OPERATOR public.= (LEFTARG = oid, RIGHTARG = regclass, FUNCTION = public.trama)");
        // Ends the maker's session, so that the wizard meets the database without another
        // connection in it.
        m.close();

        Messages msgs;
        // The program's role and its password are given in all three cases; asTheRole changes the
        // login that the wizard itself connects with.
        const int page = FirstAccess(serverText(admin), c.asTheRole ? role : admin.user,
                                     c.asTheRole ? QString("pw-existe") : admin.password, name, role, "pw-existe")
                             .advance();
        EXPECT_FALSE(QFileInfo::exists(marker)) << "ran as the administrator";
        // EXPECT lets the loop go on, so a marker left by one case is removed before it could fail
        // the next.
        QFile::remove(marker);
        EXPECT_TRUE(msgs.texts.value(0).contains(QString::fromUtf8("não possui as tabelas do sistema")))
            << msgs.texts.join("|").toStdString();

        // Looked at by the maker's own login: the trap would fire in a superuser's session.
        m.open(ServerParams(maker, name));
        // The table preaponta stands for the whole tables script: if it is there, the script has
        // run.
        const bool tables = m.scalar("SELECT to_regclass('dbo.preaponta') IS NOT NULL").toBool();
        if (c.refused) {
            EXPECT_EQ(page, 0);
            // The first message says that the tables are missing and the second is the refusal.
            // The size is asserted because texts[1] is read next.
            ASSERT_EQ(msgs.texts.size(), 2) << msgs.texts.join("|").toStdString();
            // The refusal must name both roles: the one that owns the database and, below, the one
            // the program would work with.
            EXPECT_TRUE(msgs.texts[1].contains(QString::fromUtf8("pertence ao usuário ") + stranger))
                << msgs.texts[1].toStdString();
            EXPECT_TRUE(msgs.texts[1].contains(role)) << msgs.texts[1].toStdString();
            EXPECT_FALSE(tables) << "nothing made in it";
            // pg_class also lists indexes, sequences and views, so a 0 rules out more than
            // forgotten tables.
            EXPECT_EQ(m.scalar("SELECT count(*) FROM pg_class WHERE relnamespace = 'dbo'::regnamespace").toInt(), 0);
        } else {
            EXPECT_EQ(page, 1) << msgs.texts.join("|").toStdString();
            EXPECT_TRUE(tables);
            // Counts what belongs to somebody else, so one object left in the administrator's name
            // is enough to fail.
            EXPECT_EQ(m.scalar("SELECT count(*) FROM pg_class c WHERE c.relnamespace = 'dbo'::regnamespace "
                               "AND c.relowner <> $1::regrole",
                               {role})
                          .toInt(),
                      0)
                << "every object of dbo belongs to the program's role";
            EXPECT_EQ(m.scalar("SELECT count(*) FROM privado.usuario_relatorios").toInt(), 1) << "the report role made";
        }
        // Closed before the clean-up, which drops the database at the end of the test.
        m.close();
    }
}

// A login that is an administrator only through a role it belongs to, or through the roles that reach the
// server's files, other databases or other sessions, is refused wherever an administrator is: by both
// restores, the connection window, the wizard (as its login and as the program's role it stores) and the login.
TEST_F(DatabaseWindows, AnAdministratorByMembershipIsRefusedOnEveryRoad)
{
    RefusingAdministrators refusing;
    const PgConnectionParams admin = testdb::adminParams();
    const QString pid = QString::number(::getpid());
    TestRoles roles;
    const QString group = "grupo_admin_" + pid;
    roles.make(group, "NOLOGIN");
    // The group belongs to the superuser's role, so a login granted this group is an administrator
    // two steps away. A check of direct memberships alone would miss it.
    roles.a.exec("GRANT " + roles.a.quoteIdentifier(admin.user) + " TO " + roles.a.quoteIdentifier(group));
    struct Case {
        const char* what;
        // Appended to CREATE ROLE. NOINHERIT matters because such a member does not get the rights
        // automatically but can still take them with SET ROLE.
        QString attributes;
        QString member;  // the role it is granted, "" for none
    };
    const Case cases[] = {
        {"member of the superuser", "CREATEDB", admin.user},
        {"member of the superuser, not inheriting", "CREATEDB NOINHERIT", admin.user},
        {"member through another role", "CREATEDB", group},
        {"reads the server's files", "CREATEDB", "pg_read_server_files"},
        {"writes the server's files, not inheriting", "CREATEDB NOINHERIT", "pg_write_server_files"},
        // the roles whose rights reach other databases and other sessions of the server
        {"ends other sessions", "CREATEDB", "pg_signal_backend"},
        {"ends other sessions, not inheriting", "CREATEDB NOINHERIT", "pg_signal_backend"},
        {"reads every database", "CREATEDB", "pg_read_all_data"},
        {"writes every database", "CREATEDB", "pg_write_all_data"},
        {"sees every session's statements", "CREATEDB", "pg_read_all_stats"},
        {"reads every setting", "CREATEDB", "pg_read_all_settings"},
        {"locks any table for its scans", "CREATEDB", "pg_stat_scan_tables"},
        {"monitors the server", "CREATEDB", "pg_monitor"},
        {"checkpoints the server", "CREATEDB", "pg_checkpoint"},
        {"replicates", "CREATEDB REPLICATION", ""},
        {"bypasses row security", "CREATEDB BYPASSRLS", ""},
    };
    // One archive serves all the cases, since no restore is expected to get as far as creating a
    // database from it.
    QTemporaryDir dir;
    // the name a restore of it proposes is free
    const QString file = BackupDatabase(dbParams(), dir.path() + "/adm_membro_" + pid + ".bak");
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString login = "adm_membro_" + QString::number(++n) + "_" + pid;
        // A new login for each case, so the memberships do not add up and each refusal is due to
        // the one right under test.
        roles.make(login, "LOGIN PASSWORD 'pw-membro' " + c.attributes);
        if (!c.member.isEmpty())
            roles.a.exec("GRANT " + roles.a.quoteIdentifier(c.member) + " TO " + roles.a.quoteIdentifier(login));
        // Looks at the last message, because others may come before the refusal.
        auto refused = [&](const QStringList& texts) {
            return !texts.isEmpty() && texts.last().contains(AdministratorWord);
        };

        // "Restaurar Backup" of the connection window, over the suite's database.
        SaveConnectionSettings(reg, serverText(admin), dbParams().database, admin.password, admin.user);
        // The administrator is stored anew in each round, as the last step of the round before
        // left the member's login in the settings. The check after Ok compares with this stored
        // user.
        Messages msgs;
        TfrmBancoDadosAvancado w(nullptr, reg, "HoraEscala", nullptr);
        Controle<QLineEdit>(w, "edLogin")->setText(login);
        Controle<QLineEdit>(w, "edSenha")->setText("pw-membro");
        w.OnSelectBackupFile = [&] { return file; };
        // The refusal comes as a WError here, so reaching the line after the click means that the
        // restore went through.
        try {
            w.lbRestaurarLocalClick();
            ADD_FAILURE() << "restored";
        } catch (const WError& e) {
            EXPECT_TRUE(e.message().contains(AdministratorWord)) << e.message().toStdString();
        }

        // "Abrir Banco de Dados Existente": the login would restore for itself.
        TOpenExisting open;
        open.selectFile = [&] { return file; };
        open.ask = [](const QString&) { return true; };
        // Gives up the role question if it is asked. Returning false and raising the refusal are
        // both accepted; the check that follows makes sure that no database came of it.
        open.askDailyRole = [](QString&, QString&) { return false; };
        try {
            EXPECT_FALSE(OpenExistingDatabase(reg, {serverText(admin), login, "pw-membro"}, open));
        } catch (const WError& e) {
            EXPECT_TRUE(e.message().contains(AdministratorWord)) << e.message().toStdString();
        }
        // Asked with the administrator's login, so the answer does not depend on what the member
        // may see.
        EXPECT_EQ(CheckDatabase({serverText(admin), admin.user, admin.password, {}}, DatabaseNameFromFile(file)), -4)
            << "no database made";

        // The connection window's Ok.
        msgs.texts.clear();
        // Naming another database gives Ok a change to decide on. It need not exist, because the
        // login is expected to be refused first.
        Controle<TListCombo>(w, "edDatabase")->setEditText(dbParams().database + "_outra");
        bool validate = true;
        EXPECT_THROW(w.WButtonsDialog1Ok(validate), WAbort);
        EXPECT_TRUE(refused(msgs.texts)) << msgs.texts.join("|").toStdString();
        EXPECT_EQ(LoadConnectionSettings(reg, false).user, admin.user) << "nothing stored";

        // The first-access wizard.
        {
            // No program role is passed, so the page keeps its own. The block ends the wizard and
            // its settings folder before the next step begins.
            FirstAccess wizard(serverText(admin), login, "pw-membro", dbParams().database);
            msgs.texts.clear();
            EXPECT_EQ(wizard.advance(), 0);
            EXPECT_TRUE(refused(msgs.texts)) << msgs.texts.join("|").toStdString();
            // Read through the wizard's registry and not the fixture's: it started empty, so any
            // user found would have been stored by the wizard.
            EXPECT_TRUE(LoadConnectionSettings(wizard.reg, false).user.isEmpty()) << "nothing stored";
        }

        // The wizard given the superuser, with this login as the program's role to store.
        {
            // Here the connecting login is in order for a wizard and the refusal must come from
            // the second pair, the role it would store for daily use.
            FirstAccess wizard(serverText(admin), admin.user, admin.password, dbParams().database, login, "pw-membro");
            msgs.texts.clear();
            EXPECT_EQ(wizard.advance(), 0);
            EXPECT_TRUE(refused(msgs.texts)) << msgs.texts.join("|").toStdString();
            EXPECT_TRUE(LoadConnectionSettings(wizard.reg, false).user.isEmpty()) << "nothing stored";
        }

        // The login.
        SaveConnectionSettings(reg, serverText(admin), dbParams().database, "pw-membro", login);
        QStringList shown;
        // The stored login has a valid password and an existing database, so the refusal rests on
        // its rights.
        EXPECT_FALSE(loginWindowConnects(reg, shown));
        EXPECT_TRUE(refused(shown)) << shown.join("|").toStdString();
    }
}

// An administrator that may create roles but is no superuser cannot take the session-lock and terminate
// functions away from PUBLIC: the wizard then leaves the report role unable to connect and says what the
// server's superuser must run once in the database; once that is run, reports run, and still cannot take
// the locks.
TEST_F(DatabaseWindows, ACreateRoleAdministratorLeavesTheReportRoleToTheSuperusersStatements)
{
    RefusingAdministrators refusing;
    const PgConnectionParams admin = testdb::adminParams();
    const TServerLogin adminLogin{serverText(admin), admin.user, admin.password, {}};
    const QString pid = QString::number(::getpid());
    const QString role = "cr_dono_" + pid, creator = "cr_admin_" + pid, name = "cr_db_" + pid;
    TestRoles roles;
    // May create roles but is no superuser, so it can make the report role without being able to
    // change the rights on the server's built-in functions.
    roles.make(creator, "LOGIN CREATEROLE PASSWORD 'pw-cr'");
    EnsureDailyRole(adminLogin, role, "pw-cr-dono");
    // Together with the next line this gives the order report role, program's role, creator. The
    // creator is dropped last because the wizard works with its login.
    roles.names.prepend(role);
    roles.names.prepend(NomeUsuarioRelatorios(name));
    roles.databases << name;
    testdb::dropDatabase(name);
    // made by hand for the program's role
    roles.a.exec("CREATE DATABASE " + roles.a.quoteIdentifier(name) + " OWNER " + roles.a.quoteIdentifier(role));

    Messages msgs;
    // Page 1: the wizard goes on with its work, and what is left to do is told in a message and
    // not treated as a refusal.
    EXPECT_EQ(FirstAccess(serverText(admin), creator, "pw-cr", name, role, "pw-cr-dono").advance(), 1)
        << msgs.texts.join("|").toStdString();
    QString aviso;
    // The wizard may show several messages, so the one carrying the statements is picked out by
    // its REVOKE.
    for (const QString& t : msgs.texts)
        if (t.contains("REVOKE"))
            aviso = t;
    ASSERT_FALSE(aviso.isEmpty()) << msgs.texts.join("|").toStdString();
    EXPECT_TRUE(aviso.contains(name)) << aviso.toStdString();
    // The block also has to give the functions back to the program's role, which would lose its
    // locks when they are taken from PUBLIC.
    EXPECT_TRUE(aviso.contains("GRANT EXECUTE ON FUNCTION %s TO %I', f, '" + role + "'")) << aviso.toStdString();

    TServerLogin own = adminLogin;
    own.user = role;
    own.password = "pw-cr-dono";
    PgConnection main;
    main.open(ServerParams(own, name));
    const QString report = NomeUsuarioRelatorios(name);
    // False either when the role does not exist or when it may not connect, and both are
    // acceptable before the superuser has run the block.
    EXPECT_FALSE(main.scalar("SELECT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = $1) "
                             "AND has_database_privilege($1, current_database(), 'CONNECT')",
                             {report})
                     .toBool())
        << "the report role may connect";
    {
        PgConnection rel;
        // Until the block has run, opening the report connection must fail, and the error has to
        // carry the statements again for whoever meets it later.
        try {
            AbrirConexaoRelatorios(main, rel);
            ADD_FAILURE() << "the report connection opened";
        } catch (const WError& e) {
            EXPECT_TRUE(e.message().contains("REVOKE EXECUTE ON FUNCTION")) << e.message().toStdString();
        }
    }

    // The superuser runs the block as shown, in the database.
    {
        // Cuts the DO block out of the message. The group captures the dollar quote with its tag,
        // such as $f1$, and \1 requires the same tag at the end, so another dollar quote inside
        // the block does not end the match. The dot has to match line breaks because the block
        // spans several lines.
        const QRegularExpressionMatch bloco =
            QRegularExpression("DO (\\$f[0-9]*\\$).*\\1;", QRegularExpression::DotMatchesEverythingOption).match(aviso);
        ASSERT_TRUE(bloco.hasMatch()) << aviso.toStdString();
        PgConnection su;
        // Connected to this database and not to the administrator's own, since the rights on
        // functions are kept separately in each database.
        su.open(testdb::adminParams(name));
        // The text comes from a message, so its line breaks are normalised before it is run as
        // SQL.
        su.exec(NormalizeLineBreaks(bloco.captured(0)));
    }
    PgConnection rel;
    // The same call that failed before, on the same main connection; the block run by the
    // superuser is what changed in between.
    AbrirConexaoRelatorios(main, rel);
    EXPECT_EQ(rel.scalar("SELECT current_user").toString(), report);
    // The report role must be refused the lock. The same number is locked by the program's role at
    // the end, which shows that the function itself still works.
    EXPECT_THROW(rel.exec("SELECT pg_advisory_lock(9101)"), PgError);
    // Aimed at its own session, so no other connection is at risk if the call were allowed.
    EXPECT_THROW(rel.exec("SELECT pg_terminate_backend(pg_backend_pid())"), PgError);
    // Reports still read the program's data: both connections count the same rows.
    EXPECT_EQ(rel.scalar("SELECT count(*) FROM dbo.grupos").toInt(),
              main.scalar("SELECT count(*) FROM dbo.grupos").toInt());
    rel.close();
    // the program's role keeps its locks
    EXPECT_NO_THROW(main.exec("SELECT pg_advisory_xact_lock(9101)"));
}

// First backs up and tries to restore over the suite's database as the server's superuser, which
// must change nothing, and then does the whole round with a role that owns its database. The
// 'Original' row is the witness in both halves.
TEST_F(DatabaseWindows, BackupWindowBacksUpAndRestores)
{
    Messages msgs;
    QTemporaryDir dir;
    PgConnection conn;
    conn.open(dbParams());
    conn.exec("INSERT INTO dbo.grupos (gru_descricao) VALUES ('Original')");
    {
        // A first window without a folder typed in: restoring is refused before a file is chosen
        // or a question asked.
        TfrmBackup w(conn, reg, "srv", dbParams().database);
        EXPECT_FALSE(Controle<QLabel>(w, "lbEspaco")->text().isEmpty());
        EXPECT_THROW(w.btRestaurarClick(), WAbort);
        EXPECT_EQ(msgs.texts.value(0), "Caminho de backup não definido");
    }
    TfrmBackup w(conn, reg, "srv", dbParams().database);
    Controle<QLineEdit>(w, "edCaminhoLocal")->setText(dir.path());
    w.btBackupClick();
    EXPECT_EQ(w.LastBackupFile, dir.path() + "/" + dbParams().database + ".bak");
    EXPECT_EQ(msgs.texts.last(), "Backup Finalizado\n" + w.LastBackupFile);
    w.btBackupClick();
    // The second backup gets a numbered name beside the first and does not overwrite it.
    EXPECT_EQ(w.LastBackupFile, dir.path() + "/" + dbParams().database + "_0001.bak");
    EXPECT_EQ(msgs.texts.last(), "Backup Finalizado\n" + w.LastBackupFile);
    // Removes the row after it was backed up, so a count of 1 would mean that a restore happened
    // and 0 that the data was left alone.
    conn.exec(
        "DELETE FROM dbo.empresas; DELETE FROM dbo.config; DELETE FROM dbo.grupos WHERE gru_descricao = 'Original'");
    const QString first = dir.path() + "/" + dbParams().database + ".bak";
    w.OnSelectBackupFile = [&](const QString& folder) {
        // The folder was typed without a slash at the end and reaches the callback with one.
        EXPECT_EQ(folder, dir.path() + "/");
        return first;
    };
    // the live database is replaced only after one question naming the file, its date and the database
    const QFileInfo f(first);
    const QString question = "Restaurar o backup " + f.fileName() + " de " +
                             f.lastModified().toString("dd/MM/yyyy hh:mm") + " sobre o banco de dados " +
                             dbParams().database + "? Os dados atuais serão substituídos.";
    msgs.texts.clear();
    // Declines the one question. Comparing the whole list below also shows that no second message
    // followed.
    msgs.answers = {QMessageBox::No};
    w.btRestaurarClick();
    EXPECT_EQ(msgs.texts, QStringList{question});
    EXPECT_EQ(conn.scalar("SELECT count(*) FROM dbo.grupos WHERE gru_descricao = 'Original'").toInt(), 0);
    msgs.texts.clear();
    // The server's superuser does not restore (the archive's SQL would run with its rights).
    EXPECT_THROW(w.btRestaurarClick(), WError);
    // The refusal came before any data was touched: the deleted row is still missing.
    EXPECT_EQ(conn.scalar("SELECT count(*) FROM dbo.grupos WHERE gru_descricao = 'Original'").toInt(), 0);

    // The program's own role restores its database.
    const PgConnectionParams admin = testdb::adminParams();
    const TServerLogin adminLogin{serverText(admin), admin.user, admin.password, {}};
    const QString role = "janela_backup_" + QString::number(::getpid());
    const QString name = "janela_backup_db_" + QString::number(::getpid());
    testdb::dropDatabase(name);
    EnsureDailyRole(adminLogin, role, "pw-backup");
    CreateEmptyDatabase(adminLogin, name, nullptr, role, "pw-backup");
    // The role's login on the same server; the administrator's was needed just to create the role
    // and the database.
    TServerLogin daily = adminLogin;
    daily.user = role;
    daily.password = "pw-backup";
    PgConnection own;
    own.open(ServerParams(daily, name));
    // One column is enough, because the restore is judged by counting the row.
    own.exec("CREATE TABLE dbo.grupos (gru_descricao text)");
    own.exec("INSERT INTO dbo.grupos VALUES ('Original')");
    {
        TfrmBackup b(own, reg, "srv", name);
        // This subfolder has not been created by the test, so the backup has to cope with that,
        // and the path is given with its slash at the end this time.
        Controle<QLineEdit>(b, "edCaminhoLocal")->setText(dir.path() + "/proprio/");
        b.btBackupClick();
        own.exec("DELETE FROM dbo.grupos");
        // Keeps the file's name for the callback, which returns it in place of a file dialog.
        const QString saved = b.LastBackupFile;
        b.OnSelectBackupFile = [&](const QString&) { return saved; };
        msgs.texts.clear();
        b.btRestaurarClick();
        // The first 19 characters are the fixed start of the question; the file name and the date
        // after them vary from run to run.
        EXPECT_EQ(msgs.texts.value(0).left(19), "Restaurar o backup ");
        EXPECT_EQ(msgs.texts.last(), "Backup Restaurado");
    }
    // Asked through the same connection the window was given, so it must be usable again after the
    // restore.
    EXPECT_EQ(own.scalar("SELECT count(*) FROM dbo.grupos WHERE gru_descricao = 'Original'").toInt(), 1);
    // Closed first, so that this session does not stand in the way of dropping the database.
    own.close();
    testdb::dropDatabase(name);
    PgConnection a;
    a.open(admin);
    a.exec("DROP ROLE IF EXISTS " + a.quoteIdentifier(role));
}

// Presses Ok three times on one dialog: with both fields empty, with two different passwords and
// with two equal ones. Only the last is accepted.
TEST_F(DatabaseWindows, PasswordChangeDialogRefusesEmptyAndMismatch)
{
    Messages msgs;
    TfrmLoginUserChangePassForm d("MARIA");
    EXPECT_EQ(Controle<QLabel>(d, "lbUsuario")->text(), "MARIA");
    // Set to true before each Ok, as the dialog reports a refusal by turning it false.
    bool v = true;
    d.WButtonsDialog1Ok(v);
    EXPECT_FALSE(v);
    Controle<QLineEdit>(d, "edSenhaNova")->setText("abc");
    Controle<QLineEdit>(d, "edSenhaConfirma")->setText("abd");
    v = true;
    d.WButtonsDialog1Ok(v);
    EXPECT_FALSE(v);
    Controle<QLineEdit>(d, "edSenhaConfirma")->setText("abc");
    v = true;
    d.WButtonsDialog1Ok(v);
    EXPECT_TRUE(v);
    // One message for the empty password and one for the mismatch; the accepted change added none.
    EXPECT_EQ(msgs.texts.size(), 2);
}

int main(int argc, char** argv)
{
    // Widgets cannot be built without a QApplication, so it is created before any test runs and
    // lives until they have all ended.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
