// Base windows, button bar, dialog routines, panels, progress dialog and wizard, driven headless.

#include "BaseWindows.h"
#include "InputDialogs.h"
#include "TWApplication.h"
#include "TWCheckBox.h"
#include "TWComboBox.h"
#include "TWFormTable.h"
#include "TWLabel.h"
#include "TWLog.h"
#include "TWIniFile.h"
#include "TWSpinEdit.h"
#include "TWButtonsDialog.h"
#include "TWPanel.h"
#include "TWProgress.h"
#include "TWWizard.h"
#include "TfrmVisualizarTexto.h"
#include "WDialogs.h"
#include "WindowTestSupport.h"
#include "WErrors.h"
#include "WFileDialogs.h"
#include "WFiles.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>

#include <functional>

using testui::Controle;

// Sits in the global namespace beside QString because GoogleTest finds PrintTo by
// argument-dependent lookup. A failed comparison then prints the text in quotes, as UTF-8, instead
// of a list of characters.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using Messages = testui::OkMessages;

// Brings pending window work to rest before a test looks at the result. Use it after a show, close
// or click whose effect arrives through the event queue; it waits for no timer that is not yet
// due.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        // Deferred deletions have to be asked for by type, because processEvents called outside a
        // running loop leaves them queued. The rounds repeat because handling one event may post
        // another, such as a close that ends in deleteLater and is only collected on the next
        // round.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

}  // namespace

// ---------------------------------------------------------------- dialog routines

TEST(DialogRoutines, CommandLineParameters)
{
    struct Case {
        QStringList args;
        const char* name;
        const char* expected;
    } cases[] = {
        {{"/Servidor=PC01"}, "Servidor", "PC01"},
        {{"servidor:PC01"}, "Servidor", "PC01"},
        {{"SERVIDOR=PC01"}, "Servidor", "PC01"},
        {{"/user=sa", "User:admin"}, "User", "sa"},  // first match wins
        {{"user"}, "user", ""},                      // no separator never matches
        {{"/Banco=a=b"}, "Banco", "a=b"},
        {{"/Url=http://x"}, "Url", ""},  // a colon anywhere makes ":" the separator
        {{"/Url:http://x"}, "Url", "http://x"},
        {{"/Outro=1"}, "Servidor", ""},
        {{}, "Servidor", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetCommandLineParam(QString::fromLatin1(c.name), c.args), QString::fromLatin1(c.expected))
            << qPrintable(c.args.join(' ')) << " / " << c.name;
    // Values are cut at 255 characters: 300 go in and 255 come out.
    EXPECT_EQ(GetCommandLineParam("Long", {"/Long=" + QString(300, 'x')}).size(), 255);
}

TEST(DialogRoutines, Conversions)
{
    EXPECT_FALSE(IntStrToBool("abc"));
    EXPECT_FALSE(IntStrToBool("0"));
    EXPECT_TRUE(IntStrToBool(" 7 "));
    // The dots are dropped as thousands separators and the comma is the decimal mark, so "3.456,5"
    // gives 3456.5. Text that is no number gives 0 instead of an error.
    EXPECT_DOUBLE_EQ(StrToFloatNoDots("3.456,5"), 3456.5);
    EXPECT_DOUBLE_EQ(StrToFloatNoDots("x"), 0.0);
    EXPECT_EQ(BoolToIntStr(true), "1");
    // Each lone CR becomes a line feed while a CR LF pair becomes just one, so the two CRs after
    // "a" give an empty line and the pair before "c" does not.
    EXPECT_EQ(NormalizeLineBreaks("a\r\rb\r\nc"), "a\n\nb\nc");
    EXPECT_FALSE(IsDevEnvironmentRunning()) << "developer commands must be off in the normal build";
}

TEST(DialogRoutines, ShowErrorShowsThenAbortsQuietly)
{
    // Collects the text and icon of each message while the calls return by themselves, so this
    // test needs no timer to answer a box.
    Messages m;
    QLineEdit edit;
    edit.setText("abc");
    EXPECT_THROW(ShowError("Falhou\r\rde novo"), WAbort);
    ASSERT_EQ(m.texts.size(), 1);
    EXPECT_EQ(m.texts[0], "Falhou\n\nde novo");
    EXPECT_EQ(m.icons[0], QMessageBox::Critical);
    // With false as the second argument the message is shown but no exception follows, so the
    // caller carries on.
    EXPECT_NO_THROW(ShowError("só aviso", false));
    EXPECT_THROW(ShowErrorFmt("Campo %1 em %2", {"Nome", "Cargos"}), WAbort);
    EXPECT_EQ(m.texts.last(), "Campo Nome em Cargos");
    // The guard swallows the silent abort and shows other errors once.
    m.texts.clear();
    // Both guarded calls return false; only the message list tells a silent abort from a real
    // error.
    EXPECT_FALSE(GuardedCall([] { Abort(); }));
    EXPECT_TRUE(m.texts.isEmpty());
    EXPECT_FALSE(GuardedCall([] { throw WError("Erro do comando"); }));
    EXPECT_EQ(m.texts, QStringList{"Erro do comando"});
}

TEST(DialogRoutines, RealMessageBoxIsTitledHorvaneWithPortugueseButtons)
{
    QString title;
    QStringList buttons;
    // Queued before the box opens, because ShowMessageFocus blocks in its own event loop and the
    // timer fires inside that loop. Capturing locals by reference works since the call does not
    // return until this lambda has clicked a button. The other modal tests here use the same
    // pattern.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // A fatal assertion inside a lambda leaves only the lambda; the test body goes on after
        // the modal call returns.
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        // The captions are copied before the click, since the click ends the box and its buttons
        // may not outlive the call. The list is compared by whole captions, so a mnemonic
        // ampersand in "Sim" would fail the test.
        for (QAbstractButton* b : box->buttons())
            buttons << b->text();
        box->button(QMessageBox::No)->click();
    });
    const auto answer = ShowMessageFocus("Apagar?", nullptr, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(answer, QMessageBox::No);
    EXPECT_EQ(title, "Horvane");
    EXPECT_TRUE(buttons.contains("Sim") && buttons.contains(QString::fromUtf8("Não"))) << qPrintable(buttons.join(','));
}

