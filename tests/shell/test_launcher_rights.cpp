// The rights matrix of the program's launchers: every registered launcher, opened through the
// program's session with a login lacking each of its rights, is refused ("Acesso Não Liberado: ...")
// and makes no window; with its rights it opens. A list window it opens refuses New and Properties
// to a login without its edit right and Delete without its delete right, and runs them with them.
// A name nobody registered is refused.
#include "WindowTestSupport.h"
#include "CryptText.h"
#include "Direitos.h"
#include "Funcionarios.h"
#include "Lancadores.h"
#include "Passwords.h"
#include "TDM.h"
#include "TWLancadores.h"
#include "TWListWindow.h"
#include "TWLogin.h"
#include "TWRegistry.h"
#include "TWSessao.h"
#include "TWStringGrid.h"
#include "TestDatabase.h"
#include "TWEdit.h"
#include "TfrmPrincipal.h"
#include "TfrmPropFuncionario.h"
#include "WErrors.h"
#include "SelecaoAtual.h"
#include "WorkingContext.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <memory>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using testdb::DbSuite;
using testui::Messages;
using testui::SettingsFolder;

namespace {

const QString Recusa = QStringLiteral("Acesso Não Liberado: ");

class LauncherRights : public DbSuite {
protected:
    void SetUp() override
    {
        DbSuite::SetUp();
        dm.Conn.open(dbParams());
        DM() = &dm;
        db().exec("DELETE FROM dbo.usuariosfuncoes; DELETE FROM dbo.usuarios; DELETE FROM dbo.empresas");
        grupo =
            db().scalar("INSERT INTO dbo.grupos (gru_descricao) VALUES ('Empresa Teste') RETURNING gru_ind").toInt();
        departamento =
            db().scalar("INSERT INTO dbo.empresas (emp_grupo, emp_cod, emp_nome) VALUES ($1, '901', 'Matriz') "
                        "RETURNING emp_ind",
                        {grupo})
                .toInt();
        funcionario = db().scalar("INSERT INTO dbo.funcionarios (func_empresa, func_nome, func_dt_adm) "
                                  "VALUES ($1, 'Ana Souza', '2020-01-02') RETURNING func_ind",
                                  {departamento})
                          .toInt();
        usuario = db().scalar("INSERT INTO dbo.usuarios (usu_grupo, usu_login, usu_nome, usu_pwd) VALUES ($1, $2, "
                              "'Operador', $3) "
                              "RETURNING usu_ind",
                              {grupo, LoginKey("OPERADOR"), HashPassword("senha", 1000)})
                      .toInt();
        main = std::make_unique<TfrmPrincipal>();
        main->Login().Connection = &dm.Conn;
        ASSERT_TRUE(main->Login().Login("operador", "senha"));
        ASSERT_FALSE(main->Login().IsAdmin);
        RegistrarTodosLancadores();

        // the working context of a clerk on the employee's page, with a period open
        TWorkingContext& ctx = WorkingContext();
        ctx.GrupoAtivo = {grupo, QStringLiteral("Empresa Teste")};
        const QDate hoje = QDate::currentDate();
        ctx.DataAp1 = QDate(hoje.year(), hoje.month(), 1);
        ctx.DataAp2 = ctx.DataAp1.addMonths(1).addDays(-1);
        DadosFuncionario(db(), funcionarios, funcionario);
        ASSERT_EQ(funcionarios.size(), 1);
        SelecaoAtual().setDepartamento({departamento, QStringLiteral("Matriz")});
        SelecaoAtual().setDia({});
        SelecaoAtual().setFuncionario(funcionarios.first());
    }
    void TearDown() override
    {
        fecharNovas();
        main.reset();
        DM() = nullptr;
        DbSuite::TearDown();
    }

    // The login's rights: exactly these (read again by the open windows' login).
    void conceder(const QStringList& direitos)
    {
        db().exec("DELETE FROM dbo.usuariosfuncoes WHERE usuf_usuario = $1", {usuario});
        for (const QString& d : direitos)
            db().exec("INSERT INTO dbo.usuariosfuncoes (usuf_usuario, usuf_funcao) VALUES ($1, $2)",
                      {usuario, CryptText(d, 3)});
        main->Login().LoadUserFunctions();
    }
    QStringList todos() const { return main->Login().FunctionIds(); }
    QStringList semDireito(const QString& direito) const
    {
        QStringList d = todos();
        d.removeAll(direito);
        return d;
    }

