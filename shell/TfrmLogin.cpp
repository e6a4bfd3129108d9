#include "TfrmLogin.h"
#include "ui_TfrmLogin.h"

#include "ConnectionSettings.h"
#include "CryptText.h"
#include "TDM.h"
#include "TLinkLabel.h"
#include "TWLogin.h"
#include "TWRegistry.h"
#include "TfrmAssistenteConfig.h"
#include "TfrmBancoDados.h"
#include "TfrmUsuarioNovo.h"
#include "UserRoutines.h"
#include "WDialogs.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QTimer>

namespace {

// The background picture: drawn, so no image file has to ship.
QPixmap loginPicture(const QSize& size)
{
    QPixmap pm(size);
    QPainter p(&pm);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, QColor(70, 90, 120));
    g.setColorAt(0.6, QColor(51, 51, 51));
    g.setColorAt(1, QColor(40, 40, 40));
    p.fillRect(pm.rect(), g);
    QFont f = p.font();
    f.setPointSize(30);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(240, 240, 240));
    p.drawText(QRect(0, 40, size.width(), 80), Qt::AlignCenter, QStringLiteral("Horvane"));
    f.setPointSize(11);
    f.setBold(false);
    p.setFont(f);
    p.setPen(QColor(200, 200, 200));
    p.drawText(QRect(0, 110, size.width(), 30), Qt::AlignCenter, QStringLiteral("Controle de Ponto"));
    return pm;
}

class EnterFilter : public QObject {
public:
    EnterFilter(TfrmLogin* w) : QObject(w), m_w(w) {}
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                GuardedCall([this] { m_w->EnterPressed(); });
                return true;
            }
        }
        return QObject::eventFilter(o, e);
    }

private:
    TfrmLogin* m_w;
};

}  // namespace

TfrmLogin::TfrmLogin(PgConnection& conn, const TWRegistry& registry, TWLogin& login, QWidget* parent)
    : QDialog(parent), m_conn(conn), m_registry(registry), m_login(login)
{
    ui.setupUi(this);
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Login"));
    setFixedSize(474, 370);
    setStyleSheet(QStringLiteral("TfrmLogin { background: rgb(51,51,51); }"));
    ui.Image1->setPixmap(loginPicture(QSize(474, 370)));
    ForceUpperCase(ui.edLogin);

    auto* filter = new EnterFilter(this);
    ui.edLogin->installEventFilter(filter);
    ui.edSenha->installEventFilter(filter);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(500);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, [this] { GuardedCall([this] { Timer1Timer(); }); });
    connect(ui.btLink, &TLinkLabel::clicked, this, [this] { GuardedCall([this] { btLinkClick(); }); });
    connect(ui.btConfigurar, &TLinkLabel::clicked, this, [this] { GuardedCall([this] { btConfigurarClick(); }); });
    OnFirstUser = [](PgConnection& c) { return ShowFirstUserDialog(c); };
}

void TfrmLogin::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    Timer1->start();
}

void TfrmLogin::showStatus(const QString& text)
{
    ui.lbMensagem->setText(text);
    ui.lbMensagem->show();
    LetMessagesThrough();
}

void TfrmLogin::Timer1Timer()
{
    Timer1->stop();
    ui.Notebook1->setCurrentWidget(ui.Conectando);
    ui.btLink->clear();
    ui.lbMensagem->setText(QStringLiteral("Conectando..."));
    ui.lbMensagem->show();
    if (ConnectAndPrepare()) {
        ui.Notebook1->setCurrentWidget(ui.Login);
        if (!ui.edLogin->text().isEmpty())
            ui.edSenha->setFocus();
        else
            ui.edLogin->setFocus();
    } else if (m_quit) {
        reject();
    }
}

