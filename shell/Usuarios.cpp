/*
 * Lists, reads, saves and deletes the users and their rights. Logins, rights and the mark of an
 * unrestricted user are stored scrambled, so reading undoes with a negative CryptText key what
 * saving did with the positive one. Saving and deleting open a transaction, take a shared lock and
 * only then check their rules, so that what they checked still holds when they write. Those rules
 * keep at least one unrestricted user and stop the logged-in user from deleting itself or giving
 * up user administration.
 */
#include "Usuarios.h"

#include "CryptText.h"
#include "Direitos.h"
#include "Passwords.h"
#include "PgConnection.h"
#include "TWLogin.h"
#include "WErrors.h"

#include <algorithm>

namespace {

// Serialises the users' administration, so that two administrators cannot each remove "the other"
// last unrestricted user at the same time.
void travarUsuarios(PgConnection& conn)
{
    // The lock belongs to the transaction and is released at its commit or rollback, so this must
    // be called after the PgTransaction is opened; outside one it would end with the statement.
    conn.exec(QStringLiteral("SELECT pg_advisory_xact_lock(dbo.trava_usuarios())"));
}

QString loginDe(const QString& stored) { return CryptText(stored.trimmed(), -1).trimmed(); }

bool irrestritoDe(const QString& login, const QString& adm)
{
    // usu_adm holds the user's own login scrambled with key 5, not a flag: a value copied from
    // another user's row does not match. The test for an empty login keeps a row with both fields
    // blank from counting as unrestricted.
    return !login.isEmpty() && CryptText(adm.trimmed(), -5).trimmed().toUpper() == login.toUpper();
}

// Plain in this system; a value scrambled by an older build is still read.
QString emailDe(const QString& stored)
{
    const QString email = stored.trimmed();
    const QString unscrambled = CryptText(email, -4);
    // The unscrambled form is accepted only if scrambling it again gives exactly the stored text;
    // otherwise the value is taken as plain.
    return (!email.isEmpty() && !unscrambled.isEmpty() && CryptText(unscrambled, 4) == email) ? unscrambled : email;
}

// Keys of the unrestricted users.
QList<int> irrestritos(PgConnection& conn)
{
    // The mark can be tested only after unscrambling, so every user is read and compared here
    // instead of in the WHERE clause.
    QList<int> out;
    PgResult r = conn.exec(QStringLiteral("SELECT usu_ind, usu_login, usu_adm FROM dbo.usuarios"));
    for (int i = 0; i < r.rowCount(); ++i)
        if (irrestritoDe(loginDe(r.value(i, 1).toString()), r.value(i, 2).toString()))
            out << r.value(i, 0).toInt();
    return out;
}

bool podeAdministrar(PgConnection& conn, int id)
{
    // The right is compared in its stored form, so the key must be the same 3 that SalvarUsuario
    // uses when inserting rights.
    const QString codigo = CryptText(QString::fromLatin1(Direito::AdministrarUsuarios), 3);
    return conn.scalar(QStringLiteral(
                           "SELECT count(*) FROM dbo.usuariosfuncoes WHERE usuf_usuario = $1 AND usuf_funcao = $2"),
                       {id, codigo})
               .toInt() > 0;
}

}  // namespace

QList<TUsuarioLinha> ListarUsuarios(PgConnection& conn)
{
    PgResult r = conn.exec(QStringLiteral(
        "SELECT usu_ind, usu_login, usu_nome, usu_email, to_char(usu_ultimo_acesso, 'DD/MM/YYYY HH24:MI'), usu_adm "
        "FROM dbo.usuarios ORDER BY usu_ind"));
    QList<TUsuarioLinha> out;
    for (int i = 0; i < r.rowCount(); ++i) {
        TUsuarioLinha u;
        u.id = r.value(i, 0).toInt();
        u.login = loginDe(r.value(i, 1).toString());
        u.nome = r.value(i, 2).toString().trimmed();
        u.email = emailDe(r.value(i, 3).toString());
        u.ultimoAcesso = r.value(i, 4).toString();
        // Needs u.login already unscrambled, as the mark is compared with it.
        u.irrestrito = irrestritoDe(u.login, r.value(i, 5).toString());
        out << u;
    }
    // The stored logins are scrambled: their order is no alphabetical order.
    std::stable_sort(out.begin(), out.end(), [](const TUsuarioLinha& a, const TUsuarioLinha& b) {
        return QString::localeAwareCompare(a.login, b.login) < 0;
    });
    return out;
}

