// Every .ui form of the program, loaded offscreen in the window built on it: each widget of the
// form is in the window, and each bound control's column is a column of the table it is bound to in
// the test database. Test forms with deliberate faults show what the check catches.
#include "WindowTestSupport.h"
#include "BaseWindows.h"
#include "PgConnection.h"
#include "TDM.h"
#include "TWDataControl.h"
#include "TWFormTable.h"
#include "TWLogin.h"
#include "TWRegistry.h"
#include "TestDatabase.h"
#include "TestSessao.h"
#include "TfrmAbono.h"
#include "TfrmApontamentoIniciar.h"
#include "TfrmBancoHorasManual.h"
#include "TfrmAssistenteConfig.h"
#include "TfrmBackup.h"
#include "TfrmCalculadora.h"
#include "TfrmImportacaoPlanilha.h"
#include "TfrmBancoDados.h"
#include "TfrmBancoDadosNovo.h"
#include "TfrmConfigEspelho.h"
#include "TfrmRelatorioEdicao.h"
#include "TfrmRelatorios.h"
#include "TfrmArquivosPortaria.h"
#include "TfrmRelatorioApontamento.h"
#include "TfrmRelatorioBancoHoras.h"
#include "TfrmRelatorioJustificativas.h"
#include "TfrmRelatorioMarcacoes.h"
#include "TfrmRelatorioVariaveis.h"
#include "TfrmRelatoriosDownload.h"
#include "TfrmRelatoriosPublicar.h"
#include "Empresas.h"
#include "ListasCadastros.h"
#include "Terminais.h"
#include "TfrmFeriadoEdicao.h"
#include "TfrmConfigMarcacoes.h"
#include "TfrmConfigVariaveis.h"
#include "TfrmFaixaEdicao.h"
#include "TfrmImportacaoMarcacoes.h"
#include "TfrmLogin.h"
#include "TfrmLoginAllUsersForm.h"
#include "TfrmLoginUserChangePassForm.h"
#include "TfrmLoginUserForm.h"
#include "TfrmParametroEdicao.h"
#include "TfrmUsuarioNovo.h"
#include "TfrmAviso.h"
#include "TfrmAtualizar.h"
#include "TfrmBaixando.h"
#include "TfrmSuporte.h"
#include "TfrmImportacaoHorvane3.h"
#include "TfrmConfigEmail.h"
#include "TfrmVerifyUpgrade.h"
#include "WVerifyUpgrade.h"
#include "TfrmVariaveisDigitacao.h"
#include "TfrmPropFuncionario.h"
#include "TfrmRegistro.h"
#include "TfrmRegistroEdicoes.h"
#include "TfrmCrachaNovo.h"
#include "TfrmFuncionarioDemissao.h"
#include "TfrmEdicaoDia.h"
#include "TfrmEscalaEdicao.h"
#include "TfrmHorarioFixo.h"
#include "TfrmHorarioVariavel.h"
#include "TfrmHMovel.h"
#include "TfrmExpedienteDefinir.h"
#include "TfrmNovoHorarioPeriodo.h"
#include "TfrmVisualizarTexto.h"
#include "ui_frmCargoEdicaoTeste.h"
#include "ui_frmCargoQuebradoTeste.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QXmlStreamReader>

#include <functional>
#include <optional>

// GoogleTest looks this up through the namespace of QString, which is the global one, so it has to
// stand outside the unnamed namespace below. With it, a failed comparison of string lists prints
// quoted text that can be read.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// What the windows are built with.
struct FormContext {
    // An aggregate filled by position: the connection and the group come first, and whoever builds
    // one must keep the order of the fields. The connection is only referenced, so it has to
    // outlive the context.
    PgConnection& conn;
    int grupo;
    TWRegistry registry{HorvaneRegistryRoot};
    TWLogin login;

    // One session shared by the windows built from this context, filled by sessaoTeste() before it
    // is handed out.
    TTestSessao sessao;

