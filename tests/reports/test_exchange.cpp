// The report exchange with the site against servers started here on 127.0.0.1: an HTTPS server over a
// folder laid out as the site's report folder (files, list, manifest signed with a key made in the test)
// and, for publishing, an FTPS server whose folder the HTTPS server then serves. Reports live in the
// suite's database copy; the windows are driven offscreen.
#include "../updater/HttpsServer.h"
#include "../updater/UpdateFixtures.h"
#include "WindowTestSupport.h"

#include "CryptText.h"
#include "TWButtonsDialog.h"
#include "TWRegistry.h"
#include "TestDatabase.h"
#include "TestSessao.h"
#include "TfrmRelatoriosDownload.h"
#include "TfrmRelatoriosPublicar.h"
#include "TrocaRelatorios.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

#include <openssl/pem.h>

#include <map>

using testui::Controle;

// Kept in the global namespace so that GoogleTest finds it for QString and prints readable text
// when a comparison fails.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Relative and ending in a slash, so a file name can be appended directly. The same path is used
// below the HTTPS root and, in the publishing test, below "www/".
const QString kPasta = QStringLiteral("suporte/programas/horvane4/relatorios/");

// Creates missing folders and replaces an existing file, which lets a test overwrite a published
// file. ASSERT_TRUE needs a void function and leaves just this one: after a failed open the caller
// carries on, with the failure recorded.
void write(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(data);
}

// A missing file gives "<ausente>" instead of an empty array, so a comparison tells a file that
// was not written from one written empty.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
}

// The site: report files, the list and the signed manifest in the report folder of root.
struct Site {
    QTemporaryDir root;
    // Signs the manifest. Its public half reaches the windows through Exchange::config, so a test
    // gets a signature mismatch by putting another key there.
    fixtures::KeyPair key;
    std::map<QString, QByteArray> files;  // file name -> content, all in the manifest
    QStringList list;                     // the names of arquivos.txt
    QStringList unsigned_;                // names listed but left out of the manifest

    QString path(const QString& name) const { return root.filePath(kPasta + name); }

    // Builds list, manifest and signature in that order, since each covers the one before. It can
    // be called again to undo changes made to the published files or to move to another serial or
    // date. Files of an earlier call that have left the map are not deleted.
    void publish(QDate expires = QDate::currentDate().addDays(30), qint64 serial = 5)
    {
        QByteArray listText;
        for (const QString& n : list)
            listText += n.toUtf8() + "\r\n";
        write(path("arquivos.txt"), listText);
        // The first line carries the serial and the expiry date, and each further line a name, a
        // size and a SHA-256. "Bom.txt" holding "SELECT 7\r\n" gives "Bom.txt;10;" and the hash in
        // hex.
        QByteArray manifest =
            "serial;" + QByteArray::number(serial) + ";" + expires.toString("yyyy-MM-dd").toLatin1() + "\n";
        // Size and hash come from the data in memory, not from the disk, so a file overwritten
        // after publish() no longer matches its entry.
        auto add = [&](const QString& n, const QByteArray& data) {
            manifest += n.toUtf8() + ";" + QByteArray::number(data.size()) + ";" +
                        QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex() + "\n";
        };
        // The list has an entry of its own, so a changed arquivos.txt is noticed although it
        // carries no signature itself.
        add("arquivos.txt", listText);
        for (const auto& [n, data] : files) {
            // Contents starting with <401> or <404> are markers, not report text. The first leaves
            // a ".401" file holding a login page, the second leaves no file at all. Both still get
            // a manifest entry unless listed in unsigned_, so the report is offered and the
            // failure shows up at download.
            if (!data.startsWith("<401>") && !data.startsWith("<404>"))
                write(path(n), data);
            else if (data.startsWith("<401>"))
                write(path(n) + ".401", "<html>Acesso restrito: informe usuário e senha</html>");
            if (!unsigned_.contains(n))
                add(n, data);
        }
        write(path("manifesto.sha256"), manifest);
        // Signs exactly the bytes written to manifesto.sha256. A change to that file after this
        // line breaks the signature.
        write(path("manifesto.sha256.sig"), key.sign(manifest));
    }
};

