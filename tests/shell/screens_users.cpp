// Pictures of the users list and the user edit dialog over the screenshot company.
#include "CryptText.h"
#include "Direitos.h"
#include "ScreenSupport.h"
#include "TWButtonsDialog.h"
#include "TWComboBox.h"
#include "TWListBox.h"
#include "TWLogin.h"
#include "TestSessao.h"
#include "TfrmLoginAllUsersForm.h"
#include "TfrmLoginUserForm.h"
#include "Usuarios.h"
#include "TWStringGridEdit.h"
#include "WindowTestSupport.h"

#include <QRadioButton>

#include <cstdio>

using testui::Controle;

namespace {

// Seeds the company, its administrator and four more users, and keeps the ids the pictures need.
// The members are built in the order declared, so db is ready when the constructor body runs and
// is destroyed last. login and sessao hold plain pointers into this same object, so a scene must
// stay where it was built and outlive the windows opened on it.
struct UsersScene {
    screens::ScreenDatabase db{QStringLiteral("screens_users")};
    TWLogin login;
    TTestSessao sessao;
    int admin = 0;
    int marina = 0;
    int joao = 0;
    int luciana = 0;
    int producao = 0;

    UsersScene()
    {
        PgConnection& c = db.dm.Conn;
        admin = screens::seedCompany(c);
        const int grupo = c.scalar(QStringLiteral("SELECT min(gru_ind) FROM dbo.grupos")).toInt();
        // The seeded row is updated instead of a new one being added, so admin stays the id that
        // seedCompany returned. The login and usu_adm are stored as LoginKey and CryptText return
        // them, not as plain text.
        c.exec(QStringLiteral(
                   "UPDATE dbo.usuarios SET usu_login = $2, usu_adm = $3, usu_email = 'ti@empresateste.com.br', "
                   "usu_ultimo_acesso = '2026-12-15 17:42' WHERE usu_ind = $1"),
               {admin, LoginKey(QStringLiteral("ADMIN")), CryptText(QStringLiteral("ADMIN"), 5)});
        // This id must not be 0: in the table below 0 means no department, and the user bound to
        // this one is recognised later by having a department at all.
        producao = c.scalar(QStringLiteral("SELECT emp_ind FROM dbo.empresas WHERE emp_cod = '001.002'")).toInt();
        // One row for each user to save. A null acesso leaves the last access as SalvarUsuario
        // stored it, and a depto of 0 means that the user is bound to no department.
        struct U {
            const char* login;
            const char* nome;
            const char* email;
            const char* acesso;
            bool irrestrito;
            QStringList direitos;
            int depto;
        } users[] = {
            {"MARINA",
             "Marina Costa",
             "marina.costa@empresateste.com.br",
             "2026-12-16 08:03",
             false,
             {Direito::Eventos, Direito::EditarEventos, Direito::Cadastros, Direito::AdministrarFuncionarios,
              Direito::CadastrarNovosFuncionarios, Direito::Apontamento, Direito::IniciarApontamentos,
              Direito::ImportarMarcacoes, Direito::Justificar},
             0},
            {"ROBERTO", "Roberto Almeida", "roberto@empresateste.com.br", "2026-12-14 11:27", true, {}, 0},
            {"JOÃO D'ÁVILA",
             "João D'Ávila",
             "joao.davila@empresateste.com.br",
             "2026-12-10 07:58",
             false,
             {Direito::Apontamento, Direito::ImportarMarcacoes, Direito::Marcacoes,
              Direito::ApontamentoRelatoriosPersonalizados},
             producao},
            {"LUCIANA", "Luciana Ferreira", "", nullptr, false, {Direito::EspelhoDePonto}, 0},
        };
        for (const U& u : users) {
            TUsuarioDados d;
            d.login = QString::fromUtf8(u.login);
            d.nome = QString::fromUtf8(u.nome);
            d.email = QString::fromUtf8(u.email);
            d.senha = QStringLiteral("Ponto#2026");
            d.irrestrito = u.irrestrito;
            d.direitos = u.direitos;
            // The department travels as text: an id of 7 becomes "7", while 0 becomes an empty
            // string and not "0".
            d.departamento = u.depto ? QString::number(u.depto) : QString();
            d.grupo = grupo;
            const int id = SalvarUsuario(c, d, admin);
            // The last access is written by a separate update, after the save has returned the id
            // of the user.
            if (u.acesso)
                c.exec(QStringLiteral("UPDATE dbo.usuarios SET usu_ultimo_acesso = $2 WHERE usu_ind = $1"),
                       {id, QString::fromLatin1(u.acesso)});
            // Keeps the three ids that have a member. The unrestricted user matches no branch, so
            // its id is dropped.
            if (d.login == QLatin1String("MARINA"))
                marina = id;
            else if (u.depto)
                joao = id;
            else if (d.login == QLatin1String("LUCIANA"))
                luciana = id;
        }
        // The login and the session must name the same connection, user and group, since the
        // windows are given the session and reach the login through it.
        login.Connection = &c;
        login.UseDepartamento = true;
        login.GroupId = grupo;
        login.UserId = admin;
        sessao.Conn = &c;
        sessao.LoginUsuario = &login;
        sessao.UsuarioId = admin;
        sessao.Grupo = grupo;
    }
};

}  // namespace

