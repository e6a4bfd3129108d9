// Window state keeper: placement and control values kept in the settings file, driven headless.

#include "BaseWindows.h"
#include "TWButtonsDialog.h"
#include "TWCalendar.h"
#include "TWCheckBox.h"
#include "TWComboDate.h"
#include "TWEdit.h"
#include "TWFormState.h"
#include "TWMemo.h"
#include "TWRegistry.h"
#include "TWSpinEdit.h"
#include "WDialogs.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// A list window with a few kept controls.
class ListWindow : public TfrmTemplateJanelas {
public:
    ListWindow()
    {
        setObjectName("frmListaTeste");
        edFiltro = new TWEdit(clientArea());
        edFiltro->setIniSection("Relatorios");
        edFiltro->setIniKey("Filtro");
        edFiltro->setIniDefault("todos");
        rbNome = new TWRadioButton("Nome", clientArea());
        rbNome->setIniSection("Relatorios");
        rbNome->setIniKey("Ordem");
        rbNome->setValueChecked("N");
        rbCodigo = new TWRadioButton("Código", clientArea());
        rbCodigo->setIniSection("Relatorios");
        rbCodigo->setIniKey("Ordem");
        rbCodigo->setValueChecked("C");
        ckAtivos = new TWCheckBox("Ativos", clientArea());
        ckAtivos->setIniSection("Relatorios");
        ckAtivos->setIniKey("Ativos");
        ckAtivos->setValueChecked("S");
        ckAtivos->setValueUnchecked("N");
        spDias = new TWSpinEdit(clientArea());
        spDias->setIniSection("Relatorios");
        spDias->setIniKey("Dias");
        spDias->setIniDefault("15");
        edData = new TWComboDate(clientArea());
        edData->setIniSection("Relatorios");
        edData->setIniKey("Data");
        mmNotas = new TWMemo(clientArea());
        mmNotas->setIniSection("Relatorios");
        mmNotas->setIniKey("Notas");
    }
    TWEdit* edFiltro;
    TWRadioButton* rbNome;
    TWRadioButton* rbCodigo;
    TWCheckBox* ckAtivos;
    TWSpinEdit* spDias;
    TWComboDate* edData;
    TWMemo* mmNotas;
};

class FixedDialog : public TfrmDialogoVista_Parent {
public:
    FixedDialog()
    {
        setObjectName("frmDialogoTeste");
        state = new TWFormState(this);
    }
    TWFormState* state;
};

}  // namespace

class FormStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QStandardPaths::setTestModeEnabled(true);
        reg.setRootName("Tervalis\\TesteEstado");
        QFile::remove(reg.FileName());
        SetMainRegistry(&reg);
        screen = QGuiApplication::primaryScreen()->geometry();
    }
    void TearDown() override
    {
        SetMainRegistry(nullptr);
        QFile::remove(reg.FileName());
        settle();
    }
    QString stored(const QString& section, const QString& name) { return reg.ReadValue(section, name, "<nada>"); }

    TWRegistry reg;
    QRect screen;
    testui::OkMessages boxes;
    QStringList& messages = boxes.texts;
};

TEST_F(FormStateTest, FirstOpeningIsCentredThenPlacementComesBack)
{
    QPointer<ListWindow> w = new ListWindow;
    w->show();
    settle();
    EXPECT_EQ(w->size(), QSize(742, 525)) << "the designed size";
    EXPECT_EQ(w->frameGeometry().x(), screen.width() / 2 - w->frameGeometry().width() / 2);
    EXPECT_EQ(w->frameGeometry().y(), screen.height() / 2 - w->frameGeometry().height() / 2);
    w->move(20, 30);
    w->resize(500, 400);
    settle();
    w->close();
    settle();
    ASSERT_TRUE(w.isNull());
    EXPECT_EQ(stored("Forms\\frmListaTeste", "State"), "0");
    EXPECT_EQ(stored("Forms\\frmListaTeste", "Left"), "20");
    EXPECT_EQ(stored("Forms\\frmListaTeste", "Top"), "30");
    EXPECT_EQ(stored("Forms\\frmListaTeste", "Width"), "500");
    EXPECT_EQ(stored("Forms\\frmListaTeste", "Height"), "400");

    // Opening and closing again does not creep.
    for (int round = 0; round < 2; ++round) {
        QPointer<ListWindow> again = new ListWindow;
        again->show();
        settle();
        EXPECT_EQ(again->frameGeometry().topLeft(), QPoint(20, 30));
        EXPECT_EQ(again->size(), QSize(500, 400));
        again->close();
        settle();
    }
    EXPECT_EQ(stored("Forms\\frmListaTeste", "Left"), "20");
}