class Exchange : public testdb::DbSuite {
protected:
    // The base class goes first because db() is used right after it. The stored serial is reset
    // along with the reports: a higher one left by another test would make the default serial 5
    // count as old. Group 2 is the active group that downloads are stored in.
    void SetUp() override
    {
        DbSuite::SetUp();
        db().exec(QStringLiteral("DELETE FROM dbo.relatorios"));
        db().exec(QStringLiteral("UPDATE dbo.bd SET bd_relatorios_serie = NULL"));
        sessao.Conn = &db();
        sessao.Grupo = 2;
        sessao.Registry = &registry;
    }

    // The values are bound as parameters, so quotes and backslashes in a description or in the SQL
    // reach the table unchanged.
    void addLocal(int group, const QString& description, const QString& sql = QStringLiteral("SELECT 1"))
    {
        db().exec(QStringLiteral("INSERT INTO dbo.relatorios (rel_grupo, rel_descricao, rel_sql) VALUES ($1, $2, $3)"),
                  {group, description, sql});
    }

    // The server's own certificate is given as the CA file, without which the HTTPS connection is
    // refused. UltimoSerie keeps its default, and the FTP fields are filled in by the publishing
    // test alone.
    TTrocaConfig config(const TestHttpsServer& server, const Site& site)
    {
        TTrocaConfig c;
        c.Servidor = server.base();
        c.CaFile = server.certificate();
        c.ChavePublica = site.key.publicKey();
        return c;
    }

    // Rows of the table as "group|description|sql".
    QStringList rows()
    {
        // Ordering by rel_ind gives a fixed sequence. The download test relies on it when it takes
        // the last row as the one just stored.
        QStringList out;
        const PgResult r =
            db().exec(QStringLiteral("SELECT rel_grupo, rel_descricao, rel_sql FROM dbo.relatorios ORDER BY rel_ind"));
        for (int i = 0; i < r.rowCount(); ++i)
            out << r.value(i, 0).toString() + "|" + r.value(i, 1).toString() + "|" + r.value(i, 2).toString();
        return out;
    }

