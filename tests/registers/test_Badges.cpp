// Badges on the small company of fixture.sql: the badge dialog in its three modes (hexadecimal
// notation, 64-bit numbers, the duplicate question across groups, the employee and dates it
// requires) and the list of the department's badges or of its employees without one.
#include "WindowTestSupport.h"
#include "CadastroFuncionarios.h"
#include "ControlsTestSupport.h"
#include "Direitos.h"
#include "TWButtonsDialog.h"
#include "TWCheckBox.h"
#include "TWComboBox.h"
#include "TWComboDate.h"
#include "TWEdit.h"
#include "TWFormTable.h"
#include "TWLogin.h"
#include "TWRegistry.h"
#include "TWStringGrid.h"
#include "TestDatabase.h"
#include "TestSessao.h"
#include "TfrmCrachaNovo.h"
#include "TfrmCrachas.h"
#include "WErrors.h"
#include "TfrmPropFuncionario.h"
#include "TWListWindow.h"
#include <QMenu>

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QTest>

#include <memory>

using testui::Controle;

namespace {

using testui::Messages;

class Badges : public testdb::DbSuite {
protected:
    void SetUp() override
    {
        DbSuite::SetUp();
        if (testui::LoadCompanyFixture(db()))
            db().exec(QStringLiteral("INSERT INTO dbo.grupos (gru_ind, gru_descricao) VALUES (2000, 'Outro');"
                                     "INSERT INTO dbo.empresas (emp_ind, emp_grupo, emp_cod, emp_nome) VALUES (1001, "
                                     "1000, '900.001', 'Filial'), "
                                     "(2000, 2000, '800', 'Outra Empresa');"
                                     "INSERT INTO dbo.funcionarios (func_ind, func_empresa, func_nome, func_dt_adm, "
                                     "func_dt_dem, func_pwd) VALUES "
                                     "(1003, 1001, 'Carla Filial', '2018-01-01', NULL, ''), (2001, 2000, 'Zeca Outro', "
                                     "'2015-01-01', '2016-01-01', '');"
                                     "INSERT INTO dbo.crachas (cra_func, cra_numero, cra_datainicial, cra_datafinal) "
                                     "VALUES (2001, 777, '2015-01-01', '2016-01-01')"));
        db().exec(QStringLiteral(
            "DELETE FROM dbo.crachas WHERE (cra_func, cra_numero) NOT IN ((1001, 501), (1002, 502), (2001, 777))"));
        sessao.Conn = &db();
        sessao.Grupo = 1000;
        sessao.Ap1 = QDate(2019, 1, 1);
        sessao.Departamento = 1000;
        sessao.Registry = &reg;
    }
    void ok(TfrmCrachaNovo& w) { w.buttons()->btOk()->click(); }
    void type(TWEdit* e, const QString& t)
    {
        e->selectAll();
        typeText(e, t);
    }
    PgResult badge(qint64 numero)
    {
        return db().exec(
            QStringLiteral(
                "SELECT cra_func, cra_numero, cra_numero_hexa, cra_ind FROM dbo.crachas WHERE cra_numero = $1"),
            {numero});
    }

    testui::SettingsFolder folder;
    TWRegistry reg{HorvaneRegistryRoot};
    TTestSessao sessao;
};

TEST_F(Badges, HexadecimalDigitsAreStoredAsTheirValueAndShownAgain)
{
    int salvos = 0;
    {
        TfrmCrachaNovo w(sessao);
        w.AoSalvar = [&] { ++salvos; };
        w.Abrir(0, 1001);
        EXPECT_EQ(Controle<QLabel>(w, "lbTituloVista")->text(), "Ana Teste");
        EXPECT_TRUE(Controle<TWComboBox>(w, "edFuncionario")->isHidden());
        type(Controle<TWEdit>(w, "edNumero"), QStringLiteral("6699"));
        QTest::mouseClick(Controle<TWCheckBox>(w, "cbHexadecimal"), Qt::LeftButton);
        EXPECT_EQ(Controle<TWEdit>(w, "edNumero")->text(), "1A2B");
        Controle<TWComboDate>(w, "edDataInicial")->setDate(QDate(2019, 1, 2));
        ok(w);
    }
    PgResult r = badge(6699);
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.value(0, 0).toInt(), 1001);
    EXPECT_EQ(r.value(0, 2).toInt(), 1);
    EXPECT_EQ(salvos, 1);

