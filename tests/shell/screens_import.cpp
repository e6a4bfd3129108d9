// Pictures of what the punch import and the period run say of punches left out of the days: the
// import's log and summary, the period run's closing box and the punch list of a day off, over a
// month of clock punches with a worked Saturday and a double punch at lunch.
#include "Apontamento.h"
#include "Lancadores.h"
#include "ScreenSupport.h"
#include "TfrmImportacaoMarcacoes.h"
#include "TfrmMarcacoes.h"
#include "TfrmPrincipal.h"
#include "TWComboFile.h"
#include "TWWizard.h"
#include "TestSessao.h"
#include "WindowTestSupport.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>

using namespace screens;

namespace {

// The time-keeping company with its bands made an hour either side of each time (so the lunch
// bands overlap), Ana's and Bruno's days of January built and an AFD of their month: Ana works
// Saturday 19/01 (a day off) and punches twice at lunch on the 16th; a worker the register does not
// have yet punches on the 18th. With noite, Friday 18/01 is the city's holiday and Bruno works the
// night before it (22:00-06:00, exits up to 06:20) and leaves at 07:30.
int seedImport(PgConnection& c, const QString& afd, bool noite = false)
{
    QFile fixture(QStringLiteral(TK_FIXTURE));
    if (!fixture.open(QIODevice::ReadOnly))
        return 0;
    c.exec(QString::fromUtf8(fixture.readAll()));
    c.exec(QStringLiteral(
        "UPDATE dbo.grupos SET gru_descricao = 'Empresa Teste' WHERE gru_ind = 1000;"
        "UPDATE dbo.empresas SET emp_nome = 'Empresa Teste' WHERE emp_ind = 1000;"
        "UPDATE dbo.funcionarios SET func_nome = 'Ana Ribeiro' WHERE func_ind = 1001;"
        "UPDATE dbo.funcionarios SET func_nome = 'Bruno Tavares' WHERE func_ind = 1002;"
        "UPDATE dbo.expedientes SET int_faixa11 = '1900-01-01 07:00', int_faixa12 = '1900-01-01 09:00', "
        "int_faixa21 = '1900-01-01 11:00', int_faixa22 = '1900-01-01 13:00', int_faixa31 = '1900-01-01 12:00', "
        "int_faixa32 = '1900-01-01 14:00', int_faixa41 = '1900-01-01 16:00', int_faixa42 = '1900-01-01 18:00' "
        "WHERE int_ind = 1001"));
    const int user = c.scalar(QStringLiteral("INSERT INTO dbo.usuarios (usu_login, usu_nome, usu_pwd, usu_grupo) "
                                             "VALUES ('ADMIN', 'Administrador', '', 1000) RETURNING usu_ind"))
                         .toInt();
    if (noite)
        c.exec(QStringLiteral(
            "UPDATE dbo.expedientes SET int_faixa22 = '1900-01-02 06:20' WHERE int_ind = 1004;"
            "INSERT INTO dbo.hmovel (hrm_func, hrm_data, hrm_horario) VALUES (1002, '2019-01-17', 1004);"
            "INSERT INTO dbo.feriados (fer_grupo, fer_data, fer_descricao) VALUES (1000, '2019-01-18', 'Cidade')"));
    buildJanuary(c, {1001, 1002});

    QByteArray out = QByteArray("0000000001") + "1" + QByteArray(14, '1') + QByteArray(12, '0') +
                     QByteArray("EMPRESA TESTE").leftJustified(150, ' ') + QByteArray("00004003650000001") +
                     "01012019" + "31012019" + "010220191200" + "\r\n";
    int nsr = 2;
    auto punch = [&](const char* pis, const QDate& d, const QString& hhmm) {
        out += QStringLiteral("%1").arg(nsr++, 9, 10, QLatin1Char('0')).toLatin1() + "3" +
               d.toString(QStringLiteral("ddMMyyyy")).toLatin1() + QString(hhmm).remove(u':').toLatin1() + "0" + pis +
               "\r\n";
    };
    const int jitter[] = {-4, 2, -1, 3, 0, -2, 5, 1, -3, 4};
    for (QDate d(2019, 1, 14); d <= QDate(2019, 1, 19); d = d.addDays(1)) {
        for (const char* pis : {"12345678901", "98765432100"}) {
            const bool ana = pis[0] == '1';
            if (noite && !ana && (d.day() == 17 || d.day() == 18)) {
                if (d.day() == 17)
                    punch(pis, d, QStringLiteral("21:57"));
                else
                    punch(pis, d, QStringLiteral("07:30"));
                continue;
            }
            if (d.dayOfWeek() == 6) {
                if (ana) {
                    punch(pis, d, QStringLiteral("07:56"));
                    punch(pis, d, QStringLiteral("12:04"));
                }
                continue;
            }
            const int j = jitter[(d.day() + (ana ? 0 : 3)) % 10];
            punch(pis, d, QTime(7, 58).addSecs(60 * j).toString(QStringLiteral("HH:mm")));
            punch(pis, d, QTime(12, 1).addSecs(60 * j).toString(QStringLiteral("HH:mm")));
            if (ana && d.day() == 16)  // the clock took the exit twice
                punch(pis, d, QTime(12, 2).addSecs(60 * j).toString(QStringLiteral("HH:mm")));
            punch(pis, d, QTime(12, 59).addSecs(-60 * j).toString(QStringLiteral("HH:mm")));
            punch(pis, d, QTime(17, 2).addSecs(60 * j).toString(QStringLiteral("HH:mm")));
        }
        if (d.day() == 18)
            for (const char* h : {"07:55", "12:03"})
                punch("12908172633", d, QString::fromLatin1(h));
    }
    out += "999999999000000000" + QByteArray::number(nsr - 2).rightJustified(9, '0') + "0000000000000000009\r\n";
    QFile f(afd);
    if (!f.open(QIODevice::WriteOnly))
        return 0;
    f.write(out);
    return user;
}

// The database of seedImport with its administrator logged in to the main window.
struct ImportScreen {
    ScreenDatabase db;
    QTemporaryDir dir;
    const QString afd = dir.filePath(QStringLiteral("afd_janeiro.txt"));
    const int user;
    TfrmPrincipal w;
    explicit ImportScreen(const QString& name, bool noite = false) : db(name), user(seedImport(db.dm.Conn, afd, noite))
    {
        if (user)
            logIn(w, db, user);
    }
    // The file imported as the clock's AFD, without the wizard.
    void importar()
    {
        TParametrosImportacao p;
        p.Conn = &db.dm.Conn;
        p.Grupo = 1000;
        p.Afd = true;
        p.Arquivo = afd;
        ImportarArquivo(p, {});
    }
};

// The wizard run over the file, left on the page asked for (3: the log, 4: the summary).
bool shootWizard(const QString& file, int page, bool noite = false)
{
    ImportScreen t(QStringLiteral("tavrino_screens_import_%1%2").arg(page).arg(noite ? "_noite" : ""), noite);
    if (!t.user)
        return false;
    testui::Messages answers;
    auto* wizard = new TfrmImportacaoMarcacoes(SessaoAtual());
    testui::Controle<TWComboFile>(wizard, "edArquivo")->setFileName(t.afd);
    testui::Controle<QCheckBox>(wizard, "cbIsAfd")->setChecked(true);
    wizard->resize(1250, 560);
    wizard->show();
    testui::Controle<TWWizard>(wizard, "WWizard1")->btAvancar()->click();
    testui::Controle<TWWizard>(wizard, "WWizard1")->btAvancar()->click();
    // the check page lists the worker not registered yet; going on imports all the same
    if (testui::Controle<QStackedWidget>(wizard, "Notebook")->currentIndex() == 2)
        testui::Controle<TWWizard>(wizard, "WWizard1")->btAvancar()->click();
    testui::Controle<QStackedWidget>(wizard, "Notebook")->setCurrentIndex(page);
    const bool ok = save(wizard, file);
    delete wizard;
    return ok;
}

// The January file imported while February is the open period: the check page names the punches
// outside it (page 2), and the summary counts them with how to bring them in (page 4).
bool shootForaPeriodo(const QString& file, int page)
{
    ImportScreen t(QStringLiteral("tavrino_screens_import_fora_%1").arg(page));
    if (!t.user)
        return false;
    testui::Messages answers;
    TTestSessao sessao;
    sessao.Conn = &t.db.dm.Conn;
    sessao.Grupo = 1000;
    sessao.Ap1 = QDate(2019, 2, 1);
    sessao.Ap2 = QDate(2019, 2, 28);
    auto* wizard = new TfrmImportacaoMarcacoes(sessao);
    testui::Controle<TWComboFile>(wizard, "edArquivo")->setFileName(t.afd);
    testui::Controle<QCheckBox>(wizard, "cbIsAfd")->setChecked(true);
    wizard->resize(1250, 560);
    wizard->show();
    testui::Controle<TWWizard>(wizard, "WWizard1")->btAvancar()->click();
    testui::Controle<TWWizard>(wizard, "WWizard1")->btAvancar()->click();
    if (page == 4)
        testui::Controle<TWWizard>(wizard, "WWizard1")->btAvancar()->click();
    const bool ok = testui::Controle<QStackedWidget>(wizard, "Notebook")->currentIndex() == page && save(wizard, file);
    delete wizard;
    return ok;
}

}  // namespace

