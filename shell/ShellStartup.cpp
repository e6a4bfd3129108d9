#include "ShellStartup.h"

#include "ConnectionSettings.h"
#include "Lancadores.h"
#include "WorkingContext.h"
#include "Startup.h"
#include "TDM.h"
#include "TWApplication.h"
#include "TfrmAssistenteConfig.h"
#include "TfrmLogin.h"
#include "TfrmPrincipal.h"
#include "TfrmBancoDados.h"
#include "TfrmVerifyUpgrade.h"
#include "TfrmVisualizarTexto.h"
#include "UpdateCore.h"
#include "WDialogs.h"
#include "WFileDialogs.h"
#include "WFiles.h"
#include "WUpdateRoutines.h"

#include <QApplication>
#include <QLocale>

#include <memory>

void PrepareApplication(TWApplication& app)
{
    // Formats are the program's own ("dd/mm/yyyy", "h:nn"); the locale only names things.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QApplication::setApplicationName(QStringLiteral("tavrino4"));
    QApplication::setApplicationDisplayName(ApplicationTitle());
    QApplication::setOrganizationName(QStringLiteral("Tervalis"));
    InstallPortugueseTranslations(app);
    InstallGuiRoutines();
    InstallTextViewer();
    SetInternetLogFolder(PastaLogs());  // what a failed download said, in libcurl's words
    SetBusyCursorHook([](bool busy) {
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    });
    SetShowErrorHook([](const QString& message) { TfrmPrincipal::TraduzirExcecao(message); });
}

int RunTavrino(TWApplication& app)
{
    // An update cut off halfway (a kill, a power cut) is completed or undone before any file is used.
    upd::RecoverInterruptedInstalls(GetProgramFolder());
    auto main = std::make_unique<TfrmPrincipal>();
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TfrmAssistenteConfig> wizard;

    TStartupSteps steps;
    // Accepting starts the updater, which installs the files and starts the program again.
    steps.verificarAtualizacoes = [&] { return VerificarAtualizacoesPrograma(main->Registro(), false); };
    steps.createDataModule = [&]() {
        dm = std::make_unique<TDM>(main->Registro());
        DM() = dm.get();
        main->Login().Connection = &dm->Conn;
        wizard = std::make_unique<TfrmAssistenteConfig>(*dm, main->Registro());
        wizard->OnExecutarScript = [&] {
            const PgConnectionParams& p = dm->Conn.params();
            AbrirSuportePrimeiroAcesso(dm->Conn, p.host, PastaLogs(), wizard.get());
        };
        return dm.get();
    };
    steps.showWizard = [&]() { return wizard->exec() == QDialog::Accepted; };
    steps.executeLogin = [&]() {
        return ExecuteLogin(*dm, main->Registro(), main->Login().SupportLogin, wizard.get(),
                            QStringLiteral("HoraEscala"), main->Login());
    };
    steps.runMainWindow = [&]() {
        wizard.reset();
        main->show();
        return app.exec();
    };
    const int code = RunStartupSequence(main->Registro(), steps);
    main.reset();
    DM() = nullptr;
    return code;
}
