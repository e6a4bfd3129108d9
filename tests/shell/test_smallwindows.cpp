// The small shell windows on the test cluster: the start-up notice and what its close records, the
// PIS list with its search, and the system data window.
#include "WindowTestSupport.h"
#include "Lancadores.h"
#include "TDM.h"
#include "TWLogin.h"
#include "TWRegistry.h"
#include "TWStringGrid.h"
#include "TestDatabase.h"
#include "TestSessao.h"
#include "TfrmAtualizar.h"
#include "TfrmAviso.h"
#include "TfrmPis.h"
#include "TfrmPrincipal.h"
#include "WDialogs.h"
#include "WorkingContext.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QCheckBox>
#include <QLabel>

using testui::Controle;

using testdb::DbSuite;
using testui::SettingsFolder;

namespace {

// Each test gets a new group with one department and a session object aimed at the fixture's
// connection, settings and login. The tests build a window on that session, or a main window on a
// TDM, work it through its named widgets, and check what it shows and what it leaves in the
// settings. The database outlives each test, so rows from earlier tests are still there and the
// new group is what keeps them out of the lists.
class SmallWindows : public DbSuite {
protected:
    void SetUp() override
    {
        // GoogleTest calls only the most derived SetUp, so the base one must be called by hand,
        // and before the inserts that use db().
        DbSuite::SetUp();
        grupo =
            db().scalar("INSERT INTO dbo.grupos (gru_descricao) VALUES ('Padaria Central') RETURNING gru_ind").toInt();
        depto = novoDepto(grupo, "Loja");
        // The session gets addresses, not copies: what a test later changes in login or reg, such
        // as login.Server, is what the window sees.
        sessao.Conn = &db();
        sessao.Registry = &reg;
        sessao.Grupo = grupo;
        sessao.LoginUsuario = &login;
    }
    // Department codes are unique in the database, which lives for the whole suite.
    int novoDepto(int g, const QString& nome)
    {
        // Static, because every test has its own fixture object: a plain member would start over
        // and insert 951 a second time, which the unique code forbids.
        static int codigo = 950;
        return db()
            .scalar("INSERT INTO dbo.empresas (emp_grupo, emp_cod, emp_nome) VALUES ($1, $2, $3) RETURNING emp_ind",
                    {g, QString::number(++codigo), nome})
            .toInt();
    }
    // Adds an employee to the fixture's department and returns the new key. An excluido of 1 is
    // what makes the list add "[Excluído]" to the name.
    int func(const QString& nome, const QString& pis, int excluido = 0)
    {
        return db()
            .scalar(
                "INSERT INTO dbo.funcionarios (func_empresa, func_nome, func_dt_adm, func_pis, func_marcado_exclusao) "
                "VALUES ($1, $2, '2024-01-02', $3, $4) RETURNING func_ind",
                {depto, nome, pis, excluido})
            .toInt();
    }
    // Gives each data row as "name|PIS". Column 2 holds the employee's key, so a row without one
    // is taken as blank and skipped; a search that finds nothing then compares equal to an empty
    // list.
    QStringList linhas(TWStringGrid* g)
    {
        QStringList out;
        for (int r = g->FixedRows(); r < g->RowCount(); ++r)
            if (!g->Cells(2, r).isEmpty())
                out << g->Cells(0, r).trimmed() + "|" + g->Cells(1, r).trimmed();
        return out;
    }
    // Members are built in this order and destroyed in reverse: the settings folder is there
    // before reg and outlasts it, and sessao goes before the login and reg it points to.
    SettingsFolder folder;
    TWRegistry reg{HorvaneRegistryRoot};
    TWLogin login;
    TTestSessao sessao;
    int grupo = 0, depto = 0;
};

}  // namespace

