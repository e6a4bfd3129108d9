// The users list and the user edit dialog on the test cluster: new users with rights, rights by
// level, departments, deleting, the refusals that would lock the administrators out, and logins
// with quotes and accented letters.
#include "WindowTestSupport.h"
#include "CryptText.h"
#include "Direitos.h"
#include "Passwords.h"
#include "TWButtonsDialog.h"
#include "TWComboBox.h"
#include "TWEdit.h"
#include "TWListBox.h"
#include "TWLogin.h"
#include "TestDatabase.h"
#include "Lancadores.h"
#include "TestSessao.h"
#include "TfrmLoginAllUsersForm.h"
#include "TfrmLoginUserForm.h"
#include "TWStringGridEdit.h"
#include "UserRoutines.h"
#include "Usuarios.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QGroupBox>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>

using testui::Controle;

using testdb::DbSuite;
using testui::Messages;

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

class Users : public DbSuite {
protected:
    void SetUp() override
    {
        DbSuite::SetUp();
        db().exec("DELETE FROM dbo.usuariosfuncoes; DELETE FROM dbo.usuarios");
        // The suite's database lives for all its tests: the company is made once.
        grupo = db().scalar("SELECT gru_ind FROM dbo.grupos WHERE gru_descricao = 'Metalúrgica Andrade'").toInt();
        if (grupo == 0) {
            grupo =
                db().scalar("INSERT INTO dbo.grupos (gru_descricao) VALUES ('Metalúrgica Andrade') RETURNING gru_ind")
                    .toInt();
            db().exec("INSERT INTO dbo.empresas (emp_grupo, emp_cod, emp_nome) VALUES ($1, '901', 'Matriz'), "
                      "($1, '901.001', 'Produção')",
                      {grupo});
        }
        producao = db().scalar("SELECT emp_ind FROM dbo.empresas WHERE emp_cod = '901.001'").toInt();
        admin = InsertUser(db(), "admin", "Adm!2026", "Administrador");
        login.Connection = &db();
        login.UseDepartamento = true;
        login.GroupId = grupo;
        login.UserId = admin;
        sessao.Conn = &db();
        sessao.LoginUsuario = &login;
        sessao.UsuarioId = admin;
        sessao.Grupo = grupo;
    }

    int itemOf(TfrmLoginUserForm& dlg, const QString& codigo)
    {
        return Controle<TWCheckListBox>(dlg, "lbPermissoes")->itemsValues().indexOf(codigo);
    }
    void tick(TfrmLoginUserForm& dlg, const QString& codigo)
    {
        QListWidgetItem* it = Controle<TWCheckListBox>(dlg, "lbPermissoes")->item(itemOf(dlg, codigo));
        it->setCheckState(Qt::Checked);  // what a click on the box does
    }
    QStringList direitos(int id)
    {
        QStringList out;
        PgResult r =
            db().exec("SELECT usuf_funcao FROM dbo.usuariosfuncoes WHERE usuf_usuario = $1 ORDER BY usuf_ind", {id});
        for (int i = 0; i < r.rowCount(); ++i)
            out << CryptText(r.value(i, 0).toString(), -3);
        return out;
    }
    int idOf(const QString& l)
    {
        return db().scalar("SELECT usu_ind FROM dbo.usuarios WHERE usu_login = $1", {LoginKey(l)}).toInt();
    }
    // A restricted user with rights, saved through the routine.
    int restrito(const QString& l, const QStringList& rights)
    {
        TUsuarioDados d;
        d.login = l;
        d.senha = "x1";
        d.direitos = rights;
        return SalvarUsuario(db(), d, admin);
    }

    int grupo = 0, producao = 0, admin = 0;
    TWLogin login;
    TTestSessao sessao;
};

}  // namespace

