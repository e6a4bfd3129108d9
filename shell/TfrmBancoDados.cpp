#include "TfrmBancoDados.h"
#include "ui_TfrmBancoDados.h"
#include "ui_TfrmConexaoDados.h"

#include "ConnectionSettings.h"
#include "SqlScripts.h"
#include "DatabaseAdmin.h"
#include "PgConnection.h"
#include "TWButtonsDialog.h"
#include "TWLogin.h"
#include "TSegurancaConexao.h"
#include "TWRegistry.h"
#include "TfrmAssistenteConfig.h"
#include "TfrmBackup.h"
#include "TfrmBancoDadosNovo.h"
#include "WDialogs.h"
#include "WErrors.h"
#include "WFiles.h"
#include "WFileDialogs.h"

#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>

namespace {

bool isAdministratorRole(const TServerLogin& admin, const QString& role)
{
    PgConnection c;
    c.open(ServerParams(admin));
    return IsAdministratorRole(c, role);
}

QString chooseBackupFile(QWidget* parent)
{
    QString f;
    return OpenFileDialog(QString(), QStringLiteral("Localização do arquivo de backup"), QStringLiteral("bak"), f,
                          QStringLiteral("Arquivos de Backup|*.bak|Todos os Arquivos|*.*"), parent)
               ? f
               : QString();
}

}  // namespace

TfrmBancoDadosAvancado::TfrmBancoDadosAvancado(PgConnection* conn, const TWRegistry& registry,
                                               const QString& markerTable, TfrmAssistenteConfig* wizard,
                                               QWidget* parent)
    : TfrmDialogoVista_Parent(parent), m_conn(conn), m_registry(registry), m_marker(markerTable), m_wizard(wizard)
{
    ui.setupUi(clientArea());
    setObjectName(QStringLiteral("frmBancoDadosAvancado"));
    setWindowTitle(QStringLiteral("Banco de Dados"));
    setTituloVista(QStringLiteral("Conexão"));
    ui.edDatabase->fill = [this] {
        QStringList list;
        ListDatabases(typedLogin(), list);
        const QString current = ui.edDatabase->currentText();
        ui.edDatabase->clear();
        ui.edDatabase->addItems(list);
        ui.edDatabase->setEditText(current);
    };
    resize(440, 474);

    Seguranca = new TSegurancaConexao(ui.edServidor, ui.cbSeguranca, ui.edCertificadoCA, ui.btCertificadoCA);
    const TConnectionSettings s = LoadConnectionSettings(m_registry, false);
    ui.edServidor->setText(s.server);
    ui.edLogin->setText(s.user);
    ui.edSenha->setText(s.password);
    ui.edDatabase->setEditText(s.database);
    Seguranca->Carregar(s.sslMode, s.sslRootCert);
    m_server = s.server;
    m_database = s.database;

    OnRestart = [] { RestartProgram(); };
    OnSelectBackupFile = [this] { return chooseBackupFile(this); };
    connect(ui.btTestar, &QPushButton::clicked, this, [this] { GuardedCall([this] { btTestarClick(); }); });
    connect(ui.lbRestaurarLocal, &TLinkLabel::clicked, this,
            [this] { GuardedCall([this] { lbRestaurarLocalClick(); }); });
    connect(ui.lbAbrirExistente, &TLinkLabel::clicked, this, [this] {
        GuardedCall([this] {
            // the settings it stores at the end are confirmed as those of Ok are
            Seguranca->Validar();
            TOpenExisting ui;
            ui.selectFile = OnSelectBackupFile;
            ui.ask = [](const QString& q) { return ShowQuestion(q); };
            ui.askName = [this](const QString& current) {
                return QInputDialog::getText(this, QStringLiteral("Abertura de Banco de Dados"),
                                             QStringLiteral("Digite o nome do banco de dados"), QLineEdit::Normal,
                                             current)
                    .trimmed();
            };
            ui.askDailyRole = [this](QString& role, QString& password) {
                bool ok = false;
                role = QInputDialog::getText(this, QStringLiteral("Usuário do programa"),
                                             QStringLiteral("Usuário do programa no servidor (não administrador)"),
                                             QLineEdit::Normal, role, &ok)
                           .trimmed();
                if (!ok || role.isEmpty())
                    return false;
                password = QInputDialog::getText(this, QStringLiteral("Usuário do programa"),
                                                 QStringLiteral("Senha do usuário do programa"), QLineEdit::Password,
                                                 QString(), &ok);
                return ok && !password.isEmpty();
            };
            ui.restart = OnRestart;
            OpenExistingDatabase(m_registry, typedLogin(), ui);
        });
    });
    connect(ui.lbNovoBanco, &TLinkLabel::clicked, this, [this] {
        GuardedCall([this] {
            TfrmBancoDadosNovoHorvane w(m_registry, this);
            w.OnRestart = OnRestart;
            w.exec();
        });
    });
    buttons()->OnOk = [this](bool& v) { WButtonsDialog1Ok(v); };
}

