// The punch-file layout window driven offscreen on the cluster: samples read as the positions are
// set, the selection assigned to a field, the exchange file both ways, the group's row saved on Ok
// and then read by the import (through the wizard), and the launcher's right.
#include "WindowTestSupport.h"
#include "Direitos.h"
#include "ImportSupport.h"
#include "TestSessao.h"
#include "Lancadores.h"
#include "TDM.h"
#include "TWLancadores.h"
#include "TWButtonsDialog.h"
#include "TWComboFile.h"
#include "TWEdit.h"
#include "TWFileDialogs.h"
#include "TWFormTable.h"
#include "TWLabel.h"
#include "TWLogin.h"
#include "TWRegistry.h"
#include "TWSpinEdit.h"
#include "TWWizard.h"
#include "TfrmConfigMarcacoes.h"
#include "TfrmImportacaoMarcacoes.h"
#include "TfrmPrincipal.h"
#include "WDialogs.h"
#include "WErrors.h"
#include "SelecaoAtual.h"
#include "WorkingContext.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

using testui::Controle;

using namespace importtest;

namespace {

// The badge layout of the samples: badge 1-6, day 8-9, month 10-11, year 12-13, hour 15-16, minute 17-18.
const QByteArray kArquivo = "' rel\xF3gio 3\r\n"
                            "000501 160119 0800\r\n"
                            "000501 160119 1202\n"
                            "\r\n"
                            "000502 160119 0805\r\n";

using testui::Messages;

struct FileDialogs {
    QStringList titles;
    QStringList initialDirs;
    QString answer;
    TWFileDialogHook old;
    FileDialogs()
    {
        old = SetFileDialogHook([this](const TWFileDialogRequest& r) {
            titles << r.title;
            initialDirs << r.initialDir;
            return answer;
        });
    }
    ~FileDialogs() { SetFileDialogHook(old); }
};

using testui::SettingsFolder;

// Runs f on the layout window once its modal loop runs (a pass may pump events before it opens);
// a window f leaves open is cancelled so no test hangs.
class QuandoAbrir {
public:
    explicit QuandoAbrir(std::function<void(TfrmConfigMarcacoes&)> f) : m_f(std::move(f))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            for (QWidget* t : QApplication::topLevelWidgets())
                if (auto* w = qobject_cast<TfrmConfigMarcacoes*>(t); w && w->isVisible()) {
                    m_timer.stop();
                    ++vezes;
                    m_f(*w);
                    if (w->isVisible())
                        w->reject();
                    return;
                }
        });
        m_timer.start();
    }
    int vezes = 0;

private:
    std::function<void(TfrmConfigMarcacoes&)> m_f;
    QTimer m_timer;
};

// The user selects characters of the sample line and picks the field in the pop-up menu.
void atribuir(TfrmConfigMarcacoes& w, QAction* item, int inicio1, int tamanho)
{
    Controle<TWEdit>(w, "edLinha")->setSelection(inicio1 - 1, tamanho);
    item->trigger();
}

// The user types a number into a spin edit.
void digitar(TWSpinEdit* s, int v)
{
    s->editor()->selectAll();
    QTest::keyClicks(s, QString::number(v));
}

QString celula(TfrmConfigMarcacoes& w, int row, int col)
{
    return Controle<QTableView>(w, "sgAmostras")->model()->index(row, col).data().toString();
}

QString leitura(TfrmConfigMarcacoes& w, int row)
{
    QStringList out;
    for (int c = 1; c < Controle<QTableView>(w, "sgAmostras")->model()->columnCount(); ++c)
        out << celula(w, row, c);
    return out.join(QLatin1Char('|'));
}

void layoutCracha(TfrmConfigMarcacoes& w)
{
    atribuir(w, Controle<QAction>(w, "menuCra"), 1, 6);
    atribuir(w, Controle<QAction>(w, "menuDia"), 8, 2);
    atribuir(w, Controle<QAction>(w, "menuMes"), 10, 2);
    atribuir(w, Controle<QAction>(w, "menuAno"), 12, 2);
    atribuir(w, Controle<QAction>(w, "menuHor"), 15, 2);
    atribuir(w, Controle<QAction>(w, "menuMin"), 17, 2);
}

}  // namespace

