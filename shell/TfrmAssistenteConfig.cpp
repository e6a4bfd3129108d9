#include "TfrmAssistenteConfig.h"
#include "ui_TfrmAssistenteConfig.h"

#include "TfrmAviso.h"
#include "ConnectionSettings.h"
#include "DatabaseAdmin.h"
#include "TDM.h"
#include "TLinkLabel.h"
#include "TSegurancaConexao.h"
#include "TWEdit.h"
#include "TWRegistry.h"
#include "TWWizard.h"
#include "TfrmUsuarioNovo.h"
#include "UserRoutines.h"
#include "UsuarioRelatorios.h"
#include "WDialogs.h"
#include "WErrors.h"
#include "WFiles.h"
#include "WFileDialogs.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>

#include <pwd.h>
#include <unistd.h>

namespace {

// The local server's administrator is the person's own role (peer authentication on the socket).
QString osUserName()
{
    if (const passwd* pw = getpwuid(geteuid()))
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

const QString ServerNotFound = QStringLiteral("Servidor PostgreSQL não encontrado ou com erro");

class DatabaseCombo : public QComboBox {
public:
    DatabaseCombo(TfrmAssistenteConfig* w, QWidget* parent) : QComboBox(parent), m_w(w) { setEditable(true); }
    void showPopup() override
    {
        if (GuardedCall([this] { m_w->FillDatabaseList(); }))
            QComboBox::showPopup();
    }

private:
    TfrmAssistenteConfig* m_w;
};

}  // namespace

QString TfrmAssistenteConfig::DefaultServer()
{
    const QString priv = IncludeTrailingPathDelimiter(GetAppDataFolder()) + QStringLiteral("Tervalis/Horvane4/pgsql");
    if (QFileInfo::exists(priv + QStringLiteral("/.s.PGSQL.5432")))
        return priv;
    return QStringLiteral("/var/run/postgresql");
}

TfrmAssistenteConfig::TfrmAssistenteConfig(TDM& dm, const TWRegistry& registry, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_registry(registry)
{
    ui.setupUi(this);
    setObjectName(QStringLiteral("frmAssistenteConfig"));
    setWindowTitle(QStringLiteral("Assistente de Primeiro Acesso"));
    setFixedSize(520, 492);
    setStyleSheet(QStringLiteral("TfrmAssistenteConfig { background: white; }"));
    for (QLabel* t : {ui.lbTitulo0, ui.lbTitulo1, ui.lbTitulo2, ui.lbTitulo3, ui.lbTitulo4}) {
        QFont f = t->font();
        f.setPointSize(f.pointSize() + 3);
        t->setFont(f);
    }

    // No form holds these two: the combo reads the database list as it drops down, the link label
    // takes its hover colour. The combo keeps its place in the Tab order.
    edDatabase = new DatabaseCombo(this, ui.ConfiguracaoBD);
    edDatabase->setObjectName(QStringLiteral("edDatabase"));
    ui.layAcesso->insertRow(3, QStringLiteral("Banco de Dados"), edDatabase);
    QWidget::setTabOrder(ui.edSenha, edDatabase);
    QWidget::setTabOrder(edDatabase, ui.edUsuarioPrograma);
    lbAbrirArquivo = new TLinkLabel(QColor(0, 0, 200), ui.ConfiguracaoBD);
    lbAbrirArquivo->setObjectName(QStringLiteral("lbAbrirArquivo"));
    lbAbrirArquivo->setText(QStringLiteral("Restaurar banco de dados de um arquivo de backup"));
    lbAbrirArquivo->setStyleSheet(QStringLiteral("color: rgb(0,0,160);"));
    ui.layConfiguracaoBD->insertWidget(ui.layConfiguracaoBD->indexOf(ui.lbArquivo), lbAbrirArquivo);
    QWidget::setTabOrder(ui.edSenhaPrograma, ui.cbSeguranca);
    Seguranca = new TSegurancaConexao(ui.edServidor, ui.cbSeguranca, ui.edCertificadoCA, ui.btCertificadoCA);
    ui.lbStatus->hide();
    ui.pbProgresso->hide();
    ForceUpperCase(ui.edNovoLogin);
    ui.lbPlanilha->hide();
    ui.edEmpresa->setMaxLength(LimiteNomePrimeiraEmpresa);
    MostrarLimite(ui.edEmpresa, ui.lbEmpresaLimite, NotaNomePrimeiraEmpresa);

    ui.WWizard1->setNotebook(ui.Notebook1);
    ui.WWizard1->setPreviousEnabled(false);
    ui.WWizard1->btRecuar()->hide();
    ui.WWizard1->setGotoEndOnFinish(true);
    ui.WWizard1->OnValidatePage = [this](int& c, int& n) { ValidatePage(c, n); };
    ui.WWizard1->OnPageChanged = [this](int p) { PageChanged(p); };
    ui.WWizard1->OnFinished = [this] { Finished(); };

    auto toolConnect = [this]() {
        TConnectionSettings s;
        const TServerLogin d = dailyLogin();
        s.server = d.server;
        s.database = edDatabase->currentText().trimmed();
        s.user = d.user;
        s.password = d.password;
        s.sslMode = d.sslMode;
        s.sslRootCert = d.sslRootCert;
        return ConnectDatabase(m_dm.Conn, s, false);
    };
    connect(ui.btPlanilha, &QPushButton::clicked, this, [this, toolConnect] {
        GuardedCall([&] {
            if (!toolConnect())
                return;
            ui.lbPlanilha->hide();
            if (OnImportarPlanilha && OnImportarPlanilha())
                ui.lbPlanilha->show();
        });
    });
    connect(ui.btScript, &QPushButton::clicked, this, [this, toolConnect] {
        GuardedCall([&] {
            if (toolConnect() && OnExecutarScript)
                OnExecutarScript();
        });
    });
    connect(lbAbrirArquivo, &TLinkLabel::clicked, this, [this] { GuardedCall([this] { SelectBackupFile(); }); });

    OnSelectBackupFile = [this]() {
        QString f;
        return OpenFileDialog(QString(), QStringLiteral("Abrir arquivo de backup"), QStringLiteral("bak"), f,
                              QStringLiteral("Arquivos de Backup|*.bak|Todos os Arquivos|*.*"), this)
                   ? f
                   : QString();
    };

    ui.Notebook1->setCurrentIndex(0);
    ui.WWizard1->SetPage(0);
    if (!m_dm.HasConnectionSettings()) {
        ui.edServidor->setText(DefaultServer());
        edDatabase->setEditText(QStringLiteral("horvane4"));
        ui.edLogin->setText(osUserName());
        ui.edUsuarioPrograma->setText(QStringLiteral("horvane"));
        MustShow = true;
    }
    ui.edServidor->setFocus();
}

TServerLogin TfrmAssistenteConfig::adminLogin() const
{
    TServerLogin l;
    l.server = ui.edServidor->text().trimmed();
    l.user = ui.edLogin->text().trimmed();
    l.password = ui.edSenha->text();
    l.sslMode = Seguranca->Modo();
    l.sslRootCert = Seguranca->Certificado();
    return l;
}

void TfrmAssistenteConfig::SetConexao(const TServerLogin& login, const QString& database)
{
    ui.edServidor->setText(login.server);
    edDatabase->setEditText(database);
    ui.edLogin->setText(login.user);
    ui.edSenha->setText(login.password);
    Seguranca->Carregar(login.sslMode, login.sslRootCert);
}

TServerLogin TfrmAssistenteConfig::dailyLogin() const
{
    TServerLogin l = adminLogin();
    if (m_isAdmin) {
        l.user = ui.edUsuarioPrograma->text().trimmed();
        l.password = ui.edSenhaPrograma->text();
    }
    return l;
}

void TfrmAssistenteConfig::FillDatabaseList()
{
    QStringList list;
    ListDatabases(adminLogin(), list);
    const QString current = edDatabase->currentText();
    edDatabase->clear();
    edDatabase->addItems(list);
    edDatabase->setEditText(current);
}

void TfrmAssistenteConfig::SelectBackupFile()
{
    const QString file = OnSelectBackupFile ? OnSelectBackupFile() : QString();
    if (file.isEmpty())
        return;
    ArquivoBackup = file;
    ui.lbArquivo->setText(file);
    edDatabase->setEditText(DatabaseNameFromFile(file));
}

void TfrmAssistenteConfig::PageChanged(int page)
{
    if (page == 0)
        ui.edServidor->setFocus();
    else if (page == 1)
        ui.edNovoLogin->setFocus();
    else if (page == 2)
        ui.edEmpresa->setFocus();
    if (page == 3) {
        // What cannot be done here says where it is done.
        ui.btPlanilha->setEnabled(bool(OnImportarPlanilha));
        ui.btPlanilha->setToolTip(OnImportarPlanilha
                                      ? QString()
                                      : QStringLiteral("Depois de entrar no sistema: Utilitários > Banco de Dados > "
                                                       "Importação de Planilha..."));
        ui.btScript->setEnabled(bool(OnExecutarScript));
        ui.btScript->setToolTip(
            OnExecutarScript ? QString() : QStringLiteral("Depois de entrar no sistema: Utilitários > Suporte"));
    }
}

void TfrmAssistenteConfig::leaveDatabasePage(int& next)
{
    const TServerLogin admin = adminLogin();
    const QString database = edDatabase->currentText().trimmed();
    if (database.isEmpty())
        ShowErrorFocus(QStringLiteral("Informe o nome do banco de dados"), edDatabase);
    Seguranca->Validar();
    // A login that may create roles acts as the administrator here; any other administrator (a member of
    // a superuser's role, say) would be taken for the program's own role, and is refused.
    QString refusal;
    try {
        m_isAdmin = IsServerAdministrator(admin);
        if (!m_isAdmin)
            refusal = AdministratorLoginRefusal(admin, database);
    } catch (const PgError& e) {
        ShowError(ServerNotFound + QStringLiteral("\r\r") + e.message());
    }
    if (!refusal.isEmpty())
        ShowErrorFocus(refusal, ui.edLogin);
    QString owner;
    if (m_isAdmin) {
        if (ui.edUsuarioPrograma->text().trimmed().isEmpty() || ui.edSenhaPrograma->text().isEmpty())
            ShowErrorFocus(QStringLiteral("Informe o usuário e a senha do programa no servidor"),
                           ui.edUsuarioPrograma->text().trimmed().isEmpty() ? ui.edUsuarioPrograma
                                                                            : ui.edSenhaPrograma);
        owner = ui.edUsuarioPrograma->text().trimmed();
        EnsureDailyRole(admin, owner, ui.edSenhaPrograma->text());
    }
    int r = 0;
    // What the server's superuser must still run for the report role ("" = nothing).
    QString aviso;
    try {
        r = CheckDatabase(admin, database, QStringLiteral("PreAponta"));
    } catch (const PgError& e) {
        ShowError(ServerNotFound + QStringLiteral("\r\r") + e.message());
    }
    if (r == -4) {
        if (!ArquivoBackup.isEmpty()) {
            aviso = RestoreIntoNewDatabase(admin, database, ArquivoBackup, owner, ui.edSenhaPrograma->text());
        } else {
            if (!ShowQuestion(QStringLiteral("O banco de dados ") + database +
                              QStringLiteral(" não existe. Deseja cria-lo?")))
                Abort();
            aviso = CreateDatabase(admin, database, true, this, owner, ui.edSenhaPrograma->text());
            MarcarAvisoVisto(m_registry);
        }
    } else if (r == -3) {
        if (!ShowQuestion(QStringLiteral("O banco de dados ") + database +
                          QStringLiteral(" existe, porém não possui as tabelas do sistema. Deseja cria-las?")))
            Abort();
        aviso = CreateDatabase(admin, database, true, this, owner, ui.edSenhaPrograma->text());
        MarcarAvisoVisto(m_registry);
    } else if (r != 0) {
        ShowError(ServerNotFound);
    } else if (m_isAdmin) {
        // A database made before custom reports ran under their own role gets it now.
        aviso = CriarUsuarioRelatorios(admin, database, owner, ui.edSenhaPrograma->text());
    }
    if (!aviso.isEmpty())
        ShowMessageFocus(aviso, nullptr, QMessageBox::Warning);
    next = CheckUsersOnServer(dailyLogin(), database, true) ? 4 : 1;
}

void TfrmAssistenteConfig::ValidatePage(int& current, int& next)
{
    const QString database = edDatabase->currentText().trimmed();
    switch (current) {
    case 0:
        leaveDatabasePage(next);
        break;
    case 1:
        if (ui.edNovoLogin->text().trimmed().isEmpty() || ui.edNovaSenha->text().isEmpty())
            ShowErrorFocus(QStringLiteral("Informe o Login e Senha para continuar"), ui.edNovoLogin);
        CreateUserOnServer(dailyLogin(), database, ui.edNovoLogin->text(), ui.edNovaSenha->text(),
                           ui.edNovoNome->text());
        next = 2;
        break;
    case 2: {
        PgConnection conn;
        conn.open(ServerParams(dailyLogin(), database));
        CreateFirstCompany(conn, ui.edEmpresa->text());
        next = 3;
        break;
    }
    default:
        break;
    }
}

void TfrmAssistenteConfig::Finished()
{
    const TServerLogin d = dailyLogin();
    SaveConnectionSettings(m_registry, d.server, edDatabase->currentText().trimmed(), d.password, d.user);
    SaveConnectionTls(m_registry, Seguranca->ModoGravado(), d.sslRootCert, d.server);
}

void TfrmAssistenteConfig::showStatus(const QString& text)
{
    ui.lbStatus->setText(text);
    ui.lbStatus->show();
    LetMessagesThrough();
}
void TfrmAssistenteConfig::showStep(const QString& text)
{
    Q_UNUSED(text);
    if (ui.lbStatus->text() != QLatin1String("Criando tabelas..."))
        showStatus(QStringLiteral("Criando tabelas..."));
    else
        LetMessagesThrough();
}
void TfrmAssistenteConfig::hideStatus() { ui.lbStatus->hide(); }
void TfrmAssistenteConfig::startBar(int maximum)
{
    ui.pbProgresso->setRange(0, maximum);
    ui.pbProgresso->setValue(1);
    ui.pbProgresso->show();
}
void TfrmAssistenteConfig::stepBar()
{
    ui.pbProgresso->setValue(ui.pbProgresso->value() + 1);
    LetMessagesThrough();
}
void TfrmAssistenteConfig::hideBar() { ui.pbProgresso->hide(); }