TUsuarioDados LerUsuario(PgConnection& conn, int id)
{
    TUsuarioDados u;
    PgResult r =
        conn.exec(QStringLiteral("SELECT usu_ind, usu_login, usu_nome, usu_email, usu_adm, usu_depto, usu_grupo "
                                 "FROM dbo.usuarios WHERE usu_ind = $1"),
                  {id});
    // An unknown id gives back a default-constructed record, not an error.
    if (r.rowCount() == 0)
        return u;
    u.id = r.value(0, 0).toInt();
    u.login = loginDe(r.value(0, 1).toString());
    u.nome = r.value(0, 2).toString().trimmed();
    u.email = emailDe(r.value(0, 3).toString());
    u.irrestrito = irrestritoDe(u.login, r.value(0, 4).toString());
    u.departamento = r.value(0, 5).toString().trimmed();
    u.grupo = r.value(0, 6).toInt();
    PgResult f = conn.exec(
        QStringLiteral("SELECT usuf_funcao FROM dbo.usuariosfuncoes WHERE usuf_usuario = $1 ORDER BY usuf_ind"), {id});
    for (int i = 0; i < f.rowCount(); ++i) {
        const QString codigo = CryptText(f.value(i, 0).toString().trimmed(), -3).trimmed();
        // Repeated rows for the same right are reduced to one, keeping the order of usuf_ind.
        if (!u.direitos.contains(codigo))
            u.direitos << codigo;
    }
    return u;
}

