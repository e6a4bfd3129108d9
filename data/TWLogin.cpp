#include "TWLogin.h"

#include "CryptText.h"
#include "Passwords.h"
#include "TWLog.h"
#include "TWRegistry.h"
#include "WErrors.h"

#include <QThread>

#include <algorithm>

namespace {
const QString SupportSection = QStringLiteral("Suporte");
}

QString LoginKey(const QString& login) { return CryptText(login.trimmed().toUpper(), 1); }

void TWLogin::LoadSupportSettings()
{
    // Never the user's own file: anyone could enable the account by writing a hash there.
    const TWRegistry system = TWRegistry::SystemWide();
    const bool trusted = !system.FileName().isEmpty();
    auto read = [&](const char* name, const QString& def, bool defaultIfEmpty) {
        return trusted ? system.ReadValue(SupportSection, QString::fromLatin1(name), def, defaultIfEmpty) : def;
    };
    SupportLogin = read("SupportLogin", QStringLiteral("MOVRA4826"), false).trimmed();
    SupportPassword = read("SupportPassword", QString(), false).trimmed();
    SupportUserName = read("SupportUserName", QStringLiteral("Suporte"), true);
}

PgConnection& TWLogin::conn() const
{
    if (!Connection)
        throw WError(QStringLiteral("Conexão não definida"));
    return *Connection;
}

bool TWLogin::supportEnabled() const { return !SupportLogin.isEmpty() && IsPasswordHash(SupportPassword); }

void TWLogin::AddFunction(const QString& id, const QString& description)
{
    m_ids << id;
    m_descriptions << description;
}

bool TWLogin::HasAccess(const QString& id) const { return IsAdmin || m_granted.contains(id); }

QString TWLogin::RefusalText(const QString& id) const
{
    auto caption = [this](const QString& code) {
        const int i = m_ids.indexOf(code);
        return i >= 0 ? m_descriptions[i] : code;
    };
    QString text = QStringLiteral("Acesso Não Liberado: ");
    const int dot = id.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        text += caption(id.left(dot)) + QStringLiteral(": ");
    return text + caption(id);
}

void TWLogin::CheckAccess(const QString& id) const
{
    if (HasAccess(id))
        return;
    const QString text = RefusalText(id);
    if (!OnAccessRefused)
        throw WError(text);
    OnAccessRefused(text);
    Abort();
}

bool TWLogin::Login(const QString& login, const QString& password)
{
    m_triedUserId = 0;
    if (m_failures > 0 && FailureDelayMs > 0)
        QThread::msleep(std::min(5000, m_failures * FailureDelayMs));

    const QString upper = login.trimmed().toUpper();
    if (supportEnabled() && upper == SupportLogin.toUpper() && VerifyPassword(password, SupportPassword)) {
        IsAdmin = true;
        UserName = SupportUserName;
        GroupId = conn().scalar(QStringLiteral("SELECT gru_ind FROM dbo.grupos ORDER BY gru_ind LIMIT 1")).toInt();
        m_failures = 0;
        {
            TWLog log;
            log.setDirectory(SupportLogDirectory);
            log.setPrefixoFile(QStringLiteral("SUPORTE"));
            log.Add(QStringLiteral("Acesso com a conta de suporte ao banco de dados ") + conn().databaseName());
        }
        VincularSessao();
        if (OnAfterLogin)
            OnAfterLogin();
        return true;
    }

    PgConnection& c = conn();
    QString legacyRewrite;
    bool derived = false;
    if (!upper.isEmpty()) {
        PgResult r =
            c.exec(QStringLiteral("SELECT usu_ind, usu_pwd FROM dbo.usuarios WHERE usu_login = $1 ORDER BY usu_ind"),
                   {LoginKey(upper)});
        for (int i = 0; i < r.rowCount(); ++i) {
            const QString stored = r.value(i, 1).toString();
            derived = derived || IsPasswordHash(stored);
            if (VerifyPassword(password, stored)) {
                m_triedUserId = r.value(i, 0).toInt();
                if (!IsPasswordHash(stored))
                    legacyRewrite = HashPassword(password);
                break;
            }
        }
    }
    if (m_triedUserId == 0) {
        // No hash was checked (no such login, or only legacy rows): take the same time anyway.
        if (!derived)
            DeriveDummyPassword(password);
        ++m_failures;
        return false;
    }
    m_failures = 0;

    const int id = m_triedUserId;
    PgResult u = c.exec(QStringLiteral("SELECT usu_adm, usu_nome, usu_email, usu_grupo, usu_depto FROM dbo.usuarios "
                                       "WHERE usu_ind = $1"),
                        {id});
    UserId = id;
    LoginName = upper;
    IsAdmin = CryptText(u.value(0, 0).toString().trimmed(), -5).trimmed().toUpper() == upper;
    UserName = u.value(0, 1).toString().trimmed();
    // Plain in this system; a value scrambled by an older build is still read.
    const QString email = u.value(0, 2).toString().trimmed();
    const QString unscrambled = CryptText(email, -4);
    Email = (!email.isEmpty() && CryptText(unscrambled, 4) == email && !unscrambled.isEmpty()) ? unscrambled : email;
    GroupId = u.value(0, 3).toInt();
    if (GroupId == 0)
        GroupId = c.scalar(QStringLiteral("SELECT usu_grupo FROM dbo.usuarios ORDER BY usu_ind LIMIT 1")).toInt();
    if (UseDepartamento) {
        bool ok = false;
        DepartmentId = u.value(0, 4).toString().trimmed().toInt(&ok);
        if (!ok)
            DepartmentId = 0;
    }
    LoadUserFunctions();
    if (!legacyRewrite.isEmpty())
        c.exec(QStringLiteral(
                   "UPDATE dbo.usuarios SET usu_ultimo_acesso = LOCALTIMESTAMP(0), usu_pwd = $2 WHERE usu_ind = $1"),
               {id, legacyRewrite});
    else
        c.exec(QStringLiteral("UPDATE dbo.usuarios SET usu_ultimo_acesso = LOCALTIMESTAMP(0) WHERE usu_ind = $1"),
               {id});
    VincularSessao();
    if (OnAfterLogin)
        OnAfterLogin();
    return true;
}