bool TfrmLogin::ConnectAndPrepare()
{
    const int r = ConnectFromSettings(m_conn, m_registry, this, false);
    if (r == -2) {
        if (!isVisible())
            show();
        ui.Notebook1->setCurrentWidget(ui.Conectando);
        ui.lbMensagem->setText(QStringLiteral("Ocorreu um erro no acesso ao banco de dados"));
        ui.lbMensagem->show();
        ui.btLink->setText(QStringLiteral("Clique aqui para rever as configurações de acesso ao banco de dados"));
        ui.btLink->show();
        return false;
    }
    if (r == -1)
        return false;
    const TConnectionSettings s = LoadConnectionSettings(m_registry, true);
    m_login.Server = s.server;
    m_login.Database = s.database;
    m_login.User = s.user;
    m_login.Password = s.password;
    m_login.SettingsFromCommandLine = s.fromCommandLine;
    if (!EnsureUserExists(m_conn, false, [this] { return OnFirstUser && OnFirstUser(m_conn); })) {
        m_quit = true;
        return false;
    }
    ui.btConfigurar->setText(s.fromCommandLine ? QStringLiteral("Visualizar Dados de Conexão")
                                               : QStringLiteral("Configurar Conexão com o Banco de Dados"));
    return true;
}

void TfrmLogin::EnterPressed()
{
    if (ui.edLogin->text().isEmpty() && ui.edSenha->text().isEmpty()) {
        ShowErrorFocus(QStringLiteral("Informe o Login e Senha para continuar"), ui.edLogin, false);
        return;
    }
    if (m_login.Login(ui.edLogin->text(), ui.edSenha->text())) {
        accept();
        return;
    }
    ShowErrorFocus(QStringLiteral("Login ou Senha inválidos"), ui.edLogin, false);
}

void TfrmLogin::btLinkClick()
{
    if (ui.btLink->text().isEmpty())
        return;
    const TConnectionSettings s = LoadConnectionSettings(m_registry, true);
    if (s.fromCommandLine) {
        m_login.Server = s.server;
        m_login.Database = s.database;
        m_login.User = s.user;
        m_login.Password = s.password;
        m_login.SettingsFromCommandLine = true;
        if (OnShowConnectionData)
            OnShowConnectionData();
        return;
    }
    if (OnShowDatabaseSettings)
        OnShowDatabaseSettings();
    Timer1->start();
}

void TfrmLogin::btConfigurarClick()
{
    if (m_login.SettingsFromCommandLine) {
        if (OnShowConnectionData)
            OnShowConnectionData();
    } else if (OnShowDatabaseSettings) {
        OnShowDatabaseSettings();
    }
}

QString TfrmLogin::Login() const { return ui.edLogin->text(); }

void TfrmLogin::SetLogin(const QString& login) { ui.edLogin->setText(login); }

bool ExecuteLogin(TDM& dm, const TWRegistry& registry, const QString& unrememberedLogin, QDialog* wizard,
                  const QString& markerTable, TWLogin& login, TfrmLogin** window)
{
    TfrmLogin frm(dm.Conn, registry, login, MainForm());
    frm.MarkerTable = markerTable;
    frm.OnShowConnectionData = [&login] { ShowConnectionData(login); };
    frm.OnShowDatabaseSettings = [&registry, markerTable, wizard] {
        // No connection: the login window opens its own once the settings are stored.
        ShowDatabaseSettings(nullptr, registry, markerTable, qobject_cast<TfrmAssistenteConfig*>(wizard));
    };
    if (window)
        *window = &frm;
    const QString last = registry.ReadValue(QStringLiteral("Opcoes"), QStringLiteral("Ultimo Login"));
    if (!last.isEmpty())
        frm.SetLogin(CryptText(last, -3));
    dm.SetStatusLabel(&frm);
    struct Reset {
        TDM& dm;
        TfrmLogin** w;
        ~Reset()
        {
            dm.SetStatusLabel(nullptr);
            if (w)
                *w = nullptr;
        }
    } reset{dm, window};
    const bool ok = frm.exec() == QDialog::Accepted;
    if (ok && frm.Login().toUpper() != unrememberedLogin.toUpper())
        registry.WriteValue(QStringLiteral("Opcoes"), QStringLiteral("Ultimo Login"), CryptText(frm.Login(), 3));
    return ok;
}
