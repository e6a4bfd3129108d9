// Saves PNGs of the start-up windows: tavrino4_screens <wizard|login|main> <file.png>, or
// tavrino4_screens all <folder>; also the period start, variables typing and timesheet settings
// dialogs (period, variables, timesheet-settings). Uses a throw-away settings folder and no database.
#include "ScreenSupport.h"
#include "ShellStartup.h"
#include "TDM.h"
#include "TWApplication.h"
#include "TWLogin.h"
#include "TWRegistry.h"
#include "TfrmApontamentoIniciar.h"
#include "TfrmAssistenteConfig.h"
#include "TfrmConfigEspelho.h"
#include "TfrmLogin.h"
#include "TfrmPrincipal.h"
#include "TestSessao.h"
#include "TfrmVariaveisDigitacao.h"
#include "Departamentos.h"
#include "TestDatabase.h"
#include "TWComboBox.h"
#include "TWHour.h"
#include "TWStringGrid.h"
#include "TWComboFile.h"
#include "TWEdit.h"
#include "TWFormTable.h"
#include "TWSpinEdit.h"
#include "TWWizard.h"
#include "TfrmConfigMarcacoes.h"
#include "TfrmImportacaoMarcacoes.h"
#include "SelecaoAtual.h"
#include "WorkingContext.h"
#include "TLinkLabel.h"
#include "WindowTestSupport.h"

#include <QSignalBlocker>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QGroupBox>
#include <QWidget>

#include <cstdio>

using testui::Controle;

using namespace screens;