TEST(DialogRoutines, InputBoxRequiredKeepsOkOffWhileEmpty)
{
    struct Case {
        const char* typed;
        bool required;
        bool cancel;
        const char* expected;
    } cases[] = {
        {"  Gerente ", true, false, "Gerente"},
        {"   ", true, false, ""},  // blanks only: a text for Ok, nothing once trimmed
        {"abc", false, true, ""},
    };
    for (const auto& c : cases) {
        // Both flags start at values that fail the checks if the timer never reaches the dialog:
        // okAfterTyping stays false and breaks the expectation in each row.
        bool okAtStart = true, okAfterTyping = false;
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<TfrmInputBox*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            auto* botoes = Controle<TWButtonsDialog>(d, "WButtonsDialog1");
            okAtStart = botoes->OkEnabled();
            Controle<TWEdit>(d, "edTexto")->selectAll();
            QTest::keyClicks(Controle<TWEdit>(d, "edTexto"), QString::fromLatin1(c.typed));
            okAfterTyping = botoes->OkEnabled();
            if (c.cancel)
                QTest::keyClick(d, Qt::Key_Escape);
            else
                botoes->btOk()->click();
        });
        // The result is trimmed, but Ok is judged on the raw text: "  Gerente " comes back as
        // "Gerente", while three blanks enable Ok and still come back empty. Escape gives an empty
        // string even though "abc" was typed.
        const QString got = ShowInputBox("Cargo", "Nome do cargo:", "", TWEdit::chALL, c.required);
        EXPECT_EQ(got, QString::fromLatin1(c.expected)) << c.typed;
        EXPECT_EQ(okAtStart, !c.required) << "Ok starts disabled only when a text is required";
        EXPECT_TRUE(okAfterTyping);
    }
}

TEST(DialogRoutines, InputComboBoxGivesTheChosenValue)
{
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TfrmInputComboBox*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(Controle<QLabel>(d, "lbTitulo")->text(), "Grupo");
        Controle<TWComboBox>(d, "edTexto")->pickItem(1);
        Controle<TWButtonsDialog>(d, "WButtonsDialog1")->btOk()->click();
    });
    // Captions and values are parallel lists. Picking index 1 selects "Filial", whose value is
    // "2", and the value is what the caller receives.
    EXPECT_EQ(
        ShowInputComboBox("Horvane", "Grupo", "Escolha o grupo:", {"Matriz", "Filial"}, {"1", "2"}, {}, "1", true),
        "2");
    QTimer::singleShot(0, [&] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape); });
    // Escape gives an empty string, not the "1" passed in, so a caller can tell a cancelled dialog
    // from an unchanged choice.
    EXPECT_EQ(ShowInputComboBox("Horvane", "Grupo", "Escolha:", {"Matriz"}, {"1"}, {}, "1"), "");
}

TEST(DialogRoutines, SendKeysTypesThroughTheFocusedEditsFilter)
{
    QWidget w;
    auto* ed = new TWEdit(&w);
    ed->setCharacters(TWEdit::chONLYNUMERICSYMBOLS);
    w.show();
    ed->setFocus();
    // SendKeys types into whatever has the focus, so the window must be shown, active and
    // processed before the first key. The assertion below stops the test if the focus went
    // elsewhere.
    QApplication::setActiveWindow(&w);
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), ed);
    // The keys pass through the edit's own character filter one by one: "a" and ":" are refused
    // and "123" remains. With chALL set further down, letters go through with their case kept.
    SendKeys("12a:3");
    EXPECT_EQ(ed->text(), "123");
    EXPECT_TRUE(ed->changedByUser()) << "synthesised keys count as the user's";
    ed->setCharacters(TWEdit::chALL);
    ed->clear();
    SendKeys("Ab");
    EXPECT_EQ(ed->text(), "Ab");
}

namespace {
// Throws from inside Qt's event dispatch.
class Thrower : public QObject {
protected:
    // The two user event types pick the kind of failure: User raises an error with a message, User
    // + 1 raises the silent abort. Other events take the normal path, so the object still behaves
    // as a QObject.
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User)
            throw WError("Falha dentro do evento");
        if (e->type() == QEvent::User + 1)
            Abort();
        return QObject::event(e);
    }
};
}  // namespace

TEST(DialogRoutines, ErrorsNeverCrossTheEventDispatch)
{
    QStringList shown;
    // The handler is application-wide and this one writes to a local list, so the previous one
    // must be put back before the test returns; otherwise a later error would write to a list that
    // is gone.
    ErrorHandler previous = SetApplicationErrorHandler([&](const QString& m) { shown << m; });
    Thrower t;
    QCoreApplication::postEvent(&t, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&t, new QEvent(QEvent::Type(QEvent::User + 1)));
    // Delivers both posted events in order. Qt does not support exceptions passing through its
    // event dispatch, so each must be caught per event: if the first escaped, this call would
    // throw and the second would not be tested.
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, QStringList{"Falha dentro do evento"}) << "the silent abort shows nothing";
    SetApplicationErrorHandler(previous);
}

namespace {
// A small form with one control of each kind that can be saved. The window is declared first
// because the member initialisers pass its address as parent; it then owns the controls and
// deletes them with itself.
struct LayoutForm {
    QWidget w;
    TWEdit* edNome = new TWEdit(&w);
    TWSpinEdit* spColuna = new TWSpinEdit(&w);
    TWCheckBox* ckCabecalho = new TWCheckBox("Cabeçalho", &w);
    TWComboBox* cbFormato = new TWComboBox(&w);
    TWEdit* edLivre = new TWEdit(&w);  // no IniSection: never kept
    LayoutForm()
    {
        // The edit names its key explicitly. The other controls set only a section, and their
        // object name serves as the key, so renaming one of them also changes the key in files
        // already saved.
        edNome->setIniSection("Layout");
        edNome->setIniKey("Nome");
        spColuna->setObjectName("spColuna");
        spColuna->setIniSection("Layout");
        ckCabecalho->setObjectName("ckCabecalho");
        ckCabecalho->setIniSection("Layout");
        cbFormato->setObjectName("cbFormato");
        cbFormato->setIniSection("Layout");
        cbFormato->setItems({"AFD", "Texto"});
        cbFormato->setItemsValues({"A", "T"});
    }
};
}  // namespace