// Closing raises a stored number below 2 to 2 but never lowers a higher one: "" and "1" become
// "2", while "5" stays "5". The choice is written on every close, ticked or not.
TEST_F(SmallWindows, NoticeCloseRecordsNumberAndChoice)
{
    struct Caso {
        QString numeroAntes;
        bool naoExibir;
        QString numeroDepois, naoExibirDepois;
    };
    // The cases share one settings store and their order matters: the third must write "0" over
    // the "1" that the second left behind.
    const QList<Caso> casos{
        {"", false, "2", "0"}, {"1", true, "2", "1"}, {"2", false, "2", "0"}, {"5", true, "5", "1"}};
    for (const Caso& c : casos) {
        reg.WriteValue("Opcoes", "Aviso numero", c.numeroAntes);
        auto* w = new TfrmAviso(sessao);
        // The window deletes itself after closing, so it lives on the heap and w is not touched
        // after the click; the checks below read only the settings.
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        EXPECT_TRUE(Controle<QLabel>(w, "lbAviso")->text().contains("Preencha os dados (Nome, CNPJ, Endereço)"));
        Controle<QCheckBox>(w, "cbNaoExibir")->setChecked(c.naoExibir);
        Controle<QPushButton>(w, "btFechar")->click();
        EXPECT_EQ(reg.ReadValue("Opcoes", "Aviso numero"), c.numeroDepois) << c.numeroAntes.toStdString();
        // the main window reads the choice under the other spelling of its name
        EXPECT_EQ(reg.ReadValue("Opcoes", "Nao exibir aviso"), c.naoExibirDepois);
    }
}

// Without set hours a default sentence stands in the text, and without any contact the advice to
// ask the installer. One contact is enough to drop that advice: the second case sets telephone and
// page, so only the e-mail line is missing.
TEST_F(SmallWindows, NoticeSupportHoursAndContactsComeFromTheSettings)
{
    struct Caso {
        QStringList valores;  // Atendimento, Telefone, E-mail, Pagina ("" = not set)
        QStringList contem, naoContem;
    };
    const QList<Caso> casos{
        {{"", "", "", ""},
         {"de segunda a sexta-feira, em horário comercial.", "Procure quem instalou o programa na sua empresa."},
         {"Telefone:", "E-mail:", "Página:"}},
        {{"das 7:00 às 17:00", "(31) 3333-1200", "", "suporte.example.com.br"},
         {"das 7:00 às 17:00", "<li>Telefone: (31) 3333-1200</li>", "<li>Página: suporte.example.com.br</li>"},
         {"E-mail:", "Procure quem instalou", "horário comercial"}},
        // Markup in a setting is shown as typed.
        {{"<b>24h</b>", "", "ajuda@example.com <i>", ""},
         {"&lt;b&gt;24h&lt;/b&gt;", "<li>E-mail: ajuda@example.com &lt;i&gt;</li>"},
         {"<b>24h</b>", "<i>"}},
    };
    const QStringList nomes{"Atendimento", "Telefone", "E-mail", "Pagina"};
    for (const Caso& c : casos) {
        // All four values are written in every case, the empty ones too, or a telephone from the
        // second case would still show in the third.
        for (int i = 0; i < nomes.size(); ++i)
            reg.WriteValue("Suporte", nomes[i], c.valores[i]);
        // The text is read without showing the window, so it has to be complete when the
        // constructor returns. The settings must therefore be written first.
        TfrmAviso w(sessao);
        const QString texto = Controle<QLabel>(w, "lbAviso")->text();
        EXPECT_TRUE(texto.contains("Preencha os dados (Nome, CNPJ, Endereço)"));
        for (const QString& t : c.contem)
            EXPECT_TRUE(texto.contains(t)) << t.toStdString() << " in " << texto.toStdString();
        for (const QString& t : c.naoContem)
            EXPECT_FALSE(texto.contains(t)) << t.toStdString() << " in " << texto.toStdString();
        // No case writes this number, so it could only come from text fixed in the window.
        EXPECT_FALSE(texto.contains("4002-8922"));
    }
}

// Two main windows in turn play two starts of the program on the same settings. The first lets the
// notice open and ticks its box; the second must find that choice stored.
TEST_F(SmallWindows, MainWindowOpensNoticeAfterStartUntilSuppressed)
{
    TDM dm{reg};
    // DM() is a global pointer to this local object. Each main window lives in its own block so
    // that it is gone before the pointer is cleared at the end.
    DM() = &dm;
    WorkingContext() = TWorkingContext();
    {
        TfrmPrincipal w;
        w.FormShow();
        ASSERT_TRUE(w.findChild<QTimer*>("timerAviso")->isActive());
        EXPECT_EQ(w.findChild<QTimer*>("timerAviso")->interval(), 3000);
        // Changing the interval of a running QTimer restarts it, so it fires at the next pass
        // through the event loop.
        w.findChild<QTimer*>("timerAviso")->setInterval(0);  // the same one-shot, without the wait
        TfrmAviso* aviso = nullptr;
        // The notice is opened by the timer, not by the test, so it has to be looked for among the
        // top-level windows. The limit of 100 passes makes a notice that never comes a failed test
        // instead of an endless loop.
        for (int i = 0; i < 100 && !aviso; ++i) {
            QApplication::processEvents();
            for (QWidget* t : QApplication::topLevelWidgets())
                if (auto* a = qobject_cast<TfrmAviso*>(t); a && a->isVisible())
                    aviso = a;
        }
        ASSERT_NE(aviso, nullptr);
        Controle<QCheckBox>(aviso, "cbNaoExibir")->setChecked(true);
        aviso->close();
        // Lets events posted by the close run while the main window still exists.
        QApplication::processEvents();
    }
    {
        // "don't show again" sticks: the next start starts no timer
        TfrmPrincipal w;
        w.FormShow();
        EXPECT_FALSE(w.findChild<QTimer*>("timerAviso")->isActive());
    }
    DM() = nullptr;
}