namespace {

// The main window over a company of three departments and ten employees, in a database copied
// from the test template (needs the test cluster: scripts/pgcluster.sh).
bool shootSeeded(const QString& file)
{
    ScreenDatabase db(QStringLiteral("tavrino_screens"));
    const int user = seedCompany(db.dm.Conn);
    TfrmPrincipal w;
    logIn(w, db, user);
    return save(&w, file);
}

// The main window showing one employee's processed month.
bool shootMonth(const QString& file)
{
    ScreenDatabase db(QStringLiteral("tavrino_screens_month"));
    const int user = seedMonth(db.dm.Conn);
    if (!user)
        return false;
    TfrmPrincipal w;  // at its default size
    logIn(w, db, user);
    w.show();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    for (const char* a : {"acDestacarExtras", "acDestacarAtrasos"})
        if (!w.acao(QString::fromLatin1(a))->isChecked())
            w.acao(QString::fromLatin1(a))->trigger();
    {
        // Ana made current without the window's answer, then shown by hand
        const QSignalBlocker quieto(&SelecaoAtual());
        SelecaoAtual().setDia({});
        SelecaoAtual().setFuncionario(
            {QStringLiteral("Ana Ribeiro"), {}, QStringLiteral("900"), 1001, 1000, QStringLiteral("Empresa Teste")});
    }
    w.ExibirFuncionario();
    return save(&w, file);
}

// The punch-file layout window over sample lines and the import wizard's pages, without a database:
// import-layout, import-file, import-filter, import-check, import-summary.
bool shootImport(const QString& name, const QString& file)
{
    QTemporaryDir dir;
    const QString amostras = dir.filePath(QStringLiteral("relogio.txt"));
    QFile f(amostras);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write("' rel\xF3gio 3\r\n000501 160119 0800\r\n000501 160119 1202\r\n000502 160119 0805\r\n"
            "000502 16011 1201\r\n000503 160119 0758\r\n");
    f.close();
    if (name == QLatin1String("import-layout")) {
        PgConnection none;  // never opened: a new row only shows its defaults
        TfrmConfigMarcacoes w(none, 1, nullptr);
        w.SetIndice(0);
        w.CarregarArquivo(amostras);
        const std::pair<TWSpinEdit*, int> pos[] = {
            {Controle<TWSpinEdit>(w, "edCraP"), 1},  {Controle<TWSpinEdit>(w, "edCraT"), 6},
            {Controle<TWSpinEdit>(w, "edDiaP"), 8},  {Controle<TWSpinEdit>(w, "edDiaT"), 2},
            {Controle<TWSpinEdit>(w, "edMesP"), 10}, {Controle<TWSpinEdit>(w, "edMesT"), 2},
            {Controle<TWSpinEdit>(w, "edAnoP"), 12}, {Controle<TWSpinEdit>(w, "edAnoT"), 2},
            {Controle<TWSpinEdit>(w, "edHorP"), 15}, {Controle<TWSpinEdit>(w, "edHorT"), 2},
            {Controle<TWSpinEdit>(w, "edMinP"), 17}, {Controle<TWSpinEdit>(w, "edMinT"), 2}};
        for (const auto& [s, v] : pos)
            s->setPosition(v);
        w.setLinhaAtual(1);
        Controle<TWEdit>(w, "edLinha")->setSelection(7, 6);
        Controle<TWEdit>(w, "edNumeroRep")->setText(QStringLiteral("00004003650000001"));
        w.AtualizarCampos();
        return save(&w, file);
    }
    static TTestSessao sessao;
    sessao.Ap1 = QDate(2019, 1, 1);
    sessao.Ap2 = QDate(2019, 1, 31);
    auto* w = new TfrmImportacaoMarcacoes(sessao);
    Controle<TWComboFile>(w, "edArquivo")->setFileName(amostras);
    if (name == QLatin1String("import-file")) {
        Controle<QLabel>(w, "lbUltimaImportacao")->setText(QStringLiteral("15/01/2019 17:40"));
        Controle<QLabel>(w, "lbUsuario")->setText(QStringLiteral("Administrador"));
        Controle<QGroupBox>(w, "pnUltimaImportacao")->setVisible(true);
    } else if (name == QLatin1String("import-filter")) {
        Controle<QStackedWidget>(w, "Notebook")->setCurrentIndex(1);
        Controle<QRadioButton>(w, "rbCracha")->setChecked(true);
        Controle<TWEdit>(w, "edNumero")->setText(QStringLiteral("501"));
    } else if (name == QLatin1String("import-check")) {
        Controle<QStackedWidget>(w, "Notebook")->setCurrentIndex(2);
        Controle<QListWidget>(w, "edResultado")
            ->addItems(
                {QStringLiteral("DATA/HORA INVÁLIDA: 000502 16011 1201"), QStringLiteral("CRACHÁ INVÁLIDO: 503")});
        Controle<QListWidget>(w, "edResultado")->setVisible(true);
        Controle<QLabel>(w, "lbVerificarNovamente")->setVisible(true);
    } else if (name == QLatin1String("import-summary")) {
        Controle<QStackedWidget>(w, "Notebook")->setCurrentIndex(4);
        TResultadoImportacao r;
        r.Validas = 3;
        r.Ignoradas = 1;
        r.ComCrachaSemFuncionario = 1;
        r.CrachasSemFuncionario = 1;
        r.LinhasNaoLidas = 1;
        r.Datas = {QStringLiteral("16/01/2019")};
        w->MostrarConclusao(r);
    } else {
        delete w;
        std::fprintf(stderr,
                     "unknown window %s (import-layout, import-file, import-filter, import-check, "
                     "import-summary)\n",
                     qPrintable(name));
        return false;
    }
    const bool ok = save(w, file);
    delete w;
    return ok;
}

bool shoot(const QString& name, const QString& file)
{
    if (name.startsWith(QLatin1String("import-")))
        return shootImport(name, file);
    if (name == QLatin1String("main-seeded"))
        return shootSeeded(file);
    if (name == QLatin1String("main-month"))
        return shootMonth(file);
    TWRegistry reg(HorvaneRegistryRoot);
    TDM dm(reg);
    if (name == QLatin1String("wizard")) {
        TfrmAssistenteConfig w(dm, reg);
        return save(&w, file);
    }
    if (name == QLatin1String("login")) {
        TWLogin login;
        TfrmLogin w(dm.Conn, reg, login);
        Controle<QTimer>(w, "Timer1")->setInterval(24 * 3600 * 1000);  // no connection attempt here
        Controle<QStackedWidget>(w, "Notebook1")->setCurrentWidget(Controle<QWidget>(w, "Login"));
        Controle<QLineEdit>(w, "edLogin")->setText(QStringLiteral("ADMIN"));
        Controle<TLinkLabel>(w, "btConfigurar")->setText(QStringLiteral("Configurar Conexão com o Banco de Dados"));
        return save(&w, file);
    }
    if (name == QLatin1String("main")) {
        TfrmPrincipal w;
        w.findChild<QLabel*>("lbUsuario")->setText(QStringLiteral("Administrador"));
        w.findChild<QLabel*>("lbDatabase")->setText(QStringLiteral("horvane4"));
        w.findChild<QLabel*>("lbDataAp")->setText(QStringLiteral("Nenhum Apontamento Definido"));
        return save(&w, file);
    }
    if (name == QLatin1String("period")) {
        TfrmApontamentoIniciar w(QDate(2019, 1, 21));
        return save(&w, file);
    }
    if (name == QLatin1String("variables")) {
        TTestSessao sessao;
        TfrmVariaveisDigitacao w(sessao);
        w.SetFuncionarios({1}, QStringLiteral("Ana Ribeiro"));
        for (int n = 1; n <= TfrmVariaveisDigitacao::Linhas; ++n)
            Controle<TWComboBox>(w, QStringLiteral("edEvento%1").arg(n))
                ->setItems(
                    {QStringLiteral("020 - ATRASOS"), QStringLiteral("050 - DSR"), QStringLiteral("090 - PREMIO")});
        Controle<TWComboBox>(w, "edEvento1")->setItemIndex(2);
        Controle<TWComboBox>(w, "edEvento2")->setItemIndex(0);
        Controle<TWHour>(w, "edHora2")->setHour(QStringLiteral("1:30"));
        return save(&w, file);
    }
    if (name == QLatin1String("timesheet-settings")) {
        PgConnection none;  // never opened: a new row only shows its defaults
        TfrmConfigEspelho w(none, 1);
        w.SetIndice(0);
        return save(&w, file);
    }
    std::fprintf(stderr,
                 "unknown window %s (wizard, login, main, main-seeded, main-month, period, variables, "
                 "timesheet-settings)\n",
                 qPrintable(name));
    return false;
}

}  // namespace

