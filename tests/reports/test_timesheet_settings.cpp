// The timesheet settings window on the group's Config row, and the launchers that read it: the
// layout chosen there is the one the "Espelho de Ponto" command prints.
#include "WindowTestSupport.h"
#include "Direitos.h"
#include "Lancadores.h"
#include "TDM.h"
#include "TWButtonsDialog.h"
#include "TWCheckBox.h"
#include "TWLancadores.h"
#include "TWLogin.h"
#include "TWSessao.h"
#include "TWPreview.h"
#include "TWRegistry.h"
#include "TestDatabase.h"
#include "TfrmConfigEspelho.h"
#include "TfrmPrincipal.h"
#include "TrelEspelho.h"
#include "WDialogs.h"
#include "WErrors.h"
#include "SelecaoAtual.h"
#include "WorkingContext.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using testui::Controle;

// GoogleTest finds this by argument-dependent lookup and then prints strings readably in failures.
// It has to stay outside the unnamed namespace below, because the lookup searches the namespace of
// QString.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// A click of the user on a visible check box (the indicator at its left).
void clickBox(TWCheckBox* box)
{
    // A failed assertion leaves just this helper; the calling test goes on without the click.
    ASSERT_TRUE(box->isVisible());
    // Six pixels from the left edge at half the height lies on the indicator, so the click takes
    // the path of a real mouse event rather than a direct call.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

using Messages = testui::OkMessages;

// Gives each test the company data with a known settings row for group 1000, "1 r1 v1 d0" in the
// notation of config().
class TimesheetSettings : public testdb::DbSuite {
protected:
    void SetUp() override
    {
        DbSuite::SetUp();
        testui::LoadCompanyFixture(db());
        db().exec(
            QStringLiteral("UPDATE dbo.config SET cfg_espelho_tipo = 1, cfg_espelho_exibir_resultados = 1, "
                           "cfg_espelho_exibir_variaveis = 1, cfg_espelho_dois_por_folha = 0 WHERE cfg_grupo = 1000"));
    }
    QString config(int grupo)
    {
        // Packs the four settings into a text such as "2 r1 v0 d1": layout, results, variables,
        // two per sheet. A second row for the group would show up after "; ", and a group without
        // a row gives an empty text.
        return db()
            .scalar(
                QStringLiteral("SELECT string_agg(concat(cfg_espelho_tipo, ' r', cfg_espelho_exibir_resultados, ' v', "
                               "cfg_espelho_exibir_variaveis, ' d', cfg_espelho_dois_por_folha), '; ') "
                               "FROM dbo.config WHERE cfg_grupo = $1"),
                {grupo})
            .toString();
    }
};

TEST_F(TimesheetSettings, WindowStoresTheGroupsRow)
{
    // The row's key, which SetIndice needs to load it. A group without a row yields 0, as the new
    // group below shows.
    const int key = TfrmConfigEspelho::ChaveConfig(db(), 1000);
    ASSERT_GT(key, 0);
    {
        TfrmConfigEspelho w(db(), 1000);
        EXPECT_EQ(w.windowTitle(), "Configuração");
        EXPECT_EQ(Controle<QLabel>(w, "lbTituloVista")->text(), "Espelho de Ponto");
        EXPECT_EQ(Controle<QGroupBox>(w, "gbTipo")->title(), "Tipo do Espelho");
        EXPECT_EQ(Controle<TWRadioButton>(w, "rbPortaria")->text(), "Portaria 1510");
        EXPECT_EQ(Controle<TWRadioButton>(w, "rbHorvane")->text(), "Horvane 3");
        EXPECT_EQ(Controle<TWCheckBox>(w, "ckDoisPorFolha")->text(), "Imprimir dois espelhos na mesma página");
        w.SetIndice(key);
        // clickBox insists on a visible box, so the window is shown before the first click.
        w.show();
        EXPECT_TRUE(Controle<TWRadioButton>(w, "rbPortaria")->isChecked());
        EXPECT_EQ(Controle<QStackedWidget>(w, "pcTipo")->currentIndex(), 0);
        EXPECT_TRUE(Controle<TWCheckBox>(w, "ckExibirResultados")->isChecked());
        EXPECT_TRUE(Controle<TWCheckBox>(w, "ckExibirVariaveis")->isChecked());
        // the page follows every click on the layout
        Controle<TWRadioButton>(w, "rbHorvane")->click();
        EXPECT_EQ(Controle<QStackedWidget>(w, "pcTipo")->currentIndex(), 1);
        Controle<TWRadioButton>(w, "rbPortaria")->click();
        EXPECT_EQ(Controle<QStackedWidget>(w, "pcTipo")->currentIndex(), 0);
        clickBox(Controle<TWCheckBox>(w, "ckExibirVariaveis"));
        // The layout is switched before the next box is clicked, as that box must be visible. The
        // variables box changed under the other layout must keep its new state when Ok stores the
        // row.
        Controle<TWRadioButton>(w, "rbHorvane")->click();
        clickBox(Controle<TWCheckBox>(w, "ckDoisPorFolha"));
        w.buttons()->clickOk();
        EXPECT_EQ(w.result(), QDialog::Accepted);
    }
    // From "1 r1 v1 d0" the clicks changed the layout to 2, switched the variables off and
    // switched two per sheet on; the results were not touched.
    EXPECT_EQ(config(1000), "2 r1 v0 d1");
    // the rest of the row is left alone
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT cfg_apontamentomes FROM dbo.config WHERE cfg_grupo = 1000")).toInt(),
              1000);
    // The printing side reads the row through this function, so window and report must agree on
    // the meaning of the four columns.
    const EspelhoConfig cfg = ReadEspelhoConfig(db(), 1000);
    EXPECT_EQ(cfg.tipo, 2);
    EXPECT_TRUE(cfg.exibirResultados);
    EXPECT_FALSE(cfg.exibirVariaveis);
    EXPECT_TRUE(cfg.doisPorFolha);
    {
        // read back: the compact layout's page is shown
        TfrmConfigEspelho w(db(), 1000);
        // The window is not shown this time: loading the row must by itself select the page,
        // without a click on the layout.
        w.SetIndice(key);
        EXPECT_TRUE(Controle<TWRadioButton>(w, "rbHorvane")->isChecked());
        EXPECT_EQ(Controle<QStackedWidget>(w, "pcTipo")->currentIndex(), 1);
        EXPECT_TRUE(Controle<TWCheckBox>(w, "ckDoisPorFolha")->isChecked());
        EXPECT_FALSE(Controle<TWCheckBox>(w, "ckExibirVariaveis")->isChecked());
    }

    // a group without a row gets one with the defaults and its choice
    const int novo =
        db().scalar(QStringLiteral("INSERT INTO dbo.grupos (gru_descricao) VALUES ('Outro') RETURNING gru_ind"))
            .toInt();
    EXPECT_EQ(TfrmConfigEspelho::ChaveConfig(db(), novo), 0);
    {
        TfrmConfigEspelho w(db(), novo);
        // Key 0 opens the window on a row that does not exist yet, and Ok then has to insert one
        // for the group.
        w.SetIndice(0);
        w.show();
        EXPECT_TRUE(Controle<TWRadioButton>(w, "rbPortaria")->isChecked());
        EXPECT_FALSE(Controle<TWCheckBox>(w, "ckDoisPorFolha")->isChecked());
        clickBox(Controle<TWCheckBox>(w, "ckExibirResultados"));
        w.buttons()->clickOk();
    }
    // The defaults are layout 1, results and variables on and two per sheet off; the single click
    // turned off the results.
    EXPECT_EQ(config(novo), "1 r0 v1 d0");
    // Saving the new group's row must not touch that of the other group.
    EXPECT_EQ(config(1000), "2 r1 v0 d1");
}