TEST(DialogRoutines, SaveLoadFormIniExchangesWindows1252Profiles)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("layout.ini");
    LayoutForm a;
    a.edNome->setText(QString::fromUtf8("Ação €"));
    a.spColuna->setPosition(12);
    a.ckCabecalho->setChecked(true);
    a.cbFormato->setItemIndex(1);
    a.edLivre->setText("fora");
    SaveLoadFormIni(&a.w, file, true);
    // The file is read as raw bytes because loading it back with the same routine would hide a
    // wrong encoding that both directions share.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray raw = f.readAll();
    // In Windows-1252 "ç" is E7, "ã" is E3 and the euro sign is 80, one byte each. The euro sign
    // also rules out Latin-1, which has no place for it.
    EXPECT_TRUE(raw.contains(QByteArray("[Layout]\r\nNome=A\xE7\xE3o \x80\r\n"))) << raw.constData();
    EXPECT_TRUE(raw.contains("spColuna=12\r\n"));
    EXPECT_TRUE(raw.contains("ckCabecalho=1\r\n"));
    // The combo is saved by position, not by value: "Texto" is entry 1, so the file holds 1
    // although the control's value is "T". Reordering the items would change the meaning of saved
    // files.
    EXPECT_TRUE(raw.contains("cbFormato=1\r\n"));
    EXPECT_FALSE(raw.contains("fora"));

    // A fresh form, so that each value found after loading must have come from the file.
    LayoutForm b;
    SaveLoadFormIni(&b.w, file, false);
    EXPECT_EQ(b.edNome->text(), QString::fromUtf8("Ação €"));
    EXPECT_EQ(b.spColuna->position(), 12);
    EXPECT_TRUE(b.ckCabecalho->isChecked());
    EXPECT_EQ(b.cbFormato->itemIndex(), 1);
    EXPECT_EQ(b.cbFormato->value(), "T") << "the entry's value is what the combo writes";
    EXPECT_TRUE(b.edNome->changedByUser() && b.spColuna->changedByUser() && b.cbFormato->changedByUser())
        << "loaded controls count as changed";

    // Another installation's file: other case, blanks, quotes; missing keys take the defaults.
    QFile other(dir.filePath("outro.ini"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("; exportado\r\n[LAYOUT]\r\n NOME = \"Ponto\" \r\n");
    // Closing flushes the buffered bytes to disk; the load below opens the file by name and would
    // otherwise find it empty.
    other.close();
    LayoutForm c;
    // Each control gets a state that differs from its default, so the checks show that a missing
    // key resets it: the number to 0, the box to unchecked, the combo to no selection (-1).
    c.spColuna->setPosition(5);
    c.ckCabecalho->setChecked(true);
    c.cbFormato->setItemIndex(0);
    SaveLoadFormIni(&c.w, other.fileName(), false);
    EXPECT_EQ(c.edNome->text(), "Ponto");
    EXPECT_EQ(c.spColuna->position(), 0);
    EXPECT_FALSE(c.ckCabecalho->isChecked());
    EXPECT_EQ(c.cbFormato->itemIndex(), -1);
    EXPECT_EQ(c.cbFormato->value(), "");

    // The folder does not exist and is not created; a failed save is reported as an error instead
    // of being lost.
    EXPECT_THROW(SaveLoadFormIni(&a.w, dir.filePath("nao/existe/x.ini"), true), WError);
}

// ---------------------------------------------------------------- base windows and the button bar

class TestDialog : public TfrmDialogoVista_Parent {
public:
    TestDialog()
    {
        setObjectName("frmTeste");
        edNome = new QLineEdit(clientArea());
        // Validation and saving share one callback. On empty text it clears validate, which keeps
        // the dialog open, and saves nothing; otherwise it leaves validate as it was passed in,
        // and the dialog closes with the text kept.
        buttons()->OnOk = [this](bool& validate) {
            ++okCalls;
            if (edNome->text().isEmpty())
                validate = false;
            else
                saved = edNome->text();
        };
        buttons()->OnCancel = [this] { ++cancelCalls; };
    }
    QLineEdit* edNome;
    int okCalls = 0, cancelCalls = 0;
    QString saved;
};

TEST(BaseWindows, ModalDialogValidatesWithOnOkThenSaves)
{
    TestDialog d;
    // Starts outside the two values exec can return here, Rejected (0) and Accepted (1).
    int result = -1;
    QTimer::singleShot(0, [&] {
        d.buttons()->btOk()->click();  // empty: refused, stays open
        EXPECT_TRUE(d.isVisible());
        // The result is still 0 after the refused click: the dialog has not been finished and exec
        // is still running.
        EXPECT_EQ(d.result(), 0);
        d.edNome->setText("Gerente");
        QTest::keyClick(&d, Qt::Key_Return);  // Enter is Ok
    });
    result = d.exec();
    EXPECT_EQ(result, QDialog::Accepted);
    // Two calls: the refused click and the accepted Enter. Both ways in go through the same
    // validation.
    EXPECT_EQ(d.okCalls, 2);
    EXPECT_EQ(d.saved, "Gerente");
    EXPECT_FALSE(d.isVisible());
}

TEST(BaseWindows, ModelessDialogFreesItselfAndCancelIgnoresAutoClose)
{
    // QPointer turns null when its object is deleted, which lets the test ask whether the dialog
    // still exists without touching freed memory.
    QPointer<TestDialog> d = new TestDialog;
    d->buttons()->setAutoClose(false);
    d->show();
    d->edNome->setText("x");
    d->buttons()->btOk()->click();  // AutoClose off: Ok keeps it open
    settle();
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->isVisible());
    QTest::keyClick(d.data(), Qt::Key_Escape);  // Esc is Cancel, which always closes
    settle();
    EXPECT_TRUE(d.isNull()) << "a modeless dialog frees itself when closed";

    QPointer<TestDialog> m = new TestDialog;
    // Same dialog class, run with exec this time. It must survive its own closing, because a
    // caller reads its fields after exec returns; that caller then deletes it.
    QTimer::singleShot(0, [&] { m->buttons()->btCancel()->click(); });
    EXPECT_EQ(m->exec(), QDialog::Rejected);
    settle();
    ASSERT_FALSE(m.isNull()) << "a dialog run modally stays for its caller";
    EXPECT_EQ(m->cancelCalls, 1);
    delete m.data();
}