TServerLogin TfrmBancoDadosAvancado::typedLogin() const
{
    return {ui.edServidor->text().trimmed(), ui.edLogin->text().trimmed(), ui.edSenha->text(), Seguranca->Modo(),
            Seguranca->Certificado()};
}

bool TfrmBancoDadosAvancado::serverOrDatabaseChanged() const
{
    return m_databaseChangedByWizard || ui.edServidor->text().trimmed() != m_server ||
           ui.edDatabase->currentText().trimmed() != m_database;
}

void TfrmBancoDadosAvancado::btTestarClick()
{
    const TServerLogin login = typedLogin();
    const QString database = ui.edDatabase->currentText().trimmed();
    const int r = CheckDatabase(login, database, m_marker);
    if (r == 0) {
        ShowMessageFocus(QStringLiteral("Conexão Ok"));
    } else if (r == -4) {
        if (ShowQuestion(QStringLiteral(
                "A Base de dados não existe.\r\rDeseja abrir o assistente de configuração do banco de dados?")) &&
            m_wizard) {
            TServerLogin proposta = login;
            proposta.sslMode = Seguranca->ModoGravado();
            m_wizard->SetConexao(proposta, database);
            if (m_wizard->exec() == QDialog::Accepted)
                m_databaseChangedByWizard = true;
        }
    } else if (r == -3) {
        ShowMessageFocus(
            QStringLiteral("Banco de dados não corresponde\r(Pode ser um banco de dados usado por outro programa)"));
    } else {
        ShowMessageFocus(QStringLiteral("Erro de conexão"));
    }
}

void TfrmBancoDadosAvancado::lbRestaurarLocalClick()
{
    const QString file = OnSelectBackupFile ? OnSelectBackupFile() : QString();
    if (file.isEmpty())
        return;
    const TServerLogin login = typedLogin();
    if (QFileInfo(file).isFile() &&
        !ShowQuestion(PerguntaRestaurarBackup(file, ui.edDatabase->currentText().trimmed())))
        return;
    RestoreDatabase(m_conn, ServerParams(login, ui.edDatabase->currentText().trimmed()), file);
    ShowMessageFocus(QStringLiteral("Backup Restaurado"));
}

void TfrmBancoDadosAvancado::WButtonsDialog1Ok(bool& validate)
{
    if (!serverOrDatabaseChanged() && !Seguranca->Alterado())
        return;
    validate = false;
    Seguranca->Validar();
    const TServerLogin login = typedLogin();
    const QString database = ui.edDatabase->currentText().trimmed();
    // Decided before the database is looked at: an administrator's session would run what a restored
    // archive left in it, and the stored login is the program's daily one.
    const QString refusal = AdministratorLoginRefusal(login, database);
    if (!refusal.isEmpty())
        ShowErrorFocus(refusal, ui.edLogin);
    if (!DatabaseBelongsToApp(login, database))
        ShowError(QStringLiteral("Banco de dados incorreto"));
    if (!ShowQuestion(QStringLiteral("Salvar as configurações e reinicializar o sistema agora?")))
        return;
    SaveConnectionSettings(m_registry, login.server, database, login.password, login.user);
    SaveConnectionTls(m_registry, Seguranca->ModoGravado(), login.sslRootCert, login.server);
    validate = true;
    if (OnRestart)
        OnRestart();
}

