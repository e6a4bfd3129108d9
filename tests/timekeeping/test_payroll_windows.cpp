// The payroll layout window "Configuração Variáveis" driven through its controls on the payroll test
// company: a layout typed there gives the hand-written file, and gives it again after a trip through
// the exchange file into a group without layout; the export without layout, and the program's own
// viewer when the desktop opens no file; the Utilitários command that opens the window.
#include "PayrollSupport.h"

#include "Direitos.h"
#include "ExportacaoFolha.h"
#include "Lancadores.h"
#include "TWLancadores.h"
#include "TDM.h"
#include "TWCheckBox.h"
#include "TWComboBox.h"
#include "TWEdit.h"
#include "TWFileDialogs.h"
#include "WCodec.h"
#include "TWLogin.h"
#include "TWRegistry.h"
#include "TWSpinEdit.h"
#include "TestSessao.h"
#include "TfrmConfigVariaveis.h"
#include "TfrmPrincipal.h"
#include "TfrmVisualizarTexto.h"
#include "WDialogs.h"
#include "WErrors.h"
#include "WFiles.h"
#include "WindowTestSupport.h"
#include "SelecaoAtual.h"
#include "WorkingContext.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QPlainTextEdit>

using testui::Controle;

using namespace payroll;

namespace {

// Any text typed as the user types it: a press and a release per character.
void typeText(QWidget* w, const QString& text)
{
    // A letter takes its key code from its capital: "h" becomes Qt::Key_A + 7, the key H. "Ã", ":"
    // and "." stay Key_unknown, so such characters reach the control through the event's text
    // alone. No shift modifier is sent, even for capitals.
    for (QChar ch : text) {
        int key = Qt::Key_unknown;
        const QChar up = ch.toUpper();
        if (up.unicode() >= 'A' && up.unicode() <= 'Z')
            key = Qt::Key_A + (up.unicode() - 'A');
        else if (ch.unicode() >= '0' && ch.unicode() <= '9')
            key = Qt::Key_0 + (ch.unicode() - '0');
        // sendEvent delivers before it returns, so the events can live on the stack and the
        // control has taken one character before the next is sent.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &release);
    }
}

TWSpinEdit* spin(TfrmConfigVariaveis& w, const char* name)
{
    return w.findChild<TWSpinEdit*>(QString::fromLatin1(name));
}

void typeNumber(TfrmConfigVariaveis& w, const char* name, int n)
{
    TWSpinEdit* s = spin(w, name);
    ASSERT_TRUE(s) << name;
    // The selection makes the first digit replace the old value; without it "12" typed over "0"
    // would be added to what stands there. A failed ASSERT leaves this helper but not the test
    // that called it, so the test goes on with the old value.
    s->selectAll();
    typeText(s, QString::number(n));
    ASSERT_EQ(s->position(), n) << name;
}

void typeEdit(TfrmConfigVariaveis& w, const char* name, const QString& text)
{
    auto* e = w.findChild<TWEdit*>(QString::fromLatin1(name));
    ASSERT_TRUE(e) << name;
    e->selectAll();
    typeText(e, text);
    // The text is read back because an edit with a length limit drops the excess: a 21-character
    // text in FIXO1CONT, limited to 20, would fail here and not later as a puzzling difference in
    // the exported file.
    ASSERT_EQ(e->text(), text) << name;
}

// The user's click on a check box of the page shown.
void clickBox(TfrmConfigVariaveis& w, const char* name)
{
    auto* b = w.findChild<TWCheckBox*>(QString::fromLatin1(name));
    // A control on a hidden tab page or in a window not yet shown is not visible, so the caller
    // shows the window and selects the page first. A click toggles: the result depends on the
    // state before it.
    ASSERT_TRUE(b && b->isVisible()) << name;
    // The click lands near the left edge at half height, where the box itself is drawn; the middle
    // of a wide control may lie beyond its caption.
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
}

void pick(TfrmConfigVariaveis& w, const char* name, int item)
{
    auto* c = w.findChild<TWComboBox*>(QString::fromLatin1(name));
    ASSERT_TRUE(c) << name;
    // The argument is an index into the items, not the stored value: for the alignment boxes 0 is
    // "Esquerdo" and 1 is "Direito".
    c->pickItem(item);
}

QList<TfrmVisualizarTexto*> viewers()
{
    // The result is a list of its own, so closing windows while walking it disturbs nothing. Its
    // order is that of topLevelWidgets, which promises none; a test that needs an order has to
    // sort it out.
    QList<TfrmVisualizarTexto*> out;
    for (QWidget* t : QApplication::topLevelWidgets())
        if (auto* v = qobject_cast<TfrmVisualizarTexto*>(t); v && v->isVisible())
            out << v;
    return out;
}

void closeViewers()
{
    for (TfrmVisualizarTexto* v : viewers())
        v->close();
    // A window that deletes itself on close merely posts its deletion, and no event loop runs here
    // to carry it out. Handling the posted deletions now keeps closed windows out of the next
    // lookup.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A desktop without a viewer for any file: the program's own window shows it.
struct NoDesktopViewer {
    NoDesktopViewer()
    {
        // Returning false reports that the desktop did not open the file, which leads the program
        // to the text viewer installed on the next line.
        SetOpenUrlHandler([](const QUrl&) { return false; });
        InstallTextViewer();
    }
    ~NoDesktopViewer()
    {
        // The windows go first, then the handlers. Being in a destructor, this also runs when a
        // failed ASSERT leaves the test early, so the next test finds the default handlers.
        closeViewers();
        SetTextViewerHandler({});
        SetOpenUrlHandler({});
    }
};

const QString kGolden = QStringLiteral(TK_PAYROLL_WINDOW_EXPECTED);

class PayrollWindows : public Payroll {
protected:
    void SetUp() override
    {
        // The base class prepares the database that the following lines fill and point at. The
        // session's group and period match the constants in generated(), so exports through the
        // session and direct ones cover the same month.
        Payroll::SetUp();
        goldenMonth();
        sessao.Conn = &db();
        sessao.Grupo = 1000;
        sessao.Departamento = 1000;
        sessao.Ap1 = QDate(2019, 1, 1);
        sessao.Ap2 = QDate(2019, 1, 31);
        sessao.Registry = &reg;
    }
    QByteArray generated()
    {
        const QString file = dir.filePath(QStringLiteral("folha.txt"));
        // An earlier export must not pass for this one: with the old file removed, an export that
        // writes nothing yields the "<missing>" of readAll.
        QFile::remove(file);
        GerarArquivoVariaveisFolha(db(), 1000, QDate(2019, 1, 1), QDate(2019, 1, 31), file);
        return readAll(file);
    }
    // The layout of the hand-written file, typed page by page.
    void typeLayout(TfrmConfigVariaveis& w)
    {
        // The page is selected before its controls are used because clickBox demands a visible
        // box. The same holds for the three pages below.
        Controle<QTabWidget>(w, "pcConfig")->setCurrentIndex(0);
        struct Field {
            const char* ini;
            const char* tam;
            int start, size;
            const char* ali;
            int right;
            const char* zeros;
        };
        // The fields follow each other without gaps: 1-3, 4-11, 12-14, 15-24, 25-30, 31-38, 39-46
        // and 47. The fixed texts of the next page continue at 48-52 and 53-55. INIINFO at 60-61
        // lies past the end, so it would show in the file if the export used it.
        for (const Field& f : {Field{"INIEMP", "TAMEMP", 1, 3, "edAliEmp", 1, "cbZerEmp"},
                               Field{"INIREG", "TAMREG", 4, 8, "edAliReg", 1, nullptr},
                               Field{"INIEVE", "TAMEVE", 12, 3, "edAliEve", 1, "cbZerEve"},
                               // kept, not read by the export
                               Field{"INIINFO", "TAMINFO", 60, 2, "edAliInfo", 0, nullptr},
                               Field{"INIVALOR", "TAMVALOR", 15, 10, "edAliValor", 1, "cbZerValor"},
                               Field{"INIHORAS", "TAMHORAS", 25, 6, "edAliHoras", 1, nullptr},
                               Field{"INIMOV1", "TAMMOV1", 31, 8, "edAliMov1", 1, nullptr},
                               Field{"INIMOV2", "TAMMOV2", 39, 8, "edAliMov2", 1, nullptr},
                               Field{"INIINFOVALOR", "TAMINFOVALOR", 47, 1, "edAliInfoValor", 1, nullptr}}) {
            typeNumber(w, f.ini, f.start);
            typeNumber(w, f.tam, f.size);
            // The alignment comes before the zeros box, which is closed until the field is
            // right-aligned; in the other order the click would be lost. The click ticks the box
            // because the layout starts from a row with these boxes clear.
            pick(w, f.ali, f.right);
            if (f.zeros)
                clickBox(w, f.zeros);
        }
        Controle<QTabWidget>(w, "pcConfig")->setCurrentIndex(1);
        typeEdit(w, "FIXO1CONT", QStringLiteral("PONTO"));
        typeNumber(w, "INIFIXO1", 48);
        typeNumber(w, "TAMFIXO1", 5);
        // Three characters are three bytes in Windows-1252 and fit the size of 3 typed below; in
        // UTF-8 the same text takes four bytes, so a wrong encoding shows up in the file.
        typeEdit(w, "FIXO3CONT", QStringLiteral("SÃO"));
        typeNumber(w, "INIFIXO3", 53);
        typeNumber(w, "TAMFIXO3", 3);
        Controle<QTabWidget>(w, "pcConfig")->setCurrentIndex(2);
        typeEdit(w, "DECIMAL", QStringLiteral("."));
        typeEdit(w, "INFOHOR", QStringLiteral("HR"));
        typeEdit(w, "INFOMES", QStringLiteral("MS"));
        typeEdit(w, "edSeparadorHoras", QStringLiteral(":"));
        typeEdit(w, "INFOVALORHORAS", QStringLiteral("H"));
        typeEdit(w, "INFOVALORDECIMAL", QStringLiteral("V"));
        typeEdit(w, "INFOVALORDIAS", QStringLiteral("D"));
        typeEdit(w, "FORMATODATAMOV", QStringLiteral("DDMMAAAA"));
        // A new row has this box ticked, so one click clears it. Typing the layout over a row that
        // already has it clear would tick it again.
        clickBox(w, "HORASFORMATODECIMAL");  // off: hours with the separator
        Controle<QTabWidget>(w, "pcConfig")->setCurrentIndex(3);
        typeNumber(w, "INIFALTAFIXO1", 1);
        typeNumber(w, "TAMFALTAFIXO1", 1);
        typeEdit(w, "FALTAFIXO1CONT", QStringLiteral("F"));
        typeNumber(w, "INIFALTADATA", 2);
        typeNumber(w, "TAMFALTADATA", 8);
        typeEdit(w, "FALTAFORMATO", QStringLiteral("AAAAMMDD"));
    }
    // The order of these members matters: they are built downwards and destroyed upwards, so the
    // settings folder exists before the registry and outlives it, and the registry outlives the
    // session that points to it.
    testui::SettingsFolder folder;
    TWRegistry reg{HorvaneRegistryRoot};
    TTestSessao sessao;
    QTemporaryDir dir;
};

TEST_F(PayrollWindows, PagesAndControls)
{
    // With the stored row gone the window has nothing to show but the defaults, which the last
    // checks of this test rely on.
    db().exec(QStringLiteral("DELETE FROM dbo.configvariaveis"));
    TfrmConfigVariaveis w(sessao);
    w.SetIndice(TfrmConfigVariaveis::ChaveConfig(db(), 1000));
    EXPECT_EQ(w.windowTitle(), "Configuração Variáveis");
    QStringList pages;
    for (int i = 0; i < Controle<QTabWidget>(w, "pcConfig")->count(); ++i)
        pages << Controle<QTabWidget>(w, "pcConfig")->tabText(i);
    EXPECT_EQ(pages, QStringList({"Composição", "Fixo", "Outros", "Especial"}));
    // A sample from three pages: the limits should hold for the spin edits of the composition, the
    // fixed texts and the absence record alike.
    for (const char* n : {"INIEMP", "TAMINFOVALOR", "INIFIXO8", "TAMFALTADATA"}) {
        EXPECT_EQ(spin(w, n)->min(), 0) << n;
        EXPECT_EQ(spin(w, n)->max(), 1000) << n;
    }
    EXPECT_EQ(Controle<TWComboBox>(w, "edAliEmp")->items(), QStringList({"Esquerdo", "Direito"}));
    EXPECT_EQ(Controle<TWComboBox>(w, "edAliEmp")->itemsValues(), QStringList({"E", "D"}));
    EXPECT_EQ(Controle<TWEdit>(w, "FIXO1CONT")->maxLength(), 20);
    EXPECT_EQ(Controle<TWEdit>(w, "DECIMAL")->maxLength(), 1);
    EXPECT_EQ(Controle<TWEdit>(w, "FORMATODATAMOV")->maxLength(), 10);
    for (const char* t : {"Mês do Movimento ::", "Mês e Ano do Movimento ::", "Dia, Mês e Ano do Movimento ::", "MM",
                          "MMAAAA", "DDMMAAAA", "Formato Data Movimento*"}) {
        bool found = false;
        for (QLabel* l : Controle<QWidget>(w, "tsOutros")->findChildren<QLabel*>())
            found = found || l->text() == QString::fromUtf8(t);
        EXPECT_TRUE(found) << t;
    }
    // a new row shows the column defaults
    EXPECT_TRUE(Controle<TWCheckBox>(w, "HORASFORMATODECIMAL")->isChecked());
    EXPECT_FALSE(Controle<TWCheckBox>(w, "HORASEMMINUTOS")->isChecked());
    EXPECT_FALSE(Controle<TWCheckBox>(w, "HORASCOMZEROS")->isChecked());
    EXPECT_EQ(Controle<QGroupBox>(w, "gbFaltas")->title(), "Registro de Faltas");
}

TEST_F(PayrollWindows, TypedLayoutGivesTheHandWrittenFileAlsoAfterTheExchangeFile)
{
    db().exec(QStringLiteral("DELETE FROM dbo.configvariaveis"));
    const QString ini = dir.filePath(QStringLiteral("layout.ini"));
    {
        // The window is on the heap because it deletes itself on close; on the stack it would be
        // destroyed twice. The QPointer turns null at the deletion and so proves that it happened.
        auto* w = new TfrmConfigVariaveis(sessao);
        w->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<TfrmConfigVariaveis> alive(w);
        w->SetIndice(TfrmConfigVariaveis::ChaveConfig(db(), 1000));
        w->show();
        typeLayout(*w);
        // "Salvar Arquivo": the dialog starts in and keeps the exchange folder
        QStringList titles;
        // The hook stands in for the file dialog: it records what the window asked for and answers
        // with the path. It holds references to locals of this block, so the former hook is put
        // back before the block ends.
        const TWFileDialogHook old = SetFileDialogHook([&](const TWFileDialogRequest& r) {
            titles << r.title + u'|' + r.filter + u'|' + r.defaultExt;
            return ini;
        });
        // The exchange file is written before Ok is pressed, so it has to come from what the
        // controls hold and not from a layout the user has confirmed.
        Controle<QPushButton>(w, "btSalvarArquivo")->click();
        SetFileDialogHook(old);
        EXPECT_EQ(titles, QStringList{"Exportar Arquivo|Arquivos Ini|*.ini|Todos os Arquivos|*.*|ini"});
        // The folder of the chosen file is kept with a trailing slash; the import further down is
        // expected to start from this value.
        EXPECT_EQ(reg.ReadValue("Opcoes", "Pasta arquivo config variaveis"), dir.path() + u'/');
        Controle<QPushButton>(w, "btOk")->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(alive);  // Ok saves and closes
    }
    // Exactly one row: a save that added a second layout for the group would leave the export with
    // two to choose from.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM dbo.configvariaveis WHERE lva_grupo = 1000")).toInt(),
              1);
    EXPECT_EQ(generated(), readAll(kGolden));

    // the exchange file: sections, keys by control name, indexes, flags and texts, Windows-1252
    const QByteArray text = readAll(ini);
    EXPECT_TRUE(text.startsWith("[Composicao]\r\nINIEMP=1\r\nTAMEMP=3\r\n")) << text.left(60).toStdString();
    // Alignments are written as indexes, not as "E" and "D"; unticked boxes appear as 0 and are
    // not left out; and CASASDECIMAIS=2, which was never typed, shows that defaults are written
    // too. In "S\xC3O" the escape ends at "O" because that is no hexadecimal digit; a following
    // letter from A to F would be swallowed by it.
    for (const char* kv : {"\r\nedAliEmp=1\r\n", "\r\nedAliInfo=0\r\n", "\r\ncbZerEmp=1\r\n", "\r\ncbZerReg=0\r\n",
                           "\r\nFIXO3CONT=S\xC3O\r\n", "\r\nHORASFORMATODECIMAL=0\r\n", "\r\nCASASDECIMAIS=2\r\n",
                           "\r\n[Especial]\r\nINIFALTAFIXO1=1\r\n", "\r\nFALTAFORMATO=AAAAMMDD\r\n"})
        EXPECT_TRUE(text.contains(kv)) << kv;

    // read back into the group once it has no layout: the same file
    db().exec(QStringLiteral("DELETE FROM dbo.configvariaveis"));
    // This proves that the layout is really gone, so the second matching file can only come from
    // the import.
    EXPECT_EQ(generated(), QByteArray("<missing>"));
    {
        // This window may be on the stack: it is not told to delete itself on close, so Ok leaves
        // the object to the end of the block.
        TfrmConfigVariaveis w(sessao);
        w.SetIndice(TfrmConfigVariaveis::ChaveConfig(db(), 1000));
        w.show();
        QStringList titles;
        const TWFileDialogHook old = SetFileDialogHook([&](const TWFileDialogRequest& r) {
            titles << r.title + u'|' + r.initialDir;
            return ini;
        });
        Controle<QPushButton>(w, "btAbrirArquivo")->click();
        SetFileDialogHook(old);
        EXPECT_EQ(titles, QStringList{"Importar Arquivo|" + dir.path() + u'/'});
        // The accent is checked before saving, which separates a wrong decoding of the exchange
        // file from a fault in storing or exporting.
        EXPECT_EQ(Controle<TWEdit>(w, "FIXO3CONT")->text(), "SÃO");
        Controle<QPushButton>(w, "btOk")->click();
    }
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM dbo.configvariaveis WHERE lva_grupo = 1000")).toInt(),
              1);
    EXPECT_EQ(generated(), readAll(kGolden));
}