    static QStringList items(const QListWidget* list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
    // Marks the names given and leaves other marks as they are. A name that is not in the list is
    // passed over silently, so tests check the list's content separately.
    static void mark(QListWidget* list, const QStringList& names)
    {
        for (int i = 0; i < list->count(); ++i)
            if (names.contains(list->item(i)->text()))
                list->item(i)->setCheckState(Qt::Checked);
    }

    // Declared before registry, so it is created first and destroyed last, and the settings object
    // never outlives its folder.
    testui::SettingsFolder folder;
    TWRegistry registry{HorvaneRegistryRoot};
    TTestSessao sessao;
};

TEST(ExchangeNames, DescriptionToFileNameAndPrivateReports)
{
    const QList<std::pair<QString, QString>> cases{
        {"Horas Extras", "Horas Extras.txt"},
        {"Faltas/Atrasos", "FaltasAtrasos.txt"},
        {"  100% \\ banco  ", "100  banco.txt"},
        {"Relatório #2 (março)?", "Relatório #2 (março)?.txt"},
    };
    for (const auto& [d, f] : cases)
        EXPECT_EQ(NomeArquivoRelatorio(d), f) << d.toStdString();
    // The underscore counts only as the very first character. A blank before it makes the report
    // public.
    EXPECT_TRUE(RelatorioPrivado("_Interno"));
    EXPECT_FALSE(RelatorioPrivado(" _Interno"));
    EXPECT_FALSE(RelatorioPrivado("Interno_"));
    // Names are compared exactly, including case and blanks, and the result keeps the order of the
    // site's list.
    EXPECT_EQ(RelatoriosNovos({"A.txt", "b.txt", "B.txt", "A .txt"}, {"A.txt", "b.txt"}),
              (QStringList{"B.txt", "A .txt"}));
}

TEST_F(Exchange, OffersTheSiteReportsNoGroupHasAndStoresTheReviewedOnesInTheActiveGroup)
{
    addLocal(1, "Horas Extras");
    addLocal(3, "Faltas/Atrasos");   // another group still counts as present
    addLocal(2, "_Banco de Horas");  // private: not present, so the site's copy is offered
    addLocal(2, "faltas");           // differs only in case
    Site site;
    // Holds an accented letter, double quotes, indentation and a final line break, so that any
    // conversion on the way to the table shows up in the comparison of the stored row.
    const QByteArray novo = "--TITULO#Novo relatório#\r\nSELECT 'ç' AS \"Coluna\"\r\n  FROM dbo.funcionarios\r\n";
    site.files = {{"Horas Extras.txt", "SELECT 2\r\n"},    {"FaltasAtrasos.txt", "SELECT 3\r\n"},
                  {"_Banco de Horas.txt", "SELECT 4\r\n"}, {"Faltas.txt", "SELECT 5\r\n"},
                  {"Novo #1 com espaço?.txt", novo},       {"Só no índice.txt", "SELECT 6\r\n"}};
    site.unsigned_ = {"Só no índice.txt"};
    site.list = {"Novo #1 com espaço?.txt", "Horas Extras.txt", "FaltasAtrasos.txt",
                 "_Banco de Horas.txt",     "Faltas.txt",       "Só no índice.txt"};
    site.publish();
    TestHttpsServer server(site.root.path());
    ASSERT_GT(server.port(), 0);

    TfrmRelatoriosDownload w(sessao, config(server, site));
    QStringList messages;
    w.Mensagem = [&](const QString& m) { messages << m; };
    w.Verificar();
    // Of the six listed names, two are already present in some group and one has no manifest
    // entry. The remaining three come in the order of arquivos.txt, without their extension.
    EXPECT_EQ(items(Controle<QListWidget>(w, "lbRelatorios")),
              (QStringList{"Novo #1 com espaço?", "_Banco de Horas", "Faltas"}));
    EXPECT_EQ(Controle<QLabel>(w, "lbMensagem")->text(), QStringLiteral("Selecione os relatórios para download"));
    for (int i = 0; i < Controle<QListWidget>(w, "lbRelatorios")->count(); ++i)
        EXPECT_EQ(Controle<QListWidget>(w, "lbRelatorios")->item(i)->checkState(), Qt::Unchecked);
    // The serial is recorded as soon as the list is accepted, before a report is chosen or stored.
    EXPECT_EQ(registry.ReadValue("Relatorios", "Ultimo numero de serie"), QStringLiteral("5"));

    // Ok fetches the marked ones and shows them for review; nothing is stored yet.
    mark(Controle<QListWidget>(w, "lbRelatorios"), {"Novo #1 com espaço?", "Faltas"});
    w.buttons()->clickOk();
    ASSERT_TRUE(w.Revisando());
    EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
    EXPECT_EQ(items(Controle<QListWidget>(w, "lbRelatorios")), (QStringList{"Novo #1 com espaço?", "Faltas"}));
    // QPlainTextEdit returns its lines separated by "\n", so the expected text is converted before
    // comparing. The stored row further down must still have "\r\n".
    EXPECT_EQ(Controle<QPlainTextEdit>(w, "edSql")->toPlainText(), QString::fromUtf8(novo).replace("\r\n", "\n"));
    EXPECT_FALSE(Controle<QPlainTextEdit>(w, "edSql")->isHidden());
    EXPECT_EQ(rows().size(), 4);

    // The one unmarked during review is left out; the other goes to the active group only.
    Controle<QListWidget>(w, "lbRelatorios")->item(1)->setCheckState(Qt::Unchecked);
    w.buttons()->clickOk();
    EXPECT_EQ(w.Gravados(), 1);
    const QStringList r = rows();
    ASSERT_EQ(r.size(), 5);
    EXPECT_EQ(r.last(), QStringLiteral("2|Novo #1 com espaço?|") + QString::fromUtf8(novo));

    // Present now: the same list offers the rest only.
    TfrmRelatoriosDownload again(sessao, config(server, site));
    again.Verificar();
    EXPECT_EQ(items(Controle<QListWidget>(again, "lbRelatorios")), (QStringList{"_Banco de Horas", "Faltas"}));

    // A name missing from the manifest is refused even when asked for directly.
    TListaRelatoriosWeb lista;
    QString erro;
    // lista has to be filled first, as it carries the signed entries that BaixarRelatorioWeb
    // checks a name against.
    ASSERT_TRUE(BaixarListaRelatoriosWeb(config(server, site), lista, &erro));
    QStringList linhas;
    EXPECT_FALSE(BaixarRelatorioWeb(config(server, site), lista, "Só no índice.txt", linhas, &erro));
    EXPECT_TRUE(erro.contains("não consta da lista assinada")) << erro.toStdString();
}

TEST_F(Exchange, ErrorPagesAndTamperedFilesAreNeverStored)
{
    Site site;
    site.files = {{"Protegido.txt", "<401>"},
                  {"Sumido.txt", "<404>"},
                  {"Alterado.txt", "SELECT 1\r\n"},
                  {"Bom d'Ávila.txt", "SELECT 'a''b' AS \"x\"\r\n"}};
    site.list = {"Protegido.txt", "Sumido.txt", "Alterado.txt", "Bom d'Ávila.txt"};
    site.publish();
    // Has to follow publish(), which would write the original content back. The manifest keeps the
    // size and hash of "SELECT 1\r\n", so the download no longer matches.
    write(site.path("Alterado.txt"), "DELETE FROM dbo.funcionarios\r\n");  // changed after signing
    TestHttpsServer server(site.root.path());

    TfrmRelatoriosDownload w(sessao, config(server, site));
    QStringList messages;
    w.Mensagem = [&](const QString& m) { messages << m; };
    w.Verificar();
    // All four are offered, because the list and its signature are intact. The bad files are found
    // out when they are fetched.
    ASSERT_EQ(Controle<QListWidget>(w, "lbRelatorios")->count(), 4);
    mark(Controle<QListWidget>(w, "lbRelatorios"), {"Protegido", "Sumido", "Alterado", "Bom d'Ávila"});
    w.buttons()->clickOk();
    // 401 and 404 are skipped silently; the tampered file is refused aloud.
    EXPECT_EQ(messages,
              QStringList{QStringLiteral(
                  "O relatório \"Alterado\" baixado não confere com a lista assinada do site e foi recusado.")});
    ASSERT_TRUE(w.Revisando());
    EXPECT_EQ(items(Controle<QListWidget>(w, "lbRelatorios")), QStringList{"Bom d'Ávila"});
    w.buttons()->clickOk();
    // The apostrophe in the name and the doubled quotes in the SQL must arrive as they were,
    // neither escaped again nor reduced.
    EXPECT_EQ(rows(), QStringList{"2|Bom d'Ávila|SELECT 'a''b' AS \"x\"\r\n"});

    // Only a tampered file fetched: nothing to review, nothing stored.
    db().exec("DELETE FROM dbo.relatorios");
    TfrmRelatoriosDownload w2(sessao, config(server, site));
    w2.Mensagem = [&](const QString& m) { messages << m; };
    w2.Verificar();
    mark(Controle<QListWidget>(w2, "lbRelatorios"), {"Alterado", "Protegido"});
    w2.buttons()->clickOk();
    // With no usable download the window does not enter the review step, so there is nothing a
    // further Ok could store.
    EXPECT_FALSE(w2.Revisando());
    EXPECT_TRUE(rows().isEmpty());
}

TEST_F(Exchange, TheListIsRefusedUnlessItsSignatureAndHashesHold)
{
    // change receives the freshly published site and its configuration and spoils one of them.
    // message is the full text of the window's label.
    struct Case {
        const char* what;
        std::function<void(Site&, TTrocaConfig&)> change;
        QString message;  // the window's text
    };
    // A site without a manifest is treated as having nothing new, not as an error. A manifest
    // without its signature is refused, as a case below shows.
    const QString none = QStringLiteral("Não há novos relatórios para download");
    const QList<Case> cases{
        {"as published", [](Site&, TTrocaConfig&) {}, "Selecione os relatórios para download"},
        // a site that cannot be reached says why, in Portuguese
        {"no site", [](Site&, TTrocaConfig& c) { c.Servidor = "https://127.0.0.1:1"; },
         "Não foi possível ler a lista de relatórios do site: o servidor 127.0.0.1 recusou a conexão ou não pôde ser "
         "alcançado."},
        {"no manifest", [](Site& s, TTrocaConfig&) { QFile::remove(s.path("manifesto.sha256")); }, none},
        {"plain http", [](Site&, TTrocaConfig& c) { c.Servidor.replace("https:", "http:"); },
         "Não foi possível ler a lista de relatórios do site: o endereço não usa HTTPS."},
        {"untrusted certificate", [](Site&, TTrocaConfig& c) { c.CaFile.clear(); },
         "Não foi possível ler a lista de relatórios do site: o certificado do servidor 127.0.0.1 não pôde ser "
         "verificado: a conexão protegida foi recusada."},
        {"list changed", [](Site& s, TTrocaConfig&) { write(s.path("arquivos.txt"), "Bom.txt\r\nOutro.txt\r\n"); },
         "A lista arquivos.txt do site não confere com a lista assinada. Nenhum relatório foi oferecido."},
        {"other key", [](Site&, TTrocaConfig& c) { c.ChavePublica = fixtures::KeyPair().publicKey(); },
         "A assinatura da lista de relatórios do site não confere. Nenhum relatório foi oferecido."},
        {"no signature", [](Site& s, TTrocaConfig&) { QFile::remove(s.path("manifesto.sha256.sig")); },
         "A assinatura da lista de relatórios do site não confere. Nenhum relatório foi oferecido."},
        {"older than the last one", [](Site&, TTrocaConfig& c) { c.UltimoSerie = 6; },
         "A lista de relatórios do site é mais antiga que a já recebida."},
        {"expired", [](Site& s, TTrocaConfig&) { s.publish(QDate::currentDate().addDays(-1)); },
         "A lista de relatórios do site venceu em " + QDate::currentDate().addDays(-1).toString("dd/MM/yyyy") + "."},
        {"no key in the program", [](Site&, TTrocaConfig& c) { c.ChavePublica.clear(); }, MensagemSemChave()},
    };
    Site site;
    site.files = {{"Bom.txt", "SELECT 7\r\n"}};
    site.list = {"Bom.txt"};
    // The server is given just the folder, so files written later are served too. One server is
    // therefore enough for all the cases.
    TestHttpsServer server(site.root.path());
    for (const Case& c : cases) {
        // The first case records serial 5 and this publishes 5 again. That works because an equal
        // serial is accepted and only a lower one is refused.
        site.publish();  // every case starts from the site as published
        TTrocaConfig cfg = config(server, site);
        // Runs after publish() and before the window exists, so the damage is in place for the
        // check and is gone again in the next case.
        c.change(site, cfg);
        TfrmRelatoriosDownload w(sessao, cfg);
        w.Verificar();
        EXPECT_EQ(Controle<QLabel>(w, "lbMensagem")->text(), c.message) << c.what;
        // One report is offered when the list was accepted. After each refusal the list must be
        // empty, not merely accompanied by a message.
        EXPECT_EQ(Controle<QListWidget>(w, "lbRelatorios")->count(), c.message.startsWith("Selecione") ? 1 : 0)
            << c.what;
    }
    // The program's own entry point without a built-in key refuses at once.
    if (TTrocaConfig::Ler(&registry).ChavePublica.isEmpty()) {
        testui::OkMessages boxes;
        EXPECT_FALSE(BaixarRelatoriosDoSite(sessao, nullptr));
        EXPECT_EQ(boxes.texts, QStringList{MensagemSemChave()});
    }
}

// The newest set accepted is the database's: an older signed set replayed to another user of it, whose own
// settings never saw the newer one, is refused too.
TEST_F(Exchange, TheLastSerialIsSharedByEveryUserOfTheDatabase)
{
    Site site;
    site.files = {{"Bom.txt", "SELECT 7\r\n"}};
    site.list = {"Bom.txt"};
    // Serial 6 instead of the default 5 leaves room for a correctly signed set that is older.
    site.publish(QDate::currentDate().addDays(30), 6);
    TestHttpsServer server(site.root.path());
    {
        TfrmRelatoriosDownload w(sessao, config(server, site));
        w.Verificar();
        EXPECT_EQ(Controle<QLabel>(w, "lbMensagem")->text(), QStringLiteral("Selecione os relatórios para download"));
    }
    // The accepted serial is kept twice, in the user's settings and in the database. The cases
    // below depend on the second copy alone.
    EXPECT_EQ(registry.ReadValue("Relatorios", "Ultimo numero de serie"), QStringLiteral("6"));
    EXPECT_EQ(UltimoSerieRelatorios(db()), 6);

    site.publish(QDate::currentDate().addDays(30), 5);
    struct Case {
        const char* what;
        qint64 serial;
        const char* message;
        qint64 kept;  // the database's serial afterwards
    };
    // The rows build on each other through the database and must stay in this order. 5 is refused
    // against 6, 6 is accepted again, 9 raises the stored value, and 8, which would have passed
    // before, is then refused against 9.
    const Case cases[] = {
        {"an older set", 5, "A lista de relatórios do site é mais antiga que a já recebida.", 6},
        {"the same set", 6, "Selecione os relatórios para download", 6},
        {"a newer set", 9, "Selecione os relatórios para download", 9},
        {"the older one again", 8, "A lista de relatórios do site é mais antiga que a já recebida.", 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        site.publish(QDate::currentDate().addDays(30), c.serial);
        // another user: settings of its own, holding no serial
        testui::SettingsFolder other;
        TWRegistry otherRegistry(HorvaneRegistryRoot);
        TTestSessao otherSession;
        otherSession.Conn = &db();
        otherSession.Grupo = 2;
        otherSession.Registry = &otherRegistry;
        // Read from empty settings, so UltimoSerie is 0. Just the server, certificate and key are
        // copied over from config(), which leaves the database as the source of any refusal for
        // age.
        TTrocaConfig cfg = TTrocaConfig::Ler(&otherRegistry);
        EXPECT_EQ(cfg.UltimoSerie, 0);
        const TTrocaConfig publicado = config(server, site);
        cfg.Servidor = publicado.Servidor;
        cfg.CaFile = publicado.CaFile;
        cfg.ChavePublica = publicado.ChavePublica;
        TfrmRelatoriosDownload w(otherSession, cfg);
        w.Verificar();
        EXPECT_EQ(Controle<QLabel>(w, "lbMensagem")->text(), QString::fromUtf8(c.message));
        EXPECT_EQ(UltimoSerieRelatorios(db()), c.kept);
    }
}

TEST_F(Exchange, ExportWritesEveryGroupsPublicReportsWithCrLf)
{
    // Mixes "\n" with "\r\n" and has blank lines around the SQL. The export trims the ends, makes
    // each line break "\r\n" and closes the last line with one.
    addLocal(1, "Horas/Extras", "\n  SELECT 1\nFROM x\r\n  \n");
    addLocal(2, "_Privado", "SELECT 2");
    addLocal(3, "Banco%", "SELECT 3");
    QTemporaryDir dir;
    QStringList names, paths;
    ExportarRelatoriosArquivos(db(), dir.path(), names, paths);
    // The names are sorted, not in group or insertion order: the report of group 3 comes first.
    // The private one is absent from both lists.
    EXPECT_EQ(names, (QStringList{"Banco.txt", "HorasExtras.txt"}));
    EXPECT_EQ(paths, (QStringList{dir.filePath("Banco.txt"), dir.filePath("HorasExtras.txt")}));
    EXPECT_EQ(readAll(dir.filePath("HorasExtras.txt")), QByteArray("SELECT 1\r\nFROM x\r\n"));
    // The names that count as present during a download are the same ones the export writes, so an
    // installation is not offered its own published reports.
    EXPECT_EQ(NomesRelatoriosLocais(db()), names);
}

// Publishing goes to an FTPS server whose folder the HTTPS server then serves as the site: what one
// installation publishes, another fetches and checks.
class LocalFtps {
public:
    // Starts the FTPS script as a child process and waits for its first line, up to ten seconds
    // for each read. A line may arrive in pieces, hence the loop until "\n". "READY 2121" gives
    // port 2121. Standard error is passed through, so the script's errors appear in the test
    // output and do not mix with that line.
    LocalFtps(const QString& home, const QString& cert, const QString& key)
    {
        m_p.setProgram(QStringLiteral("/usr/bin/python3"));
        m_p.setArguments({QStringLiteral(INTERNET_SERVERS), "ftps", home, cert, key});
        m_p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_p.start();
        QByteArray out;
        while (!out.contains('\n') && m_p.waitForReadyRead(10000))
            out += m_p.readAllStandardOutput();
        if (out.startsWith("READY "))
            m_port = out.mid(6).trimmed().toInt();
    }
    // Closing the script's input asks it to end. If it is still running after five seconds it is
    // killed and waited for, so that no server outlives the test.
    ~LocalFtps()
    {
        m_p.closeWriteChannel();
        if (!m_p.waitForFinished(5000)) {
            m_p.kill();
            m_p.waitForFinished(2000);
        }
    }
    int port() const { return m_port; }

private:
    QProcess m_p;
    // Stays 0 when no READY line came, which the publishing test checks before it goes on.
    int m_port = 0;
};

// Writes the key as PEM without a passphrase. BIO_get_mem_data returns a pointer into the BIO's
// own memory, so the bytes are copied and written before BIO_free. The path is returned so that
// the call can stand directly in setText.
QString writePrivateKey(const fixtures::KeyPair& kp, const QString& path)
{
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, kp.key, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    write(path, QByteArray(data, int(n)));
    BIO_free(bio);
    return path;
}

TEST_F(Exchange, PublishedReportsComeBackCheckedAndThePasswordIsNeverKept)
{
    addLocal(1, "Horas/Extras", "SELECT 1\nFROM dbo.funcionarios");
    addLocal(2, "Relatório #2 com espaço", "SELECT 2");
    addLocal(2, "_Só meu", "SELECT 3");
    Site site;  // its key signs; its folder is the FTP home
    // The FTP home is the root and the HTTPS server serves its "www" folder, so an upload below
    // "www/" appears on the site at once. site.publish() is not called here: list, manifest and
    // signature come from the window being tested.
    QDir(site.root.path()).mkpath("www/" + kPasta);
    TestHttpsServer https(site.root.filePath("www"));
    // Uses the HTTPS server's certificate and the key file beside it, so both servers present the
    // certificate that cfg.CaFile names.
    LocalFtps ftps(site.root.path(), https.certificate(), QFileInfo(https.certificate()).path() + "/key.pem");
    ASSERT_GT(ftps.port(), 0) << "no FTPS server (python3-pyftpdlib)";
    QTemporaryDir keys;
    const QString keyFile = writePrivateKey(site.key, keys.filePath("chave.pem"));

    TTrocaConfig cfg = config(https, site);
    cfg.HostFtp = "127.0.0.1";
    cfg.PortaFtp = ftps.port();
    TfrmRelatoriosPublicar w(sessao, cfg);
    QStringList messages;
    w.Mensagem = [&](const QString& m) { messages << m; };
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Publicar Relatório"));
    EXPECT_EQ(w.buttons()->btOk()->text(), QStringLiteral("Publicar"));
    Controle<QLineEdit>(w, "edL")->setText("usuario");
    Controle<QLineEdit>(w, "edS")->setText("s3gr3d0");

    // A report named as the list stops publishing before anything is sent.
    addLocal(3, "arquivos");
    Controle<QLineEdit>(w, "edChave")->setText(keyFile);
    EXPECT_FALSE(w.Publicar());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("tem o nome da lista")) << messages[0].toStdString();
    db().exec("DELETE FROM dbo.relatorios WHERE rel_descricao = 'arquivos'");
    messages.clear();

    // A key that is not the program's publishes nothing.
    fixtures::KeyPair other;
    Controle<QLineEdit>(w, "edChave")->setText(writePrivateKey(other, keys.filePath("outra.pem")));
    EXPECT_FALSE(w.Publicar());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("não corresponde")) << messages[0].toStdString();
    // Covers both failed attempts: neither the name clash nor the wrong key may leave a file on
    // the server.
    EXPECT_TRUE(QDir(site.root.filePath("www/" + kPasta)).isEmpty());