int SalvarUsuario(PgConnection& conn, const TUsuarioDados& dados, int usuarioLogado)
{
    const QString login = dados.login.trimmed().toUpper();
    if (login.isEmpty())
        throw WError(QStringLiteral("Informe o Login do usuário"));
    // An id of 0 means a new user. For an existing one an empty password is allowed and leaves the
    // stored one as it is.
    if (dados.id == 0 && dados.senha.isEmpty())
        throw WError(QStringLiteral("Informe a Senha do novo usuário"));
    if (!dados.departamento.isEmpty()) {
        bool ok = false;
        // The conversion only proves that the text is a number; the text itself is what gets
        // stored.
        dados.departamento.toInt(&ok);
        if (!ok)
            throw WError(QStringLiteral("Selecione um departamento da lista"));
    }

    PgTransaction t(conn);
    travarUsuarios(conn);
    // The scrambled login serves both for the duplicate search and as the value written, so the
    // two must come from the same call.
    const QString chave = LoginKey(login);
    // Excluding the user's own key lets it be saved with its login unchanged.
    const int outro =
        conn.scalar(QStringLiteral("SELECT count(*) FROM dbo.usuarios WHERE usu_login = $1 AND usu_ind <> $2"),
                    {chave, dados.id})
            .toInt();
    if (outro > 0)
        throw WError(QStringLiteral("Já existe um usuário com o login %1").arg(login));

    // A new user has no rights stored yet, so its list is written whatever the flag says.
    const bool direitosAlterados = dados.direitosAlterados || dados.id == 0;
    if (dados.id > 0) {
        // Another administrator may have deleted the user while it was being edited; the UPDATE
        // would then change no row and raise no error.
        if (conn.scalar(QStringLiteral("SELECT count(*) FROM dbo.usuarios WHERE usu_ind = $1"), {dados.id}).toInt() ==
            0)
            throw WError(QStringLiteral("O usuário não existe mais; atualize a lista de usuários"));
        const QList<int> adms = irrestritos(conn);
        // With {7} as the unrestricted users, saving 7 without the mark is refused; with {7, 9} it
        // passes.
        if (adms.contains(dados.id) && !dados.irrestrito && adms.size() == 1)
            throw WError(QStringLiteral("%1 é o único usuário com acesso a todas as funções: ao menos um usuário "
                                        "precisa manter esse acesso")
                             .arg(login));
        if (dados.id == usuarioLogado && !dados.irrestrito) {
            const bool tinha = adms.contains(dados.id) || podeAdministrar(conn, dados.id);
            // Without the mark, only the administration right can keep the access. It is looked up
            // in the submitted list if that is about to replace the stored rows, otherwise in the
            // rows themselves. An unrestricted user may thus drop its own mark if the right stays
            // and another unrestricted user exists.
            const bool tera = direitosAlterados
                                  ? dados.direitos.contains(QString::fromLatin1(Direito::AdministrarUsuarios))
                                  : podeAdministrar(conn, dados.id);
            if (tinha && !tera)
                throw WError(QStringLiteral("Você não pode retirar de si mesmo o acesso à administração de usuários"));
        }
    }

    // Built from the login being saved, so renaming an unrestricted user also renews its mark; the
    // old one would no longer match.
    const QVariant adm = dados.irrestrito ? QVariant(CryptText(login, 5)) : QVariant();
    const QVariant depto = dados.departamento.isEmpty() ? QVariant() : QVariant(dados.departamento);
    // No group becomes NULL, which COALESCE in the UPDATE turns into "keep the present group". A
    // missing department has no such guard and clears the column.
    const QVariant grupo = dados.grupo > 0 ? QVariant(dados.grupo) : QVariant();
    int id = dados.id;
    if (id > 0) {
        conn.exec(QStringLiteral("UPDATE dbo.usuarios SET usu_login = $2, usu_nome = $3, usu_email = $4, usu_adm = $5, "
                                 "usu_depto = $6, usu_grupo = COALESCE($7, usu_grupo) WHERE usu_ind = $1"),
                  {id, chave, dados.nome.trimmed(), dados.email.trimmed(), adm, depto, grupo});
        if (!dados.senha.isEmpty())
            conn.exec(QStringLiteral("UPDATE dbo.usuarios SET usu_pwd = $2 WHERE usu_ind = $1"),
                      {id, HashPassword(dados.senha)});
    } else {
        id = conn.scalar(
                     QStringLiteral("INSERT INTO dbo.usuarios (usu_login, usu_pwd, usu_nome, usu_email, usu_adm, "
                                    "usu_depto, usu_grupo) VALUES ($1, $2, $3, $4, $5, $6, $7) RETURNING usu_ind"),
                     {chave, HashPassword(dados.senha), dados.nome.trimmed(), dados.email.trimmed(), adm, depto, grupo})
                 .toInt();
    }
    if (direitosAlterados) {
        // The submitted list replaces the stored one as a whole; both steps share the transaction,
        // so a failure between them is not committed.
        conn.exec(QStringLiteral("DELETE FROM dbo.usuariosfuncoes WHERE usuf_usuario = $1"), {id});
        // An unrestricted user needs no rows: it may run everything.
        if (!dados.irrestrito)
            for (const QString& codigo : dados.direitos)
                conn.exec(QStringLiteral("INSERT INTO dbo.usuariosfuncoes (usuf_usuario, usuf_funcao) VALUES ($1, $2)"),
                          {id, CryptText(codigo, 3)});
    }
    t.commit();
    return id;
}

void ExcluirUsuario(PgConnection& conn, int id, int usuarioLogado)
{
    PgTransaction t(conn);
    travarUsuarios(conn);
    if (id == usuarioLogado && id > 0)
        throw WError(QStringLiteral("Não é possível excluir o próprio login"));
    // Read under the lock, so two administrators deleting each other cannot both still count two
    // unrestricted users.
    const QList<int> adms = irrestritos(conn);
    if (adms.contains(id) && adms.size() == 1)
        throw WError(QStringLiteral("Não é possível excluir o único usuário com acesso a todas as funções"));
    // Its rights go with it: a later user that gets the same key must not inherit them.
    conn.exec(QStringLiteral("DELETE FROM dbo.usuariosfuncoes WHERE usuf_usuario = $1"), {id});
    conn.exec(QStringLiteral("DELETE FROM dbo.usuarios WHERE usu_ind = $1"), {id});
    t.commit();
}
