// The employee register on the small company of fixture.sql: one Registro row by the first save or
// the first photo, the coded combos, the history grids and their dialogs (a blank accident cause,
// an open leave, vacations for several employees in one go), and photos checked before storing.
#include "WindowTestSupport.h"
#include "ControlsTestSupport.h"
#include "TWButtonsDialog.h"
#include "TWCheckBox.h"
#include "TWComboBox.h"
#include "TWComboDate.h"
#include "TWEdit.h"
#include "TWFormTable.h"
#include "TWMemo.h"
#include "TWStringGrid.h"
#include "TestDatabase.h"
#include "TestSessao.h"
#include "TWNotificador.h"
#include "TfrmRegistro.h"
#include "TfrmRegistroEdicoes.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>
#include <QLabel>

using testui::Controle;

namespace {

using testui::Messages;

// Fixture for the tests of the employee register. GoogleTest builds a fresh object for each test,
// so the temporary folder, the session and the list of notified keys start anew each time, while
// the tables are put in order by SetUp. The tests drive the real windows through their named
// controls and then read the tables with SQL, so both the screen and the stored row are checked.
class Register : public testdb::DbSuite {
protected:
    void SetUp() override
    {
        // The base set-up comes first because every step below works through db().
        DbSuite::SetUp();
        // Carla (1003) is added only when the fixture load returns true; the photo test and the
        // vacation list count on her next to Ana (1001) and Bruno (1002).
        if (testui::LoadCompanyFixture(db()))
            db().exec(QStringLiteral(
                "INSERT INTO dbo.funcionarios (func_ind, func_empresa, func_nome, func_dt_adm, func_pwd) VALUES "
                "(1003, 1000, 'Carla Teste', '2018-01-01', '')"));
        // The tests compare absolute row counts, so these four tables must start empty.
        // dbo.alteracoes is not among them; the test that uses it clears it itself.
        db().exec(QStringLiteral("DELETE FROM dbo.registro; DELETE FROM dbo.ferias; DELETE FROM dbo.afastamentos; "
                                 "DELETE FROM dbo.acidentes"));
        sessao.Conn = &db();
        sessao.Grupo = 1000;
        // ctx is the context object of the connection, so the lambda, which captures this, is
        // disconnected when the fixture's ctx is destroyed.
        QObject::connect(&sessao.Notificador(), &TWNotificador::alterado, &ctx,
                         [this](const QString& tabela, const QVariant& chave) {
                             // Changes to other tables are ignored; for dbo.registro the key
                             // recorded is the employee number, as the expected 1002 below shows.
                             if (tabela == QLatin1String("dbo.registro"))
                                 fotos << chave.toInt();
                         });
    }
    int count(const char* sql) { return db().scalar(QString::fromUtf8(sql)).toInt(); }
    // Returns the trimmed cells of one column from top to bottom, leaving out the fixed rows.
    // Comparing the whole list therefore checks the number of rows and their order as well as the
    // texts.
    QStringList column(TWStringGrid* g, int col)
    {
        QStringList out;
        for (int r = g->FixedRows(); r < g->RowCount(); ++r)
            out << g->Cells(col, r).trimmed();
        return out;
    }
    // Writes a plain 40 x 30 picture into the temporary folder and returns its path. The format
    // also gives the extension, so "PNG" makes foto.png and "JPEG" makes foto.jpeg; a second call
    // with the same format overwrites the file.
    QString image(const char* format)
    {
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(Qt::darkCyan);
        const QString f = dir.filePath(QStringLiteral("foto.") + QString::fromLatin1(format).toLower());
        EXPECT_TRUE(img.save(f, format));
        return f;
    }

