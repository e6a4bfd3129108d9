#pragma once
// The program's users as the administration windows see them: the list, one user with its rights,
// saving a user with its rights in one transaction, and deleting one with its rights. Logins are
// stored upper-cased and scrambled, passwords as hashes (never read back), rights scrambled.
//
// Saves and deletes refuse what would lock the administrators out: the last unrestricted user
// cannot be restricted or deleted, and no user can delete their own login or take away their own
// access to the users' administration.

#include <QList>
#include <QString>
#include <QStringList>

class PgConnection;

struct TUsuarioLinha {
    int id = 0;
    QString login;
    QString nome;
    QString email;
    QString ultimoAcesso;  // "dd/mm/yyyy hh:mm", empty when never
    bool irrestrito = false;
};

struct TUsuarioDados {
    int id = 0;  // 0: a new user
    QString login;
    QString nome;
    QString email;
    // Typed password: empty keeps the stored one (refused for a new user).
    QString senha;
    bool irrestrito = false;
    // Department key the user is limited to; empty: every department.
    QString departamento;
    QStringList direitos;  // codes
    // Rights are rewritten only when the window says they changed.
    bool direitosAlterados = false;
    int grupo = 0;
};

// Every user, by login.
QList<TUsuarioLinha> ListarUsuarios(PgConnection& conn);
// The user and its rights; an unknown key gives a user with id 0.
TUsuarioDados LerUsuario(PgConnection& conn, int id);
// Saves the user (and its rights when marked changed) in one transaction; returns its key.
// usuarioLogado is the key of the user at the keyboard (0 for the support account). Refusals raise
// WError with the text to show and save nothing.
int SalvarUsuario(PgConnection& conn, const TUsuarioDados& dados, int usuarioLogado);
// Deletes the user and its rights in one transaction, after the same checks.
void ExcluirUsuario(PgConnection& conn, int id, int usuarioLogado);