// The notice takes its place from the window registered with SetMainForm, which is a local here
// and so is unregistered before the test returns.
TEST_F(SmallWindows, NoticeOpensCentredOnTheMainWindow)
{
    TfrmPrincipal w;
    w.setGeometry(140, 90, 1000, 640);
    w.show();
    SetMainForm(&w);
    auto* aviso = new TfrmAviso(sessao);
    aviso->setAttribute(Qt::WA_DeleteOnClose);
    aviso->show();
    // The window system may place and frame windows only when events are handled, so the positions
    // are read after this.
    QApplication::processEvents();
    // Frames are included on both sides. Without a frame the main window covers x 140 to 1139 and
    // y 90 to 729, and its centre is (639, 409). Two pixels in all are allowed, for example one
    // across and one down, as halving an odd size rounds.
    const QPoint centro = aviso->frameGeometry().center(), principal = w.frameGeometry().center();
    EXPECT_LE((centro - principal).manhattanLength(), 2) << centro.x() << "," << centro.y();
    EXPECT_GT(aviso->frameGeometry().top(), w.frameGeometry().top()) << "not over the menu bar";
    aviso->close();
    SetMainForm(nullptr);
}

// Three starts on one settings store: nothing recorded, marked as seen, then reactivated.
TEST_F(SmallWindows, ADatabaseCreatedByTheProgramStartsWithTheNoticeSeen)
{
    TDM dm{reg};
    DM() = &dm;
    WorkingContext() = TWorkingContext();
    {
        // a user of a database of an earlier version: the notice comes
        TfrmPrincipal w;
        w.FormShow();
        EXPECT_TRUE(w.findChild<QTimer*>("timerAviso")->isActive());
    }
    MarcarAvisoVisto(reg);
    EXPECT_EQ(reg.ReadValue("Opcoes", "Aviso numero"), QString::number(NumeroAvisoAtual));
    {
        TfrmPrincipal w;
        w.FormShow();
        EXPECT_FALSE(w.findChild<QTimer*>("timerAviso")->isActive());
    }
    // "Reativar Avisos Ocultos" still brings it back
    reg.WriteValue("Opcoes", "Nao Exibir aviso", "0");
    {
        TfrmPrincipal w;
        w.FormShow();
        EXPECT_TRUE(w.findChild<QTimer*>("timerAviso")->isActive());
    }
    DM() = nullptr;
}