TEST(BaseWindows, EveryBaseShowsValidatesAndCloses)
{
    // The gradient-title dialog base, modeless: Ok validates, then the dialog closes and frees itself.
    QPointer<TfrmDialogo_Parent> d = new TfrmDialogo_Parent;
    int tries = 0;
    // The first click makes tries 1, so 1 > 1 refuses it; the second makes it 2 and is accepted.
    d->buttons()->OnOk = [&](bool& validate) { validate = ++tries > 1; };
    Controle<QLabel>(d, "lbTitulo")->setText("Importar planilha");
    d->show();
    EXPECT_EQ(d->size(), QSize(505, 323));
    d->buttons()->btOk()->click();
    settle();
    ASSERT_FALSE(d.isNull());
    EXPECT_TRUE(d->isVisible());
    d->buttons()->btOk()->click();
    settle();
    EXPECT_TRUE(d.isNull());

    // The list base closes and frees itself; the plain base only hides.
    QPointer<TfrmTemplateJanelas> list = new TfrmTemplateJanelas;
    list->titleLabel()->setText("Cargos");
    list->show();
    EXPECT_EQ(list->size(), QSize(742, 525));
    EXPECT_NE(list->toolBar(), nullptr);
    list->close();
    settle();
    EXPECT_TRUE(list.isNull());
    // This form lives on the stack, so closing it must only hide it. A form that deleted itself
    // here would free memory that was not allocated on the heap.
    TWForm plain;
    plain.show();
    plain.close();
    settle();
    EXPECT_FALSE(plain.isVisible());
}

TEST(BaseWindows, ButtonWidthsFollowCaptionsAndExtraButtonsGoLeft)
{
    TfrmDialogo_Parent d;
    d.resize(505, 323);
    TWButtonsDialog* bar = d.buttons();
    const int okWidth = bar->buttonWidthFor("Gravar");
    bar->setCaptionOk("Gravar");
    EXPECT_EQ(bar->btOk()->width(), okWidth);
    // A button is as wide as its caption plus four capital X in the current font, so widths follow
    // the font and not a fixed number of pixels.
    EXPECT_EQ(okWidth, d.fontMetrics().horizontalAdvance("GravarXXXX"));
    QPushButton* extra = bar->addButton("Imprimir", "btImprimir");
    QPushButton* extra2 = bar->addButton("Exportar");
    // Positions are read only after the window is shown and its events are handled, since the bar
    // places its buttons as part of that.
    d.show();
    settle();
    EXPECT_EQ(extra->width(), d.fontMetrics().horizontalAdvance("ImprimirXXXX"));
    EXPECT_EQ(extra->x(), 15);
    // Extra buttons run from the left, starting at 15 and 3 pixels apart: if the first were 90
    // wide, the second would start at 15 + 90 + 3 = 108. Cancel keeps 10 pixels to the right edge.
    EXPECT_EQ(extra2->x(), extra->x() + extra->width() + 3);
    EXPECT_LT(extra2->x() + extra2->width(), bar->btOk()->x());
    EXPECT_EQ(bar->width() - (bar->btCancel()->x() + bar->btCancel()->width()), 10);
    d.close();
}

TEST(BaseWindows, ClosingTheLastWindowBringsTheMainWindowForward)
{
    QWidget main;
    main.setObjectName("frmPrincipal");
    SetMainForm(&main);
    main.show();
    QPointer<TfrmTemplateJanelas> a = new TfrmTemplateJanelas;
    QPointer<TfrmTemplateJanelas> b = new TfrmTemplateJanelas;
    a->show();
    b->show();
    settle();
    EXPECT_TRUE(IsMainForm(&main));
    // The class name is matched without regard to case; the check near the end uses the declared
    // spelling.
    EXPECT_TRUE(IsFormOpen("tfrmtemplatejanelas"));
    EXPECT_FALSE(FocusMainFormIfLast(a)) << "another window is still open";
    // The window that stays open is made the active one first, so closing the other gives no
    // reason to bring the main window forward.
    b->activateWindow();
    settle();
    a->close();  // one of two: the main window stays behind
    settle();
    EXPECT_TRUE(a.isNull()) << "list windows free themselves when closed";
    EXPECT_NE(QApplication::activeWindow(), &main);
    b->close();
    settle();
    EXPECT_TRUE(b.isNull());
    EXPECT_EQ(QApplication::activeWindow(), &main);
    EXPECT_FALSE(IsFormOpen("TfrmTemplateJanelas"));
    // The registered main window is a local of this test, so the registration has to be cleared
    // before it is destroyed.
    SetMainForm(nullptr);
}

TEST(Panels, PanelFrameAndEnabledState)
{
    TWPanel panel;
    panel.resize(40, 30);
    auto* child = new QLineEdit(&panel);
    child->setGeometry(30, 20, 5, 5);
    // Qt by itself would keep a child disabled once it was disabled explicitly, even when its
    // parent is enabled again. Disabling it here shows that the panel sets the state of its
    // children itself. The child also sits away from the two sampled pixels.
    child->setEnabled(false);
    panel.setBevelOuter(TBevelCut::bvNone);
    panel.setBevelInner(TBevelCut::bvNone);
    QImage img(panel.size(), QImage::Format_RGB32);
    panel.render(&img);
    EXPECT_EQ(img.pixelColor(0, 0), QColor(Qt::white)) << "no bevel: no frame";
    panel.setBevelOuter(TBevelCut::bvRaised);
    panel.render(&img);
    EXPECT_EQ(img.pixelColor(0, 0), QColor(192, 192, 192));
    EXPECT_EQ(img.pixelColor(10, 10), QColor(Qt::white));
    panel.setEnabled(false);
    EXPECT_FALSE(child->isEnabled());
    panel.setEnabled(true);
    EXPECT_TRUE(child->isEnabled()) << "the panel hands its state to every child";
}

