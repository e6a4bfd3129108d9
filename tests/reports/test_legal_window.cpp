// The window "Arquivos da Portaria 1510" driven through its controls on the day-computation company:
// the months chosen, the file kind, the run with its progress, cancel and the closing questions.
#include "../timekeeping/DayCalcSupport.h"

#include "TWButtonsDialog.h"
#include "TWCalendar.h"
#include "TWCheckBox.h"
#include "TWLog.h"
#include "TWLogin.h"
#include "TWRegistry.h"
#include "TestSessao.h"
#include "WCodec.h"
#include "TfrmArquivosPortaria.h"
#include "TfrmVisualizarTexto.h"
#include "WFiles.h"
#include "WindowTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <QPlainTextEdit>

#include <algorithm>

using testui::Controle;

using namespace daycalc;

namespace {

class LegalWindow : public DaySuite {
protected:
    void SetUp() override
    {
        DaySuite::SetUp();
        db().exec(QStringLiteral("UPDATE dbo.empresas SET emp_cnpj = '12.345.678/0001-95' WHERE emp_ind = 1000;"
                                 "INSERT INTO dbo.configponto (cfgp_grupo, cfgp_numero_fabricacao_rep) VALUES (1000, "
                                 "'00004000010000123');"));
        build(E1, QDate(2019, 1, 1), QDate(2019, 1, 31));
        build(E2, QDate(2019, 1, 1), QDate(2019, 1, 31));
        for (const char* t : {"08:00", "12:00", "13:00", "17:00"})
            importBadge(501, QDate(2019, 1, 15), QString::fromLatin1(t));
        importBadge(502, QDate(2019, 1, 15), QStringLiteral("08:00"));
        importBadge(502, QDate(2019, 1, 15), QStringLiteral("12:00"));
        closeBracket();
        openBracket();
        login.IsAdmin = true;
        sessao.Conn = &db();
        sessao.Grupo = Group;
        sessao.LoginUsuario = &login;
        sessao.Ap1 = QDate(2019, 1, 1);
        sessao.Ap2 = QDate(2019, 1, 31);
    }

    // The window on department 1000 with both employees; questions recorded and answered No.
    std::unique_ptr<TfrmArquivosPortaria> window()
    {
        auto w = std::make_unique<TfrmArquivosPortaria>(
            sessao, 1000, PastasPortaria{dir.path() + "/Afd/", dir.path() + "/Acjef/", dir.path() + "/Logs/"},
            [this] { db().exec(QStringLiteral("INSERT INTO dbtfuncionarios VALUES (1001), (1002)")); });
        w->Pergunta = [this](const QString& q) {
            perguntas << q;
            return false;
        };
        w->Mensagem = [this](const QString& m) { mensagens << m; };
        w->Abrir = [this](const QString& p) { abertos << p; };
        w->Relogio = [] { return QDateTime(QDate(2019, 2, 7), QTime(14, 36)); };
        return w;
    }