    // What a launcher gets: the fixture's employee, department and day; a new row.
    QVariantMap args(const QString& nome) const
    {
        const QDate dia = WorkingContext().DataAp1;
        QVariantMap a{{"chave", 0},
                      {"funcionario", funcionario},
                      {"departamento", departamento},
                      {"funcionarios", QVariant::fromValue(funcionarios)},
                      {"dia", dia},
                      {"dias", QVariant::fromValue(QList<QDate>{dia})},
                      {"status", 100},
                      {"tipo", 0}};
        // where the fixture is not enough
        static const QMap<QString, QVariantMap> proprios{
            {"AbrirBancoHorasManual", {{"status", 0}}},
            // the rights only: no day of the fixture's employee is built
            {"ReconstruirDiasDemissao", {{"funcionarios", QVariant::fromValue(TListaFuncionarios{})}}},
        };
        for (auto it = proprios.value(nome).cbegin(); it != proprios.value(nome).cend(); ++it)
            a.insert(it.key(), it.value());
        return a;
    }

    void marcarJanelas() { janelas.Marcar(); }
    int novasVisiveis() const { return janelas.Visiveis(); }
    void fecharNovas() { janelas.Fechar(main.get()); }

    // Runs a command that must be refused: the login's box, a silent end, no window.
    void recusado(const std::function<void()>& comando, const QString& onde)
    {
        SCOPED_TRACE(onde.toStdString());
        Messages m;
        marcarJanelas();
        EXPECT_THROW(comando(), WAbort);
        ASSERT_EQ(m.texts.size(), 1);
        EXPECT_TRUE(m.texts[0].startsWith(Recusa)) << m.texts[0].toStdString();
        EXPECT_EQ(novasVisiveis(), 0);
        fecharNovas();
    }
    // Runs a command that the login may run: no refusal (questions are answered No).
    void aceito(const std::function<void()>& comando, const QString& onde)
    {
        SCOPED_TRACE(onde.toStdString());
        Messages m(QMessageBox::No);
        marcarJanelas();
        try {
            comando();
        } catch (const WAbort&) {
            // a command may end silently after its own message
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
        for (const QString& t : m.texts)
            EXPECT_FALSE(t.startsWith(Recusa)) << t.toStdString();
        fecharNovas();
    }

    // The list window's commands against its launcher's edit and delete rights.
    void matrizLista(const TWLancador& l, TWListWindow& lista)
    {
        const QString nome = l.Nome;
        if (lista.Command("acNovo") && l.DireitoEditar.isEmpty())
            ADD_FAILURE() << nome.toStdString() << ": a list with New names no edit right";
        auto selecionarUma = [&lista] {
            for (int r = lista.Grid()->FixedRows(); r < lista.Grid()->RowCount(); ++r)
                if (lista.Grid()->RowKind(r) == TWRowKind::Data &&
                    lista.Grid()->Cells(lista.Descriptor().KeyColumn, r).trimmed().toInt() > 0) {
                    lista.Grid()->SelectRow(r);
                    lista.UpdateActions();
                    return true;
                }
            return false;
        };
        QPointer<TWListWindow> viva(&lista);
        if (!l.DireitoEditar.isEmpty() && !l.Direitos.contains(l.DireitoEditar)) {
            conceder(semDireito(l.DireitoEditar));
            if (lista.Command("acNovo"))
                recusado([&] { lista.acNovoExecute(); }, nome + " New");
            if (lista.Command("acPropriedades") && selecionarUma())
                recusado([&] { lista.acPropriedadesExecute(); }, nome + " Properties");
            conceder(todos());
            if (lista.Command("acNovo"))
                aceito([&] { lista.acNovoExecute(); }, nome + " New");
            if (viva && lista.Command("acPropriedades") && selecionarUma())
                aceito([&] { lista.acPropriedadesExecute(); }, nome + " Properties");
        }
        if (viva && lista.Command("acExcluir") && !l.DireitoExcluir.isEmpty() &&
            !l.Direitos.contains(l.DireitoExcluir) && selecionarUma()) {
            conceder(semDireito(l.DireitoExcluir));
            recusado([&] { lista.acExcluirExecute(); }, nome + " Delete");
            conceder(todos());
            aceito([&] { lista.acExcluirExecute(); }, nome + " Delete");  // the question, answered No
        }
    }

    SettingsFolder folder;
    TWRegistry reg{HorvaneRegistryRoot};
    TDM dm{reg};
    std::unique_ptr<TfrmPrincipal> main;
    int grupo = 0, departamento = 0, funcionario = 0, usuario = 0;
    TListaFuncionarios funcionarios;
    testui::NovasJanelas janelas;
};

// A modal window is cancelled as soon as it is up.
class FechaModais {
public:
    FechaModais()
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [] {
            QWidget* d = QApplication::activeModalWidget();
            if (auto* dialog = qobject_cast<QDialog*>(d))
                dialog->reject();
            else if (d)
                d->close();
        });
        m_timer.start();
    }

private:
    QTimer m_timer;
};

}  // namespace