    TfrmCrachaNovo w(sessao);
    w.Abrir(r.value(0, 3).toInt(), 0);
    EXPECT_EQ(Controle<TWEdit>(w, "edNumero")->text(), "1A2B");
    EXPECT_EQ(Controle<QLabel>(w, "lbTituloVista")->text(), "Ana Teste");
    QTest::mouseClick(Controle<TWCheckBox>(w, "cbHexadecimal"), Qt::LeftButton);
    EXPECT_EQ(Controle<TWEdit>(w, "edNumero")->text(), "6699");

    // Digits that are no hexadecimal number empty the box; the number is then missing.
    QTest::mouseClick(Controle<TWCheckBox>(w, "cbHexadecimal"), Qt::LeftButton);
    type(Controle<TWEdit>(w, "edNumero"), QStringLiteral("XYZ"));
    Messages m;
    ok(w);
    EXPECT_EQ(Controle<TWEdit>(w, "edNumero")->text(), "");
    ASSERT_EQ(m.texts.size(), 1);
    EXPECT_TRUE(m.texts[0].contains(QString::fromUtf8("Número")));
}

TEST_F(Badges, NumbersBeyondThirtyTwoBitsAreKeptAndTooLargeOnesRefused)
{
    struct Case {
        const char* text;
        bool hexa;
        qint64 stored;  // -1: refused
    } cases[] = {
        {"1099511627776", false, 1099511627776LL},  // 2^40
        {"7FFFFFFFFFFFFFFF", true, 9223372036854775807LL},
        {"8000000000000000", true, -1},
        {"99999999999999999999", false, -1},
        {"12a", false, -1},
    };
    for (const Case& c : cases) {
        const int antes = db().scalar(QStringLiteral("SELECT count(*) FROM dbo.crachas WHERE cra_func = 1002")).toInt();
        Messages m;
        TfrmCrachaNovo w(sessao);
        w.Abrir(0, 1002);
        if (c.hexa)
            QTest::mouseClick(Controle<TWCheckBox>(w, "cbHexadecimal"), Qt::LeftButton);
        Controle<TWEdit>(w, "edNumero")->setText(QString::fromUtf8(c.text));
        Controle<TWComboDate>(w, "edDataInicial")->setDate(QDate(2019, 1, 2));
        ok(w);
        if (c.stored < 0) {
            EXPECT_EQ(m.texts.size(), 1) << c.text;
            EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM dbo.crachas WHERE cra_func = 1002")).toInt(),
                      antes)
                << c.text;
        } else {
            EXPECT_TRUE(m.texts.isEmpty()) << c.text;
            EXPECT_EQ(badge(c.stored).rowCount(), 1) << c.text;
        }
    }
    qint64 n = 0;
    EXPECT_TRUE(LerNumeroCracha(QStringLiteral("1a2b"), true, n));
    EXPECT_EQ(n, 6699);
    EXPECT_FALSE(LerNumeroCracha(QStringLiteral("-5"), false, n));
}

TEST_F(Badges, ANumberHeldByAnotherEmployeeAsksFirst)
{
    const QString pergunta = NormalizeLineBreaks(QString::fromUtf8(
        "O funcionário Zeca Outro está utilizando o crachá 777 desde 01/01/2015.\rAssociar o crachá mesmo assim?"));
    {
        Messages m(QMessageBox::No);
        TfrmCrachaNovo w(sessao);
        w.Abrir(0, 1001);
        Controle<TWEdit>(w, "edNumero")->setText(QStringLiteral("777"));
        Controle<TWComboDate>(w, "edDataInicial")->setDate(QDate(2019, 1, 2));
        ok(w);
        EXPECT_EQ(m.texts, QStringList{pergunta});
        EXPECT_EQ(badge(777).rowCount(), 1);
        EXPECT_EQ(w.result(), 0);  // the dialog stays open
        m.answer = QMessageBox::Yes;
        ok(w);
        EXPECT_EQ(badge(777).rowCount(), 2);
    }
    // Editing Ana's badge asks nothing about the badge itself.
    const int ana = db().scalar(QStringLiteral("SELECT cra_ind FROM dbo.crachas WHERE cra_numero = 501")).toInt();
    Messages m;
    TfrmCrachaNovo w(sessao);
    w.Abrir(ana, 0);
    EXPECT_EQ(Controle<TWEdit>(w, "edNumero")->text(), "501");
    Controle<TWComboDate>(w, "edDataFinal")->pickDate(QDate(2019, 1, 31));
    ok(w);
    EXPECT_TRUE(m.texts.isEmpty()) << m.texts.join(u'|').toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT cra_datafinal::date::text FROM dbo.crachas WHERE cra_ind = $1"), {ana})
                  .toString(),
              "2019-01-31");
    db().exec(QStringLiteral("UPDATE dbo.crachas SET cra_datafinal = NULL WHERE cra_ind = $1"), {ana});
}