    // Connection and group are set again on each call, so a window that changed them does not pass
    // its values on to the next one. The result refers to the member, so a window that keeps it
    // must be gone before the context is.
    TTestSessao& sessaoTeste()
    {
        sessao.Conn = &conn;
        sessao.Grupo = grupo;
        return sessao;
    }
};

// Ties a .ui file to the window that loads it. The form text is the key: it must equal the class
// element of the file exactly, since the tests match the two as strings.
struct FormCase {
    QString form;  // the class named in the .ui file
    // Returns a new window without a parent; the caller deletes it.
    std::function<QWidget*(FormContext&)> build;
    // The table of bound controls that no form table of the window holds (a window that reads its
    // row with a query of its own).
    QString table = {};
};

// Every form of the program and the window that loads it; a new form adds its line here.
const QList<FormCase>& programForms()
{
    // Built on the first call and kept for the whole run. The lambdas capture nothing and take
    // what they need from the context, so the same list serves both tests that read it.
    static const QList<FormCase> forms{
        {"frmApontamentoIniciar", [](FormContext&) { return new TfrmApontamentoIniciar(QDate(2019, 1, 21)); }},
        {"frmVariaveisDigitacao", [](FormContext& c) { return new TfrmVariaveisDigitacao(c.sessaoTeste()); }},
        {"frmAbono", [](FormContext& c) { return new TfrmAbono(c.sessaoTeste()); }},
        {"frmAbonoTudo", [](FormContext& c) { return new TfrmAbonoTudo(c.sessaoTeste()); }},
        {"frmBancoHorasManual", [](FormContext& c) { return new TfrmBancoHorasManual(c.sessaoTeste()); }},
        {"frmBancoHorasFolha", [](FormContext& c) { return new TfrmBancoHorasFolha(c.sessaoTeste()); }},
        {"frmMarcacoesDigitar", [](FormContext& c) { return new TfrmMarcacoesDigitar(c.sessaoTeste()); }},
        {"frmMarcacoesDesconsiderar", [](FormContext& c) { return new TfrmMarcacoesDesconsiderar(c.sessaoTeste()); }},
        {"frmExtrasDesconsiderar", [](FormContext& c) { return new TfrmExtrasDesconsiderar(c.sessaoTeste()); }},
        {"frmObservacaoEdicao", [](FormContext& c) { return new TfrmObservacaoEdicao(c.sessaoTeste()); }},
        {"frmConfigEspelho", [](FormContext& c) { return new TfrmConfigEspelho(c.conn, c.grupo); }},
        {"frmRelatorios", [](FormContext& c) { return new TfrmRelatorios(c.sessaoTeste()); }},
        {"frmArquivosPortaria", [](FormContext& c) { return new TfrmArquivosPortaria(c.sessaoTeste(), 0, {}, {}); }},
        {"frmRelatorioApontamento", [](FormContext& c) { return new TfrmRelatorioApontamento(c.sessaoTeste(), {}); }},
        {"frmRelatorioJustificativas",
         [](FormContext& c) { return new TfrmRelatorioJustificativas(c.sessaoTeste(), {}); }},
        {"frmRelatorioMarcacoes", [](FormContext& c) { return new TfrmRelatorioMarcacoes(c.sessaoTeste(), {}); }},
        {"frmRelatorioVariaveis", [](FormContext& c) { return new TfrmRelatorioVariaveis(c.sessaoTeste(), {}); }},
        {"frmRelatorioBancoHoras", [](FormContext& c) { return new TfrmRelatorioBancoHoras(c.sessaoTeste(), {}); }},
        {"frmRelatoriosDownload",
         [](FormContext& c) { return new TfrmRelatoriosDownload(c.sessaoTeste(), TTrocaConfig{}); }},
        {"frmRelatoriosPublicar",
         [](FormContext& c) { return new TfrmRelatoriosPublicar(c.sessaoTeste(), TTrocaConfig{}); }},
        {"frmCargoEdicao",
         [](FormContext& c) { return new TfrmCadastroEdicao(c.sessaoTeste(), DescritorCargoEdicao({})); }},
        {"frmEventoEdicao",
         [](FormContext& c) { return new TfrmCadastroEdicao(c.sessaoTeste(), DescritorEventoEdicao({})); }},
        {"frmMotivoEdicao",
         [](FormContext& c) { return new TfrmCadastroEdicao(c.sessaoTeste(), DescritorMotivoEdicao({})); }},
        {"frmFeriadoEdicao", [](FormContext& c) { return new TfrmFeriadoEdicao(c.sessaoTeste()); }},
        {"frmConfigTerminal",
         [](FormContext& c) { return new TfrmCadastroEdicao(c.sessaoTeste(), DescritorConfigTerminal({})); }},
        {"frmPropEmpresa", [](FormContext& c) { return new TfrmPropEmpresa(c.sessaoTeste()); }},
        {"frmGrupoEdicao",
         [](FormContext& c) { return new TfrmCadastroEdicao(c.sessaoTeste(), DescritorGrupoEdicao()); }},
        {"frmSelecaoGrupo", [](FormContext& c) { return new TfrmSelecaoGrupo(c.sessaoTeste(), {}); }},
        {"frmTerminalAssociarFuncionario",
         [](FormContext& c) {
             return new TfrmTerminalAssociarFuncionario(c.sessaoTeste(), {}, QStringLiteral("Nenhum"));
         }},
        {"frmParametroEdicao", [](FormContext& c) { return new TfrmParametroEdicao(c.sessaoTeste()); }},
        {"frmFaixaEdicao", [](FormContext& c) { return new TfrmFaixaEdicao(c.sessaoTeste()); }},
        {"frmConfigMarcacoes", [](FormContext& c) { return new TfrmConfigMarcacoes(c.conn, c.grupo, nullptr); }},
        {"frmImportacaoMarcacoes", [](FormContext& c) { return new TfrmImportacaoMarcacoes(c.sessaoTeste()); }},
        {"frmAssistenteConfig",
         [](FormContext&) {
             // Both objects are static because the window made from them is used after this lambda
             // has returned, when locals would already be destroyed. The registry is declared
             // first since the data module is constructed with it, and statics go in reverse
             // order.
             static TWRegistry reg(HorvaneRegistryRoot);
             static TDM dm(reg);
             return new TfrmAssistenteConfig(dm, reg);
         }},
        {"frmLogin", [](FormContext& c) { return new TfrmLogin(c.conn, c.registry, c.login); }},
        {"frmLoginUserChangePassForm", [](FormContext&) { return new TfrmLoginUserChangePassForm("MARIA"); }},
        {"frmBackup", [](FormContext& c) { return new TfrmBackup(c.conn, c.registry, "srv", "HoraEscala"); }},
        {"frmBancoDadosAvancado",
         [](FormContext& c) { return new TfrmBancoDadosAvancado(nullptr, c.registry, "HoraEscala", nullptr); }},
        {"frmConexaoDados", [](FormContext& c) { return new TfrmConexaoDados(c.login); }},
        {"frmtemplateBancoDadosNovo", [](FormContext&) { return new TfrmtemplateBancoDadosNovo(nullptr, false); }},
        {"frmUsuarioNovo", [](FormContext& c) { return new TfrmUsuarioNovo(c.conn); }, "dbo.usuarios"},
        {"frmPropFuncionario", [](FormContext& c) { return new TfrmPropFuncionario(c.sessaoTeste()); }},
        {"frmLoginUserForm", [](FormContext& c) { return new TfrmLoginUserForm(c.sessaoTeste(), 0); }},
        {"frmLoginAllUsersForm", [](FormContext& c) { return new TfrmLoginAllUsersForm(c.sessaoTeste()); }},
        {"frmFuncionarioDemissao", [](FormContext& c) { return new TfrmFuncionarioDemissao(c.sessaoTeste()); }},
        {"frmCrachaNovo", [](FormContext& c) { return new TfrmCrachaNovo(c.sessaoTeste()); }},
        {"frmRegistro", [](FormContext& c) { return new TfrmRegistro(c.sessaoTeste()); }},
        {"frmAlteracaoEdicao", [](FormContext& c) { return new TfrmAlteracaoEdicao(c.sessaoTeste()); }},
        {"frmAcidenteEdicao", [](FormContext& c) { return new TfrmAcidenteEdicao(c.sessaoTeste()); }},
        {"frmFeriasEdicao", [](FormContext& c) { return new TfrmFeriasEdicao(c.sessaoTeste()); }},
        {"frmAfastamentoEdicao", [](FormContext& c) { return new TfrmAfastamentoEdicao(c.sessaoTeste()); }},
        {"frmHorarioFixo", [](FormContext& c) { return new TfrmHorarioFixo(c.sessaoTeste()); }},
        {"frmHorarioVariavel", [](FormContext& c) { return new TfrmHorarioVariavel(c.sessaoTeste()); }},
        {"frmEscalaEdicao", [](FormContext& c) { return new TfrmEscalaEdicao(c.sessaoTeste()); }},
        {"frmNovoHorarioPeriodo", [](FormContext& c) { return new TfrmNovoHorarioPeriodo(c.sessaoTeste()); }},
        {"frmNovoHorarioPeriodoEscala",
         [](FormContext& c) { return new TfrmNovoHorarioPeriodoEscala(c.sessaoTeste()); }},
        {"frmExpedienteDefinir", [](FormContext& c) { return new TfrmExpedienteDefinir(c.sessaoTeste()); }},
        {"frmHMovel", [](FormContext& c) { return new TfrmHMovel(c.sessaoTeste()); }},
        {"frmCalculadora", [](FormContext&) { return new TfrmCalculadora(); }},
        {"frmConfigVariaveis", [](FormContext& c) { return new TfrmConfigVariaveis(c.sessaoTeste()); }},
        {"frmVisualizarTexto", [](FormContext&) { return new TfrmVisualizarTexto(); }},
        {"frmImportacaoPlanilha", [](FormContext& c) { return new TfrmImportacaoPlanilha(c.sessaoTeste()); }},
        {"frmImportacaoPlanilhaBancoHoras",
         [](FormContext& c) { return new TfrmImportacaoPlanilhaBancoHoras(c.sessaoTeste()); }},
        {"frmAviso", [](FormContext& c) { return new TfrmAviso(c.sessaoTeste()); }},
        {"frmAtualizar", [](FormContext& c) { return new TfrmAtualizar(c.sessaoTeste()); }},
        {"frmSuporte", [](FormContext& c) { return new TfrmSuporte(c.sessaoTeste(), "srv", "HoraEscala", QString()); }},
        {"frmImportacaoHorvane3",
         [](FormContext& c) { return new TfrmImportacaoHorvane3(c.sessaoTeste(), QString()); }},
        {"frmConfigEmail", [](FormContext& c) { return new TfrmConfigEmail(c.sessaoTeste()); }},
        {"frmBaixando", [](FormContext&) { return new TfrmBaixando(); }},
        {"frmRelatorioEdicao", [](FormContext& c) { return new TfrmRelatorioEdicao(c.sessaoTeste()); }},
        {"frmVerifyUpgrade",
         [](FormContext&) {
             // Static for the same reason: the window is still in use after the lambda returns.
             static const TWVerifyAppUpgrade check;
             return new TfrmVerifyUpgrade(check);
         }},
    };
    return forms;
}