const QString DepartamentoDaSessao = QStringLiteral("tavrino.departamento");

void TWLogin::VincularSessao() const
{
    if (Connection)
        Connection->setSessionSetting(DepartamentoDaSessao,
                                      DepartmentId > 0 ? QString::number(DepartmentId) : QString());
}

void TWLogin::DefinirDepartamento(int departamento)
{
    DepartmentId = departamento;
    VincularSessao();
}

void TWLogin::LoadUserFunctions()
{
    m_granted.clear();
    PgResult r = conn().exec(QStringLiteral("SELECT f.usuf_funcao FROM dbo.usuariosfuncoes f JOIN dbo.usuarios u "
                                            "ON u.usu_ind = f.usuf_usuario WHERE u.usu_ind = $1 ORDER BY f.usuf_ind"),
                             {m_triedUserId});
    for (int i = 0; i < r.rowCount(); ++i)
        m_granted << CryptText(r.value(i, 0).toString().trimmed(), -3).trimmed();
}

void TWLogin::ChangePassword()
{
    PgConnection& c = conn();
    if (!SupportUserName.isEmpty() && UserName == SupportUserName && UserId == 0) {
        const int count =
            c.scalar(QStringLiteral("SELECT count(*) FROM dbo.usuarios WHERE usu_grupo = $1"), {GroupId}).toInt();
        if (count > 1) {
            const QString text = QStringLiteral("Existem %1 usuários no sistema.\r\rNão é possível alterar a senha "
                                                "quando logado com a senha de suporte e houver mais de um usuário "
                                                "cadastrado no sistema")
                                     .arg(count);
            if (OnAccessRefused) {
                OnAccessRefused(text);
                Abort();
            }
            throw WError(text);
        }
    }
    if (m_triedUserId == 0)
        m_triedUserId =
            c.scalar(QStringLiteral("SELECT usu_ind FROM dbo.usuarios WHERE usu_grupo = $1 ORDER BY usu_ind LIMIT 1"),
                     {GroupId})
                .toInt();
    if (m_triedUserId == 0)
        throw WError(QStringLiteral("Não há um usuário cadastrado"));
    const QString login =
        CryptText(c.scalar(QStringLiteral("SELECT usu_login FROM dbo.usuarios WHERE usu_ind = $1"), {m_triedUserId})
                      .toString()
                      .trimmed(),
                  -1);
    QString newPassword;
    if (!OnAskNewPassword || !OnAskNewPassword(login, newPassword))
        return;
    c.exec(QStringLiteral("UPDATE dbo.usuarios SET usu_pwd = $2 WHERE usu_ind = $1"),
           {m_triedUserId, HashPassword(newPassword)});
    if (OnInformation)
        OnInformation(QStringLiteral("Senha alterada com sucesso"));
}