TEST_F(Badges, ANewBadgeWithoutEmployeeNeedsOneAndAnEndAfterItsStart)
{
    Messages m;
    TfrmCrachaNovo w(sessao);
    w.Abrir(0, 0);
    EXPECT_EQ(Controle<QLabel>(w, "lbTituloVista")->text(), QString::fromUtf8("Novo Crachá"));
    EXPECT_FALSE(Controle<TWComboBox>(w, "edFuncionario")->isHidden());
    // Only Carla has no badge.
    EXPECT_TRUE(Controle<TWCheckBox>(w, "cbExibirApenasSem")->isChecked());
    EXPECT_EQ(Controle<TWComboBox>(w, "edFuncionario")->itemsValues(), QStringList{"1003"});
    QTest::mouseClick(Controle<TWCheckBox>(w, "cbExibirApenasSem"), Qt::LeftButton);
    EXPECT_EQ(Controle<TWComboBox>(w, "edFuncionario")->itemsValues(), (QStringList{"1001", "1002", "1003"}));
    Controle<TWEdit>(w, "edNumero")->setText(QStringLiteral("900"));
    Controle<TWComboDate>(w, "edDataInicial")->setDate(QDate(2019, 1, 10));
    ok(w);
    ASSERT_EQ(m.texts.size(), 1);
    EXPECT_TRUE(m.texts[0].contains(QString::fromUtf8("Funcionário"))) << m.texts[0].toStdString();
    Controle<TWComboBox>(w, "edFuncionario")->pickItem(2);
    Controle<TWComboDate>(w, "edDataFinal")->setDate(QDate(2019, 1, 9));
    ok(w);
    ASSERT_EQ(m.texts.size(), 2);
    EXPECT_EQ(m.texts[1], QString::fromUtf8("A data de término do crachá é anterior à data de início."));
    EXPECT_EQ(badge(900).rowCount(), 0);
    Controle<TWComboDate>(w, "edDataFinal")->setDate(QDate());
    ok(w);
    ASSERT_EQ(badge(900).rowCount(), 1);
    EXPECT_EQ(badge(900).value(0, 0).toInt(), 1003);
    w.done(QDialog::Accepted);
    TfrmCrachaNovo again(sessao);
    EXPECT_FALSE(Controle<TWCheckBox>(again, "cbExibirApenasSem")->isChecked());  // kept in the settings
}

TEST_F(Badges, ListShowsTheDepartmentsBadgesOrItsEmployeesWithout)
{
    db().exec(QStringLiteral("INSERT INTO dbo.crachas (cra_func, cra_numero, cra_datainicial, cra_numero_hexa) VALUES "
                             "(1002, 6699, '2019-01-05', 1)"));
    std::unique_ptr<TWListWindow> janela(NovaListaCrachas(sessao));
    TWListWindow& w = *janela;
    w.CarregarLista();
    auto rows = [&] {
        QStringList out;
        for (int r = w.Grid()->FixedRows(); r < w.Grid()->RowCount(); ++r)
            if (w.Grid()->RowKind(r) != TWRowKind::Data)
                out << QStringLiteral("# ") + w.Grid()->Cells(0, r).trimmed();
            else if (!w.Grid()->Cells(craFunc, r).trimmed().isEmpty())
                out << w.Grid()->Cells(1, r).trimmed() + QLatin1Char(' ') + w.Grid()->Cells(2, r).trimmed();
        return out;
    };
    EXPECT_EQ(rows(), (QStringList{"# Empresa", "Ana Teste 501", "Bruno Teste 502", "Bruno Teste 1A2B"}));
    w.Command("acExibir")->trigger();
    EXPECT_EQ(w.Command("acExibir")->text(), QString::fromUtf8("Exibir Funcionários com Crachá"));
    EXPECT_EQ(rows(), (QStringList{"# Filial", "Carla Filial Sem Cracha"}));
    w.Command("acExibir")->trigger();
    EXPECT_EQ(w.Command("acExibir")->text(), QString::fromUtf8("Exibir Funcionários sem Crachá"));
    w.Command("acNaoAgrupar")->trigger();
    emit w.Grid()->horizontalHeader()->sectionClicked(craNumero);
    EXPECT_EQ(rows(), (QStringList{"Ana Teste 501", "Bruno Teste 502", "Bruno Teste 1A2B"}));

    // A department-bound user sees only his subtree.
    TWLogin login;
    login.DepartmentId = 1001;
    sessao.LoginUsuario = &login;
    std::unique_ptr<TWListWindow> subJanela(NovaListaCrachas(sessao));
    TWListWindow& sub = *subJanela;
    EXPECT_TRUE(sub.Command("acNaoAgrupar")->isChecked());  // kept in the settings
    sub.CarregarLista();
    EXPECT_EQ(sub.Grid()->RowCount() - sub.Grid()->FixedRows() <= 1, true);
    sub.Command("acExibir")->trigger();
    EXPECT_EQ(sub.Grid()->Cells(1, sub.Grid()->FixedRows()).trimmed(), "Carla Filial");
    sessao.LoginUsuario = nullptr;

    // Deleting needs the badge right and takes the selected badges.
    login.DepartmentId = 0;
    login.IsAdmin = true;
    sessao.LoginUsuario = &login;
    std::unique_ptr<TWListWindow> comLogin(NovaListaCrachas(sessao));
    comLogin->CarregarLista();
    const int hexa = db().scalar(QStringLiteral("SELECT cra_ind FROM dbo.crachas WHERE cra_numero = 6699")).toInt();
    comLogin->Grid()->SelectRowByKey(craCracha, hexa);
    Messages m;
    comLogin->Command("acExcluir")->trigger();
    EXPECT_EQ(m.texts, QStringList{"Excluir o registro selecionado?"});
    EXPECT_EQ(badge(6699).rowCount(), 0);
    sessao.LoginUsuario = nullptr;
}