TAVRINO_SCREEN("users", [](const QString& file) {
    UsersScene s;
    TfrmLoginAllUsersForm w(s.sessao);
    Controle<TWStringGridEdit>(w, "sgUsuarios")->SelectRow(2);
    return screens::save(&w, file);
});

TAVRINO_SCREEN("user-edit", [](const QString& file) {
    UsersScene s;
    TfrmLoginUserForm w(s.sessao, s.marina);
    return screens::save(&w, file);
});

// A clerk bound to one department with the custom reports: the rights list says, beside them, that
// they read every department.
TAVRINO_SCREEN("user-edit-bound-reports", [](const QString& file) {
    UsersScene s;
    TfrmLoginUserForm w(s.sessao, s.joao);
    auto* lista = Controle<TWCheckListBox>(w, "lbPermissoes");
    // The right is found by its value and not by a fixed row, so the picture survives a change in
    // the order of the list. It must be among itemsValues(), because indexOf gives -1 otherwise.
    lista->scrollToItem(
        lista->item(lista->itemsValues().indexOf(QString::fromLatin1(Direito::ApontamentoRelatoriosPersonalizados))),
        QAbstractItemView::PositionAtCenter);
    return screens::save(&w, file);
});

// The question before the custom reports are given to a clerk being bound to one department.
TAVRINO_SCREEN("user-edit-bound-reports-question", [](const QString& file) {
    UsersScene s;
    TfrmLoginUserForm w(s.sessao, s.luciana);
    // This user was saved without a department. Choosing one here and ticking the right below
    // makes the pair that raises the question, and both must be set before Ok is clicked.
    Controle<QRadioButton>(w, "rbGrupoSelecionado")->setChecked(true);
    Controle<TWComboBox>(w, "edGrupo")->setValue(QString::number(s.producao));
    auto* lista = Controle<TWCheckListBox>(w, "lbPermissoes");
    lista->item(lista->itemsValues().indexOf(QString::fromLatin1(Direito::RelatoriosPersonalizados)))
        ->setCheckState(Qt::Checked);
    // Has to exist before the click, as it catches the question and answers No in place of the
    // user.
    testui::Messages m(QMessageBox::No);
    w.buttons()->clickOk();
    // Without a caught text there is nothing to draw, so the screen is reported as failed instead
    // of a wrong picture being saved.
    if (m.texts.isEmpty()) {
        std::fprintf(stderr, "FAILED: no question\n");
        return false;
    }
    // The question was caught and not shown, so its text is drawn again as a message for the
    // picture.
    return screens::saveMessage(QMessageBox::Question, m.texts.first(), file);
});