TfrmConexaoDados::TfrmConexaoDados(const TWLogin& login, QWidget* parent) : TfrmDialogoVista_Parent(parent)
{
    ui.setupUi(clientArea());
    setObjectName(QStringLiteral("frmConexaoDados"));
    setWindowTitle(QStringLiteral("Dados de Conexão"));
    setTituloVista(QStringLiteral("Dados de Conexão"));
    ui.lbServidor->setText(login.Server);
    ui.lbDatabase->setText(login.Database);
    ui.lbUsuario->setText(login.User);
    ui.lbSenha->setText(QString(login.Password.size(), QLatin1Char('*')));
    buttons()->setOkVisible(false);
    buttons()->setCaptionCancel(QStringLiteral("Fechar"));
}

void ShowDatabaseSettings(PgConnection* conn, const TWRegistry& registry, const QString& markerTable,
                          TfrmAssistenteConfig* wizard)
{
    TfrmBancoDadosAvancado w(conn, registry, markerTable, wizard, MainForm());
    w.exec();
}

void ShowConnectionData(const TWLogin& login)
{
    TfrmConexaoDados w(login, MainForm());
    w.exec();
}

bool OpenExistingDatabase(const TWRegistry& registry, const TServerLogin& admin, const TOpenExisting& ui)
{
    const QString file = ui.selectFile ? ui.selectFile() : QString();
    if (file.isEmpty())
        return false;
    const TConnectionSettings stored = LoadConnectionSettings(registry, false);
    const QString& server = admin.server;
    const QString& adminUser = admin.user;
    const QString& adminPassword = admin.password;
    QString name = DatabaseNameFromFile(file);
    QStringList list;
    ListDatabases(admin, list);
    while (list.contains(name)) {
        if (!ui.ask(QStringLiteral("Já existe um banco de dados com o nome ") + name +
                    QStringLiteral("\r\rDeseja renomear o banco de dados?")))
            return false;
        name = ui.askName ? ui.askName(name) : QString();
        if (name.isEmpty())
            return false;
    }
    // Only the program's own role is ever stored, never the administrator. A login that is no administrator
    // is that role itself and restores for itself; an administrator restores for the stored role, or for
    // one asked now (and created) when none is stored or the stored one is the administrator or a superuser.
    QString role = adminUser;
    QString rolePassword = adminPassword;
    QString owner;
    if (IsServerAdministrator(admin)) {
        role = stored.user;
        rolePassword = stored.password;
        if (role.isEmpty() || role == adminUser || isAdministratorRole(admin, role)) {
            role = QStringLiteral("horvane");
            rolePassword.clear();
            if (!ui.askDailyRole || !ui.askDailyRole(role, rolePassword))
                return false;
        }
        EnsureDailyRole(admin, role, rolePassword);
        owner = role;
    }
    const QString aviso = RestoreIntoNewDatabase(admin, name, file, owner, rolePassword);
    if (!aviso.isEmpty())
        ShowMessageFocus(aviso, nullptr, QMessageBox::Warning);
    if (!ui.ask(QStringLiteral("Salvar as configurações e reinicializar o sistema agora?")))
        return true;
    SaveConnectionSettings(registry, server, name, rolePassword, role);
    SaveConnectionTls(registry, admin.sslMode == DefaultSslMode(server) ? QString() : admin.sslMode, admin.sslRootCert,
                      server);
    if (ui.restart)
        ui.restart();
    return true;
}