// "Zeros à esquerda" fills only a right-aligned field: its box is open while the field's alignment is
// "Direito" and closed for "Esquerdo" or none, whether the alignment was picked, read with the row or
// read from an exchange file; a click on a closed box changes nothing.
TEST_F(PayrollWindows, ZerosOnlyForRightAlignedFields)
{
    // the row of the golden file: company right-aligned, event left-aligned, the rest right
    TfrmConfigVariaveis w(sessao);
    // The stored row is kept here, unlike in the tests above, because the first two checks need
    // its mix of alignments.
    w.SetIndice(TfrmConfigVariaveis::ChaveConfig(db(), 1000));
    w.show();
    Controle<QTabWidget>(w, "pcConfig")->setCurrentIndex(0);
    const char* pairs[][2] = {{"edAliEmp", "cbZerEmp"},
                              {"edAliReg", "cbZerReg"},
                              {"edAliEve", "cbZerEve"},
                              {"edAliValor", "cbZerValor"},
                              {"edAliHoras", "cbZerHoras"}};
    auto box = [&](const char* name) { return w.findChild<TWCheckBox*>(QString::fromLatin1(name)); };
    EXPECT_TRUE(box("cbZerEmp")->isEnabled());
    EXPECT_FALSE(box("cbZerEve")->isEnabled()) << "left-aligned in the stored row";
    for (const auto& p : pairs) {
        SCOPED_TRACE(p[0]);
        TWCheckBox* b = box(p[1]);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->toolTip(), "Zeros à esquerda valem apenas para campos alinhados à direita.");
        pick(w, p[0], 0);  // "Esquerdo"
        EXPECT_FALSE(b->isEnabled());
        // The state is noted while the box is closed. The first click must leave it as it is; the
        // same click after "Direito" must change it, which shows that the click does reach the box
        // and that the first result means something.
        const bool before = b->isChecked();
        clickBox(w, p[1]);
        EXPECT_EQ(b->isChecked(), before) << "a closed box does not change";
        pick(w, p[0], 1);  // "Direito"
        EXPECT_TRUE(b->isEnabled());
        clickBox(w, p[1]);
        EXPECT_NE(b->isChecked(), before);
    }
    // an exchange file that makes the company field left-aligned closes its box
    const QString ini = dir.filePath(QStringLiteral("esquerdo.ini"));
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Composicao]\r\nedAliEmp=0\r\nedAliReg=1\r\n");
    f.close();
    // The loop left all five fields right-aligned. Setting this one to the left gives the file
    // something to change in both directions: the company goes to the left and closes its box,
    // edAliReg goes to the right and opens its own.
    pick(w, "edAliReg", 0);
    w.AbrirArquivo(ini);
    EXPECT_FALSE(box("cbZerEmp")->isEnabled());
    EXPECT_TRUE(box("cbZerReg")->isEnabled());
}