    TWLogin login;
    TTestSessao sessao;
    QTemporaryDir dir;
    QStringList perguntas, mensagens, abertos;
};

TEST_F(LegalWindow, ControlsAtStart)
{
    auto w = window();
    EXPECT_EQ(w->windowTitle(), "Arquivos da Portaria 1510");
    EXPECT_EQ(Controle<QLabel>(w, "lbTitulo")->text(), "Gerar Arquivos da Portaria 1510");
    EXPECT_EQ(Controle<TWMonthYear>(w, "myPeriodoInicial")->dateSelected(), QDate(2019, 1, 1));
    EXPECT_EQ(Controle<TWMonthYear>(w, "myPeriodoFinal")->dateSelected(), QDate(2019, 1, 1));
    EXPECT_TRUE(Controle<TWRadioButton>(w, "rbAfdt")->isChecked());
    EXPECT_FALSE(Controle<TWRadioButton>(w, "rbAcjef")->isChecked());
}

TEST_F(LegalWindow, OkWritesTheChosenFileAndOffersIt)
{
    auto w = window();
    w->show();
    Controle<TWRadioButton>(w, "rbAcjef")->click();
    w->buttons()->clickOk();
    const QString file = dir.path() + "/Acjef/acjef2019-02-07.txt";
    ASSERT_TRUE(QFileInfo::exists(file));
    EXPECT_TRUE(w->isVisible());  // the window stays for the other file
    EXPECT_EQ(perguntas, QStringList{"ACJEF gerado em " + file + "\r\rDeseja visualiza-lo?"});
    // one whole month: the 23 workdays of both employees (weekends are under special codes), nine
    // schedules, header and trailer
    EXPECT_EQ(w->Resultado().registros, 1 + 9 + 46 + 1);
    // the employees' table is gone after the run
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT to_regclass('pg_temp.dbtfuncionarios') IS NULL")).toBool(), true);

    // the AFDT for January and February; Bruno without PIS: the log is offered and opened on Yes
    db().exec(QStringLiteral("UPDATE dbo.funcionarios SET func_pis = NULL WHERE func_ind = 1002"));
    perguntas.clear();
    w->Pergunta = [this](const QString& q) {
        perguntas << q;
        return true;
    };
    Controle<TWRadioButton>(w, "rbAfdt")->click();
    Controle<TWMonthYear>(w, "myPeriodoFinal")->setDateSelected(QDate(2019, 2, 1));
    w->buttons()->clickOk();
    EXPECT_EQ(perguntas, QStringList{"Ocorreram erros na criação do AFDT.\r\rAbrir o arquivo de log?"});
    ASSERT_EQ(abertos.size(), 1);
    EXPECT_TRUE(abertos[0].startsWith(dir.path() + "/Logs/AFD")) << abertos[0].toStdString();
    QFile log(abertos[0]);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1) << lines.join(u'|').toStdString();
    EXPECT_TRUE(lines[0].contains("Bruno Teste: PIS NÃO INFORMADO")) << lines[0].toStdString();
    const QByteArray afdt = [&] {
        QFile f(dir.path() + "/Afd/afdt2019-02-07.txt");
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // header with 01/01/2019 to 28/02/2019, Ana's four punches, trailer
    EXPECT_EQ(afdt.mid(187, 16), QByteArray("0101201928022019"));
    EXPECT_EQ(afdt.count('\n'), 6);
}

// A day whose overtime no band takes: the closing question says how many days the file left
// incomplete, between the texts it always has, and the log says what to set.
TEST_F(LegalWindow, IncompleteDaysAreCountedAtTheEnd)
{
    db().exec(QStringLiteral("UPDATE dbo.calculo SET cal_extran = '1900-01-01 01:42' WHERE cal_func = 1002 AND "
                             "cal_data = '2019-01-15'"));
    auto w = window();
    w->Pergunta = [this](const QString& q) {
        perguntas << q;
        return true;
    };
    Controle<TWRadioButton>(w, "rbAcjef")->click();
    w->buttons()->clickOk();
    EXPECT_EQ(w->Resultado().diasIncompletos, 1);
    EXPECT_EQ(perguntas, QStringList{"Ocorreram erros na criação do ACJEF.\r\r1 dia(s) ficaram incompletos no "
                                     "arquivo: horas extras fora das quatro faixas não foram gravadas. O log diz, em "
                                     "cada dia, qual tabela de faixas ou de parâmetros ajustar.\r\rAbrir o arquivo de "
                                     "log?"});
    ASSERT_EQ(abertos.size(), 1);
    QFile log(abertos[0]);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(texto.contains("Bruno Teste: 15/01/2019: 1:42 DE HORAS EXTRAS FORA DAS QUATRO FAIXAS (noturnas 1:42: "
                               "a tabela de parâmetros \"P0\" não tem tabela de faixas em \"Horas Extras\""))
        << texto.toStdString();
    EXPECT_TRUE(texto.contains("1 DIA(S) INCOMPLETO(S) NO ACJEF")) << texto.toStdString();
}

// Overtime whose event has no percentage goes into the file at 0%: the closing question names each
// such event (or a band without event) and where to set it, and the log line says what to change.
TEST_F(LegalWindow, EventsWithoutPercentageAreNamedAtTheEnd)
{
    // Ana's 3:30 of overtime on 15/01 over four bands of 1:00, 1:00, 1:00 and 9:00
    db().exec(QStringLiteral(
        "INSERT INTO dbo.eventos (eve_ind, eve_grupo, eve_cod, eve_descricao, eve_porcentagem) VALUES "
        " (5001, 1000, 1, 'Horas Extras 50%', NULL), (5007, 1000, 7, 'Horas Extras a 70%', NULL), "
        " (5008, 1000, 8, 'Horas Extras 100%', 100);"
        "INSERT INTO dbo.faixas (fai_ind, fai_grupo, fai_descricao, fai_ate1, fai_evento1, fai_ate2, fai_evento2, "
        " fai_ate3, fai_evento3, fai_ate4, fai_evento4) VALUES (6001, 1000, 'Extras', '1:00', 5001, '1:00', 5008, "
        " '1:00', 5007, '9:00', 5008);"
        "UPDATE dbo.parametros SET par_extras_faixa = 6001 WHERE par_ind = 1000;"
        "UPDATE dbo.calculo SET cal_extra = '1900-01-01 03:30' WHERE cal_func = 1001 AND cal_data = '2019-01-15'"));
    const QString evento = QStringLiteral(
        ": PORCENTAGEM NÃO INFORMADA (as horas extras do evento foram gravadas com 0%: informe o \"Percentual de "
        "Acréscimo %\" do evento em Tabelas > Eventos da Folha)");
    const struct {
        const char* setup;
        QString pergunta;  // between the two sentences the question always has
        QStringList log;
    } cases[] = {
        {"",
         "Horas extras gravadas com 0% no arquivo: os eventos \"Horas Extras 50%\" e \"Horas Extras a 70%\" não têm "
         "porcentagem; informe o \"Percentual de Acréscimo %\" de cada um em Tabelas > Eventos da Folha. Gere o "
         "arquivo de novo depois.",
         {"Horas Extras 50%" + evento, "Horas Extras a 70%" + evento}},
        {"UPDATE dbo.eventos SET eve_porcentagem = 50 WHERE eve_ind = 5001",
         "Horas extras gravadas com 0% no arquivo: o evento \"Horas Extras a 70%\" não tem porcentagem; informe o "
         "\"Percentual de Acréscimo %\" dele em Tabelas > Eventos da Folha. Gere o arquivo de novo depois.",
         {"Horas Extras a 70%" + evento}},
        {"UPDATE dbo.eventos SET eve_porcentagem = 70 WHERE eve_ind = 5007; "
         "UPDATE dbo.faixas SET fai_evento4 = NULL WHERE fai_ind = 6001",
         "Horas extras gravadas com 0% no arquivo: o evento \"Horas Extras 50%\" não tem porcentagem; informe o "
         "\"Percentual de Acréscimo %\" dele em Tabelas > Eventos da Folha; uma faixa de horas extras não tem "
         "evento; informe o evento de cada faixa em Tabelas > Faixas de Cálculo. Gere o arquivo de novo depois.",
         {"Horas Extras 50%" + evento,
          "EVENTO NÃO INFORMADO: PORCENTAGEM NÃO INFORMADA (as horas extras de uma faixa sem evento foram gravadas "
          "com 0%: informe o evento da faixa em Tabelas > Faixas de Cálculo)"}},
    };
    for (const auto& c : cases) {
        db().exec(QStringLiteral("SAVEPOINT caso"));
        db().exec(QString::fromUtf8(c.setup));
        perguntas.clear();
        abertos.clear();
        auto w = window();
        w->Pergunta = [this](const QString& q) {
            perguntas << q;
            return true;
        };
        Controle<TWRadioButton>(w, "rbAcjef")->click();
        w->buttons()->clickOk();
        EXPECT_EQ(perguntas,
                  QStringList{"Ocorreram erros na criação do ACJEF.\r\r" + c.pergunta + "\r\rAbrir o arquivo de log?"})
            << c.setup;
        ASSERT_EQ(abertos.size(), 1);
        QFile log(abertos[0]);
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QString texto = QString::fromUtf8(log.readAll());
        log.close();
        log.remove();  // the next run, within the same minute, would add to it
        EXPECT_EQ(texto.count(QStringLiteral("PORCENTAGEM NÃO INFORMADA")), c.log.size()) << texto.toStdString();
        for (const QString& l : c.log)
            EXPECT_TRUE(texto.contains(l)) << l.toStdString() << "\n" << texto.toStdString();
        db().exec(QStringLiteral("ROLLBACK TO SAVEPOINT caso"));
    }
}

TEST_F(LegalWindow, CancelWritesNothing)
{
    auto w = window();
    int asked = 0;
    w->Cancelado = [&] { return ++asked == 2; };
    w->buttons()->clickOk();
    EXPECT_TRUE(w->Resultado().cancelado);
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/Afd/afdt2019-02-07.txt"));
    EXPECT_TRUE(perguntas.isEmpty());
    EXPECT_TRUE(mensagens.isEmpty());
}

TEST_F(LegalWindow, RefusedRunsSayWhy)
{
    auto w = window();
    Controle<TWMonthYear>(w, "myPeriodoInicial")->setDateSelected(QDate(2019, 2, 1));
    w->buttons()->clickOk();
    EXPECT_EQ(mensagens, QStringList{"O período final deve ser igual ou posterior ao período inicial"});
    mensagens.clear();
    Controle<TWMonthYear>(w, "myPeriodoInicial")->setDateSelected(QDate(2019, 1, 1));
    db().exec(QStringLiteral("DELETE FROM dbo.configponto"));
    w->buttons()->clickOk();
    // the six clock punches were stored without the number of their clock
    EXPECT_EQ(
        mensagens,
        QStringList{QStringLiteral(
            "O número do REP deve ser informado em Utilitários/Configuração Arquivo de Marcações: 6 marcação(ões) do "
            "período não trazem o número do REP em que foram feitas (digitadas, de arquivo sem o "
            "cabeçalho do AFD ou importadas antes de cada marcação guardar o seu REP), e o AFDT grava "
            "nelas o número da configuração. Nenhum arquivo foi gerado.")});
    EXPECT_FALSE(QDir(dir.path() + "/Afd").exists());
}

// The REP number an AFD's header carries, at 188-204 with the dates as ddmmaaaa after it; nothing
// from a line that is no header, a header of the later layout (which the import refuses) or a
// number that is not 17 digits.
TEST(AfdHeader, RepNumberRead)
{
    const QString empresa = QStringLiteral("MERCADO SÃO JOÃO LTDA").leftJustified(150, QLatin1Char(' '));
    const QString h1510 = QStringLiteral("0000000001") + "1" + "11222333000181" + QString(12, '0') + empresa +
                          "00004003650000001" + "01112026" + "30112026" + "01122026" + "0800";
    const QString h671 = QStringLiteral("0000000001") + "1" + "11222333000181" + QString(14, '0') + empresa +
                         "00009876543210987" + "2026-11-01" + "2026-11-30" + "2026-12-01T08:00:00-0300" + "003" + "1" +
                         "44555666000177" + QStringLiteral("MODELO X").leftJustified(30, ' ') + "1A2B";
    const struct {
        const char* what;
        QString line;
        const char* rep;
    } cases[] = {
        {"1510", h1510, "00004003650000001"},
        {"1510 with its line end", h1510 + "\r\n", "00004003650000001"},
        {"the later layout", h671, ""},
        {"cut before the dates", h1510.left(210), ""},
        {"letters in the number", QString(h1510).replace(190, 3, "ABC"), ""},
        {"no number", QString(h1510).replace(187, 17, QString(17, '0')), ""},
        {"a punch record", QStringLiteral("0000000023011112026080012345678901"), ""},
        {"no header", QString(h1510).replace(9, 1, "2"), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NumeroRepCabecalhoAfd(c.line), QString::fromLatin1(c.rep)) << c.what;
}

// Without the group's REP number the AFDT offers the one in the header of the last imported punch
// file: No keeps the message and stores nothing; Yes stores it in the group's configuration and the
// file is written with it.
TEST_F(LegalWindow, RepNumberOfTheLastImportedFileIsProposed)
{
    testui::SettingsFolder pasta;
    TWRegistry reg(HorvaneRegistryRoot);
    sessao.Registry = &reg;
    const QString afd = dir.path() + "/relogio novembro.txt";
    {
        QFile f(afd);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Encode1252(QStringLiteral("0000000001") + "1" + "12345678000195" + QString(12, '0') +
                           QStringLiteral("EMPRESA AÇÚCAR").leftJustified(150, ' ') + "00004003650000001" + "01012019" +
                           "31012019" + "01022019" + "0800" + "\r\n" + "0000000023150120190800123456789012\r\n"));
    }
    reg.WriteValue(QStringLiteral("Apontamento"), QStringLiteral("Ultimo arquivo de importacao"), afd);
    db().exec(QStringLiteral("DELETE FROM dbo.configponto"));
    const QString falta =
        QStringLiteral("O número do REP deve ser informado em Utilitários/Configuração Arquivo de Marcações");

    auto w = window();
    w->buttons()->clickOk();
    ASSERT_EQ(perguntas.size(), 1);
    EXPECT_TRUE(perguntas[0].startsWith(falta)) << perguntas[0].toStdString();
    EXPECT_TRUE(perguntas[0].contains(QStringLiteral("00004003650000001"))) << perguntas[0].toStdString();
    EXPECT_TRUE(perguntas[0].contains(afd)) << perguntas[0].toStdString();
    EXPECT_EQ(
        mensagens,
        QStringList{QStringLiteral(
            "O número do REP deve ser informado em Utilitários/Configuração Arquivo de Marcações: 6 marcação(ões) do "
            "período não trazem o número do REP em que foram feitas (digitadas, de arquivo sem o "
            "cabeçalho do AFD ou importadas antes de cada marcação guardar o seu REP), e o AFDT grava "
            "nelas o número da configuração. Nenhum arquivo foi gerado.")});
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM dbo.configponto")).toInt(), 0);

    perguntas.clear();
    mensagens.clear();
    w->Pergunta = [this](const QString& q) {
        perguntas << q;
        return q.startsWith(QStringLiteral("O número do REP"));
    };
    w->buttons()->clickOk();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT rtrim(cfgp_numero_fabricacao_rep) FROM dbo.configponto "
                                         "WHERE cfgp_grupo = 1000"))
                  .toString(),
              QStringLiteral("00004003650000001"));
    QFile f(dir.path() + "/Afd/afdt2019-02-07.txt");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> linhas = f.readAll().split('\n');
    ASSERT_GT(linhas.size(), 2);
    EXPECT_EQ(linhas[1].mid(34, 17), QByteArray("00004003650000001"));

    // with the number stored, nothing is asked
    perguntas.clear();
    w->buttons()->clickOk();
    EXPECT_EQ(perguntas.size(), 1);  // only the offer to see the file
    EXPECT_TRUE(perguntas.value(0).startsWith(QStringLiteral("AFDT gerado em "))) << perguntas.value(0).toStdString();
}