TEST_F(LauncherRights, EveryLauncherOpensOnlyWithItsRightsAndItsListsGuardTheirCommands)
{
    FechaModais fecha;
    const QStringList nomes = Lancadores().Nomes();
    ASSERT_FALSE(nomes.isEmpty());
    for (const QString& nome : nomes) {
        SCOPED_TRACE(nome.toStdString());
        const TWLancador& l = *Lancadores().Procurar(nome);
        for (const QString& direito : l.Direitos) {
            conceder(semDireito(direito));
            recusado([&] { SessaoAtual().Abrir(nome, args(nome)); }, nome + " without " + direito);
        }
        conceder(todos());
        for (const QString& direito : l.Direitos)
            EXPECT_TRUE(todos().contains(direito)) << direito.toStdString() << ": a right no user can be given";
        Messages m(QMessageBox::No);
        marcarJanelas();
        TWAberto aberto;
        try {
            aberto = SessaoAtual().Abrir(nome, args(nome));
        } catch (const WAbort&) {
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
        for (const QString& t : m.texts)
            EXPECT_FALSE(t.startsWith(Recusa)) << t.toStdString();
        if (aberto.Janela) {
            EXPECT_TRUE(aberto.Janela->isVisible());
            if (auto* lista = qobject_cast<TWListWindow*>(aberto.Janela))
                matrizLista(l, *lista);
        }
        fecharNovas();
    }
}

// The days of the punch grid travel as dates: the texts an older caller handed are refused by every
// launcher that takes days, naming it and the argument, and no window opens; so is a missing one.
TEST_F(LauncherRights, DaysInAnotherFormOrMissingAreRefusedNamingTheLauncher)
{
    conceder(todos());
    for (const QString nome :
         {"AbrirAbono", "AbrirExtrasDesconsiderar", "AbrirObservacaoEdicao", "AbrirExpedienteDefinir"}) {
        SCOPED_TRACE(nome.toStdString());
        QVariantMap a = args(nome);
        a.insert("dias", QStringList{WorkingContext().DataAp1.toString("dd/MM/yyyy")});
        marcarJanelas();
        try {
            SessaoAtual().Abrir(nome, a);
            ADD_FAILURE() << "texts taken as days";
        } catch (const WError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("A janela %1 recebeu o argumento \"dias\" em outra forma: espera uma "
                                                  "lista de datas.")
                                       .arg(nome));
        }
        EXPECT_EQ(novasVisiveis(), 0);
    }
    QVariantMap a = args("AbrirAbono");
    a.remove("dias");
    try {
        SessaoAtual().Abrir("AbrirAbono", a);
        ADD_FAILURE() << "no days";
    } catch (const WError& e) {
        EXPECT_EQ(e.message(), "A janela AbrirAbono não recebeu o argumento \"dias\".");
    }
    a = args("AbrirMarcacoesDigitar");
    a.insert("funcionario", QString::number(funcionario));
    try {
        SessaoAtual().Abrir("AbrirMarcacoesDigitar", a);
        ADD_FAILURE() << "a key as text";
    } catch (const WError& e) {
        EXPECT_EQ(e.message(),
                  "A janela AbrirMarcacoesDigitar recebeu o argumento \"funcionario\" em outra forma: espera um número "
                  "inteiro.");
    }
    EXPECT_EQ(novasVisiveis(), 0);
}