TEST_F(PayrollWindows, ExchangeFileWithControlCharactersIsRefusedWhole)
{
    const QString ini = dir.filePath(QStringLiteral("ruim.ini"));
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The good key stands before the bad one, whose value holds a tab. A reader that applied
    // values as it went would already have put 7 into INIEMP when it met the tab; the 0 expected
    // below shows that all values are checked first.
    f.write("[Composicao]\r\nINIEMP=7\r\nFIXO1CONT=A\tB\r\n");
    f.close();
    TfrmConfigVariaveis w(sessao);
    w.SetIndice(0);
    testui::OkMessages m;
    EXPECT_THROW(w.AbrirArquivo(ini), WAbort);
    EXPECT_EQ(m.texts,
              QStringList{"O arquivo " + ini + " não foi lido: o valor de FIXO1CONT contém caracteres de controle."});
    EXPECT_EQ(spin(w, "INIEMP")->position(), 0);
    EXPECT_TRUE(Controle<TWEdit>(w, "FIXO1CONT")->text().isEmpty());
}

TEST_F(PayrollWindows, ExportWithoutLayoutSaysSoBeforeAnyDialogAndWritesNothing)
{
    db().exec(QStringLiteral("DELETE FROM dbo.configvariaveis"));
    testui::OkMessages m;
    // Counts the calls of the file chooser. It must stay 0 while there is no layout, and reach 1
    // in the second part, where a layout exists and the user is asked for the file.
    int chosen = 0;
    const QString file = dir.filePath(QStringLiteral("folha.txt"));
    QStringList questions;
    SetQuestionHandler([&](const QString& c, const QString& q) {
        questions << c + u':' + q;
        return false;
    });
    EXPECT_THROW(ExportarVariaveisFolha(sessao, nullptr,
                                        [&](const QString&) {
                                            ++chosen;
                                            return file;
                                        }),
                 WAbort);
    EXPECT_EQ(chosen, 0);
    EXPECT_EQ(m.texts, QStringList{"O grupo Grupo não tem configuração de exportação de variáveis. Configure em "
                                   "Utilitários > Configuração Exportação de Variáveis."});
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(questions.isEmpty());

    // a layout that places no field: no line, no file, no success
    m.texts.clear();
    // Only the group is given, so the other columns take their defaults and no field gets a place
    // in the line.
    db().exec(QStringLiteral("INSERT INTO dbo.configvariaveis (lva_grupo) VALUES (1000)"));
    ExportarVariaveisFolha(
        sessao, nullptr,
        [&](const QString&) {
            ++chosen;
            return file;
        },
        dir.filePath("Logs"));
    EXPECT_EQ(chosen, 1);
    EXPECT_FALSE(QFileInfo::exists(file));
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].startsWith("Log:11 aviso(s) na exportação")) << questions[0].toStdString();  // one per row
    EXPECT_TRUE(questions[0].contains("O log foi gravado em " + dir.filePath("Logs") + "/Exportacao Folha "))
        << questions[0].toStdString();
    for (const QString& q : questions)
        EXPECT_FALSE(q.contains("sucesso"));
    EXPECT_EQ(m.texts, QStringList{"Nenhuma linha foi gerada para o departamento no período: o arquivo " + file +
                                   " não foi gravado."});
    SetQuestionHandler({});
}

