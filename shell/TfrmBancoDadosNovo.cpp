#include "TfrmBancoDadosNovo.h"
#include "ui_TfrmBancoDadosNovo.h"

#include "TfrmAviso.h"
#include "ConnectionSettings.h"
#include "DatabaseAdmin.h"
#include "InputDialogs.h"
#include "PgConnection.h"
#include "TWButtonsDialog.h"
#include "TWEdit.h"
#include "TWRegistry.h"
#include "UserRoutines.h"
#include "WDialogs.h"
#include "WErrors.h"
#include "WFiles.h"

#include <QLabel>

#include <pwd.h>
#include <unistd.h>

namespace {

// On the local socket the administrator is usually the person's own role (peer authentication).
QString osUserName()
{
    if (const passwd* pw = getpwuid(geteuid()))
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

}  // namespace

TfrmtemplateBancoDadosNovo::TfrmtemplateBancoDadosNovo(const TWRegistry* registry, bool restart, QWidget* parent)
    : TfrmDialogoVista_Parent(parent), m_registry(registry), m_restart(restart)
{
    ui.setupUi(clientArea());
    setObjectName(QStringLiteral("frmtemplateBancoDadosNovo"));
    setWindowTitle(QStringLiteral("Banco de Dados"));
    setTituloVista(QStringLiteral("Novo Banco de Dados"));
    ui.edAdmLogin->setText(osUserName());
    resize(420, 330);

    OnRestart = [] { RestartProgram(); };
    OnAskName = [](const QString& current) {
        return ShowInputBox(QStringLiteral("Banco de Dados"), QStringLiteral("Digite o nome do banco de dados"),
                            current);
    };
    buttons()->OnOk = [this](bool& v) { WButtonsDialog1Ok(v); };
}

QWidget* TfrmtemplateBancoDadosNovo::addField(const char* name, const char* caption, int maxLength, bool password)
{
    auto* e = new TWEdit(clientArea());
    e->setObjectName(QString::fromLatin1(name));
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    if (password)
        e->setEchoMode(QLineEdit::Password);
    ui.layCampos->addRow(QString::fromUtf8(caption), e);
    return e;
}

QLabel* TfrmtemplateBancoDadosNovo::addNote(const char* name)
{
    auto* nota = new QLabel(clientArea());
    nota->setObjectName(QString::fromLatin1(name));
    nota->setWordWrap(true);
    ui.layCampos->addRow(QString(), nota);
    return nota;
}

void TfrmtemplateBancoDadosNovo::WButtonsDialog1Ok(bool& validate)
{
    validate = false;
    if (Execute())
        validate = true;
}

bool TfrmtemplateBancoDadosNovo::Execute()
{
    if (!m_registry)
        ShowError(QStringLiteral("Registry não definido"));
    if (!ShowQuestion(QStringLiteral("Criar o Banco de Dados e reinicializar o sistema em seguida?")))
        return false;
    QString database = ui.edDatabase->text().trimmed();
    if (database.isEmpty())
        ShowErrorFocus(QStringLiteral("Informe o nome do banco de dados"), ui.edDatabase);
    if (ui.edL->text().trimmed().isEmpty() || ui.edS->text().isEmpty())
        ShowErrorFocus(QStringLiteral("Informe o Login e Senha para continuar"), ui.edL);

    const TConnectionSettings stored = LoadConnectionSettings(*m_registry, false);
    TServerLogin admin = stored.login();
    admin.user = ui.edAdmLogin->text().trimmed();
    admin.password = ui.edAdmSenha->text();
    if (admin.user.isEmpty()) {
        admin.user = stored.user;
        admin.password = stored.password;
    }
    const TServerLogin daily = stored.login();
    // Without a daily role the administrator's password would end up in the settings.
    if (daily.server.isEmpty() || daily.user.isEmpty())
        ShowError(QStringLiteral("Configure primeiro a conexão do programa com o servidor (Servidor, Login e Senha)"));

    QStringList list;
    ListDatabases(admin, list);
    while (list.contains(database)) {
        if (!ShowQuestion(QStringLiteral("Já existe um banco de dados com o nome ") + database +
                          QStringLiteral("\r\rDeseja renomear o banco de dados?")))
            return false;
        database = OnAskName ? OnAskName(database).trimmed() : QString();
        if (database.isEmpty())
            return false;
        ui.edDatabase->setText(database);
    }

    // The daily role of the stored settings owns the new database; the administrator's login is not kept.
    QString owner;
    if (!daily.user.isEmpty() && daily.user != admin.user) {
        if (!IsServerAdministrator(admin))
            ShowErrorFocus(QStringLiteral("O login informado não pode criar bancos de dados no servidor"),
                           ui.edAdmLogin);
        EnsureDailyRole(admin, daily.user, daily.password);
        owner = daily.user;
    }
    // Without a separate daily role the stored login is kept, and that must be no administrator.
    if (owner.isEmpty() && IsAdministratorLogin(admin))
        ShowError(
            QStringLiteral("O login guardado (") + daily.user +
            QStringLiteral(") é administrador do servidor: configure primeiro a conexão com o usuário do programa"));
    const QString aviso = CreateDatabase(admin, database, true, this, owner, daily.password);
    if (m_registry)
        MarcarAvisoVisto(*m_registry);
    if (!aviso.isEmpty())
        ShowMessageFocus(aviso, nullptr, QMessageBox::Warning);
    const TServerLogin user = owner.isEmpty() ? admin : daily;
    CreateUserOnServer(user, database, ui.edL->text().trimmed(), ui.edS->text(), ui.edNome->text().trimmed());
    SaveConnectionSettings(*m_registry, user.server, database, user.password, user.user);
    m_createdDatabase = database;
    if (m_restart && OnRestart)
        OnRestart();
    return true;
}

void TfrmtemplateBancoDadosNovo::showStatus(const QString& text)
{
    ui.lbMensagem->setText(text);
    ui.lbMensagem->show();
    LetMessagesThrough();
}
void TfrmtemplateBancoDadosNovo::hideStatus() { ui.lbMensagem->hide(); }
void TfrmtemplateBancoDadosNovo::startBar(int maximum)
{
    ui.pbProgresso->setRange(0, maximum);
    ui.pbProgresso->setValue(1);
    ui.pbProgresso->show();
}
void TfrmtemplateBancoDadosNovo::stepBar()
{
    ui.pbProgresso->setValue(ui.pbProgresso->value() + 1);
    LetMessagesThrough();
}
void TfrmtemplateBancoDadosNovo::hideBar() { ui.pbProgresso->hide(); }

TfrmBancoDadosNovoHorvane::TfrmBancoDadosNovoHorvane(const TWRegistry& registry, QWidget* parent)
    : TfrmtemplateBancoDadosNovo(&registry, false, parent)
{
    setObjectName(QStringLiteral("frmBancoDadosNovoHorvane"));
    edEmpresa = static_cast<QLineEdit*>(addField("edEmpresa", "Nome da Empresa", LimiteNomePrimeiraEmpresa));
    MostrarLimite(edEmpresa, addNote("lbEmpresaLimite"), NotaNomePrimeiraEmpresa);
    resize(480, 400);  // room for the note's lines
}

bool TfrmBancoDadosNovoHorvane::Execute()
{
    if (!TfrmtemplateBancoDadosNovo::Execute())
        return false;
    const TConnectionSettings s = LoadConnectionSettings(*m_registry, false);
    PgConnection conn;
    conn.open(ServerParams(s.login(), m_createdDatabase));
    CreateFirstCompany(conn, edEmpresa->text());
    conn.close();
    if (OnRestart)
        OnRestart();
    return true;
}