TEST_F(SmallWindows, PisListMarksDeletedAndSearchesByNameOrPis)
{
    func("Ana Souza", "12345678901");
    func("Bruno D'Ávila", "98765432100", 1);
    func("Carla Lima", "11122233344");
    // "Ana Outra" belongs to a second group. She also matches the search for "ana", so she would
    // turn up there, and in the full list, if the group were not filtered.
    const int outro = db().scalar("INSERT INTO dbo.grupos (gru_descricao) VALUES ('Outra') RETURNING gru_ind").toInt();
    const int dOutro = novoDepto(outro, "X");
    db().exec("INSERT INTO dbo.funcionarios (func_empresa, func_nome, func_dt_adm, func_pis) VALUES ($1, 'Ana Outra', "
              "'2024-01-02', '555')",
              {dOutro});

    TWListWindow w(DescritorPis(sessao));
    w.CarregarLista();
    EXPECT_EQ(w.objectName(), "frmPis");
    EXPECT_EQ(w.Grid()->objectName(), "sgPis");
    EXPECT_EQ(linhas(w.Grid()),
              (QStringList{"Ana Souza|12345678901", "Bruno D'Ávila [Excluído]|98765432100", "Carla Lima|11122233344"}));
    auto* painel = w.findChild<QWidget*>("pnPesquisa");
    auto* edPesquisa = w.findChild<QLineEdit*>("edPesquisa");
    auto* btPesquisar = w.findChild<QPushButton*>("btPesquisar");
    auto* btFechar = w.findChild<QPushButton*>("btFechar");
    ASSERT_TRUE(painel && edPesquisa && btPesquisar && btFechar);
    // The window is never shown, so isVisible() would be false for every child. isHidden() tells
    // whether the panel itself was hidden.
    EXPECT_TRUE(painel->isHidden());

    struct Caso {
        QString texto;
        QStringList esperado;
    };
    // As a LIKE pattern "%" would match all three rows, yet it must find none, since no name or
    // PIS holds that character. The empty text after it brings all three back with the panel still
    // open.
    const QList<Caso> casos{
        {"d'á", {"Bruno D'Ávila [Excluído]|98765432100"}},  // a quote, in any case
        {"222", {"Carla Lima|11122233344"}},                // part of the PIS
        {"ana", {"Ana Souza|12345678901"}},                 // only the active group
        {"%", {}},                                          // no pattern characters
        {"", {"Ana Souza|12345678901", "Bruno D'Ávila [Excluído]|98765432100", "Carla Lima|11122233344"}},
    };
    w.findChild<QAction*>("acPesquisar")->trigger();
    EXPECT_FALSE(painel->isHidden());
    for (const Caso& c : casos) {
        edPesquisa->setText(c.texto);
        btPesquisar->click();
        EXPECT_EQ(linhas(w.Grid()), c.esperado) << c.texto.toStdString();
    }
    edPesquisa->setText("lima");
    // Emits the signal that Enter would send, so this search runs without the button.
    emit edPesquisa->returnPressed();
    EXPECT_EQ(linhas(w.Grid()), (QStringList{"Carla Lima|11122233344"}));

    // Properties opens the employee window with the row's employee
    w.SelectKeys({w.Grid()->Cells(2, w.Grid()->FixedRows()).toInt()});
    w.UpdateActions();
    ASSERT_TRUE(w.Command("acPropriedades")->isEnabled());
    w.Command("acPropriedades")->trigger();
    // The test session keeps the name of each window asked for in Abertos, and its arguments at
    // the same index in Argumentos.
    ASSERT_EQ(sessao.Abertos, QStringList{"AbrirPropFuncionario"});
    const TListaFuncionarios abertos = sessao.Argumentos[0].value("funcionarios").value<TListaFuncionarios>();
    ASSERT_EQ(abertos.size(), 1);
    EXPECT_EQ(
        db().scalar("SELECT rtrim(func_nome) FROM dbo.funcionarios WHERE func_ind = $1", {abertos[0].Id}).toString(),
        "Carla Lima");

    // the panel closed filters nothing; a change of the employees is heard
    btFechar->click();
    EXPECT_TRUE(painel->isHidden());
    EXPECT_FALSE(w.findChild<QAction*>("acPesquisar")->isChecked());
    EXPECT_EQ(linhas(w.Grid()).size(), 3);
    func("Daniel Rocha", "44455566677");
    // The insert went straight to the database, past the window. The notice with the table's name
    // is what makes it load again, from 3 rows to 4.
    sessao.Notificador().Alterado("dbo.funcionarios");
    EXPECT_EQ(linhas(w.Grid()).size(), 4);
}