// A clerk bound to his department reaches no employee of another one, whatever road he takes: every
// launcher handed such an employee (alone or among his own) refuses with the message of a department
// he may not see and opens nothing, and so do the windows that take an employee's key. A new window
// road is one row of the table; a new launcher is walked with the others.
TEST_F(LauncherRights, ABoundClerkReachesNoEmployeeOfAnotherDepartment)
{
    FechaModais fecha;
    const QString naoPermitido = QStringLiteral("Departamento não permitido");
    const int filial =
        db().scalar("INSERT INTO dbo.empresas (emp_grupo, emp_cod, emp_nome) VALUES ($1, '902', 'Filial') "
                    "RETURNING emp_ind",
                    {grupo})
            .toInt();
    const int bruno = db().scalar("INSERT INTO dbo.funcionarios (func_empresa, func_nome, func_dt_adm, func_pis) "
                                  "VALUES ($1, 'Bruno Lima', '2020-01-02', '12345678919') RETURNING func_ind",
                                  {filial})
                          .toInt();
    conceder(todos());
    main->Login().DepartmentId = departamento;
    TListaFuncionarios outro;
    DadosFuncionario(db(), outro, bruno);
    ASSERT_EQ(outro.size(), 1);

    auto recusadoDepartamento = [&](const std::function<void()>& caminho, const QString& onde) {
        SCOPED_TRACE(onde.toStdString());
        Messages m;
        marcarJanelas();
        EXPECT_THROW(caminho(), WAbort);
        EXPECT_EQ(m.texts, QStringList{naoPermitido});
        EXPECT_EQ(novasVisiveis(), 0);
        fecharNovas();
    };

    // every launcher, with the other department's employee alone and among the clerk's own
    for (const QString& nome : Lancadores().Nomes()) {
        QVariantMap a = args(nome);
        a.insert("funcionario", bruno);
        a.insert("funcionarios", QVariant::fromValue(outro));
        recusadoDepartamento([&] { SessaoAtual().Abrir(nome, a); }, nome);
        a = args(nome);
        a.insert("funcionarios", QVariant::fromValue(funcionarios + outro));
        recusadoDepartamento([&] { SessaoAtual().Abrir(nome, a); }, nome + " (among his own)");
    }

    // the windows that take an employee's key; the PIS list shows the whole group
    QPointer<TWListWindow> pis = qobject_cast<TWListWindow*>(SessaoAtual().Abrir("AbrirPis").Janela);
    ASSERT_FALSE(pis.isNull());
    const QList<std::pair<QString, std::function<void()>>> janelas{
        {"Relação de PIS: Propriedades of the other department's row",
         [&] {
             pis->Grid()->SelectRowByKey(pis->Descriptor().KeyColumn, bruno);
             pis->UpdateActions();
             ASSERT_EQ(pis->Grid()->SelectedKey(pis->Descriptor().KeyColumn), bruno);
             pis->acPropriedadesExecute();
         }},
        {"employee window opened on the other department's employee",
         [&] {
             TfrmPropFuncionario w(SessaoAtual());
             w.Abrir({bruno});
         }},
        {"employee window saving an employee moved meanwhile to another department",
         [&] {
             TfrmPropFuncionario w(SessaoAtual());
             w.Abrir({funcionario});
             db().exec("UPDATE dbo.funcionarios SET func_empresa = $1 WHERE func_ind = $2", {filial, funcionario});
             w.findChild<TWEdit*>("edNome")->setText("Ana Trocada");
             bool validar = true;
             w.WButtonsDialog1Ok(validar);
         }},
    };
    for (const auto& [onde, caminho] : janelas)
        recusadoDepartamento(caminho, onde);
    EXPECT_EQ(
        db().scalar("SELECT rtrim(func_nome) FROM dbo.funcionarios WHERE func_ind = $1", {funcionario}).toString(),
        "Ana Souza");
    db().exec("UPDATE dbo.funcionarios SET func_empresa = $1 WHERE func_ind = $2", {departamento, funcionario});
    pis->close();

    // his own employee opens
    marcarJanelas();
    {
        Messages m;
        const TWAberto aberto = SessaoAtual().Abrir("AbrirPropFuncionario", args("AbrirPropFuncionario"));
        EXPECT_TRUE(m.texts.isEmpty()) << m.texts.join(u'|').toStdString();
        EXPECT_NE(aberto.Janela, nullptr);
    }
    fecharNovas();
    main->Login().DepartmentId = 0;
}

// The days a changed dismissal date moves are built for whoever may store the date: the employee
// right (the dismissal dialog, the employee window) or the dismissal right alone (the inactive
// list's undo); a login with neither is refused.
TEST_F(LauncherRights, TheDaysOfADismissalAreBuiltForWhoeverMayStoreIt)
{
    const QString nome = QStringLiteral("ReconstruirDiasDemissao");
    const QString admin = QString::fromLatin1(Direito::AdministrarFuncionarios),
                  demissao = QString::fromLatin1(Direito::DemissaoDeFuncionarios);
    conceder({admin});
    aceito([&] { SessaoAtual().Abrir(nome, args(nome)); }, "the employee right");
    conceder({demissao});
    aceito([&] { SessaoAtual().Abrir(nome, args(nome)); }, "the dismissal right");
    QStringList nenhum = semDireito(admin);
    nenhum.removeAll(demissao);
    conceder(nenhum);
    recusado([&] { SessaoAtual().Abrir(nome, args(nome)); }, "neither");
}

TEST_F(LauncherRights, AnUnregisteredNameIsRefused)
{
    conceder(todos());
    marcarJanelas();
    EXPECT_THROW(SessaoAtual().Abrir("AbrirJanelaInexistente", {{"chave", 1}}), WError);
    EXPECT_THROW(SessaoAtual().Abrir("AbrirJanelaInexistente"), WError);
    EXPECT_THROW(SessaoAtual().Abrir(QString()), WError);
    EXPECT_EQ(novasVisiveis(), 0);
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