TEST_F(PayrollWindows, ViewItOpensTheProgramsViewerWhenTheDesktopHasNone)
{
    // the whole layout of the company: one value is cut, so the log is offered too
    NoDesktopViewer noViewer;
    const QString file = dir.filePath(QStringLiteral("folha.txt"));
    // The answer is yes to all questions, so both the log and the exported file are opened, which
    // makes the two windows expected below.
    SetQuestionHandler([](const QString&, const QString&) { return true; });
    ExportarVariaveisFolha(
        sessao, nullptr, [&](const QString&) { return file; }, dir.filePath("Logs"));
    SetQuestionHandler({});
    QList<TfrmVisualizarTexto*> shown = viewers();
    ASSERT_EQ(shown.size(), 2);
    // the log and the file, each in its own encoding
    if (shown[0]->Arquivo() == file)
        std::swap(shown[0], shown[1]);
    EXPECT_TRUE(shown[0]->Arquivo().startsWith(dir.filePath("Logs") + "/Exportacao Folha "))
        << shown[0]->Arquivo().toStdString();
    EXPECT_TRUE(Controle<QPlainTextEdit>(shown[0], "mmTexto")->toPlainText().contains("cortado para \"234567,89\""));
    EXPECT_EQ(shown[1]->Arquivo(), file);
    EXPECT_EQ(shown[1]->windowTitle(), "folha.txt");
    EXPECT_TRUE(Controle<QPlainTextEdit>(shown[1], "mmTexto")->isReadOnly());
    // QFontInfo tells about the font really in use after matching, while the widget's QFont only
    // tells what was asked for.
    EXPECT_TRUE(QFontInfo(Controle<QPlainTextEdit>(shown[1], "mmTexto")->font()).fixedPitch());
    // The text edit gives back its lines with a bare "\n", so the expected text drops its "\r"
    // before the comparison.
    EXPECT_EQ(Controle<QPlainTextEdit>(shown[1], "mmTexto")->toPlainText(),
              Decode1252(readAll(QStringLiteral(TK_PAYROLL_EXPECTED))).replace("\r\n", "\n"));
    // Both sides above depend on decoding; this literal checks the accents independently of
    // Decode1252.
    EXPECT_TRUE(Controle<QPlainTextEdit>(shown[1], "mmTexto")->toPlainText().contains("FOLHAÇÃO"));
}