TEST_F(Users, NewUserWithRightsAndAQuotedAccentedLogin)
{
    Messages msgs;
    {
        TfrmLoginUserForm dlg(sessao, 0);
        EXPECT_FALSE(Controle<QLabel>(dlg, "lbSenhaDica")->isVisibleTo(&dlg));
        Controle<TWEdit>(dlg, "edLogin")->setText("joão d'ávila");
        Controle<TWEdit>(dlg, "edNome")->setText("João D'Ávila");
        Controle<TWEdit>(dlg, "edEmail")->setText("joao@andrade.com.br");
        Controle<TWEdit>(dlg, "edSenha")->setText("S3nh@'forte");
        tick(dlg, Direito::Eventos);
        tick(dlg, Direito::AdministrarUsuarios);
        dlg.buttons()->clickOk();
        EXPECT_EQ(dlg.result(), QDialog::Accepted) << msgs.texts.join(" | ").toStdString();
    }
    const int id = idOf("JOÃO D'ÁVILA");
    ASSERT_GT(id, 0);
    EXPECT_EQ(direitos(id), (QStringList{Direito::Eventos, Direito::AdministrarUsuarios}));
    const QString pwd = db().scalar("SELECT usu_pwd FROM dbo.usuarios WHERE usu_ind = $1", {id}).toString();
    EXPECT_TRUE(IsPasswordHash(pwd));
    EXPECT_FALSE(pwd.contains("S3nh@"));
    EXPECT_EQ(db().scalar("SELECT usu_grupo FROM dbo.usuarios WHERE usu_ind = $1", {id}).toInt(), grupo);

    // The new user logs in and gets its rights.
    TWLogin other;
    other.Connection = &db();
    other.FailureDelayMs = 0;
    ASSERT_TRUE(other.Login("João d'Ávila", "S3nh@'forte"));
    EXPECT_TRUE(other.HasAccess(Direito::AdministrarUsuarios));
    EXPECT_FALSE(other.IsAdmin);

    // Reopened: the login and rights as saved, the password box empty.
    TfrmLoginUserForm dlg(sessao, id);
    EXPECT_EQ(Controle<TWEdit>(dlg, "edLogin")->text(), "JOÃO D'ÁVILA");
    EXPECT_EQ(Controle<TWEdit>(dlg, "edEmail")->text(), "joao@andrade.com.br");
    EXPECT_EQ(Controle<TWEdit>(dlg, "edSenha")->text(), "");
    EXPECT_TRUE(Controle<QLabel>(dlg, "lbSenhaDica")->isVisibleTo(&dlg));
    EXPECT_TRUE(Controle<TWCheckListBox>(dlg, "lbPermissoes")->isChecked(itemOf(dlg, Direito::Eventos)));
    EXPECT_FALSE(Controle<TWCheckListBox>(dlg, "lbPermissoes")->isChecked(itemOf(dlg, Direito::EditarEventos)));
    EXPECT_FALSE(dlg.DireitosAlterados());
}

TEST_F(Users, RefusalsOfTheDialogSaveNothing)
{
    struct Case {
        const char* name;
        const char* login;
        const char* senha;
        const char* message;
    } cases[] = {
        {"a new user without a password", "MARIA", "", "Informe a Senha do novo usuário"},
        {"no login", "  ", "abc", "Informe o Login do usuário"},
        {"a login that exists", "Admin", "abc", "Já existe um usuário com o login ADMIN"},
    };
    for (const Case& c : cases) {
        Messages msgs(QMessageBox::Ok);
        TfrmLoginUserForm dlg(sessao, 0);
        Controle<TWEdit>(dlg, "edLogin")->setText(QString::fromUtf8(c.login));
        Controle<TWEdit>(dlg, "edSenha")->setText(QString::fromUtf8(c.senha));
        dlg.buttons()->clickOk();
        EXPECT_NE(dlg.result(), QDialog::Accepted) << c.name;
        EXPECT_EQ(msgs.texts, QStringList{QString::fromUtf8(c.message)}) << c.name;
        EXPECT_EQ(db().scalar("SELECT count(*) FROM dbo.usuarios").toInt(), 1) << c.name;
    }
}