// Sets up the global state that the launchers work from, since ImprimirEspelhoPonto is handed
// nothing but the employees: the data module behind DM(), the working context with group and
// period, and the current selection.
class TimesheetLaunchers : public TimesheetSettings {
protected:
    void SetUp() override
    {
        TimesheetSettings::SetUp();
        folder = std::make_unique<testui::SettingsFolder>();
        reg = std::make_unique<TWRegistry>(HorvaneRegistryRoot);
        dm = std::make_unique<TDM>(*reg);
        // A connection of its own to the same test database, so changes made through db() must be
        // committed before the launchers can see them.
        dm->Conn.open(dbParams());
        // DM() holds a plain pointer while the fixture keeps the ownership, so it is valid just
        // until dm is reset.
        DM() = dm.get();
        TWorkingContext& wc = WorkingContext();
        // The context and the selection are global and outlive a test, so both are emptied before
        // the group and the period are set.
        wc = TWorkingContext();
        SelecaoAtual().Limpar();
        wc.GrupoAtivo = {1000, QStringLiteral("Grupo")};
        wc.DataAp1 = QDate(2019, 1, 1);
        wc.DataAp2 = QDate(2019, 1, 31);
    }
    void TearDown() override
    {
        // The global pointer is cleared before its object goes, then the objects are released in
        // reverse order of creation, because the data module was built on the registry.
        DM() = nullptr;
        dm.reset();
        reg.reset();
        folder.reset();
        TimesheetSettings::TearDown();
    }
    // The pages the preview shows for the command, as the page texts.
    QList<QStringList> printed(const TListaFuncionarios& entries)
    {
        QList<QStringList> pages;
        // The print command blocks in the modal preview, so the reader is queued first and runs
        // inside the preview's event loop. It copies the texts before it closes the window;
        // without a preview the result stays empty.
        QTimer::singleShot(0, [&] {
            if (auto* w = qobject_cast<TWPreview*>(QApplication::activeModalWidget())) {
                for (const WReportPage& p : w->Report().pages)
                    pages << p.texts();
                w->done(0);
            }
        });
        ImprimirEspelhoPonto(entries);
        return pages;
    }
    std::unique_ptr<testui::SettingsFolder> folder;
    std::unique_ptr<TWRegistry> reg;
    std::unique_ptr<TDM> dm;
};