TEST_F(FormStateTest, PlacementIsKeptOnTheScreen)
{
    // partly past the screen's right and top edges: moved wholly onto it
    reg.WriteValue("Forms\\frmListaTeste", "Left", QString::number(screen.width() - 100));
    reg.WriteValue("Forms\\frmListaTeste", "Top", "-40");
    reg.WriteValue("Forms\\frmListaTeste", "Width", "300");
    reg.WriteValue("Forms\\frmListaTeste", "Height", "200");
    QPointer<ListWindow> w = new ListWindow;
    w->show();
    settle();
    EXPECT_EQ(w->frameGeometry().x(), screen.width() - w->frameGeometry().width());
    EXPECT_EQ(w->frameGeometry().y(), 0);
    w->close();
    settle();

    // Wider than the screen: the screen's width at Left 0.
    reg.WriteValue("Forms\\frmListaTeste", "Left", "50");
    reg.WriteValue("Forms\\frmListaTeste", "Width", QString::number(screen.width() + 500));
    w = new ListWindow;
    w->show();
    settle();
    EXPECT_EQ(w->frameGeometry().x(), 0);
    EXPECT_EQ(w->frameGeometry().width(), screen.width());
    w->close();
    settle();
}

// Every window opens over the main window: a list window and a dialog seen for the first time, a
// plain window, and a window left on a screen that is no longer there (beyond every screen); a
// window whose place is still on a screen opens there. Centred over the main window, a window is
// kept inside the screen.
TEST_F(FormStateTest, WindowsOpenOverTheMainWindowOrWhereTheyWereLeft)
{
    QWidget main;
    main.setWindowTitle("principal");
    main.resize(420, 300);
    main.move(60, 40);
    main.show();
    settle();
    SetMainForm(&main);
    const QRect m = main.frameGeometry();
    auto centred = [&](QWidget* w) {
        const QRect f = w->frameGeometry();
        return f.x() == m.x() + m.width() / 2 - f.width() / 2 && f.y() == m.y() + m.height() / 2 - f.height() / 2;
    };

    QPointer<ListWindow> list = new ListWindow;
    list->resize(300, 200);
    list->show();
    settle();
    EXPECT_TRUE(centred(list)) << "a list window seen for the first time";
    list->close();
    settle();

    auto* dialog = new FixedDialog;
    dialog->show();
    settle();
    EXPECT_TRUE(centred(dialog)) << "a dialog seen for the first time";
    dialog->buttons()->btCancel()->click();
    settle();

    auto* plain = new TWForm;
    plain->setAttribute(Qt::WA_DeleteOnClose);
    plain->resize(200, 120);
    plain->show();
    settle();
    EXPECT_TRUE(centred(plain)) << "a window without a state keeper";
    plain->close();
    settle();

    // left beyond every screen: over the main window
    reg.WriteValue("Forms\\frmListaTeste", "Left", QString::number(screen.right() + 3000));
    reg.WriteValue("Forms\\frmListaTeste", "Top", "20");
    reg.WriteValue("Forms\\frmListaTeste", "Width", "300");
    reg.WriteValue("Forms\\frmListaTeste", "Height", "200");
    list = new ListWindow;
    list->show();
    settle();
    EXPECT_TRUE(centred(list)) << "left on a screen that is gone";
    list->close();
    settle();

    // still on the screen: where it was left
    reg.WriteValue("Forms\\frmListaTeste", "Left", "25");
    reg.WriteValue("Forms\\frmListaTeste", "Top", "35");
    list = new ListWindow;
    list->show();
    settle();
    EXPECT_EQ(list->frameGeometry().topLeft(), QPoint(25, 35));
    list->close();
    settle();

    // the main window at the screen's bottom-left corner: the window stays inside the screen
    main.move(screen.left(), screen.bottom() - main.frameGeometry().height() + 1);
    settle();
    plain = new TWForm;
    plain->setAttribute(Qt::WA_DeleteOnClose);
    plain->resize(500, 400);
    plain->show();
    settle();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(area.contains(plain->frameGeometry())) << "kept inside the screen";
    plain->close();
    settle();
    SetMainForm(nullptr);
}