// The Utilitários command, through the main window and the launcher with its right.
class PayrollMenu : public testdb::DbSuite {
protected:
    void SetUp() override
    {
        DbSuite::SetUp();
        testui::LoadCompanyFixture(db());
        // The data module opens a connection of its own to the test database. The global DM() then
        // points to this member, and the working context and selection, which are global too, are
        // reset so that nothing from an earlier test shows through.
        dm.Conn.open(dbParams());
        DM() = &dm;
        WorkingContext() = TWorkingContext();
        SelecaoAtual().Limpar();
        WorkingContext().GrupoAtivo = {1000, QStringLiteral("Grupo")};
    }
    void TearDown() override
    {
        // Windows are closed and their deletions handled while DM() is still set; a window
        // destroyed afterwards would find a null data module if it used it.
        for (QWidget* t : QApplication::topLevelWidgets())
            if (qobject_cast<TfrmConfigVariaveis*>(t))
                t->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DM() = nullptr;
        DbSuite::TearDown();
    }
    testui::SettingsFolder folder;
    TWRegistry reg{HorvaneRegistryRoot};
    TDM dm{reg};
};

TfrmConfigVariaveis* openLayoutWindow()
{
    // The command does not hand back the window it opens, so it is looked for among the visible
    // top-level ones; null means that none was opened.
    for (QWidget* t : QApplication::topLevelWidgets())
        if (auto* w = qobject_cast<TfrmConfigVariaveis*>(t); w && w->isVisible())
            return w;
    return nullptr;
}