TEST_F(TimesheetLaunchers, RightsAndTheChosenLayout)
{
    // The launchers can be looked up by name only after they have been registered.
    RegistrarTodosLancadores();
    for (const char* l : {"AbrirConfigEspelho", "AbrirEspelho", "AbrirEspelho2"}) {
        const TWLancador* lancador = Lancadores().Procurar(QString::fromLatin1(l));
        ASSERT_NE(lancador, nullptr) << l;
        EXPECT_EQ(lancador->Direitos, QStringList{Direito::EspelhoDePonto}) << l;
    }
    TfrmPrincipal main;
    const TListaFuncionarios entries{
        ItemFuncionario(QStringLiteral("Ana Teste"), {}, QStringLiteral("900"), 1001, 1000, {}),
        ItemFuncionario(QStringLiteral("Bruno Teste"), {}, QStringLiteral("900"), 1002, 1000, {})};
    const QVariantMap args{{"funcionarios", QVariant::fromValue(entries)}};
    {
        Messages m;
        // Without administrator rights each of the four commands must abort and leave one message,
        // hence the count of four below.
        main.Login().IsAdmin = false;
        EXPECT_THROW(SessaoAtual().Abrir("AbrirConfigEspelho"), WAbort);
        EXPECT_THROW(SessaoAtual().Abrir("AbrirEspelho", args), WAbort);
        EXPECT_THROW(SessaoAtual().Abrir("AbrirEspelho2", args), WAbort);
        EXPECT_THROW(ImprimirEspelhoPonto(entries), WAbort);
        ASSERT_EQ(m.texts.size(), 4);
        for (const QString& t : m.texts)
            EXPECT_TRUE(t.startsWith("Acesso Não Liberado: ")) << t.toStdString();
        // nobody selected: the request for a selection, nothing printed
        m.texts.clear();
        // The rights are still missing here, yet the call does not abort: the empty selection is
        // noticed before the rights are checked.
        ImprimirEspelhoPonto({});
        EXPECT_EQ(m.texts, QStringList({"Selecione o(s) funcionário(s) pra impressão."}));
    }
    main.Login().IsAdmin = true;

    // the settings window through its launcher: Ok writes the group's row
    QTimer::singleShot(0, [] {
        if (auto* w = qobject_cast<TfrmConfigEspelho*>(QApplication::activeModalWidget())) {
            Controle<TWRadioButton>(w, "rbHorvane")->click();
            clickBox(Controle<TWCheckBox>(w, "ckDoisPorFolha"));
            w->buttons()->clickOk();
        }
    });
    EXPECT_TRUE(SessaoAtual().Abrir("AbrirConfigEspelho").Ok);
    // Starting from "1 r1 v1 d0", the two clicks changed the layout and the two-per-sheet setting.
    EXPECT_EQ(config(1000), "2 r1 v1 d1");

    // compact layout, two employees on one sheet, in name order
    QList<QStringList> pages = printed(entries);
    ASSERT_EQ(pages.size(), 1);
    const QString sheet = pages[0].join(u'\n');
    EXPECT_TRUE(sheet.contains("Período: 01/01/2019 - 31/01/2019"));
    EXPECT_TRUE(sheet.contains("Trab"));
    // This heading belongs to the regulation layout, so its absence confirms that the compact one
    // was printed.
    EXPECT_FALSE(sheet.contains("Marcações no REP"));
    EXPECT_LT(sheet.indexOf("Ana Teste"), sheet.indexOf("Bruno Teste"));

    // the regulation layout: one employee per page
    db().exec(QStringLiteral("UPDATE dbo.config SET cfg_espelho_tipo = 1 WHERE cfg_grupo = 1000"));
    // Two per sheet is still stored as 1, yet two pages are expected: the setting has no effect on
    // the regulation layout. The command also has to read the row anew, as it was changed since
    // the last print.
    pages = printed(entries);
    ASSERT_EQ(pages.size(), 2);
    for (const QStringList& p : pages)
        EXPECT_TRUE(p.join(u'\n').contains("Marcações no REP"));
    EXPECT_TRUE(pages[0].join(u'\n').contains("Ana Teste"));
    EXPECT_TRUE(pages[1].join(u'\n').contains("Bruno Teste"));
}

}  // namespace

int main(int argc, char** argv)
{
    // The tests open windows and run modal dialogs, so the application object has to exist before
    // the first one starts.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