    QTemporaryDir dir;
    TTestSessao sessao;
    QObject ctx;
    QList<int> fotos;
};

TEST_F(Register, OneRowByTheFirstSaveOrTheFirstPhotoNeverTwo)
{
    {
        // The inner scope destroys this window before the row is read back, so the values seen
        // later in a new window come from the database and not from controls still filled in.
        TfrmRegistro w(sessao);
        w.Abrir(1001);
        EXPECT_EQ(Controle<QLabel>(w, "lbNomeFuncionario")->text(), "Ana Teste");
        EXPECT_EQ(Controle<QLabel>(w, "lbCargoFuncionario")->text(), QString::fromUtf8("Cargo não definido"));
        Controle<TWEdit>(w, "edCidade")->setText(QStringLiteral("Campinas"));
        // pickItem takes a position in the list, while the table stores a code: items 1, 3 and 1
        // of the three combos end up as F, C and 1, which is the "FC1" expected below.
        Controle<TWComboBox>(w, "edSexo")->pickItem(1);
        Controle<TWComboBox>(w, "edEstCivil")->pickItem(3);
        Controle<TWComboBox>(w, "edInstrucao")->pickItem(1);
        w.buttons()->btOk()->click();
        Controle<TWMemo>(w, "edObs")->setPlainText(QStringLiteral("Segunda gravação"));
        // The second save from the same window has to update the row that the first one inserted.
        w.buttons()->btOk()->click();
    }
    EXPECT_EQ(count("SELECT count(*) FROM dbo.registro WHERE reg_func = 1001"), 1);
    // No WHERE is needed, as Ana's is the only row at this point. In SQL a NULL in any part makes
    // the whole concatenation NULL, so one missing code fails the comparison.
    EXPECT_EQ(
        db().scalar(QStringLiteral(
                        "SELECT reg_sexo || reg_est_civil || reg_instrucao || rtrim(reg_dom_cidade) FROM dbo.registro"))
            .toString(),
        "FC1Campinas");
    TfrmRegistro again(sessao);
    again.Abrir(1001);
    // value() gives the stored code and text() the description shown for it, so both directions of
    // the coded combo are covered.
    EXPECT_EQ(Controle<TWComboBox>(again, "edSexo")->value(), "F");
    EXPECT_EQ(Controle<TWComboBox>(again, "edSexo")->text(), "Feminino");
    EXPECT_EQ(Controle<TWEdit>(again, "edCidade")->text(), "Campinas");

    // A photo first, then a save: still one row for Bruno.
    TfrmRegistro w(sessao);
    w.Abrir(1002);
    // The source is a PNG, whose first bytes are 89 50, so finding FF D8, the JPEG start marker,
    // in the stored photo proves a conversion.
    ASSERT_TRUE(w.ArmazenarFoto(image("PNG")));
    // The exact list also shows that Ana's two saves above announced no change of dbo.registro;
    // just the photo did, once.
    EXPECT_EQ(fotos, QList<int>{1002});
    EXPECT_FALSE(Controle<QLabel>(w, "imFoto")->pixmap().isNull());
    Controle<TWEdit>(w, "edCidade")->setText(QStringLiteral("Sorocaba"));
    w.buttons()->btOk()->click();
    // The save after the photo must find the row the photo created and fill in the city there.
    EXPECT_EQ(count("SELECT count(*) FROM dbo.registro WHERE reg_func = 1002"), 1);
    // Stored as JPEG, whatever the file was.
    EXPECT_EQ(
        db().scalar(QStringLiteral(
                        "SELECT substr(reg_foto, 1, 2) = '\\xffd8'::bytea FROM dbo.registro WHERE reg_func = 1002"))
            .toInt(),
        1);
}

TEST_F(Register, PhotosAreCheckedBeforeAnythingIsStored)
{
    TfrmRegistro w(sessao);
    w.Abrir(1003);
    // The name ends in .jpg but the content is text, so a check of the extension alone would let
    // it through.
    QFile text(dir.filePath(QStringLiteral("nota.jpg")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("isto não é uma foto");
    // Closing flushes the text to disk before the window opens the file by name.
    text.close();
    {
        Messages m;
        EXPECT_FALSE(w.ArmazenarFoto(text.fileName()));
        EXPECT_EQ(m.texts, QStringList{QString::fromUtf8("Não há suporte para o tipo de arquivo")});
    }
    // A refused photo must not leave an empty register row behind.
    EXPECT_EQ(count("SELECT count(*) FROM dbo.registro WHERE reg_func = 1003"), 0);
    // Two files dropped at once change nothing; one is taken.
    const QString foto = image("JPEG");
    // The same good file is given twice, so the refusal can come only from the number of files;
    // alone it is accepted two lines below.
    EXPECT_FALSE(w.ReceberArquivos({QUrl::fromLocalFile(foto), QUrl::fromLocalFile(foto)}));
    EXPECT_EQ(count("SELECT count(*) FROM dbo.registro WHERE reg_func = 1003"), 0);
    EXPECT_TRUE(w.ReceberArquivos({QUrl::fromLocalFile(foto)}));
    EXPECT_EQ(count("SELECT count(*) FROM dbo.registro WHERE reg_func = 1003 AND reg_foto IS NOT NULL"), 1);
    Messages m;
    w.ApagarFoto();
    EXPECT_EQ(m.texts, QStringList{QString::fromUtf8("Excluir a foto do funcionário Carla Teste?")});
    // Deleting the photo sets reg_foto to NULL and keeps the row, which may hold the employee's
    // other data.
    EXPECT_EQ(count("SELECT count(*) FROM dbo.registro WHERE reg_func = 1003 AND reg_foto IS NULL"), 1);
    EXPECT_TRUE(Controle<QLabel>(w, "imFoto")->pixmap().isNull());
}

TEST_F(Register, HistoryDialogsAndGrids)
{
    // Counts the calls of AoSalvar, which is set on the accident dialog alone. The final value of
    // 1 means that the refused save did not call it and the accepted one did.
    int salvos = 0;
    // A blank cause is asked for before the database refuses it.
    {
        Messages m;
        TfrmAcidenteEdicao d(sessao);
        d.AoSalvar = [&] { ++salvos; };
        // Key 0 opens the dialog for a new row of the given employee, and the title is then the
        // name of the view; with an existing key it is the employee's name, as checked further
        // down.
        d.Abrir(0, 1001);
        EXPECT_EQ(Controle<QLabel>(d, "lbTituloVista")->text(), "Acidentes no Trabalho");
        Controle<TWComboDate>(d, "edData")->setDate(QDate(2019, 1, 8));
        d.buttons()->btOk()->click();
        // ASSERT rather than EXPECT, because the next line reads the first message.
        ASSERT_EQ(m.texts.size(), 1);
        EXPECT_TRUE(m.texts[0].contains(QStringLiteral("Causa"))) << m.texts[0].toStdString();
        EXPECT_EQ(count("SELECT count(*) FROM dbo.acidentes"), 0);
        // The same dialog goes on after the refusal: the date already entered stays, and filling
        // in the cause is enough to save.
        Controle<TWEdit>(d, "edCausa")->setText(QStringLiteral("Corte na mão"));
        d.buttons()->btOk()->click();
        EXPECT_EQ(count("SELECT count(*) FROM dbo.acidentes WHERE aci_func = 1001"), 1);
    }
    // Two leaves, one still open; newest first.
    for (const auto& [ini, fim] :
         {std::pair{QDate(2018, 3, 1), QDate(2018, 3, 10)}, std::pair{QDate(2019, 1, 14), QDate()}}) {
        TfrmAfastamentoEdicao d(sessao);
        d.Abrir(0, 1001);
        Controle<TWComboDate>(d, "edData1")->setDate(ini);
        // For the second leave fim is a null QDate, which is stored as NULL; the query for the
        // open leave below relies on that.
        Controle<TWComboDate>(d, "edData2")->setDate(fim);
        Controle<TWEdit>(d, "edEspelho")->setText(QStringLiteral("AFASTADO"));
        // The year goes into the description so that the grid's order can be read from it. The
        // older leave is saved first, so "Licença 2019" on top cannot be mere insertion order.
        Controle<TWEdit>(d, "edSistema")->setText(QStringLiteral("Licença ") + ini.toString(QStringLiteral("yyyy")));
        d.buttons()->btOk()->click();
    }
    // Vacations for three employees at once: three rows alike; an acquisitive one for Ana alone.
    {
        TfrmFeriasEdicao d(sessao);
        // One dialog serves a list of employees, and a single OK writes one row for each of them.
        d.AbrirLista({1001, 1002, 1003}, QStringLiteral("3 funcionários selecionados"));
        Controle<TWComboDate>(d, "edData1")->setDate(QDate(2019, 2, 1));
        Controle<TWComboDate>(d, "edData2")->setDate(QDate(2019, 2, 20));
        Controle<TWEdit>(d, "edEspelho")->setText(QStringLiteral("FERIAS"));
        Controle<TWEdit>(d, "edSistema")->setText(QStringLiteral("Férias 2019"));
        d.buttons()->btOk()->click();
        TfrmFeriasEdicao a(sessao);
        a.Abrir(0, 1001);
        // Without this click the vacation is saved with type C, as the three rows above are; the
        // acquisitive one must appear in sgFeriasA instead.
        Controle<TWRadioButton>(a, "rbAquisitivo")->click();
        Controle<TWComboDate>(a, "edData1")->setDate(QDate(2018, 1, 1));
        Controle<TWComboDate>(a, "edData2")->setDate(QDate(2018, 12, 31));
        Controle<TWEdit>(a, "edEspelho")->setText(QStringLiteral("AQUISITIVO"));
        Controle<TWEdit>(a, "edSistema")->setText(QStringLiteral("Período 2018"));
        a.buttons()->btOk()->click();
    }
    EXPECT_EQ(count("SELECT count(*) FROM dbo.ferias WHERE fer_tipo = 'C' AND fer_data1 = '2019-02-01' AND "
                    "fer_descricao_sistema = 'Férias 2019'"),
              3);
    // Three rows and three distinct employees together mean exactly one row each.
    EXPECT_EQ(count("SELECT count(DISTINCT fer_func) FROM dbo.ferias WHERE fer_tipo = 'C'"), 3);

    TfrmRegistro w(sessao);
    w.Abrir(1001);
    EXPECT_EQ(column(Controle<TWStringGrid>(w, "sgAcidentes"), 2), QStringList{QString::fromUtf8("Corte na mão")});
    EXPECT_EQ(column(Controle<TWStringGrid>(w, "sgAfastamentos"), 2),
              (QStringList{QString::fromUtf8("Licença 2019"), QString::fromUtf8("Licença 2018")}));
    // The open leave shows a blank end date and still sorts first.
    EXPECT_EQ(column(Controle<TWStringGrid>(w, "sgAfastamentos"), 1), (QStringList{"", "10/03/2018"}));
    EXPECT_EQ(column(Controle<TWStringGrid>(w, "sgFeriasC"), 2), QStringList{QString::fromUtf8("Férias 2019")});
    EXPECT_EQ(column(Controle<TWStringGrid>(w, "sgFeriasA"), 2), QStringList{QString::fromUtf8("Período 2018")});

    // Editing a row shows the employee and keeps him.
    const int afa = db().scalar(QStringLiteral("SELECT afa_ind FROM dbo.afastamentos WHERE afa_data2 IS NULL")).toInt();
    TfrmAfastamentoEdicao d(sessao);
    // The employee is passed as 0 here, so the dialog must take him from the row itself; the check
    // on afa_func = 1001 after the save proves he was not overwritten.
    d.Abrir(afa, 0);
    EXPECT_EQ(Controle<QLabel>(d, "lbTituloVista")->text(), "Ana Teste");
    // The register w stays open with its grids already filled, so the new end date can reach it
    // only by a refresh after this save.
    Controle<TWComboDate>(d, "edData2")->pickDate(QDate(2019, 1, 18));
    d.buttons()->btOk()->click();
    EXPECT_EQ(count("SELECT count(*) FROM dbo.afastamentos WHERE afa_func = 1001 AND afa_data2 = '2019-01-18'"), 1);
    EXPECT_EQ(salvos, 1);
    // the open register shows the saved row
    EXPECT_EQ(column(Controle<TWStringGrid>(w, "sgAfastamentos"), 1), (QStringList{"18/01/2019", "10/03/2018"}));
}

// Two register windows of one employee: a history row deleted in one leaves the other's grid, for
// every history grid.
TEST_F(Register, ADeleteInOneRegisterLeavesTheOtherWindow)
{
    // One row for each of the five grids: the two vacations differ in fer_tipo, so C feeds
    // sgFeriasC and A feeds sgFeriasA.
    db().exec(QStringLiteral(
        "DELETE FROM dbo.alteracoes;"
        "INSERT INTO dbo.alteracoes (alt_func, alt_data, alt_obs) VALUES (1001, '2019-01-02', 'Promoção');"
        "INSERT INTO dbo.acidentes (aci_func, aci_data, aci_causa) VALUES (1001, '2019-01-08', 'Corte');"
        "INSERT INTO dbo.ferias (fer_func, fer_tipo, fer_data1, fer_data2, fer_descricao_espelho, "
        "fer_descricao_sistema) VALUES (1001, 'C', '2019-02-01', '2019-02-20', 'FERIAS', 'Férias'), "
        "(1001, 'A', '2018-01-01', '2018-12-31', 'AQUISITIVO', 'Período');"
        "INSERT INTO dbo.afastamentos (afa_func, afa_data1, afa_descricao_espelho, afa_descricao_sistema) VALUES "
        "(1001, '2019-01-14', 'AFASTADO', 'Licença')"));
    // the rows of a history grid: those with a key (the grid keeps a blank row when empty)
    auto linhas = [](TWStringGrid* g) {
        int n = 0;
        // A blank key cell converts to 0 and is not counted, so an emptied grid gives 0 even
        // though it still has a row.
        for (int r = g->FixedRows(); r < g->RowCount(); ++r)
            n += g->Cells(g->ColIndice, r).trimmed().toInt() > 0;
        return n;
    };
    // Both windows share one session, and with it the notifier through which a change in one can
    // reach the other.
    TfrmRegistro a(sessao), b(sessao);
    a.Abrir(1001);
    b.Abrir(1001);
    for (const char* grade : {"sgAlteracoes", "sgAcidentes", "sgFeriasC", "sgFeriasA", "sgAfastamentos"}) {
        SCOPED_TRACE(grade);
        ASSERT_EQ(linhas(Controle<TWStringGrid>(a, grade)), 1);
        ASSERT_EQ(linhas(Controle<TWStringGrid>(b, grade)), 1);
        auto* g = Controle<TWStringGrid>(a, grade);
        // The menu action works on the selected row, so the first data row is selected before it
        // is triggered.
        g->SelectRow(g->FixedRows());
        QAction* excluir = nullptr;
        // The action is looked up by its visible text in the grid's own menu; the ASSERT after the
        // loop stops the test before a null pointer is triggered.
        for (QAction* x : g->findChild<QMenu*>()->actions())
            if (x->text() == QLatin1String("Excluir"))
                excluir = x;
        ASSERT_NE(excluir, nullptr);
        // A new Messages for each grid, so the list holds just the one question asked for this
        // deletion.
        Messages m;
        excluir->trigger();
        EXPECT_EQ(m.texts, QStringList{"Excluir o registro selecionado?"});
        EXPECT_EQ(linhas(Controle<TWStringGrid>(a, grade)), 0);
        EXPECT_EQ(linhas(Controle<TWStringGrid>(b, grade)), 0) << "the other register still shows it";
    }
    // SetUp does not empty this table, so the test clears it on leaving; a failed ASSERT returns
    // before this point, which is why it is also cleared at the start.
    db().exec(QStringLiteral("DELETE FROM dbo.alteracoes"));
}

}  // namespace

int main(int argc, char** argv)
{
    // Qt needs the application object before any widget is created, so it is built ahead of the
    // tests and lives until they have all run.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