TEST_F(Users, RightsByLevelAndUnrestrictedUsers)
{
    TfrmLoginUserForm dlg(sessao, admin);
    // Every registered function in catalogue order, its level the number of dots.
    const int cadastros = itemOf(dlg, Direito::Cadastros), usuarios = itemOf(dlg, Direito::AdministrarUsuarios),
              novos = itemOf(dlg, Direito::CadastrarNovosFuncionarios);
    ASSERT_GE(cadastros, 0);
    EXPECT_LT(cadastros, usuarios);
    EXPECT_EQ(Controle<TWCheckListBox>(dlg, "lbPermissoes")->item(cadastros)->data(Qt::UserRole + 1).toInt(), 0);
    EXPECT_EQ(Controle<TWCheckListBox>(dlg, "lbPermissoes")->item(usuarios)->data(Qt::UserRole + 1).toInt(), 1);
    EXPECT_EQ(Controle<TWCheckListBox>(dlg, "lbPermissoes")->item(novos)->data(Qt::UserRole + 1).toInt(), 2);
    EXPECT_EQ(Controle<TWCheckListBox>(dlg, "lbPermissoes")->item(usuarios)->text(), "Administrar Usuários");

    // An unrestricted user: ticked, list disabled, rights marked changed, so saving drops its rows.
    db().exec("INSERT INTO dbo.usuariosfuncoes (usuf_usuario, usuf_funcao) VALUES ($1, $2)",
              {admin, CryptText(Direito::Eventos, 3)});
    TfrmLoginUserForm again(sessao, admin);
    EXPECT_TRUE(Controle<QCheckBox>(again, "cbAcessoIrrestrito")->isChecked());
    EXPECT_FALSE(Controle<TWCheckListBox>(again, "lbPermissoes")->isEnabled());
    EXPECT_TRUE(again.DireitosAlterados());
    Messages msgs;
    again.buttons()->clickOk();
    EXPECT_EQ(again.result(), QDialog::Accepted) << msgs.texts.join(" | ").toStdString();
    EXPECT_TRUE(direitos(admin).isEmpty());
    // The password stays when the box is left empty.
    TWLogin l;
    l.Connection = &db();
    l.FailureDelayMs = 0;
    EXPECT_TRUE(l.Login("admin", "Adm!2026"));
    EXPECT_TRUE(l.IsAdmin);
}

// A right is ticked by a click on its box, where the box is drawn (indented by its level), and
// unticked by the next one; the rights are then marked changed.
TEST_F(Users, AClickOnARightsBoxTicksIt)
{
    TfrmLoginUserForm dlg(sessao, 0);
    dlg.show();
    auto* lista = Controle<TWCheckListBox>(dlg, "lbPermissoes");
    for (const char* codigo : {Direito::Tabelas, Direito::Eventos, Direito::CadastrarNovosFuncionarios}) {
        SCOPED_TRACE(codigo);
        QListWidgetItem* item = lista->item(itemOf(dlg, codigo));
        lista->scrollToItem(item);
        // the box as the list draws it: the item's row moved right by its level
        QStyleOptionViewItem opt;
        opt.initFrom(lista);
        opt.rect = lista->visualItemRect(item);
        opt.rect.setLeft(opt.rect.left() + 4 + 20 * item->data(Qt::UserRole + 1).toInt());
        opt.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
        opt.text = item->text();
        const QPoint caixa =
            lista->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, lista).center();
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, caixa);
        EXPECT_EQ(item->checkState(), Qt::Checked);
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, caixa, 500);
        EXPECT_EQ(item->checkState(), Qt::Unchecked);
    }
    EXPECT_TRUE(dlg.DireitosAlterados());
}