// ---------------------------------------------------------------- .ui files

struct UiFile {
    QString path;
    // Stays empty when the file cannot be opened or has no class element before its first widget;
    // the listing test reports that as a missing form class.
    QString form;
    QList<std::pair<QString, QString>> widgets;  // class and name of every widget under the top one
};

// Reads the XML as a stream in one pass and never builds the form. A file that cannot be opened
// gives a result holding just its path. On malformed XML the reader reports its end, so what was
// read up to the error is returned.
UiFile readUi(const QString& path)
{
    UiFile ui{path, {}, {}};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return ui;
    QXmlStreamReader xml(&f);
    // True until the first widget element is met. It separates the form's own class element, which
    // stands before that widget, from the later class elements in the list of custom widgets,
    // which would otherwise overwrite the name.
    bool top = true;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"class" && top) {
            // This also moves the reader on to the closing tag of the element, so the loop
            // continues behind it.
            ui.form = xml.readElementText();
        } else if (xml.name() == u"widget") {
            const QXmlStreamAttributes a = xml.attributes();
            // The top widget is left out because missingWidgets() searches below the window. A
            // file with a QWidget holding a QLineEdit named edNome gives the single pair
            // QLineEdit, edNome.
            if (!top)
                ui.widgets.append(
                    {a.value(QLatin1String("class")).toString(), a.value(QLatin1String("name")).toString()});
            top = false;
        }
    }
    return ui;
}