    Controle<QLineEdit>(w, "edChave")->setText(keyFile);
    messages.clear();
    w.buttons()->clickOk();
    EXPECT_EQ(messages, QStringList{"Os relatórios foram publicados."});
    EXPECT_TRUE(Controle<QLabel>(w, "lbMensagem")->isHidden());
    EXPECT_EQ(readAll(site.root.filePath("www/" + kPasta + "arquivos.txt")),
              QByteArray("HorasExtras.txt\r\nRelatório #2 com espaço.txt\r\n"));
    // The report was stored with a bare "\n" and no final break, so this shows that publishing
    // applies the same line-break rules as the export.
    EXPECT_EQ(readAll(site.root.filePath("www/" + kPasta + "HorasExtras.txt")),
              QByteArray("SELECT 1\r\nFROM dbo.funcionarios\r\n"));
    EXPECT_FALSE(QFile::exists(site.root.filePath("www/" + kPasta + "_Só meu.txt")));

    // The settings keep the login scrambled and the key's place, never the password.
    EXPECT_EQ(CryptText(registry.ReadValue("Relatorios", "L"), -3), QStringLiteral("usuario"));
    EXPECT_EQ(registry.ReadValue("Relatorios", "Chave de assinatura"), keyFile);
    EXPECT_FALSE(readAll(registry.FileName()).contains("s3gr3d0"));
    EXPECT_EQ(registry.ReadValue("Relatorios", "S"), QString());
    // The field is emptied after publishing, so the password has to be typed again for the next
    // run.
    EXPECT_TRUE(Controle<QLineEdit>(w, "edS")->text().isEmpty());

