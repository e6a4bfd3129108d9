#include "TfrmAssistenteConfig.h"

#include "ConnectionSettings.h"
#include "DatabaseAdmin.h"
#include "TDM.h"
#include "TWRegistry.h"
#include "TWWizard.h"
#include "TfrmLogin.h"
#include "TfrmUsuarioNovo.h"
#include "UserRoutines.h"
#include "WDialogs.h"
#include "WErrors.h"
#include "WFiles.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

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

QWidget* makePage(const QString& name, const QString& title, const QString& subtitle, QVBoxLayout*& box)
{
    auto* page = new QWidget;
    page->setObjectName(name);
    box = new QVBoxLayout(page);
    auto* t = new QLabel(title, page);
    QFont f = t->font();
    f.setPointSize(f.pointSize() + 3);
    f.setBold(true);
    t->setFont(f);
    t->setStyleSheet(QStringLiteral("color: rgb(0,0,128);"));
    t->setWordWrap(true);
    box->addWidget(t);
    if (!subtitle.isEmpty()) {
        auto* s = new QLabel(subtitle, page);
        s->setWordWrap(true);
        box->addWidget(s);
    }
    box->addSpacing(12);
    return page;
}

QLineEdit* addEdit(QFormLayout* form, const char* name, const char* caption, int maxLength = 0, bool password = false)
{
    auto* e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(name));
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    if (password)
        e->setEchoMode(QLineEdit::Password);
    form->addRow(QString::fromUtf8(caption), e);
    return e;
}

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
    setObjectName(QStringLiteral("frmAssistenteConfig"));
    setWindowTitle(QStringLiteral("Assistente de Primeiro Acesso"));
    setFixedSize(520, 492);
    setStyleSheet(QStringLiteral("TfrmAssistenteConfig { background: white; }"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    Notebook1 = new QStackedWidget(this);
    Notebook1->setObjectName(QStringLiteral("Notebook1"));
    root->addWidget(Notebook1, 1);

    QVBoxLayout* box;
    // 0
    QWidget* p0 = makePage(QStringLiteral("ConfiguracaoBD"), QStringLiteral("Configuração do Acesso ao Banco de Dados"),
                           QStringLiteral("O login do administrador do servidor é usado só para criar o usuário do "
                                          "programa e o banco de dados; fica guardado apenas o usuário do programa."),
                           box);
    auto* f0 = new QFormLayout;
    box->addLayout(f0);
    edServidor = addEdit(f0, "edServidor", "Servidor");
    edLogin = addEdit(f0, "edLogin", "Login");
    edSenha = addEdit(f0, "edSenha", "Senha", 0, true);
    edDatabase = new DatabaseCombo(this, p0);
    edDatabase->setObjectName(QStringLiteral("edDatabase"));
    f0->addRow(QStringLiteral("Banco de Dados"), edDatabase);
    edUsuarioPrograma = addEdit(f0, "edUsuarioPrograma", "Usuário do programa", 63);
    edSenhaPrograma = addEdit(f0, "edSenhaPrograma", "Senha do usuário do programa", 0, true);
    lbAbrirArquivo = new TLinkLabel(QColor(0, 0, 200), p0);
    lbAbrirArquivo->setObjectName(QStringLiteral("lbAbrirArquivo"));
    lbAbrirArquivo->setText(QStringLiteral("Restaurar banco de dados de um arquivo de backup"));
    lbAbrirArquivo->setStyleSheet(QStringLiteral("color: rgb(0,0,160);"));
    box->addWidget(lbAbrirArquivo);
    lbArquivo = new QLabel(p0);
    lbArquivo->setObjectName(QStringLiteral("lbArquivo"));
    lbArquivo->setTextFormat(Qt::PlainText);
    lbArquivo->setWordWrap(true);
    box->addWidget(lbArquivo);
    box->addStretch();
    lbStatus = new QLabel(p0);
    lbStatus->setObjectName(QStringLiteral("lbStatus"));
    lbStatus->setTextFormat(Qt::PlainText);
    lbStatus->hide();
    box->addWidget(lbStatus);
    pbProgresso = new QProgressBar(p0);
    pbProgresso->setObjectName(QStringLiteral("pbProgresso"));
    pbProgresso->hide();
    box->addWidget(pbProgresso);
    Notebook1->addWidget(p0);

    // 1
    QWidget* p1 = makePage(QStringLiteral("LoginInexistente"), QStringLiteral("Para acessar o programa é necessário um login."),
                           QStringLiteral("Informe os dados de login para continuar"), box);
    auto* f1 = new QFormLayout;
    box->addLayout(f1);
    edNovoLogin = addEdit(f1, "edNovoLogin", "Login", 30);
    ForceUpperCase(edNovoLogin);
    edNovaSenha = addEdit(f1, "edNovaSenha", "Senha", 30, true);
    edNovoNome = addEdit(f1, "edNovoNome", "Nome do Usuário", 30);
    box->addStretch();
    Notebook1->addWidget(p1);

    // 2
    QWidget* p2 = makePage(QStringLiteral("Contas"), QStringLiteral("Dados da Empresa"),
                           QStringLiteral("Informe os dados da empresa"), box);
    auto* f2 = new QFormLayout;
    box->addLayout(f2);
    edEmpresa = addEdit(f2, "edEmpresa", "Razão Social", 40);
    box->addStretch();
    Notebook1->addWidget(p2);

    // 3
    QWidget* p3 = makePage(QStringLiteral("BancoDados"),
                           QStringLiteral("Se houver uma fonte do banco de dados selecione a opção correspondente"),
                           QString(), box);
    btPlanilha = new QPushButton(QStringLiteral("Importar da planilha em Excel"), p3);
    btPlanilha->setObjectName(QStringLiteral("btPlanilha"));
    btScript = new QPushButton(QStringLiteral("Executar Script"), p3);
    btScript->setObjectName(QStringLiteral("btScript"));
    lbPlanilha = new QLabel(QStringLiteral("Planilha importada"), p3);
    lbPlanilha->setObjectName(QStringLiteral("lbPlanilha"));
    lbPlanilha->hide();
    box->addWidget(btPlanilha);
    box->addWidget(lbPlanilha);
    box->addWidget(btScript);
    box->addStretch();
    Notebook1->addWidget(p3);

    // 4
    QWidget* p4 = makePage(QStringLiteral("Conclusao"), QStringLiteral("Configuração Concluída"), QString(), box);
    box->addStretch();
    Notebook1->addWidget(p4);

    WWizard1 = new TWWizard(this);
    WWizard1->setObjectName(QStringLiteral("WWizard1"));
    WWizard1->setMinimumHeight(45);
    root->addWidget(WWizard1);
    WWizard1->setNotebook(Notebook1);
    WWizard1->setPreviousEnabled(false);
    WWizard1->btRecuar()->hide();
    WWizard1->setGotoEndOnFinish(true);
    WWizard1->OnValidatePage = [this](int& c, int& n) { ValidatePage(c, n); };
    WWizard1->OnPageChanged = [this](int p) { PageChanged(p); };
    WWizard1->OnFinished = [this] { Finished(); };

    auto toolConnect = [this]() {
        TConnectionSettings s;
        const TServerLogin d = dailyLogin();
        s.server = d.server;
        s.database = edDatabase->currentText().trimmed();
        s.user = d.user;
        s.password = d.password;
        return ConnectDatabase(m_dm.Conn, s, false);
    };
    connect(btPlanilha, &QPushButton::clicked, this, [this, toolConnect] {
        GuardedCall([&] {
            if (!toolConnect())
                return;
            lbPlanilha->hide();
            if (OnImportarPlanilha && OnImportarPlanilha())
                lbPlanilha->show();
        });
    });
    connect(btScript, &QPushButton::clicked, this, [this, toolConnect] {
        GuardedCall([&] {
            if (toolConnect() && OnExecutarScript)
                OnExecutarScript();
        });
    });
    connect(lbAbrirArquivo, &TLinkLabel::clicked, this, [this] { GuardedCall([this] { SelectBackupFile(); }); });

    OnSelectBackupFile = [this]() {
        return QFileDialog::getOpenFileName(this, QStringLiteral("Abrir arquivo de backup"), GetMyDocumentsFolder(),
                                            QtDialogFilter(QStringLiteral("Arquivos de Backup|*.bak|Todos os Arquivos|*.*")));
    };

    Notebook1->setCurrentIndex(0);
    WWizard1->SetPage(0);
    if (!m_dm.HasConnectionSettings()) {
        edServidor->setText(DefaultServer());
        edDatabase->setEditText(QStringLiteral("horvane4"));
        edLogin->setText(osUserName());
        edUsuarioPrograma->setText(QStringLiteral("horvane"));
        MustShow = true;
    }
    edServidor->setFocus();
}

TServerLogin TfrmAssistenteConfig::adminLogin() const
{
    TServerLogin l;
    l.server = edServidor->text().trimmed();
    l.user = edLogin->text().trimmed();
    l.password = edSenha->text();
    l.sslMode = QStringLiteral("prefer");
    return l;
}

TServerLogin TfrmAssistenteConfig::dailyLogin() const
{
    TServerLogin l = adminLogin();
    if (m_isAdmin) {
        l.user = edUsuarioPrograma->text().trimmed();
        l.password = edSenhaPrograma->text();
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
    lbArquivo->setText(file);
    edDatabase->setEditText(DatabaseNameFromFile(file));
}

void TfrmAssistenteConfig::PageChanged(int page)
{
    if (page == 0)
        edServidor->setFocus();
    else if (page == 1)
        edNovoLogin->setFocus();
    else if (page == 2)
        edEmpresa->setFocus();
    if (page == 3) {
        btPlanilha->setEnabled(bool(OnImportarPlanilha));
        btScript->setEnabled(bool(OnExecutarScript));
    }
}

void TfrmAssistenteConfig::leaveDatabasePage(int& next)
{
    const TServerLogin admin = adminLogin();
    const QString database = edDatabase->currentText().trimmed();
    if (database.isEmpty())
        ShowErrorFocus(QStringLiteral("Informe o nome do banco de dados"), edDatabase);
    try {
        m_isAdmin = IsServerAdministrator(admin);
    } catch (const PgError& e) {
        ShowError(ServerNotFound + QStringLiteral("\r\r") + e.message());
    }
    QString owner;
    if (m_isAdmin) {
        if (edUsuarioPrograma->text().trimmed().isEmpty() || edSenhaPrograma->text().isEmpty())
            ShowErrorFocus(QStringLiteral("Informe o usuário e a senha do programa no servidor"),
                           edUsuarioPrograma->text().trimmed().isEmpty() ? edUsuarioPrograma : edSenhaPrograma);
        owner = edUsuarioPrograma->text().trimmed();
        EnsureDailyRole(admin, owner, edSenhaPrograma->text());
    }
    int r = 0;
    try {
        r = CheckDatabase(admin, database, QStringLiteral("PreAponta"));
    } catch (const PgError& e) {
        ShowError(ServerNotFound + QStringLiteral("\r\r") + e.message());
    }
    if (r == -4) {
        if (!ArquivoBackup.isEmpty()) {
            RestoreIntoNewDatabase(admin, database, ArquivoBackup, owner);
        } else {
            if (!ShowQuestion(QStringLiteral("O banco de dados ") + database + QStringLiteral(" não existe. Deseja cria-lo?")))
                Abort();
            CreateDatabase(admin, database, true, this, owner);
        }
    } else if (r == -3) {
        if (!ShowQuestion(QStringLiteral("O banco de dados ") + database +
                          QStringLiteral(" existe, porém não possui as tabelas do sistema. Deseja cria-las?")))
            Abort();
        CreateDatabase(admin, database, true, this, owner);
    } else if (r != 0) {
        ShowError(ServerNotFound);
    }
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
        if (edNovoLogin->text().trimmed().isEmpty() || edNovaSenha->text().isEmpty())
            ShowErrorFocus(QStringLiteral("Informe o Login e Senha para continuar"), edNovoLogin);
        CreateUserOnServer(dailyLogin(), database, edNovoLogin->text(), edNovaSenha->text(), edNovoNome->text());
        next = 2;
        break;
    case 2: {
        PgConnection conn;
        conn.open(ServerParams(dailyLogin(), database));
        CreateFirstCompany(conn, edEmpresa->text());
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
}

void TfrmAssistenteConfig::showStatus(const QString& text)
{
    lbStatus->setText(text);
    lbStatus->show();
    LetMessagesThrough();
}
void TfrmAssistenteConfig::hideStatus() { lbStatus->hide(); }
void TfrmAssistenteConfig::startBar(int maximum)
{
    pbProgresso->setRange(0, maximum);
    pbProgresso->setValue(1);
    pbProgresso->show();
}
void TfrmAssistenteConfig::stepBar()
{
    pbProgresso->setValue(pbProgresso->value() + 1);
    LetMessagesThrough();
}
void TfrmAssistenteConfig::hideBar() { pbProgresso->hide(); }