TEST(Panels, BevelTwoFramedLinesNestInsetByOnePixel)
{
    TWBevel bevel;
    bevel.resize(60, 40);
    bevel.setShape(TWBevelShape::bsTopLine);
    bevel.setLine(2);
    bevel.setFramed(true);
    QImage img(bevel.size(), QImage::Format_RGB32);
    img.fill(Qt::magenta);
    // Rendering without the window background leaves pixels that the bevel does not paint in
    // magenta, so the checks can tell drawn from untouched.
    bevel.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    const QColor a = bevel.colorA(), b = bevel.colorB();
    ASSERT_NE(a, b);
    // No caption: the first line's top row is 2; the second line starts one pixel lower and inset.
    EXPECT_EQ(img.pixel(0, 2), a.rgb());
    EXPECT_EQ(img.pixel(59, 2), a.rgb());
    // Row 3 is shared by both lines. The first paints it in colour b from 0 to 59, then the
    // second, inset by one, paints colour a over it. Only the ends at 0 and 59 keep b, so the
    // drawing order matters.
    EXPECT_EQ(img.pixel(1, 3), a.rgb()) << "second line, top stroke, covers the first one's second stroke";
    EXPECT_EQ(img.pixel(0, 3), b.rgb()) << "first line's highlight stroke shows left of the inset";
    EXPECT_EQ(img.pixel(59, 3), b.rgb());
    EXPECT_EQ(img.pixel(2, 4), b.rgb()) << "second line's highlight stroke";
    EXPECT_EQ(img.pixel(30, 20), QColor(Qt::magenta).rgb()) << "top line only: nothing below";
    bevel.setFramed(false);
    bevel.setLineColor(Qt::red);
    img.fill(Qt::magenta);
    bevel.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(img.pixel(5, 2), QColor(Qt::red).rgb());
    EXPECT_EQ(img.pixel(5, 4), QColor(Qt::magenta).rgb()) << "unframed lines are single strokes";
}

// ---------------------------------------------------------------- progress dialog

class ProgressTest : public ::testing::Test {
protected:
    // The progress code writes its percentage into the main window's title, so each test needs a
    // registered window with a known title that it can compare with afterwards.
    void SetUp() override
    {
        main.setWindowTitle("Horvane");
        SetMainForm(&main);
        main.show();
        settle();
    }
    // Pending events are handled while the main window is still registered. The registration is
    // then cleared, before the fixture destroys the window.
    void TearDown() override
    {
        settle();
        SetMainForm(nullptr);
    }
    QWidget main;
};

TEST_F(ProgressTest, OneRecordCountsWithoutWindow)
{
    TWProgress p;
    // With a total of one record the form is created but stays hidden. It still counts, so callers
    // need no special case for a single record.
    p.Start("Importando", 1);
    ASSERT_NE(TWProgress::form(), nullptr);
    EXPECT_FALSE(TWProgress::form()->isVisible());
    p.Step();
    EXPECT_EQ(Controle<QProgressBar>(TWProgress::form(), "PB")->value(), 1);
    EXPECT_FALSE(TWProgress::Cancelled());
    p.Finish();
    EXPECT_TRUE(TWProgress::Cancelled()) << "closing sets the flag: callers read it before Finish";
    EXPECT_EQ(TWProgress::form(), nullptr);
}

TEST_F(ProgressTest, CancelClosesAtOnceAndLaterStepsOnlyProcessEvents)
{
    TWProgress p;
    p.Start("Importando", 10);
    TfrmProgressoForm* f = TWProgress::form();
    ASSERT_TRUE(f && f->isVisible());
    p.Step();
    EXPECT_FALSE(TWProgress::Cancelled());
    // The click destroys the form at once, so f must not be used after this line. The caller's
    // loop still runs and learns of the cancel through Cancelled.
    QTest::mouseClick(Controle<QPushButton>(f, "btCancelar"), Qt::LeftButton);
    EXPECT_TRUE(TWProgress::Cancelled());
    EXPECT_EQ(TWProgress::form(), nullptr);
    EXPECT_NO_THROW(p.Step());
    // Five details would raise an error while the form is open. After a cancel the values are not
    // looked at, so a loop that goes on for a while does no harm.
    EXPECT_NO_THROW(p.StepDetails({"a", "b", "c", "d", "e"}));
    EXPECT_EQ(main.windowTitle(), "Horvane");
}