    // Another installation with none of them fetches both, checked against the new manifest.
    db().exec("DELETE FROM dbo.relatorios");
    TfrmRelatoriosDownload d(sessao, cfg);
    d.Verificar();
    // The description is rebuilt from the file name, so "Horas/Extras" comes back as "HorasExtras"
    // without its slash.
    EXPECT_EQ(items(Controle<QListWidget>(d, "lbRelatorios")), (QStringList{"HorasExtras", "Relatório #2 com espaço"}));
    mark(Controle<QListWidget>(d, "lbRelatorios"), {"HorasExtras", "Relatório #2 com espaço"});
    // The first Ok fetches the marked reports and opens the review, the second stores them. Both
    // go to group 2, although one was published from group 1.
    d.buttons()->clickOk();
    d.buttons()->clickOk();
    EXPECT_EQ(rows(), (QStringList{"2|HorasExtras|SELECT 1\r\nFROM dbo.funcionarios\r\n",
                                   "2|Relatório #2 com espaço|SELECT 2\r\n"}));

    // A wrong FTP password: the server's refusal, nothing else changes.
    TfrmRelatoriosPublicar again(sessao, cfg);
    again.Mensagem = [&](const QString& m) { messages << m; };
    Controle<QLineEdit>(again, "edS")->setText("errada");
    Controle<QLineEdit>(again, "edChave")->setText(keyFile);
    messages.clear();
    EXPECT_FALSE(again.Publicar());
    EXPECT_EQ(messages, QStringList{"O servidor FTP recusou o login ou a senha."});
}

}  // namespace

// The suite has its own main because Qt needs a QApplication before the first widget is created,
// and it has to live until the last test has ended.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