// The program's .ui files: every folder of the source tree except the tests, the benchmarks and
// build folders.
QList<UiFile> programUiFiles()
{
    QList<UiFile> out;
    const QDir root(QStringLiteral(TAVRINO_SOURCE_DIR));
    // Looks at the direct subfolders of the source root; a .ui file lying in the root itself is
    // not collected.
    for (const QString& d : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // A build folder is known by its CMakeCache.txt, whatever it is called. The test is made
        // on the first level alone, so a build folder nested deeper would still be searched.
        if (d == QLatin1String("tests") || d == QLatin1String("bench") || d.startsWith(u'.') ||
            QFile::exists(root.filePath(d + QStringLiteral("/CMakeCache.txt"))))
            continue;
        // From here the search goes down through the subfolders at any depth.
        QDirIterator it(root.filePath(d), {QStringLiteral("*.ui")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            out.append(readUi(it.next()));
    }
    return out;
}

// ---------------------------------------------------------------- the checks

// The columns of a table in lower case; none when the table does not exist.
std::optional<QSet<QString>> columnsOf(PgConnection& conn, const QString& table)
{
    // No table and an unknown table both give nullopt, which differs from an empty set: the caller
    // then reports a missing table and not a missing column.
    if (table.isEmpty())
        return std::nullopt;
    // to_regclass gives null for an unknown name where a cast to regclass would raise an error. It
    // reads the name as SQL does: unquoted capitals are folded to lower case and a name without a
    // schema is looked up along the search path.
    const PgValue oid = conn.scalar(QStringLiteral("SELECT to_regclass($1)::oid"), {table});
    if (oid.isNull())
        return std::nullopt;
    // System columns have a negative attnum, and a dropped column keeps its row in pg_attribute,
    // so both are filtered out. Selecting by oid avoids mixing in a table of the same name from
    // another schema.
    const PgResult r = conn.exec(QStringLiteral("SELECT lower(attname) FROM pg_attribute "
                                                "WHERE attrelid = $1::oid AND attnum > 0 AND NOT attisdropped"),
                                 {oid.toVariant()});
    QSet<QString> cols;
    for (int i = 0; i < r.rowCount(); ++i)
        cols.insert(r.value(i, 0).toString());
    return cols;
}

// The name that stands at the start of a fault line, taken from the widget behind the control.
QString nameOf(TWDataControl* c) { return c->controlObject()->objectName(); }

// What is wrong with the binding of a window's controls, one line each: a column that its table
// lacks (bound controls, the key and the extra fields of each form table), a table that does not
// exist, a bound control of no table, a caption label that was not found.
QStringList bindingFaults(QWidget* window, PgConnection& conn, const QString& ownTable = {})
{
    // The order of the lines is part of the result, since the tests compare whole lists: first,
    // for each form table, its key, its extra fields and its controls; then the labels and the
    // controls that no form table took.
    QStringList faults;
    // Makes a check for one table. The columns are fetched once, when the check is made, and kept
    // in the closure, so testing many controls costs no further queries. The closure writes to the
    // fault list by reference and must not outlive this function.
    auto checker = [&](const QString& table) {
        return [&faults, table, cols = columnsOf(conn, table)](const QString& who, const QString& column) {
            if (!cols)
                faults << QStringLiteral("%1: %2 is bound to table %3, which does not exist").arg(who, column, table);
            else if (!cols->contains(column.toLower()))
                faults << QStringLiteral("%1: %2 is no column of %3").arg(who, column, table);
        };
    };
    // Controls already checked against a form table. The second loop skips them, or they would be
    // reported there as bound to no table.
    QSet<TWDataControl*> held;
    for (TWFormTable* ft : window->findChildren<TWFormTable*>()) {
        const auto need = checker(ft->Table());
        const QString who = ft->objectName().isEmpty() ? QStringLiteral("form table") : ft->objectName();
        if (!ft->TagField().isEmpty())
            need(who, ft->TagField());
        // An extra field may carry a value after its name. FieldLineName() takes the column out of
        // it, so CAR_GRUPOS=1 is checked as CAR_GRUPOS.
        for (const QString& line : ft->Fields())
            need(who, FieldLineName(line));
        // A control belongs to a form table when their groups are equal; a negative group matches
        // any form table on that form. Such a control is therefore checked against each of them,
        // and its column has to be in each table.
        for (TWDataControl* c : TWDataControls(ft->form()))
            if (!c->tagField().isEmpty() && (c->group() == ft->Group() || c->group() < 0)) {
                held.insert(c);
                need(nameOf(c), c->tagField());
            }
    }
    // With an empty table name this runs no query, and the check is then not called, because the
    // loop reports the control as bound to no table.
    const auto needOwn = checker(ownTable);
    for (TWDataControl* c : TWDataControls(window)) {
        // The property holds the name of the label, while associateLabel() gives the label that
        // was found for it. A name without a label means that the form names one it does not have,
        // or that the labels were not bound before this check.
        const QString label = c->controlObject()->property("associateLabel").toString();
        if (!label.isEmpty() && !c->associateLabel())
            faults << QStringLiteral("%1: its caption label %2 was not found").arg(nameOf(c), label);
        // Controls without a column are not data bound and need no table.
        if (c->tagField().isEmpty() || held.contains(c))
            continue;
        // Without a table named by the case there is nothing to compare the column with, so the
        // binding itself is the fault.
        if (ownTable.isEmpty())
            faults << QStringLiteral("%1: %2 is bound to no table").arg(nameOf(c), c->tagField());
        else
            needOwn(nameOf(c), c->tagField());
    }
    return faults;
}

// The widgets of the form that the window lacks (or holds with another class).
QStringList missingWidgets(QWidget* window, const UiFile& ui)
{
    QStringList out;
    for (const auto& [cls, name] : ui.widgets) {
        // The search goes through all levels below the window and takes a widget with that name,
        // whatever its class; the class is tested next.
        QWidget* w = window->findChild<QWidget*>(name);
        // inherits() also accepts a subclass, so a window may hold a more special widget than the
        // form names. It goes by Qt's meta-object names, which is why the class can be compared as
        // text.
        if (!w || !w->inherits(cls.toLatin1().constData()))
            out << cls + QLatin1Char(' ') + name;
    }
    return out;
}

// Gives each test the database of the base suite and the number of an existing group for the
// windows to work in.
class UiForms : public testdb::DbSuite {
protected:
    void SetUp() override
    {
        // The base has to be set up first, as the query below already uses db().
        DbSuite::SetUp();
        grupo = db().scalar(QStringLiteral("SELECT min(gru_ind) FROM dbo.grupos")).toInt();
    }
    int grupo = 0;
    testui::SettingsFolder settings;
};

// Compares the source tree and programForms() in both directions: a file without a line in the
// list fails, and so does a line whose file is gone. This keeps the loading test below complete
// when forms are added or removed.
TEST_F(UiForms, EveryFormOfTheProgramIsListed)
{
    const QList<UiFile> files = programUiFiles();
    // Finding no file at all points to a wrong source folder; stopping here gives one failure in
    // place of one for each listed form.
    ASSERT_FALSE(files.isEmpty());
    QSet<QString> listed;
    for (const FormCase& f : programForms())
        listed.insert(f.form);
    QSet<QString> found;
    for (const UiFile& ui : files) {
        EXPECT_FALSE(ui.form.isEmpty()) << ui.path.toStdString() << ": no form class";
        // Two files with the same form name would share one entry in the loading test, and one of
        // them would go unchecked.
        EXPECT_FALSE(found.contains(ui.form))
            << ui.path.toStdString() << ": form " << ui.form.toStdString() << " twice";
        found.insert(ui.form);
        EXPECT_TRUE(listed.contains(ui.form))
            << ui.path.toStdString() << ": form " << ui.form.toStdString() << " is missing from programForms()";
    }
    for (const QString& f : listed)
        EXPECT_TRUE(found.contains(f)) << f.toStdString() << " is listed but no .ui file holds it";
}

TEST_F(UiForms, EveryFormLoadsWithItsBoundColumns)
{
    // Keyed by form name; of two files with the same name the later one stays. The test above
    // reports such a pair.
    QHash<QString, UiFile> files;
    for (const UiFile& ui : programUiFiles())
        files.insert(ui.form, ui);
    // The registry is given here explicitly, so the default root in FormContext does not apply.
    // The context is declared outside the loop and so outlives each window built from it.
    FormContext ctx{db(), grupo, TWRegistry(), {}, {}};
    for (const FormCase& f : programForms()) {
        SCOPED_TRACE(f.form.toStdString());
        // The guarded pointer turns null if the window deletes itself while events are processed,
        // and the delete at the end of the loop is then harmless.
        QPointer<QWidget> w = f.build(ctx);
        ASSERT_TRUE(w);
        w->show();
        // Lets the events caused by show(), and work the window has queued, run before its state
        // is looked at.
        QCoreApplication::processEvents();
        // Rendering into a pixmap makes the widgets paint, so the paint code runs too, even with
        // no visible screen.
        EXPECT_FALSE(w->grab().isNull());
        // Needed before the next check: value() on an unknown key gives an empty UiFile, whose
        // empty widget list would pass without testing anything.
        ASSERT_TRUE(files.contains(f.form));
        // Comparing with an empty list, and not just testing for emptiness, makes the failure
        // message name the widgets concerned.
        EXPECT_EQ(missingWidgets(w, files.value(f.form)), QStringList());
        EXPECT_EQ(bindingFaults(w, db(), f.table), QStringList());
        // The window has no parent to delete it. It goes before the next one is built, because
        // both would use the same session object.
        delete w.data();
    }
}

// ---------------------------------------------------------------- the check on test forms

// An edit dialog on one of the test forms, bound as a register binds one.
template <class Form> class TestDialog : public TfrmDialogoVista_Parent {
public:
    // An empty table name leaves out the form table, which gives a window whose controls are bound
    // to nothing, or to a table the case names itself.
    TestDialog(PgConnection& conn, const QString& table, const QStringList& fields)
    {
        ui.setupUi(clientArea());
        setObjectName(QStringLiteral("frmTeste"));
        // Has to follow setupUi(), which creates the labels to be found, and comes before the
        // early return so that a dialog without a table has its labels bound too.
        TWBindAssociateLabels(this);
        if (table.isEmpty())
            return;
        // As a child of the dialog it is found by findChildren() in bindingFaults() and deleted
        // together with the dialog.
        auto* ft = new TWFormTable(this);
        ft->setObjectName(QStringLiteral("ftCargo"));
        ft->setConnection(&conn);
        ft->setTable(table);
        // The key is checked like any other column: with a table that does not exist, CAR_IND is
        // the first fault reported.
        ft->setTagField(QStringLiteral("CAR_IND"));
        ft->setFields(fields);
    }
    // Public and held by value; the class comes from the .ui file and has the pointers to the
    // widgets, which belong to the dialog.
    Form ui;
};

// Proves that bindingFaults() reports what it should, so that an empty list in the test above
// means something. Each case gives the exact lines expected, in order, and the first one expects
// none.
TEST_F(UiForms, WrongColumnsTablesAndLabelsAreCaught)
{
    using Good = TestDialog<Ui::frmCargoEdicaoTeste>;
    using Broken = TestDialog<Ui::frmCargoQuebradoTeste>;
    const QStringList grupo{QStringLiteral("CAR_GRUPO")};
    struct Case {
        const char* what;
        // The lambdas capture the local list by reference, which is sound because they run inside
        // this test.
        std::function<QWidget*(PgConnection&)> build;
        // Passed on as the table for controls that no form table holds; empty in the cases where
        // the dialog has a form table or where the lack of a table is the fault looked for.
        QString ownTable;
        QStringList faults;
    };
    // The last two cases differ in ownTable. Without it the control is reported as bound to no
    // table; with Cargos its columns are looked up, so edDescricao passes and just CAR_CORES is
    // reported. The message repeats the name as written, capital included, though the database
    // folds it for the lookup.
    const QList<Case> cases{
        {"a sound form", [&](PgConnection& c) { return new Good(c, "dbo.cargos", grupo); }, {}, {}},
        {"a column the table lacks and a label the form lacks",
         [&](PgConnection& c) { return new Broken(c, "dbo.cargos", grupo); },
         {},
         {"edCor: CAR_CORES is no column of dbo.cargos", "edObs: its caption label lbObservacao was not found"}},
        {"an extra field the table lacks",
         [&](PgConnection& c) { return new Good(c, "dbo.cargos", {"CAR_GRUPOS=1"}); },
         {},
         {"ftCargo: CAR_GRUPOS is no column of dbo.cargos"}},
        {"a table that does not exist",
         [&](PgConnection& c) { return new Good(c, "dbo.cargo", grupo); },
         {},
         {"ftCargo: CAR_IND is bound to table dbo.cargo, which does not exist",
          "ftCargo: CAR_GRUPO is bound to table dbo.cargo, which does not exist",
          "edDescricao: CAR_DESCRICAO is bound to table dbo.cargo, which does not exist"}},
        {"a bound control without a table",
         [&](PgConnection& c) { return new Good(c, {}, {}); },
         {},
         {"edDescricao: CAR_DESCRICAO is bound to no table"}},
        {"a window that reads its row itself",
         [&](PgConnection& c) { return new Broken(c, {}, {}); },
         "Cargos",
         {"edCor: CAR_CORES is no column of Cargos", "edObs: its caption label lbObservacao was not found"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Deletes the dialog at the end of each round. It is never shown, since the constructor
        // has already made the bindings that are checked.
        std::unique_ptr<QWidget> w(k.build(db()));
        EXPECT_EQ(bindingFaults(w.get(), db(), k.ownTable), k.faults);
    }
}

}  // namespace

// The program has its own main because a QApplication must exist before the first widget is
// created, and the stock GoogleTest main makes none.
int main(int argc, char** argv)
{
    // Made first, so it takes Qt's own arguments out of the command line before GoogleTest reads
    // the rest, and it lives until the tests have run.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // The result becomes the exit code, not zero when a test failed, which is how a test runner
    // sees the failure.
    return RUN_ALL_TESTS();
}
