#include "UserRoutines.h"

#include "CryptText.h"
#include "Passwords.h"
#include "SqlHelpers.h"
#include "TWLogin.h"
#include "WErrors.h"

#include <algorithm>

int CountUsers(PgConnection& conn) { return conn.scalar(QStringLiteral("SELECT count(*) FROM dbo.usuarios")).toInt(); }

bool EnsureUserExists(PgConnection& conn, bool onlyReport, const std::function<bool()>& firstUserDialog)
{
    if (CountUsers(conn) > 0)
        return true;
    if (onlyReport || !firstUserDialog)
        return false;
    return firstUserDialog();
}

int InsertUser(PgConnection& conn, const QString& newLogin, const QString& newPassword, const QString& newName)
{
    const QString login = newLogin.trimmed().toUpper();
    if (login.isEmpty() || newPassword.isEmpty())
        throw WError(QStringLiteral("Informe o Login e Senha para continuar"));
    return conn
        .scalar(
            QStringLiteral("INSERT INTO dbo.usuarios (usu_login, usu_pwd, usu_adm, usu_nome) VALUES ($1, $2, $3, $4) "
                           "RETURNING usu_ind"),
            {LoginKey(login), HashPassword(newPassword), CryptText(login, 5), newName.trimmed()})
        .toInt();
}

bool CheckUsersOnServer(const TServerLogin& login, const QString& database, bool onlyReport,
                        const std::function<bool()>& firstUserDialog)
{
    TBusyCursor busy;
    PgConnection conn;
    conn.open(ServerParams(login, database));
    return EnsureUserExists(conn, onlyReport, firstUserDialog);
}

int CreateUserOnServer(const TServerLogin& login, const QString& database, const QString& newLogin,
                       const QString& newPassword, const QString& newName)
{
    TBusyCursor busy;
    PgConnection conn;
    conn.open(ServerParams(login, database));
    return InsertUser(conn, newLogin, newPassword, newName);
}

void SetUserPassword(PgConnection& conn, int userId, const QString& newPassword)
{
    conn.exec(QStringLiteral("UPDATE dbo.usuarios SET usu_pwd = $2 WHERE usu_ind = $1"),
              {userId, HashPassword(newPassword)});
}

int NormalizeUserLogins(PgConnection& conn)
{
    PgResult r = conn.exec(QStringLiteral("SELECT usu_ind, usu_login, usu_adm FROM dbo.usuarios ORDER BY usu_ind"));
    int changed = 0;
    for (int i = 0; i < r.rowCount(); ++i) {
        const QString plain = CryptText(r.value(i, 1).toString().trimmed(), -1);
        const QString upper = plain.trimmed().toUpper();
        if (plain == upper)
            continue;
        const QString adm = CryptText(r.value(i, 2).toString().trimmed(), -5).trimmed();
        QVariant newAdm = r.value(i, 2).isNull() ? QVariant() : QVariant(r.value(i, 2).toString());
        if (!adm.isEmpty() && adm.toUpper() == upper)
            newAdm = CryptText(upper, 5);
        conn.exec(QStringLiteral("UPDATE dbo.usuarios SET usu_login = $2, usu_adm = $3 WHERE usu_ind = $1"),
                  {r.value(i, 0).toInt(), CryptText(upper, 1), newAdm});
        ++changed;
    }
    return changed;
}

int CreateFirstCompany(PgConnection& conn, const QString& company)
{
    PgTransaction t(conn);
    conn.exec(QStringLiteral("SELECT pg_advisory_xact_lock(dbo.trava_atualizacao())"));
    int group = conn.scalar(QStringLiteral("SELECT gru_ind FROM dbo.grupos ORDER BY gru_ind LIMIT 1")).toInt();
    if (group == 0) {
        const QString name = company.trimmed();
        const int limite = std::min(LarguraColunaTexto(conn, QStringLiteral("grupos"), QStringLiteral("gru_descricao")),
                                    LarguraColunaTexto(conn, QStringLiteral("empresas"), QStringLiteral("emp_nome")));
        if (limite > 0 && name.size() > limite)
            throw WError(QStringLiteral("O nome da empresa tem %1 caracteres, e o nome do grupo e da primeira empresa "
                                        "guarda até %2. Abrevie-o; a razão social completa pode ser digitada depois "
                                        "em Empresa > Propriedades. Nada foi criado.")
                             .arg(name.size())
                             .arg(limite));
        group =
            conn.scalar(QStringLiteral("INSERT INTO dbo.grupos (gru_descricao) VALUES ($1) RETURNING gru_ind"), {name})
                .toInt();
        conn.exec(QStringLiteral("INSERT INTO dbo.empresas (emp_grupo, emp_cod, emp_nome) VALUES ($1, '1', $2)"),
                  {group, name});
    }
    t.commit();
    return group;
}