TEST_F(ProgressTest, WindowIsApplicationModal)
{
    int clicks = 0;
    QPushButton other("Importar");
    QObject::connect(&other, &QPushButton::clicked, [&] { ++clicks; });
    other.show();
    settle();
    // The click goes to the window handle and so takes the route of real input, where Qt applies
    // modality. Sent straight to the widget it would get past the progress window. This first
    // click proves that the route works before it is expected to be blocked.
    QTest::mouseClick(other.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks, 1);
    TWProgress p;
    p.Start("Importando", 5);
    EXPECT_EQ(QApplication::activeModalWidget(), TWProgress::form());
    QTest::mouseClick(other.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
    p.Step();
    EXPECT_EQ(clicks, 1) << "no second command while the progress window is open";
    p.Finish();
    settle();
    QTest::mouseClick(other.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks, 2);
}

TEST_F(ProgressTest, DetailsTitlePercentageAndTimes)
{
    TWProgress p;
    // The form has four detail lines. A fifth caption is dropped quietly here, whereas a fifth
    // value in StepDetails is an error.
    p.Start("Gravando", 4, {"Funcionário:", "Data:", "Terceiro:", "Quarto:", "ignorado"}, "arquivo.txt");
    TfrmProgressoForm* f = TWProgress::form();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(Controle<QLabel>(f, "lbTitDetalhe1")->text(), QString::fromUtf8("Funcionário:"));
    EXPECT_EQ(Controle<QLabel>(f, "lbTitDetalhe4")->text(), "Quarto:");
    EXPECT_EQ(Controle<QLabel>(f, "lbTotalRegistros")->text(), "4");

    p.StepDetails({"Ana", "01/02/2026"});
    EXPECT_EQ(Controle<QLabel>(f, "lbDetalhe1")->text(), "") << "values appear at the next tick";
    EXPECT_THROW(p.StepDetails({"1", "2", "3", "4", "5"}), WError);
    EXPECT_EQ(Controle<QProgressBar>(f, "PB")->value(), 2) << "the bar moved before the error";
    // A second attempt, because EXPECT_THROW gives no access to the message. It moves the bar once
    // more, to 3.
    try {
        p.StepDetails({"1", "2", "3", "4", "5"});
    } catch (const WError& e) {
        EXPECT_EQ(e.message(), "Apenas 4 campos de detalhe permitidos");
    }
    // Puts the bar back to 2 of 4 after the failing calls, so the tick below computes 50%. The
    // details still come from the first call, since the failing ones stored nothing.
    Controle<QProgressBar>(f, "PB")->setValue(2);
    f->Timer1Timer();
    EXPECT_EQ(Controle<QLabel>(f, "lbDetalhe1")->text(), "Ana");
    EXPECT_EQ(Controle<QLabel>(f, "lbDetalhe2")->text(), "01/02/2026");
    EXPECT_EQ(Controle<QLabel>(f, "lbSubTitulo")->text(), "arquivo.txt");
    EXPECT_EQ(main.windowTitle(), "Horvane - 50,00%");
    EXPECT_EQ(Controle<QLabel>(f, "lbRegistrosRestantes")->text(), "2");
    EXPECT_EQ(Controle<QLabel>(f, "lbTempoTotal")->text(), "") << "an estimate of a few milliseconds shows no times";
    EXPECT_EQ(Controle<QLabel>(f, "lbTempoDecorrido")->text(), "");

    // Halfway after two minutes: four minutes in all, two left.
    f->refresh(2 * 60 * 1000);
    EXPECT_EQ(Controle<QLabel>(f, "lbTempoTotal")->text(), "0:04");
    EXPECT_EQ(Controle<QLabel>(f, "lbTempoDecorrido")->text(), "0:02");
    EXPECT_EQ(Controle<QLabel>(f, "lbTempoRestante")->text(), "0:02");
    // The real timer refreshes on its own while events flow.
    f->pendingDetail[2] = "tick";
    // Waits inside the event loop, which the form's timer needs in order to fire; a plain sleep
    // would block it.
    QTest::qWait(1200);
    EXPECT_EQ(Controle<QLabel>(f, "lbDetalhe3")->text(), "tick");
    p.Finish();
    EXPECT_EQ(main.windowTitle(), "Horvane");
}

TEST(ProgressTexts, PercentAndTimes)
{
    EXPECT_EQ(TWProgress::percentText(1, 2), "50,00%");
    EXPECT_EQ(TWProgress::percentText(1, 3), "33,33%");
    // A total of zero gives an empty text instead of a division by zero.
    EXPECT_EQ(TWProgress::percentText(1, 0), "");
    EXPECT_EQ(TWProgress::timeText(0), "0:00");
    // Times are hours and minutes with the seconds cut off, not rounded: 59 seconds are still
    // 0:00, and 61 minutes are 1:01.
    EXPECT_EQ(TWProgress::timeText(59 * 1000), "0:00");
    EXPECT_EQ(TWProgress::timeText(61 * 60 * 1000), "1:01");
    EXPECT_EQ(TWProgress::timeText(qint64(25) * 3600 * 1000 + 120000), "1:02") << "whole days are dropped";
}

// ---------------------------------------------------------------- wizard

class WizardTest : public ::testing::Test {
protected:
    // Six pages, numbered 0 to 5, so 5 is the notebook's last page in the tests that use the
    // fixture's wizard.
    void SetUp() override
    {
        for (int i = 0; i < 6; ++i)
            book.addWidget(new QLabel(QString::number(i)));
        wizard.setNotebook(&book);
        wizard.SetPage(0);
    }
    // Declared before the wizard so that it is destroyed after it: the wizard holds a pointer to
    // this notebook.
    QStackedWidget book;
    TWWizard wizard;
};

TEST_F(WizardTest, PageOrderForwardAndBack)
{
    // The order skips pages 1, 3 and 4. It decides when Next is off, while Finish depends on
    // reaching the notebook's last page; on page 5 both happen together.
    wizard.setPages({"0", "2", "5"});
    wizard.SetPage(0);
    QVector<int> changes;
    // Set after the starting page, so only the four clicks are recorded. Going back reports a
    // change just as going forward does.
    wizard.OnPageChanged = [&](int p) { changes << p; };
    EXPECT_FALSE(wizard.PreviousEnabled());
    EXPECT_TRUE(wizard.NextEnabled());
    wizard.btAvancar()->click();
    EXPECT_EQ(wizard.Page(), 2);
    EXPECT_TRUE(wizard.PreviousEnabled());
    EXPECT_FALSE(wizard.FinishEnabled());
    wizard.btAvancar()->click();
    EXPECT_EQ(wizard.Page(), 5);
    EXPECT_FALSE(wizard.NextEnabled()) << "last entry of the page order";
    EXPECT_TRUE(wizard.FinishEnabled()) << "the notebook's last page";
    wizard.btRecuar()->click();
    EXPECT_EQ(wizard.Page(), 2);
    EXPECT_TRUE(wizard.PreviousEnabled());
    wizard.btRecuar()->click();
    EXPECT_EQ(wizard.Page(), 0);
    EXPECT_FALSE(wizard.PreviousEnabled());
    EXPECT_EQ(changes, (QVector<int>{2, 5, 2, 0}));
}

TEST_F(WizardTest, ValidationThatHoldsThePageAddsNoHistory)
{
    wizard.btAvancar()->click();
    ASSERT_EQ(wizard.Page(), 1);
    // The callback gets both page numbers by reference. Setting next to current holds the wizard
    // where it is without raising an error, and the history stays at the one page left so far.
    wizard.OnValidatePage = [](int& current, int& next) { next = current; };
    wizard.btAvancar()->click();
    EXPECT_EQ(wizard.Page(), 1);
    EXPECT_EQ(wizard.history(), QVector<int>{0});
    EXPECT_TRUE(wizard.PreviousEnabled());
    // A validation may also send the wizard elsewhere.
    wizard.OnValidatePage = [](int&, int& next) { next = 4; };
    wizard.btAvancar()->click();
    EXPECT_EQ(wizard.Page(), 4);
    EXPECT_EQ(wizard.history(), (QVector<int>{0, 1}));
    // The history gains the page being left, not the one entered: the three moves leave 4, 2 and
    // 3, which are appended in that order.
    wizard.GotoPage(2);
    wizard.GotoPage(3);
    wizard.GotoPage(4);
    EXPECT_EQ(wizard.history(), (QVector<int>{0, 1, 4, 2, 3})) << "a page already in the history is not pushed again";
}

TEST_F(WizardTest, FinishValidatesRemainingPagesAndStopsOnAFailure)
{
    for (bool failOnTwo : {false, true}) {
        auto* dlg = new QDialog;
        QStackedWidget* nb = new QStackedWidget(dlg);
        for (int i = 0; i < 4; ++i)
            nb->addWidget(new QLabel(QString::number(i)));
        TWWizard* wz = new TWWizard(dlg);
        wz->setNotebook(nb);
        wz->SetPage(0);
        QVector<int> validated;
        bool finished = false;
        Messages m;
        // Records the page before it may throw, so both runs list 0, 1 and 2. The last page, 3, is
        // entered but not validated by Finish.
        wz->OnValidatePage = [&](int& current, int&) {
            validated << current;
            if (failOnTwo && current == 2)
                throw WError("Informe o arquivo");
        };
        wz->OnFinished = [&] { finished = true; };
        // A plain QDialog only hides when it closes, so the wizard can still be read below. The
        // guard keeps the final delete harmless should the dialog already be gone, since deleting
        // null does nothing.
        QPointer<QDialog> guard = dlg;
        dlg->show();
        wz->btConcluir()->click();
        settle();
        EXPECT_EQ(validated, (QVector<int>{0, 1, 2}));
        if (failOnTwo) {
            EXPECT_EQ(wz->Page(), 2);
            EXPECT_FALSE(finished);
            EXPECT_TRUE(dlg->isVisible());
            EXPECT_EQ(m.texts, QStringList{"Informe o arquivo"});
        } else {
            EXPECT_EQ(wz->Page(), 3);
            EXPECT_TRUE(finished);
            EXPECT_FALSE(dlg->isVisible());
        }
        delete guard.data();
    }
}

TEST_F(WizardTest, CancelEndsModalAndModelessWindows)
{
    for (bool modal : {false, true}) {
        QPointer<QDialog> dlg = new QDialog;
        auto* nb = new QStackedWidget(dlg);
        nb->addWidget(new QLabel("0"));
        nb->addWidget(new QLabel("1"));
        auto* wz = new TWWizard(dlg);
        wz->setNotebook(nb);
        wz->SetPage(0);
        int cancels = 0;
        wz->OnCancel = [&] { ++cancels; };
        // A modal window must leave exec with Rejected, a modeless one just has to hide. The
        // callback runs exactly once in both cases, and the caller deletes the dialog.
        if (modal) {
            QTimer::singleShot(0, [&] { wz->btCancelar()->click(); });
            EXPECT_EQ(dlg->exec(), QDialog::Rejected);
        } else {
            dlg->show();
            wz->btCancelar()->click();
        }
        settle();
        EXPECT_EQ(cancels, 1);
        EXPECT_FALSE(dlg->isVisible());
        delete dlg.data();
    }
}

TEST_F(WizardTest, EmptyCaptionsFallBack)
{
    wizard.setCaptionAvancar("Importar");
    EXPECT_EQ(wizard.CaptionAvancar(), "Importar");
    // The button is as wide as its caption plus 24 pixels, so a longer caption is not cut off.
    EXPECT_EQ(wizard.btAvancar()->width(), wizard.btAvancar()->fontMetrics().horizontalAdvance("Importar") + 24);
    wizard.setCaptionAvancar("");
    // An empty caption brings back the default text, so the button cannot end up blank.
    EXPECT_EQ(wizard.CaptionAvancar(), QString::fromUtf8("Avançar >"));
    wizard.setCaptionFinish("");
    EXPECT_EQ(wizard.CaptionFinish(), "Concluir");
}

int main(int argc, char** argv)
{
    // Must exist before the first widget, so it is built ahead of all tests. Tests defined further
    // down run as well: they register during static initialisation, before main starts.
    TWApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// ---------------------------------------------------------------- markup in names

namespace {

// Names as a user may type them: markup that would turn a question around if it were rendered.
const QString MarkupNames[] = {
    QStringLiteral("<b>Vendas</b>"),
    QStringLiteral("<font color=\"white\">não </font>Compras"),
    QStringLiteral("<h1>Ana</h1><br>excluir todos"),
};

// A label shows its text literally when Qt cannot take it for rich text.
bool literal(const QLabel* l)
{
    // AutoText is judged by the label's current text, so the check means something only once the
    // text is set. A label fixed to rich text fails even when its text has no markup.
    return l->textFormat() == Qt::PlainText || (l->textFormat() == Qt::AutoText && !Qt::mightBeRichText(l->text()));
}

// The text and format of the label of the next modal message box, which is then answered with No or Ok.
struct BoxLabel {
    QString text;
    bool literal = false;
    bool seen = false;
    // Call it right before the box is shown; the object must outlive that call, since the timer
    // writes into it. When no modal box is up, seen stays false and the caller's assertion reports
    // it.
    void expectNext()
    {
        QTimer::singleShot(0, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            seen = true;
            // This is the object name Qt gives to the label that holds a message box's main text.
            if (auto* l = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
                text = l->text();
                // The leading :: is needed because the member of the same name hides the function
                // here.
                literal = ::literal(l);
            }
            // No is preferred when the box has it, so a question is answered in the negative,
            // which is what the callers expecting false rely on. A plain message has only Ok.
            if (QAbstractButton* no = box->button(QMessageBox::No))
                no->click();
            else
                box->button(QMessageBox::Ok)->click();
        });
    }
};

}  // namespace

TEST(PlainText, MessageBoxesShowNamesAsTyped)
{
    InstallGuiRoutines();
    for (const QString& name : MarkupNames) {
        const QString question = QStringLiteral("Deseja excluir o departamento %1?").arg(name);
        const std::function<void()> shows[] = {
            [&] { EXPECT_FALSE(ShowQuestion(question)); },
            [&] { ShowMessageFocus(question, nullptr, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No); },
            [&] { ShowError(QStringLiteral("Funcionário %1 não encontrado").arg(name), false); },
            [&] { EXPECT_FALSE(AskYesNo(QStringLiteral("Log"), question)); },
        };
        int n = 0;
        for (const auto& show : shows) {
            // A new recorder for each box, so seen cannot be left over from the one before.
            BoxLabel box;
            box.expectNext();
            show();
            ASSERT_TRUE(box.seen) << "box " << n;
            // Contains rather than equals, because the name is part of a longer sentence. The text
            // alone is not enough: markup is also stored unchanged in a label that renders it,
            // hence the separate check of the format.
            EXPECT_TRUE(box.text.contains(name)) << "box " << n << ": " << qPrintable(box.text);
            EXPECT_TRUE(box.literal) << "box " << n << " renders " << qPrintable(name);
            ++n;
        }
    }
}

TEST(PlainText, LabelsThatShowNamesShowThemAsTyped)
{
    const QString name = MarkupNames[1];
    TfrmDialogo_Parent dialog;
    Controle<QLabel>(dialog, "lbTitulo")->setText(name);
    TfrmDialogoVista_Parent vista;
    Controle<QLabel>(vista, "lbTituloVista")->setText(name);
    TfrmTemplateJanelas list;
    list.titleLabel()->setText(name);
    TWLabel bound;
    bound.setFieldValue(name);
    for (const QLabel* l : std::initializer_list<const QLabel*>{
             Controle<QLabel>(dialog, "lbTitulo"), Controle<QLabel>(vista, "lbTituloVista"), list.titleLabel(), &bound})
        EXPECT_TRUE(literal(l)) << qPrintable(l->objectName());

    // the input box's prompt and the progress dialog's title, subtitle and details
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TfrmInputBox*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        for (const QLabel* l : d->findChildren<QLabel*>())
            EXPECT_TRUE(literal(l)) << qPrintable(l->objectName());
        QTest::keyClick(d, Qt::Key_Escape);
    });
    ShowInputBox(name, QStringLiteral("Novo nome de %1:").arg(name), name);

    TWProgress p;
    p.Start(QStringLiteral("Processando %1").arg(name), 5, {QStringLiteral("Funcionário")}, name);
    // Details are only stored here and reach their labels on refresh, so the refresh below has to
    // come before the labels are examined.
    p.StepDetails({name});
    p.setCaptionTitleDetail(1, name);
    TfrmProgressoForm* f = TWProgress::form();
    ASSERT_NE(f, nullptr);
    f->refresh(1000);
    for (const QLabel* l : f->findChildren<QLabel*>())
        EXPECT_TRUE(literal(l)) << qPrintable(l->objectName()) << ": " << qPrintable(l->text());
    p.Finish();
    settle();

    // tool tips: a text that looks like markup reads as typed, any other stays as it was
    for (const QString& tip : {name, QStringLiteral("a < b\n  recuado"), QStringLiteral("Arquivo comum.txt")}) {
        QTextDocument doc;
        doc.setHtml(PlainToolTip(tip));
        // Qt renders a tip that looks like markup, so such a tip is parsed as HTML and must read
        // as the original text. Any other tip is shown as it is and must be unchanged, which keeps
        // the line break and indentation of the second sample.
        EXPECT_EQ(Qt::mightBeRichText(PlainToolTip(tip)) ? doc.toPlainText() : PlainToolTip(tip), tip);
    }
    EXPECT_EQ(PlainToolTip(QStringLiteral("Arquivo comum.txt")), QStringLiteral("Arquivo comum.txt"));
    TWFileSelection file;
    file.setFileName(QStringLiteral("/dados/<b>afd</b>.txt"));
    QTextDocument doc;
    doc.setHtml(file.toolTip());
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("/dados/<b>afd</b>.txt"));
}