TEST_F(LegalWindow, ViewItOpensTheProgramsViewerWhenTheDesktopHasNone)
{
    SetOpenUrlHandler([](const QUrl&) { return false; });
    auto w = std::make_unique<TfrmArquivosPortaria>(
        sessao, 1000, PastasPortaria{dir.path() + "/Afd/", dir.path() + "/Acjef/", dir.path() + "/Logs/"},
        [this] { db().exec(QStringLiteral("INSERT INTO dbtfuncionarios VALUES (1001), (1002)")); });
    w->Pergunta = [](const QString&) { return true; };
    w->Mensagem = [this](const QString& m) { mensagens << m; };
    w->Relogio = [] { return QDateTime(QDate(2019, 2, 7), QTime(14, 36)); };
    w->show();
    auto shown = [&] {
        QList<TfrmVisualizarTexto*> out = w->findChildren<TfrmVisualizarTexto*>();
        out.erase(std::remove_if(out.begin(), out.end(), [](TfrmVisualizarTexto* v) { return !v->isVisible(); }),
                  out.end());
        return out;
    };
    auto readFile = [](const QString& p) {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // the ACJEF, then the AFDT: each file in the window, read-only, fixed-width, as written
    struct Case {
        bool acjef;
        QString file;
    } cases[] = {{true, dir.path() + "/Acjef/acjef2019-02-07.txt"}, {false, dir.path() + "/Afd/afdt2019-02-07.txt"}};
    for (const Case& c : cases) {
        (c.acjef ? Controle<TWRadioButton>(w, "rbAcjef") : Controle<TWRadioButton>(w, "rbAfdt"))->click();
        w->buttons()->clickOk();
        const QList<TfrmVisualizarTexto*> v = shown();
        ASSERT_EQ(v.size(), 1) << c.file.toStdString();
        EXPECT_EQ(v[0]->Arquivo(), c.file);
        EXPECT_TRUE(Controle<QPlainTextEdit>(v[0], "mmTexto")->isReadOnly());
        EXPECT_TRUE(QFontInfo(Controle<QPlainTextEdit>(v[0], "mmTexto")->font()).fixedPitch());
        EXPECT_EQ(Controle<QPlainTextEdit>(v[0], "mmTexto")->toPlainText(),
                  Decode1252(readFile(c.file)).replace("\r\n", "\n"));
        v[0]->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // the run log of an employee left out
    db().exec(QStringLiteral("UPDATE dbo.funcionarios SET func_pis = NULL WHERE func_ind = 1002"));
    w->buttons()->clickOk();
    const QList<TfrmVisualizarTexto*> v = shown();
    ASSERT_EQ(v.size(), 1);
    EXPECT_TRUE(v[0]->Arquivo().startsWith(dir.path() + "/Logs/AFD")) << v[0]->Arquivo().toStdString();
    EXPECT_TRUE(Controle<QPlainTextEdit>(v[0], "mmTexto")->toPlainText().contains("Bruno Teste: PIS NÃO INFORMADO"));
    SetOpenUrlHandler({});
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