TEST_F(PayrollMenu, UtilitiesCommandOpensTheGroupsLayout)
{
    RegistrarTodosLancadores();
    ASSERT_NE(Lancadores().Procurar("AbrirConfigVariaveis"), nullptr);
    EXPECT_EQ(Lancadores().Procurar("AbrirConfigVariaveis")->Direitos,
              QStringList{Direito::ConfiguracaoExportacaoDeVariaveis});
    // The values 12 and 4 are read back at the end, to show that the window opened on this group's
    // row and not on an empty layout.
    db().exec(
        QStringLiteral("DELETE FROM dbo.configvariaveis; "
                       "INSERT INTO dbo.configvariaveis (lva_grupo, lva_inieve, lva_tameve) VALUES (1000, 12, 4)"));
    TfrmPrincipal main;
    QAction* a = main.acaoPorTexto("Configuração Exportação de Variáveis");
    ASSERT_TRUE(a);
    // The action is enabled whatever the rights; the refusal comes when it is triggered, as a
    // message and without a window.
    EXPECT_TRUE(a->isEnabled());
    {
        testui::OkMessages m;
        main.Login().IsAdmin = false;
        a->trigger();
        EXPECT_FALSE(openLayoutWindow());
        ASSERT_EQ(m.texts.size(), 1);
        EXPECT_TRUE(m.texts[0].startsWith("Acesso Não Liberado: ")) << m.texts[0].toStdString();
    }
    // The same action works after the change, so the right is looked up at each trigger and not
    // fixed when the menu is built.
    main.Login().IsAdmin = true;
    a->trigger();
    TfrmConfigVariaveis* w = openLayoutWindow();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_FALSE(w->isModal());
    EXPECT_EQ(Controle<TWSpinEdit>(w, "INIEVE")->position(), 12);
    EXPECT_EQ(Controle<TWSpinEdit>(w, "TAMEVE")->position(), 4);
}

}  // namespace

int main(int argc, char** argv)
{
    // The application object must exist before any widget is made. It also takes Qt's own options
    // out of argc and argv before the test library reads the rest.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