TEST_F(FormStateTest, MinimisedWindowSavesNothingAndFixedBorderKeepsNoSize)
{
    reg.WriteValue("Forms\\frmListaTeste", "Left", "11");
    QPointer<ListWindow> w = new ListWindow;
    w->show();
    settle();
    w->move(200, 100);
    w->showMinimized();
    settle();
    ASSERT_TRUE(w->isMinimized());
    w->close();
    settle();
    EXPECT_EQ(stored("Forms\\frmListaTeste", "Left"), "11");

    auto* d = new FixedDialog;
    d->show();
    settle();
    d->move(33, 44);
    d->buttons()->btCancel()->click();
    settle();
    EXPECT_EQ(stored("Forms\\frmDialogoTeste", "Left"), "33");
    EXPECT_EQ(stored("Forms\\frmDialogoTeste", "Width"), "<nada>");
    EXPECT_EQ(stored("Forms\\frmDialogoTeste", "Height"), "<nada>");
    d = new FixedDialog;
    d->show();
    settle();
    EXPECT_EQ(d->frameGeometry().topLeft(), QPoint(33, 44)) << "the keeper's place wins over centring";
    d->buttons()->btCancel()->click();
    settle();
}

TEST_F(FormStateTest, ControlValuesAreKeptAndRestored)
{
    QPointer<ListWindow> w = new ListWindow;
    w->show();
    settle();
    // Defaults: IniDefault, the spin edit's IniDefault, today's date.
    EXPECT_EQ(w->edFiltro->text(), "todos");
    EXPECT_EQ(w->spDias->value(), 15);
    EXPECT_EQ(w->edData->date(), QDate::currentDate());
    w->edFiltro->setText("ativos");
    w->rbCodigo->setChecked(true);
    w->ckAtivos->setChecked(true);
    w->spDias->setValue(30);
    w->edData->setDate(QDate(2026, 2, 1));
    w->mmNotas->setPlainText("um\ndois");
    w->close();
    settle();
    EXPECT_EQ(stored("Relatorios", "Ordem"), "C") << "only the checked radio button writes the shared key";
    EXPECT_EQ(stored("Relatorios", "Ativos"), "S");
    EXPECT_EQ(stored("Relatorios", "Notas"), "um;dois;");
    EXPECT_EQ(stored("Relatorios", "Data"), "01/02/2026");

    w = new ListWindow;
    w->show();
    settle();
    EXPECT_EQ(w->edFiltro->text(), "ativos");
    EXPECT_TRUE(w->rbCodigo->isChecked());
    EXPECT_FALSE(w->rbNome->isChecked());
    EXPECT_TRUE(w->ckAtivos->isChecked());
    EXPECT_EQ(w->spDias->value(), 30);
    EXPECT_EQ(w->edData->date(), QDate(2026, 2, 1));
    EXPECT_EQ(w->mmNotas->toPlainText(), "um\ndois");
    EXPECT_TRUE(messages.isEmpty());
    w->close();
    settle();
}

TEST_F(FormStateTest, BadStoredPlacementIsReportedAndValuesAreNotRestored)
{
    reg.WriteValue("Forms\\frmListaTeste", "Top", "abc");
    reg.WriteValue("Relatorios", "Filtro", "guardado");
    QPointer<ListWindow> w = new ListWindow;
    w->show();
    settle();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("abc")) << qPrintable(messages[0]);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->edFiltro->text(), "") << "control values are not restored at that showing";
    w->close();
    settle();
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