TEST_F(SmallWindows, SystemDataShowsVersionServerSizeAndKeepsUpdateChoice)
{
    login.Server = "servidor-rh";
    login.Database = "ponto_Loja";
    reg.WriteValue("Atualizacoes", "Ultima verificacao", "15/12/2026 08:10");
    {
        // The first window is destroyed before the setting is read, so the choice may be written
        // at the tick or at the close. The second window has only the settings to learn it from.
        TfrmAtualizar w(sessao);
        EXPECT_EQ(w.windowTitle(), "Dados do Sistema");
        EXPECT_TRUE(Controle<QLabel>(w, "lbVersao")->text().contains(QRegularExpression("^\\d+\\.\\d+\\.\\d+\\.\\d+$")))
            << Controle<QLabel>(w, "lbVersao")->text().toStdString();
        EXPECT_EQ(Controle<QLabel>(w, "lbUltimaVerificacao")->text(), "15/12/2026 08:10");
        EXPECT_TRUE(Controle<QLabel>(w, "lbFalhaVerificacao")->isHidden());
        EXPECT_EQ(Controle<QLabel>(w, "lbUltimoDownload")->text(), "-");
        // as the connection names them: a host or a database differs by case
        EXPECT_EQ(Controle<QLabel>(w, "lbServidor")->text(), "servidor-rh");
        EXPECT_EQ(Controle<QLabel>(w, "lbDatabase")->text(), "ponto_Loja");
        // A whole number, one space and a unit: "12 MB" passes, "12.5 MB" does not.
        EXPECT_TRUE(Controle<QLabel>(w, "lbEspaco")->text().contains(QRegularExpression("^\\d+ (bytes|kB|MB|GB)$")))
            << Controle<QLabel>(w, "lbEspaco")->text().toStdString();
        EXPECT_TRUE(Controle<QCheckBox>(w, "cbVerificar")->isChecked());  // the default
        Controle<QCheckBox>(w, "cbVerificar")->setChecked(false);
    }
    EXPECT_EQ(reg.ReadValue("Atualizacoes", "Verificar automaticamente"), "0");
    TfrmAtualizar w2(sessao);
    EXPECT_FALSE(Controle<QCheckBox>(w2, "cbVerificar")->isChecked());
}

TEST_F(SmallWindows, SystemDataTellsAFailedCheckAndChecksNow)
{
    // Every start tried and failed: the window says when and why, the last check stays.
    reg.WriteValue("Atualizacoes", "Ultima verificacao", "");
    reg.WriteValue("Atualizacoes", "Ultima tentativa", "17/12/2026 07:55");
    reg.WriteValue("Atualizacoes", "Falha da ultima tentativa", "o servidor suporte.exemplo não respondeu a tempo");
    TfrmAtualizar w(sessao);
    auto* falha = Controle<QLabel>(w, "lbFalhaVerificacao");
    EXPECT_EQ(Controle<QLabel>(w, "lbUltimaVerificacao")->text(), "-");
    EXPECT_FALSE(falha->isHidden());
    // The window joins the stored time and reason into one sentence and adds the full stop, which
    // the stored reason does not have.
    EXPECT_EQ(falha->text().toStdString(), "A última tentativa de verificação, em 17/12/2026 07:55, falhou: o servidor "
                                           "suporte.exemplo não respondeu a tempo.");

    // The button runs the check now, and says what came of it: here a server that refuses.
    auto* bt = Controle<QPushButton>(w, "btVerificar");
    ASSERT_TRUE(bt->isEnabled());
    // Port 1 of the local machine normally has no listener, so the connection fails at once and
    // needs no network.
    reg.WriteValue("Atualizacoes", "Servidor", "https://127.0.0.1:1");
    {
        testui::Messages m;
        bt->click();
        // The message is there as soon as click() returns, so the check runs to its end inside the
        // click.
        ASSERT_EQ(m.texts.size(), 1);
        EXPECT_TRUE(m.texts[0].startsWith("Não foi possível verificar as atualizações: o servidor 127.0.0.1"))
            << m.texts[0].toStdString();
        EXPECT_EQ(m.icons.value(0), QMessageBox::Critical);
    }
    EXPECT_EQ(Controle<QLabel>(w, "lbUltimaVerificacao")->text(), "-");
    EXPECT_TRUE(falha->text().contains("falhou: o servidor 127.0.0.1")) << falha->text().toStdString();
    // The new failure replaces the stored one, time included, while the last successful check
    // stays "-".
    EXPECT_FALSE(falha->text().contains("07:55"));

    // A check that read the list clears the failure; one that started the updater ends the program.
    bool encerrado = false;
    // Both hooks are replaced: the check writes the settings of a success and returns true, which
    // makes the window call Encerrar. That only sets a flag here, so the test program goes on
    // running.
    w.Encerrar = [&encerrado] { encerrado = true; };
    w.VerificarAgora = [this] {
        reg.WriteValue("Atualizacoes", "Ultima verificacao", "17/12/2026 10:00");
        reg.WriteValue("Atualizacoes", "Falha da ultima tentativa", "");
        return true;
    };
    bt->click();
    EXPECT_TRUE(falha->isHidden());
    EXPECT_EQ(Controle<QLabel>(w, "lbUltimaVerificacao")->text(), "17/12/2026 10:00");
    EXPECT_TRUE(encerrado);
}

int main(int argc, char** argv)
{
    // Widgets need a QApplication, so it comes before any test. It takes Qt's own options, such as
    // -platform, out of argv before GoogleTest reads the rest.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