int main(int argc, char* argv[])
{
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", settings.path().toUtf8());
    TWApplication app(argc, argv);
    PrepareApplication(app);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: tavrino4_screens <wizard|login|main|main-seeded|main-month|period|variables|"
                             "timesheet-settings|all|registered|<registered name>> <file.png|folder>\n");
        return 2;
    }
    // Windows added by the screens_*.cpp files, each over its own database on the test cluster.
    if (args[0] == QLatin1String("registered")) {
        QDir().mkpath(args[1]);
        bool ok = true;
        for (const ScreenEntry& e : registeredScreens())
            ok = e.shoot(args[1] + QLatin1Char('/') + e.name + QStringLiteral(".png")) && ok;
        return ok ? 0 : 1;
    }
    for (const ScreenEntry& e : registeredScreens())
        if (e.name == args[0])
            return e.shoot(args[1]) ? 0 : 1;
    if (args[0] == QLatin1String("all")) {
        QDir().mkpath(args[1]);
        bool ok = true;
        for (const char* n : {"wizard", "login", "main", "period", "variables", "timesheet-settings"})
            ok = shoot(QString::fromLatin1(n),
                       args[1] + QLatin1Char('/') + QString::fromLatin1(n) + QStringLiteral(".png")) &&
                 ok;
        return ok ? 0 : 1;
    }
    return shoot(args[0], args[1]) ? 0 : 1;
}