TEST(TextViewer, ReadsTheFilesOwnEncoding)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"windows_1252_crlf", QByteArray("FOLHA\xC7\xC3O\r\nS\xC3O\r\n"), QStringLiteral("FOLHAÇÃO\nSÃO\n")},
        {"utf8_lf", QByteArray("Funcion\xC3\xA1rio 123\n"), QStringLiteral("Funcionário 123\n")},
        {"utf8_with_bom", QByteArray("\xEF\xBB\xBFJos\xC3\xA9\r\n"), QStringLiteral("José\n")},
        {"ascii_lone_cr", QByteArray("a\rb"), QStringLiteral("a\nb")},
        // bytes that are no UTF-8 anywhere in the file make it Windows-1252 throughout
        {"mixed_is_1252", QByteArray("\xC3\xA9 e \xE9"), QStringLiteral("Ã© e é")},
    };
    // Valid UTF-8 is tried on the whole file. In the last row C3 A9 alone would be "é", but the
    // final E9 is not valid UTF-8, so each byte is read as Windows-1252 and gives "Ã© e é". Line
    // ends become LF, and the byte order mark is dropped.
    for (const Case& c : cases)
        EXPECT_EQ(TextoArquivoTexto(c.bytes), c.text) << c.name;
}

TEST(TextViewer, RunLogOpensInTheProgramWhenTheDesktopHasNoViewer)
{
    QTemporaryDir dir;
    // Stands for a desktop that cannot open the file, which makes the program fall back to its own
    // viewer.
    SetOpenUrlHandler([](const QUrl&) { return false; });
    InstallTextViewer();
    {
        TWLog log;
        log.setDirectory(dir.path());
        // Without the time of day the logged line is predictable and can be compared exactly.
        log.setIncludeHour(false);
        log.setQuestion([](const QString&, const QString&) { return true; });
        log.Add(QStringLiteral("Funcionário 123 (Ana): PIS inválido"));
        log.Show(QStringLiteral("Deseja ver o log?"));
        TfrmVisualizarTexto* shown = nullptr;
        // The viewer is opened by the log and not handed back, so it is looked up among the
        // visible top-level windows.
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* v = qobject_cast<TfrmVisualizarTexto*>(t); v && v->isVisible())
                shown = v;
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->Arquivo(), log.FileName());
        EXPECT_EQ(Controle<QPlainTextEdit>(shown, "mmTexto")->toPlainText(),
                  QStringLiteral("Funcionário 123 (Ana): PIS inválido\n"));
        EXPECT_TRUE(Controle<QPlainTextEdit>(shown, "mmTexto")->isReadOnly());
        EXPECT_EQ(Controle<QPlainTextEdit>(shown, "mmTexto")->lineWrapMode(), QPlainTextEdit::NoWrap);
        Controle<QPushButton>(shown, "btFechar")->click();
        // Clears deletions still queued by the close, so the search further down does not meet
        // this viewer again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // a file the desktop opens is not shown again by the program
    SetOpenUrlHandler([](const QUrl&) { return true; });
    QFile f(dir.filePath(QStringLiteral("a.txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_TRUE(OpenInNotepad(f.fileName()));
    for (QWidget* t : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<TfrmVisualizarTexto*>(t) && t->isVisible());
    // Both handlers apply to the whole process; resetting them keeps later tests from using the
    // ones set here.
    SetTextViewerHandler({});
    SetOpenUrlHandler({});
}