class LayoutWindow : public ImportSuite {
protected:
    void SetUp() override
    {
        ImportSuite::SetUp();
        db().exec(QStringLiteral("DELETE FROM dbo.configponto"));
    }
    QList<QVariant> linhaConfig()
    {
        const PgResult r = db().exec(QStringLiteral(
            "SELECT cfgp_grupo, cfgp_icracha, cfgp_tcracha, cfgp_ipis, cfgp_tpis, cfgp_idia, cfgp_tdia, cfgp_imes, "
            "cfgp_tmes, cfgp_iano, cfgp_tano, cfgp_ihora, cfgp_thora, cfgp_iminuto, cfgp_tminuto, "
            "rtrim(cfgp_numero_fabricacao_rep) FROM dbo.configponto"));
        QList<QVariant> out;
        for (int c = 0; r.rowCount() == 1 && c < 16; ++c)
            out << r.value(0, c).toVariant();
        return out;
    }
    TTestSessao sessao;
};

TEST_F(LayoutWindow, SamplesReadAsThePositionsAreSet)
{
    Messages m;
    const QString path = writeFile(QStringLiteral("a.txt"), kArquivo + "XXXXXX 310219 2461\r\n" + QByteArray(130, 'x'));
    TfrmConfigMarcacoes w(db(), Group, nullptr);
    w.SetIndice(0);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Marcações"));
    EXPECT_EQ(Controle<QLabel>(w, "lbTituloVista")->text(), QStringLiteral("Configuração Importação de Marcações"));
    // nothing loaded: the arrows do nothing and raise nothing
    QTest::keyClick(Controle<TWEdit>(w, "edLinha"), Qt::Key_Down);
    EXPECT_EQ(w.LinhaAtual(), -1);

    w.CarregarArquivo(path);
    ASSERT_EQ(w.Amostras().size(), 7);  // the import's reader: Windows-1252, CR LF and LF, the blank line kept
    EXPECT_EQ(w.Amostras()[0], QStringLiteral("' relógio 3"));
    EXPECT_EQ(w.LinhaAtual(), 0);
    EXPECT_EQ(Controle<QLabel>(w, "lbIni")->text(), QStringLiteral("-"));
    EXPECT_EQ(Controle<QLabel>(w, "lbTam")->text(), QStringLiteral("-"));
    QTest::keyClick(Controle<TWEdit>(w, "edLinha"), Qt::Key_Down);
    EXPECT_EQ(Controle<TWEdit>(w, "edLinha")->text(), QStringLiteral("000501 160119 0800"));
    // no layout yet: the line says what the import's first-line check would say
    EXPECT_EQ(Controle<QLabel>(w, "lbVerificacao")->text(),
              QStringLiteral("CRACHÁ OU PIS CONFIGURADO INCORRETAMENTE\nMARCAÇÃO CONFIGURADA INCORRETAMENTE"));

    // the selection shows as start and length, and a pop-up item makes it the field
    Controle<TWEdit>(w, "edLinha")->setSelection(0, 6);
    EXPECT_EQ(Controle<QLabel>(w, "lbIni")->text(), QStringLiteral("1"));
    EXPECT_EQ(Controle<QLabel>(w, "lbTam")->text(), QStringLiteral("6"));
    Controle<QAction>(w, "menuCra")->trigger();
    EXPECT_EQ(Controle<TWSpinEdit>(w, "edCraP")->position(), 1);
    EXPECT_EQ(Controle<TWSpinEdit>(w, "edCraT")->position(), 6);
    EXPECT_TRUE(Controle<TWSpinEdit>(w, "edCraP")->changedByUser() &&
                Controle<TWSpinEdit>(w, "edCraT")->changedByUser());
    EXPECT_EQ(Controle<QLineEdit>(w, "edCraExe")->text(), QStringLiteral("000501"));
    EXPECT_EQ(Controle<QLabel>(w, "lbVerificacao")->text(), QStringLiteral("MARCAÇÃO CONFIGURADA INCORRETAMENTE"));

    // the rest: day from the menu, the others typed; the examples follow each change
    atribuir(w, Controle<QAction>(w, "menuDia"), 8, 2);
    const std::tuple<TWSpinEdit*, TWSpinEdit*, int, int, QLineEdit*, QString> typed[] = {
        {Controle<TWSpinEdit>(w, "edMesP"), Controle<TWSpinEdit>(w, "edMesT"), 10, 2,
         Controle<QLineEdit>(w, "edMesExe"), "01"},
        {Controle<TWSpinEdit>(w, "edAnoP"), Controle<TWSpinEdit>(w, "edAnoT"), 12, 2,
         Controle<QLineEdit>(w, "edAnoExe"), "19"},
        {Controle<TWSpinEdit>(w, "edHorP"), Controle<TWSpinEdit>(w, "edHorT"), 15, 2,
         Controle<QLineEdit>(w, "edHorExe"), "08"},
        {Controle<TWSpinEdit>(w, "edMinP"), Controle<TWSpinEdit>(w, "edMinT"), 17, 2,
         Controle<QLineEdit>(w, "edMinExe"), "00"},
    };
    for (const auto& [p, t, ini, tam, exe, exemplo] : typed) {
        digitar(p, ini);
        EXPECT_EQ(exe->text(), QString()) << "no example while the length is 0";
        digitar(t, tam);
        EXPECT_EQ(exe->text(), exemplo);
        EXPECT_TRUE(p->changedByUser() && t->changedByUser());
    }
    EXPECT_EQ(Controle<QLineEdit>(w, "edDiaExe")->text(), QStringLiteral("16"));
    EXPECT_EQ(Controle<QLineEdit>(w, "edPisExe")->text(), QString());
    EXPECT_EQ(Controle<QLabel>(w, "lbVerificacao")->text(), QString());

    // what the import reads from every line: badge, PIS, day, month, year (two digits: 2000s), hour, minute
    EXPECT_EQ(leitura(w, 0), QStringLiteral("|||||||Linha ignorada (vazia ou comentário)"));
    EXPECT_EQ(leitura(w, 1), QStringLiteral("501||16|01|2019|08|00|OK"));
    EXPECT_EQ(leitura(w, 2), QStringLiteral("501||16|01|2019|12|02|OK"));
    EXPECT_EQ(leitura(w, 3), QStringLiteral("|||||||Linha ignorada (vazia ou comentário)"));
    EXPECT_EQ(leitura(w, 5), QStringLiteral("||31|02|2019|24|61|CRACHÁ OU PIS CONFIGURADO INCORRETAMENTE / "
                                            "MARCAÇÃO CONFIGURADA INCORRETAMENTE"));

    // Down keeps the selection on the next line (the minute field), Up stops at the first line
    Controle<TWEdit>(w, "edLinha")->setSelection(16, 2);
    QTest::keyClick(Controle<TWEdit>(w, "edLinha"), Qt::Key_Down);
    EXPECT_EQ(w.LinhaAtual(), 2);
    EXPECT_EQ(Controle<TWEdit>(w, "edLinha")->selectedText(), QStringLiteral("02"));
    EXPECT_EQ(Controle<QLineEdit>(w, "edMinExe")->text(), QStringLiteral("02"));
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(Controle<TWEdit>(w, "edLinha"), Qt::Key_Up);
    EXPECT_EQ(w.LinhaAtual(), 0);
    for (int i = 0; i < 10; ++i)
        QTest::keyClick(Controle<TWEdit>(w, "edLinha"), Qt::Key_Down);
    EXPECT_EQ(w.LinhaAtual(), 6);
    // a click on the preview makes its line current
    w.show();
    Controle<QTableView>(w, "sgAmostras")->scrollTo(Controle<QTableView>(w, "sgAmostras")->model()->index(4, 1));
    const QRect cell =
        Controle<QTableView>(w, "sgAmostras")->visualRect(Controle<QTableView>(w, "sgAmostras")->model()->index(4, 1));
    QTest::mouseClick(Controle<QTableView>(w, "sgAmostras")->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(w.LinhaAtual(), 4);
    EXPECT_EQ(Controle<QLineEdit>(w, "edCraExe")->text(), QStringLiteral("000502"));

    // a field past position 100 cannot be held by the spin edits: refused, nothing changed
    w.setLinhaAtual(6);
    atribuir(w, Controle<QAction>(w, "menuMin"), 106, 3);
    ASSERT_EQ(m.texts.size(), 1);
    EXPECT_EQ(m.texts[0],
              QStringLiteral("A seleção começa na posição 106 e tem 3 caracteres. Um campo deve começar até "
                             "a posição 100 e ter no máximo 100 caracteres."));
    EXPECT_EQ(Controle<TWSpinEdit>(w, "edMinP")->position(), 17);
    EXPECT_EQ(Controle<TWSpinEdit>(w, "edMinT")->position(), 2);
}

TEST_F(LayoutWindow, OkFromTheWizardStoresTheLayoutAndTheImportReadsIt)
{
    Messages m;
    const QString path = writeFile(QStringLiteral("w.txt"), kArquivo);
    sessao.Conn = &db();
    sessao.Grupo = Group;
    sessao.Ap1 = Period1;
    sessao.Ap2 = Period2;
    // the layout window opens through its launcher, with the file
    TWLogin admin;
    admin.IsAdmin = true;
    sessao.LoginUsuario = &admin;
    sessao.UsarLancadores = true;
    SessaoAtual();  // every library's launchers registered
    QPointer<TfrmImportacaoMarcacoes> wiz = new TfrmImportacaoMarcacoes(sessao, TImportacaoOpcoes{});
    Controle<TWComboFile>(wiz, "edArquivo")->setFileName(path);
    Controle<QCheckBox>(wiz, "cbIsAfd")->setChecked(false);
    wiz->show();
    // the link of the first page opens the window with the chosen file as samples
    {
        QuandoAbrir olhar([](TfrmConfigMarcacoes& w) {
            EXPECT_EQ(w.Amostras().size(), 5);
            w.buttons()->btCancel()->click();
        });
        emit Controle<QLabel>(wiz, "lbConfiguracao")->linkActivated(QStringLiteral("#"));
        EXPECT_EQ(olhar.vezes, 1);
    }
    Controle<TWWizard>(wiz, "WWizard1")->btAvancar()->click();
    Controle<TWWizard>(wiz, "WWizard1")->btAvancar()->click();
    ASSERT_EQ(Controle<QStackedWidget>(wiz, "Notebook")->currentIndex(),
              2);  // the group has no layout: the first line does not read

    // Cancel in the layout window: nothing stored, the wizard stays on the check
    {
        QuandoAbrir cancelar([](TfrmConfigMarcacoes& w) {
            layoutCracha(w);
            w.buttons()->btCancel()->click();
        });
        Controle<TWWizard>(wiz, "WWizard1")->btAvancar()->click();
        EXPECT_EQ(cancelar.vezes, 1);
    }
    EXPECT_EQ(Controle<QStackedWidget>(wiz, "Notebook")->currentIndex(), 2);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM dbo.configponto")).toInt(), 0);

    QuandoAbrir ok([](TfrmConfigMarcacoes& w) {
        EXPECT_EQ(w.Amostras().size(), 5);  // the wizard's file is the samples
        QTest::keyClick(Controle<TWEdit>(w, "edLinha"), Qt::Key_Down);
        layoutCracha(w);
        QTest::keyClicks(Controle<TWEdit>(w, "edNumeroRep"), QStringLiteral("00004003650000001"));
        w.buttons()->btOk()->click();
    });
    Controle<TWWizard>(wiz, "WWizard1")->btAvancar()->click();
    EXPECT_EQ(ok.vezes, 1);
    EXPECT_EQ(m.texts.count(QStringLiteral("O arquivo de importação não está devidamente configurado.\n\nAbrir a "
                                           "janela de configuração agora?")),
              2);
    QStringList abertos;
    for (int i = 0; i < sessao.Abertos.size(); ++i)
        if (sessao.Abertos[i] == QLatin1String("AbrirConfigMarcacoes"))
            abertos << sessao.Argumentos[i].value(QStringLiteral("arquivo")).toString();
    EXPECT_EQ(abertos, (QStringList{path, path, path}));
    EXPECT_EQ(linhaConfig(), (QList<QVariant>{Group, 1, 6, 0, 0, 8, 2, 10, 2, 12, 2, 15, 2, 17, 2,
                                              QStringLiteral("00004003650000001")}));

    // the check reads the file in the saved layout and the import follows
    ASSERT_EQ(Controle<QStackedWidget>(wiz, "Notebook")->currentIndex(), 4);
    EXPECT_TRUE(Controle<QPlainTextEdit>(wiz, "edResultadoConclusao")
                    ->toPlainText()
                    .startsWith(ImportacaoTextos::ComoFicaram +
                                QStringLiteral("\nTOTAL DE MARCAÇÕES: 3\nTOTAL DE MARCAÇÕES VÁLIDAS: 3\n"
                                               "TOTAL DE MARCAÇÕES IGNORADAS: 0")))
        << Controle<QPlainTextEdit>(wiz, "edResultadoConclusao")->toPlainText().toStdString();
    EXPECT_EQ(count(QStringLiteral("mrc_cracha = 501 AND mrc_func = 1001")), 2);
    EXPECT_EQ(count(QStringLiteral("mrc_cracha = 502 AND mrc_func = 1002")), 1);
    wiz->close();
    expectInvariants();
}

TEST_F(LayoutWindow, ReopenedOnTheGroupsRowSavesOnlyWhatChanged)
{
    db().exec(QStringLiteral("INSERT INTO dbo.configponto (cfgp_grupo, cfgp_ipis, cfgp_tpis, cfgp_idia, cfgp_tdia, "
                             "cfgp_numero_fabricacao_rep) VALUES ($1, 1, 11, 13, 2, 'REP1')"),
              {Group});
    QuandoAbrir mudar([](TfrmConfigMarcacoes& w) {
        EXPECT_EQ(Controle<TWSpinEdit>(w, "edPisP")->position(), 1);
        EXPECT_EQ(Controle<TWSpinEdit>(w, "edPisT")->position(), 11);
        EXPECT_EQ(Controle<TWSpinEdit>(w, "edDiaP")->position(), 13);
        EXPECT_EQ(Controle<TWEdit>(w, "edNumeroRep")->text(), QStringLiteral("REP1"));
        EXPECT_TRUE(w.Amostras().isEmpty());
        digitar(Controle<TWSpinEdit>(w, "edHorP"), 20);
        // another client changes the day meanwhile: an unchanged control does not write it back
        Controle<TWFormTable>(w, "ftConfigPonto")
            ->Connection()
            ->exec(QStringLiteral("UPDATE dbo.configponto SET cfgp_idia = 14 WHERE cfgp_grupo = $1"), {Group});
        w.buttons()->btOk()->click();
    });
    EXPECT_TRUE(ExecutarConfigMarcacoes(db(), Group, nullptr));
    EXPECT_EQ(
        db().scalar(QStringLiteral("SELECT count(*) FROM dbo.configponto WHERE cfgp_grupo = $1"), {Group}).toInt(), 1);
    EXPECT_EQ(
        db().scalar(QStringLiteral("SELECT cfgp_ipis || '/' || cfgp_tpis || '/' || cfgp_idia || '/' || cfgp_ihora "
                                   "FROM dbo.configponto WHERE cfgp_grupo = $1"),
                    {Group})
            .toString(),
        QStringLiteral("1/11/14/20"));
}

// Two first saves of a group at once: the second one is told, and the first row stays alone.
TEST_F(LayoutWindow, SecondFirstSaveOfAGroupIsToldAndStoresNothing)
{
    testui::Messages box;
    bool aberta = false;
    QuandoAbrir salvar([&](TfrmConfigMarcacoes& w) {
        digitar(Controle<TWSpinEdit>(w, "edHorP"), 20);
        Controle<TWFormTable>(w, "ftConfigPonto")
            ->Connection()
            ->exec(QStringLiteral("INSERT INTO dbo.configponto (cfgp_grupo, cfgp_ihora) VALUES ($1, 5)"), {Group});
        w.buttons()->btOk()->click();
        aberta = w.isVisible();
    });
    EXPECT_FALSE(ExecutarConfigMarcacoes(db(), Group, nullptr));
    EXPECT_TRUE(aberta) << "the window closed on a failed save";
    EXPECT_EQ(box.texts,
              QStringList{QStringLiteral("A configuração de importação deste grupo acabou de ser gravada em outra "
                                         "estação. Feche esta janela e abra-a de novo para alterá-la.")});
    EXPECT_EQ(db().scalar(QStringLiteral(
                              "SELECT string_agg(cfgp_ihora::text, ',') FROM dbo.configponto WHERE cfgp_grupo = $1"),
                          {Group})
                  .toString(),
              QStringLiteral("5"));
}

TEST_F(LayoutWindow, ExchangeFileBothWays)
{
    SettingsFolder folder;
    TWRegistry reg(HorvaneRegistryRoot);
    Messages m;
    FileDialogs d;
    const QString ini = m_dir.filePath(QStringLiteral("layout.ini"));
    {
        TfrmConfigMarcacoes w(db(), Group, &reg);
        w.SetIndice(0);
        // samples from "Ler Arquivo de Marcações", starting in the last import folder
        reg.WriteValue(QStringLiteral("Apontamento"), QStringLiteral("Ultima pasta importacao"),
                       QStringLiteral("/nao/existe/"));
        d.answer = writeFile(QStringLiteral("s.txt"), kArquivo);
        emit Controle<TWLabel>(w, "WLabel1")->OnClick();
        EXPECT_EQ(d.titles.last(), QStringLiteral("Selecionar arquivo de marcações"));
        EXPECT_EQ(d.initialDirs.last(), QStringLiteral("/nao/existe/"));
        EXPECT_EQ(reg.ReadValue(QStringLiteral("Apontamento"), QStringLiteral("Ultima pasta importacao")),
                  m_dir.path() + "/");
        EXPECT_EQ(w.Amostras().size(), 5);
        w.setLinhaAtual(1);
        layoutCracha(w);
        digitar(Controle<TWSpinEdit>(w, "edPisP"), 23);
        digitar(Controle<TWSpinEdit>(w, "edPisT"), 11);
        d.answer = ini;
        emit Controle<TWLabel>(w, "btSalvar")->OnClick();
        EXPECT_EQ(d.titles.last(), QStringLiteral("Salvar Arquivo de Configuração"));
        EXPECT_EQ(reg.ReadValue(QStringLiteral("Opcoes"), QStringLiteral("Pasta arquivo config marcacoes")),
                  m_dir.path() + "/");
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM dbo.configponto")).toInt(), 0)
            << "the file is not the row";
    }
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("[Ponto Eletronico]\r\n"
                                      "Arquivo Posicao Inicial1=0\r\nArquivo Posicao Tamanho1=0\r\n"
                                      "Arquivo Posicao Inicial2=1\r\nArquivo Posicao Tamanho2=6\r\n"
                                      "Arquivo Posicao Inicial3=8\r\nArquivo Posicao Tamanho3=2\r\n"
                                      "Arquivo Posicao Inicial4=10\r\nArquivo Posicao Tamanho4=2\r\n"
                                      "Arquivo Posicao Inicial5=12\r\nArquivo Posicao Tamanho5=2\r\n"
                                      "Arquivo Posicao Inicial6=15\r\nArquivo Posicao Tamanho6=2\r\n"
                                      "Arquivo Posicao Inicial7=17\r\nArquivo Posicao Tamanho7=2\r\n"
                                      "Arquivo Posicao Inicial8=0\r\nArquivo Posicao Tamanho8=0\r\n"));

    TfrmConfigMarcacoes w(db(), Group, &reg);
    w.SetIndice(0);
    Controle<TWSpinEdit>(w, "edPisP")->setPosition(5);
    Controle<TWSpinEdit>(w, "edPisT")->setPosition(7);
    // a cancelled dialog changes nothing
    d.answer.clear();
    emit Controle<TWLabel>(w, "btLer")->OnClick();
    EXPECT_EQ(d.titles.last(), QStringLiteral("Ler Arquivo de Configuração"));
    EXPECT_EQ(Controle<TWSpinEdit>(w, "edCraP")->position(), 0);
    // a value the spin edits cannot hold refuses the whole file
    const QString grande =
        writeFile(QStringLiteral("grande.ini"),
                  "[ponto eletronico]\r\nArquivo Posicao Inicial2=1\r\nArquivo Posicao Inicial3 = 150\r\n");
    d.answer = grande;
    emit Controle<TWLabel>(w, "btLer")->OnClick();
    ASSERT_EQ(m.texts.size(), 1);
    EXPECT_EQ(m.texts[0], QStringLiteral("O arquivo de configuração ") + grande +
                              QStringLiteral(" traz a posição ou o tamanho 150, fora do intervalo de 0 a 100. Nada foi "
                                             "alterado."));
    EXPECT_EQ(Controle<TWSpinEdit>(w, "edCraP")->position(), 0);

    d.answer = ini;
    emit Controle<TWLabel>(w, "btLer")->OnClick();
    EXPECT_EQ(d.initialDirs.last(), m_dir.path() + "/");
    const std::tuple<TWSpinEdit*, int> esperado[] = {
        {Controle<TWSpinEdit>(w, "edCraP"), 1},  {Controle<TWSpinEdit>(w, "edCraT"), 6},
        {Controle<TWSpinEdit>(w, "edDiaP"), 8},  {Controle<TWSpinEdit>(w, "edDiaT"), 2},
        {Controle<TWSpinEdit>(w, "edMesP"), 10}, {Controle<TWSpinEdit>(w, "edMesT"), 2},
        {Controle<TWSpinEdit>(w, "edAnoP"), 12}, {Controle<TWSpinEdit>(w, "edAnoT"), 2},
        {Controle<TWSpinEdit>(w, "edHorP"), 15}, {Controle<TWSpinEdit>(w, "edHorT"), 2},
        {Controle<TWSpinEdit>(w, "edMinP"), 17}, {Controle<TWSpinEdit>(w, "edMinT"), 2}};
    for (const auto& [s, v] : esperado) {
        EXPECT_EQ(s->position(), v) << s->objectName().toStdString();
        EXPECT_TRUE(s->changedByUser()) << s->objectName().toStdString();
    }
    // the file has no place for the PIS: its spin edits keep their values
    EXPECT_EQ(Controle<TWSpinEdit>(w, "edPisP")->position(), 5);
    EXPECT_EQ(Controle<TWSpinEdit>(w, "edPisT")->position(), 7);
    EXPECT_FALSE(Controle<TWSpinEdit>(w, "edPisP")->changedByUser());
}