// Two windows showing the badges: one deleted from a list leaves the other list and the employee's
// window; the list's commands are the list base's (its right on Delete, New and Properties).
TEST_F(Badges, ADeleteInOneListLeavesEveryOtherWindowOfTheBadges)
{
    TWLogin login;
    login.IsAdmin = true;
    sessao.LoginUsuario = &login;
    sessao.Ap2 = QDate(2019, 1, 31);
    std::unique_ptr<TWListWindow> a(NovaListaCrachas(sessao)), b(NovaListaCrachas(sessao));
    TfrmPropFuncionario ana(sessao);
    ana.Abrir({1001});
    ana.CarregarCrachas();
    a->CarregarLista();
    b->CarregarLista();
    auto numeros = [](TWStringGrid* g, int col) {
        QStringList out;
        for (int r = g->FixedRows(); r < g->RowCount(); ++r)
            if (g->RowKind(r) == TWRowKind::Data && !g->Cells(col, r).trimmed().isEmpty())
                out << g->Cells(col, r).trimmed();
        return out;
    };
    EXPECT_EQ(numeros(b->Grid(), craNumero), (QStringList{"501", "502"}));
    EXPECT_EQ(numeros(Controle<TWStringGrid>(ana, "sgCrachas"), 0), QStringList{"501"});
    a->Grid()->SelectRowByKey(craCracha, badge(501).value(0, 3).toInt());
    QAction* excluir = nullptr;
    for (QAction* x : a->PopupMenu()->actions())
        if (x->text() == QLatin1String("Excluir"))
            excluir = x;
    ASSERT_NE(excluir, nullptr);
    {
        Messages m;
        excluir->trigger();
        EXPECT_EQ(m.texts, QStringList{"Excluir o registro selecionado?"});
    }
    EXPECT_EQ(badge(501).rowCount(), 0);
    EXPECT_EQ(numeros(a->Grid(), craNumero), QStringList{"502"});
    EXPECT_EQ(numeros(b->Grid(), craNumero), QStringList{"502"}) << "the other list still shows the badge";
    EXPECT_TRUE(numeros(Controle<TWStringGrid>(ana, "sgCrachas"), 0).isEmpty()) << "the employee window too";

    // the right of the badges guards the list's commands
    login.IsAdmin = false;
    QStringList recusas;
    login.OnAccessRefused = [&recusas](const QString& t) { recusas << t; };
    b->Grid()->SelectRowByKey(craCracha, badge(502).value(0, 3).toInt());
    b->UpdateActions();
    for (QAction* x : {b->Command("acNovo"), b->Command("acPropriedades"), b->Command("acExcluir")}) {
        ASSERT_NE(x, nullptr);
        SCOPED_TRACE(x->text().toStdString());
        EXPECT_TRUE(x->isEnabled());
        recusas.clear();
        sessao.Abertos.clear();
        EXPECT_THROW(x->trigger(), WAbort);
        EXPECT_EQ(recusas, QStringList{login.RefusalText(Direito::EditarCrachas)});
        EXPECT_TRUE(sessao.Abertos.isEmpty());
    }
    EXPECT_EQ(badge(502).rowCount(), 1);
    db().exec(QStringLiteral("INSERT INTO dbo.crachas (cra_func, cra_numero, cra_datainicial) VALUES (1001, 501, "
                             "'2018-01-01')"));
    sessao.LoginUsuario = nullptr;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
