#include "TfrmPrincipal.h"

#include "LoginFuncoes.h"
#include "TDM.h"
#include "TfrmLoginUserChangePassForm.h"
#include "TraduzirExcecao.h"
#include "WDialogs.h"
#include "WorkingContext.h"

#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>

TfrmPrincipal::TfrmPrincipal(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmPrincipal"));
    setWindowTitle(ApplicationTitle());
    resize(1024, 700);
    menuBar()->setObjectName(QStringLiteral("dxBarManager1"));
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("pnPrincipal"));
    central->setStyleSheet(QStringLiteral("#pnPrincipal { background: white; }"));
    setCentralWidget(central);
    lbUsuario = new QLabel(this);
    lbUsuario->setObjectName(QStringLiteral("lbUsuario"));
    lbDatabase = new QLabel(this);
    lbDatabase->setObjectName(QStringLiteral("lbDatabase"));
    lbDataAp = new QLabel(this);
    lbDataAp->setObjectName(QStringLiteral("lbDataAp"));
    statusBar()->addWidget(lbUsuario);
    statusBar()->addWidget(lbDatabase);
    statusBar()->addPermanentWidget(lbDataAp);
    WLogin1.WRegistry = &WRegistry1;
    WLogin1.UseDepartamento = true;
    WLogin1.LoadSupportSettings(WRegistry1);
    WLogin1.OnAccessRefused = [](const QString& text) { ShowError(text, false); };
    WLogin1.OnInformation = [](const QString& text) { ShowMessageFocus(text); };
    WLogin1.OnAfterLogin = [this] { WLogin1AfterLogin(); };
    WLogin1.OnAskNewPassword = &AskNewPassword;
    WLogin1.SupportLogDirectory = PastaLogs();
    WLogin1Initialize();
    FormCreate();
}

TfrmPrincipal::~TfrmPrincipal()
{
    if (MainForm() == this)
        SetMainForm(nullptr);
}

void TfrmPrincipal::WLogin1Initialize() { RegisterLoginFuncoes(WLogin1); }

void TfrmPrincipal::FormCreate()
{
    SetMainForm(this);
    SetApplicationErrorHandler(&TfrmPrincipal::TraduzirExcecao);
}

void TfrmPrincipal::TraduzirExcecao(const QString& message) { ShowError(TraduzirExcecaoAtual(message), false); }

void TfrmPrincipal::WLogin1AfterLogin()
{
    TDM* dm = DM();
    if (dm) {
        WLogin1.Connection = &dm->Conn;
        SelecionarGrupoAtivo(dm->Conn, WLogin1.GroupId);
        dm->AfterGroupChange();
        dm->OnPeriodLabel = [this](const QString& text) { lbDataAp->setText(text); };
        dm->LoadApontamentoPeriod();
    }
    lbUsuario->setText(WLogin1.UserName);
    lbDatabase->setText(WLogin1.Database);
}

void SelecionarGrupoAtivo(PgConnection& conn, int preferredGroup)
{
    PgResult r = conn.exec(QStringLiteral("SELECT gru_ind, gru_descricao FROM dbo.grupos ORDER BY (gru_ind = $1) DESC, gru_ind LIMIT 1"),
                           {preferredGroup});
    TGrupoAtivo& g = WorkingContext().GrupoAtivo;
    g.Id = r.isEmpty() ? 0 : r.value(0, 0).toInt();
    g.Descricao = r.isEmpty() ? QString() : r.value(0, 1).toString().trimmed();
    if (QWidget* main = MainForm())
        main->setWindowTitle(g.Descricao.isEmpty() ? ApplicationTitle() : ApplicationTitle() + QStringLiteral(" - ") + g.Descricao);
}