// ---------------------------------------------------------------- launcher

class LayoutLauncher : public testdb::DbSuite {
protected:
    void SetUp() override
    {
        DbSuite::SetUp();
        grupo = db().scalar(QStringLiteral(
                                "INSERT INTO dbo.grupos (gru_descricao) VALUES ('Empresa Teste') RETURNING gru_ind"))
                    .toInt();
        dm.Conn.open(dbParams());
        DM() = &dm;
        TWorkingContext& ctx = WorkingContext();
        ctx = TWorkingContext();
        SelecaoAtual().Limpar();
        ctx.GrupoAtivo = {grupo, QStringLiteral("Empresa Teste")};
    }
    void TearDown() override
    {
        DM() = nullptr;
        DbSuite::TearDown();
    }
    SettingsFolder folder;
    TWRegistry reg{HorvaneRegistryRoot};
    TDM dm{reg};
    int grupo = 0;
};

TEST_F(LayoutLauncher, RefusesWithoutTheRightThenSavesForTheActiveGroup)
{
    TfrmPrincipal main;
    EXPECT_EQ(Lancadores().Procurar(QStringLiteral("AbrirConfigMarcacoes"))->Direitos,
              QStringList{Direito::ConfiguracaoArquivoDeMarcacoes});
    WorkingContext().GrupoAtivo = {grupo, QStringLiteral("Empresa Teste")};
    Messages m;
    main.Login().IsAdmin = false;
    {
        QuandoAbrir nunca([](TfrmConfigMarcacoes&) {});
        EXPECT_THROW(SessaoAtual().Abrir(QStringLiteral("AbrirConfigMarcacoes")), WAbort);
        QCoreApplication::processEvents();
        EXPECT_EQ(nunca.vezes, 0) << "a refused launcher makes no window";
    }
    ASSERT_EQ(m.texts.size(), 1);
    EXPECT_TRUE(m.texts[0].startsWith(QStringLiteral("Acesso Não Liberado: "))) << m.texts[0].toStdString();

    main.Login().IsAdmin = true;
    {
        QuandoAbrir cancelar([](TfrmConfigMarcacoes& w) { w.buttons()->btCancel()->click(); });
        EXPECT_FALSE(SessaoAtual().Abrir(QStringLiteral("AbrirConfigMarcacoes")).Ok);
        EXPECT_EQ(cancelar.vezes, 1);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.txt"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kArquivo);
    }
    QuandoAbrir ok([](TfrmConfigMarcacoes& w) {
        EXPECT_EQ(w.Amostras().size(), 5);
        w.setLinhaAtual(1);
        layoutCracha(w);
        w.buttons()->btOk()->click();
    });
    EXPECT_TRUE(SessaoAtual().Abrir(QStringLiteral("AbrirConfigMarcacoes"), {{QStringLiteral("arquivo"), path}}).Ok);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT cfgp_icracha || '/' || cfgp_tcracha || '/' || cfgp_iminuto FROM "
                                         "dbo.configponto WHERE cfgp_grupo = $1"),
                          {grupo})
                  .toString(),
              QStringLiteral("1/6/17"));
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