TAVRINO_SCREEN("import-check-outside-period", [](const QString& file) { return shootForaPeriodo(file, 2); });
TAVRINO_SCREEN("import-summary-outside-period", [](const QString& file) { return shootForaPeriodo(file, 4); });
TAVRINO_SCREEN("import-log-reasons", [](const QString& file) { return shootWizard(file, 3); });
TAVRINO_SCREEN("import-summary-reasons", [](const QString& file) { return shootWizard(file, 4); });
// The night before the holiday: its late exit names the night's exit band, the holiday's own work
// how a day without schedule counts it.
TAVRINO_SCREEN("import-log-night-holiday", [](const QString& file) { return shootWizard(file, 3, true); });

// The period run's closing box after that import, and the punch list of the worked Saturday.
TAVRINO_SCREEN("period-box-reasons", [](const QString& file) {
    ImportScreen t(QStringLiteral("tavrino_screens_period_box"));
    if (!t.user)
        return false;
    t.importar();
    testui::OkMessages caixas;
    ProcessarApontamento(SessaoAtual(), TApontamentoOpcoes{});
    return !caixas.texts.isEmpty() && saveMessage(QMessageBox::Information, caixas.texts.last(), file);
});

TAVRINO_SCREEN("punch-list-day-off", [](const QString& file) {
    ImportScreen t(QStringLiteral("tavrino_screens_punchlist_dayoff"));
    if (!t.user)
        return false;
    t.importar();
    TfrmMarcacoes l(SessaoAtual());
    l.SetFiltro(0, QString(), 3, QDate());
    l.resize(1250, 300);
    l.CarregarLista();
    return save(&l, file);
});