TEST_F(Users, SavingWithoutTouchingRightsKeepsThemAndANewPasswordIsHashed)
{
    const int ana = restrito("ANA", {Direito::Eventos, Direito::ImportarMarcacoes});
    const QString antes = db().scalar("SELECT usu_pwd FROM dbo.usuarios WHERE usu_ind = $1", {ana}).toString();
    Messages msgs;
    {
        TfrmLoginUserForm dlg(sessao, ana);
        Controle<TWEdit>(dlg, "edNome")->setText("Ana Paula Souza");
        dlg.buttons()->clickOk();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    EXPECT_EQ(direitos(ana), (QStringList{Direito::Eventos, Direito::ImportarMarcacoes}));
    EXPECT_EQ(db().scalar("SELECT usu_pwd FROM dbo.usuarios WHERE usu_ind = $1", {ana}).toString(), antes);
    EXPECT_EQ(db().scalar("SELECT trim(usu_nome) FROM dbo.usuarios WHERE usu_ind = $1", {ana}).toString(),
              "Ana Paula Souza");
    {
        TfrmLoginUserForm dlg(sessao, ana);
        Controle<TWEdit>(dlg, "edSenha")->setText("nova-senha");
        dlg.buttons()->clickOk();
    }
    const QString depois = db().scalar("SELECT usu_pwd FROM dbo.usuarios WHERE usu_ind = $1", {ana}).toString();
    EXPECT_TRUE(IsPasswordHash(depois));
    EXPECT_TRUE(VerifyPassword("nova-senha", depois));
}

TEST_F(Users, DepartmentRestrictionRoundTrip)
{
    const int ana = restrito("ANA", {});
    {
        TfrmLoginUserForm dlg(sessao, ana);
        ASSERT_FALSE(Controle<QGroupBox>(dlg, "pnGrupo")->isHidden());
        // beside the binding, what a bound user still runs over the whole group, and what he may not run
        const QString grupo = Controle<QLabel>(dlg, "lbGrupoTrabalhos")->text();
        for (const char* trabalho :
             {"importação de marcações dos relógios", "dias refeitos ao fim", "início do apontamento",
              "registros padrão da planilha", "importar do Horvane 3", "restaurar backup", "abrir o suporte"})
            EXPECT_TRUE(grupo.contains(QString::fromUtf8(trabalho))) << trabalho;
        EXPECT_TRUE(Controle<QRadioButton>(dlg, "rbGrupoTodos")->isChecked());
        EXPECT_FALSE(Controle<TWComboBox>(dlg, "edGrupo")->isEnabled());
        EXPECT_EQ(Controle<TWComboBox>(dlg, "edGrupo")->items(), (QStringList{"Matriz", "Produção"}));
        Controle<QRadioButton>(dlg, "rbGrupoSelecionado")->setChecked(true);
        EXPECT_TRUE(Controle<TWComboBox>(dlg, "edGrupo")->isEnabled());
        // A department typed that is not in the list is refused.
        Controle<TWComboBox>(dlg, "edGrupo")->setText("Expedição");
        Messages msgs(QMessageBox::Ok);
        dlg.buttons()->clickOk();
        EXPECT_NE(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(msgs.texts, QStringList{"Selecione o departamento na lista"});
        Controle<TWComboBox>(dlg, "edGrupo")->setValue(QString::number(producao));
        dlg.buttons()->clickOk();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    EXPECT_EQ(db().scalar("SELECT trim(usu_depto) FROM dbo.usuarios WHERE usu_ind = $1", {ana}).toString(),
              QString::number(producao));
    {
        TfrmLoginUserForm dlg(sessao, ana);
        EXPECT_TRUE(Controle<QRadioButton>(dlg, "rbGrupoSelecionado")->isChecked());
        EXPECT_EQ(Controle<TWComboBox>(dlg, "edGrupo")->text(), "Produção");
        Controle<QRadioButton>(dlg, "rbGrupoTodos")->setChecked(true);
        EXPECT_EQ(Controle<TWComboBox>(dlg, "edGrupo")->value(), "");
        dlg.buttons()->clickOk();
    }
    EXPECT_TRUE(db().scalar("SELECT usu_depto FROM dbo.usuarios WHERE usu_ind = $1", {ana}).isNull());

    // Without departments in use the panel is hidden.
    login.UseDepartamento = false;
    TfrmLoginUserForm dlg(sessao, ana);
    EXPECT_TRUE(Controle<QGroupBox>(dlg, "pnGrupo")->isHidden());
}

// The custom reports know no departments: their two rights say so beside them, and giving one of them
// (or every right) to a user bound to a department asks first; No saves nothing. A user of every
// department, or one already bound with the right, is not asked.
TEST_F(Users, CustomReportsRightReadsEveryDepartmentAndAsksForABoundUser)
{
    const QString pergunta = QString::fromUtf8(
        "Os relatórios personalizados não conhecem departamentos: com \"Relatórios Personalizados\", este usuário "
        "lerá os funcionários de todos os departamentos, não só os de \"Produção\".\n\nDar este direito a um "
        "usuário limitado a um departamento?");
    {
        TfrmLoginUserForm dlg(sessao, 0);
        auto* lista = Controle<TWCheckListBox>(dlg, "lbPermissoes");
        for (int i = 0; i < lista->count(); ++i) {
            const QString codigo = lista->itemsValues().value(i);
            const bool relatorios =
                codigo == Direito::RelatoriosPersonalizados || codigo == Direito::ApontamentoRelatoriosPersonalizados;
            EXPECT_EQ(lista->item(i)->toolTip().contains("todos os departamentos"), relatorios) << codigo.toStdString();
            EXPECT_EQ(lista->item(i)->data(Qt::UserRole + 2).toString(),
                      relatorios ? QString::fromUtf8("lê todos os departamentos") : QString())
                << codigo.toStdString();
        }
    }
    auto salvar = [&](int id, const QString& nome, bool limitado, const QStringList& ticar, bool todas,
                      QMessageBox::StandardButton resposta) {
        TfrmLoginUserForm dlg(sessao, id);
        if (id == 0) {
            Controle<TWEdit>(dlg, "edLogin")->setText(nome);
            Controle<TWEdit>(dlg, "edSenha")->setText("Senha#1");
        }
        if (limitado) {
            Controle<QRadioButton>(dlg, "rbGrupoSelecionado")->setChecked(true);
            Controle<TWComboBox>(dlg, "edGrupo")->setValue(QString::number(producao));
        }
        for (const QString& d : ticar)
            tick(dlg, d);
        if (todas)
            Controle<QCheckBox>(dlg, "cbAcessoIrrestrito")->click();
        Messages msgs(resposta);
        dlg.buttons()->clickOk();
        return std::make_pair(msgs.texts, dlg.result() == QDialog::Accepted);
    };
    // bound and given the right: asked; No keeps the dialog and saves nothing, Yes saves
    auto [textos, salvo] = salvar(0, "BEATRIZ", true, {Direito::RelatoriosPersonalizados}, false, QMessageBox::No);
    EXPECT_EQ(textos, QStringList{pergunta});
    EXPECT_FALSE(salvo);
    EXPECT_EQ(idOf("BEATRIZ"), 0);
    std::tie(textos, salvo) =
        salvar(0, "BEATRIZ", true, {Direito::ApontamentoRelatoriosPersonalizados}, false, QMessageBox::Yes);
    EXPECT_EQ(textos, QStringList{pergunta});
    EXPECT_TRUE(salvo);
    const int beatriz = idOf("BEATRIZ");
    EXPECT_EQ(direitos(beatriz), QStringList{Direito::ApontamentoRelatoriosPersonalizados});
    // saved again as she is: no question
    std::tie(textos, salvo) = salvar(beatriz, {}, false, {}, false, QMessageBox::No);
    EXPECT_TRUE(textos.isEmpty()) << textos.join(u'|').toStdString();
    EXPECT_TRUE(salvo);
    // every right for a bound user: asked, naming where the right comes from
    std::tie(textos, salvo) = salvar(0, "CAIO", true, {}, true, QMessageBox::No);
    ASSERT_EQ(textos.size(), 1);
    EXPECT_TRUE(textos[0].contains(QString::fromUtf8("(incluído em \"Acesso a todas as funções\")")));
    EXPECT_FALSE(salvo);
    // a user of every department, or a bound one without the right: no question
    std::tie(textos, salvo) = salvar(0, "DORA", false, {Direito::RelatoriosPersonalizados}, false, QMessageBox::No);
    EXPECT_TRUE(textos.isEmpty());
    EXPECT_TRUE(salvo);
    std::tie(textos, salvo) = salvar(0, "EDU", true, {Direito::Eventos}, false, QMessageBox::No);
    EXPECT_TRUE(textos.isEmpty());
    EXPECT_TRUE(salvo);
    // an existing user with the right bound to a department now: asked
    std::tie(textos, salvo) = salvar(idOf("DORA"), {}, true, {}, false, QMessageBox::No);
    EXPECT_EQ(textos, QStringList{pergunta});
    EXPECT_FALSE(salvo);
    EXPECT_TRUE(db().scalar("SELECT usu_depto FROM dbo.usuarios WHERE usu_ind = $1", {idOf("DORA")}).isNull());
}

TEST_F(Users, LockOutRefusals)
{
    const int ana = restrito("ANA", {Direito::AdministrarUsuarios});
    struct Case {
        const char* name;
        std::function<void()> run;
        const char* message;
    } cases[] = {
        {"restricting the last unrestricted user",
         [&] {
             TUsuarioDados d = LerUsuario(db(), admin);
             d.irrestrito = false;
             d.direitosAlterados = true;
             SalvarUsuario(db(), d, ana);
         },
         "ADMIN é o único usuário com acesso a todas as funções: ao menos um usuário precisa manter esse acesso"},
        {"deleting the last unrestricted user", [&] { ExcluirUsuario(db(), admin, ana); },
         "Não é possível excluir o único usuário com acesso a todas as funções"},
        {"deleting one's own login", [&] { ExcluirUsuario(db(), ana, ana); }, "Não é possível excluir o próprio login"},
        {"taking away one's own right to administer users",
         [&] {
             TUsuarioDados d = LerUsuario(db(), ana);
             d.direitos = {Direito::Eventos};
             d.direitosAlterados = true;
             SalvarUsuario(db(), d, ana);
         },
         "Você não pode retirar de si mesmo o acesso à administração de usuários"},
    };
    for (const Case& c : cases) {
        try {
            c.run();
            ADD_FAILURE() << c.name << ": not refused";
        } catch (const WError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message)) << c.name;
        }
        EXPECT_EQ(db().scalar("SELECT count(*) FROM dbo.usuarios").toInt(), 2) << c.name;
        EXPECT_EQ(direitos(ana), QStringList{Direito::AdministrarUsuarios}) << c.name;
        EXPECT_TRUE(LerUsuario(db(), admin).irrestrito) << c.name;
    }
    // With a second unrestricted user the first may be restricted.
    TUsuarioDados chefe;
    chefe.login = "CHEFE";
    chefe.senha = "c";
    chefe.irrestrito = true;
    SalvarUsuario(db(), chefe, admin);
    TUsuarioDados d = LerUsuario(db(), admin);
    d.irrestrito = false;
    d.direitosAlterados = true;
    d.direitos = {Direito::AdministrarUsuarios};
    EXPECT_NO_THROW(SalvarUsuario(db(), d, idOf("CHEFE")));
    EXPECT_FALSE(LerUsuario(db(), admin).irrestrito);
}

TEST_F(Users, ListShowsUsersAndDeletesWithTheirRights)
{
    const int ana = restrito("ANA", {Direito::Eventos, Direito::ImportarMarcacoes});
    db().exec("UPDATE dbo.usuarios SET usu_email = 'ana@andrade.com.br', usu_ultimo_acesso = '2026-03-05 08:12' "
              "WHERE usu_ind = $1",
              {ana});
    restrito("ZÉLIA", {});
    TfrmLoginAllUsersForm w(sessao);
    int edited = -1;
    w.OnEditUser = [&](int id) {
        edited = id;
        return false;
    };
    TWStringGridEdit* g = Controle<TWStringGridEdit>(w, "sgUsuarios");
    ASSERT_EQ(g->RowCount(), 4);
    EXPECT_EQ(g->Cells(0, 0), "Login");
    EXPECT_EQ(g->Cells(TfrmLoginAllUsersForm::colLogin, 1), "ADMIN");
    EXPECT_EQ(g->Cells(TfrmLoginAllUsersForm::colAdm, 1), "1");
    EXPECT_EQ(g->Cells(TfrmLoginAllUsersForm::colLogin, 2), "ANA");
    EXPECT_EQ(g->Cells(TfrmLoginAllUsersForm::colAdm, 2), "");
    EXPECT_EQ(g->Cells(TfrmLoginAllUsersForm::colEmail, 2), "ana@andrade.com.br");
    EXPECT_EQ(g->Cells(TfrmLoginAllUsersForm::colUltimoAcesso, 2), "05/03/2026 08:12");
    EXPECT_EQ(g->Cells(TfrmLoginAllUsersForm::colLogin, 3), "ZÉLIA");
    EXPECT_FALSE(Controle<QPushButton>(w, "btExcluir")->isEnabled());

    Controle<QPushButton>(w, "btNovo")->click();
    EXPECT_EQ(edited, 0);
    g->SelectRow(2);
    EXPECT_TRUE(Controle<QPushButton>(w, "btExcluir")->isEnabled());
    w.EditarSelecionado();
    EXPECT_EQ(edited, ana);

    {
        Messages msgs(QMessageBox::No);
        Controle<QPushButton>(w, "btExcluir")->click();
        EXPECT_EQ(msgs.texts, QStringList{"Excluir o login ANA?"});
        EXPECT_EQ(idOf("ANA"), ana);
    }
    {
        Messages msgs(QMessageBox::Yes);
        Controle<QPushButton>(w, "btExcluir")->click();
        EXPECT_EQ(idOf("ANA"), 0);
        EXPECT_TRUE(direitos(ana).isEmpty()) << "the rights go with the user";
        EXPECT_EQ(g->RowCount(), 3);
    }
    {
        // The own login is refused with a message and stays.
        Messages msgs(QMessageBox::Yes);
        g->SelectRow(1);
        Controle<QPushButton>(w, "btExcluir")->click();
        EXPECT_EQ(msgs.texts.value(1), "Não é possível excluir o próprio login");
        EXPECT_EQ(idOf("ADMIN"), admin);
    }
}

TEST(UsersLauncher, OpensBehindTheRightToAdministerUsers)
{
    RegistrarTodosLancadores();
    const TWLancador* l = Lancadores().Procurar("AbrirUsuarios");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->Direitos, QStringList{Direito::AdministrarUsuarios});
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
