// Dismissal and the lists of dismissed and deleted employees on the small company of fixture.sql:
// the dismissal dialog and its undo, restoring, the user's subtree, the grouping kept in the
// settings, and the permanent delete that takes every row of the employee or, on an error, none.
#include "WindowTestSupport.h"
#include "CadastroFuncionarios.h"
#include "TWButtonsDialog.h"
#include "TWComboDate.h"
#include "TWLogin.h"
#include "TWRegistry.h"
#include "TWStringGrid.h"
#include "TestDatabase.h"
#include "TestSessao.h"
#include "TWNotificador.h"
#include "TfrmFuncionarioDemissao.h"
#include "TfrmFuncionariosInativos.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>

#include <memory>

using testui::Controle;

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using testui::Messages;

class Dismissal : public testdb::DbSuite {
protected:
    void SetUp() override
    {
        DbSuite::SetUp();
        if (testui::LoadCompanyFixture(db()))
            db().exec(QStringLiteral(
                "INSERT INTO dbo.empresas (emp_ind, emp_grupo, emp_cod, emp_nome) VALUES (1001, 1000, '900.001', "
                "'Filial');"
                "INSERT INTO dbo.funcionarios (func_ind, func_empresa, func_nome, func_dt_adm, func_pwd) VALUES "
                "(1003, 1001, 'Carla Filial', '2018-01-01', ''), (1004, 1000, 'Davi Matriz', '2018-01-01', '')"));
        db().exec(QStringLiteral("UPDATE dbo.funcionarios SET func_dt_dem = NULL, func_marcado_exclusao = 0"));
        sessao.Conn = &db();
        sessao.Grupo = 1000;
        sessao.Registry = &reg;
    }
    QStringList names(const TWListWindow& w)
    {
        QStringList out;
        for (int r = w.Grid()->FixedRows(); r < w.Grid()->RowCount(); ++r)
            if (w.Grid()->RowKind(r) != TWRowKind::Data || w.Grid()->Cells(inaChave, r).toInt() > 0)
                out << (w.Grid()->RowKind(r) == TWRowKind::Data ? QString() : QStringLiteral("# ")) +
                           w.Grid()->Cells(w.Grid()->RowKind(r) == TWRowKind::Data ? 1 : 0, r).trimmed();
        return out;
    }
    void select(TWListWindow& w, const QList<int>& keys) { w.SelectKeys(keys); }

    testui::SettingsFolder folder;
    TWRegistry reg{HorvaneRegistryRoot};
    TTestSessao sessao;
};

TEST_F(Dismissal, DialogSetsOrClearsTheDateOfEveryListedEmployeeAndKeepsTheBadges)
{
    TfrmFuncionarioDemissao w(sessao);
    w.SetFuncionarios({1001, 1002}, QStringLiteral("2 funcionários selecionados"));
    EXPECT_EQ(w.windowTitle(), "Demissão");
    EXPECT_EQ(Controle<QLabel>(w, "lbAviso")->text(), "O funcionário não será excluído");
    Controle<TWComboDate>(w, "edData")->setDate(QDate(2019, 1, 15));
    w.buttons()->btOk()->click();
    EXPECT_EQ(
        db().scalar(QStringLiteral("SELECT count(*) FROM dbo.funcionarios WHERE func_dt_dem = '2019-01-15'")).toInt(),
        2);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM dbo.crachas WHERE cra_datafinal IS NOT NULL")).toInt(),
              0);

    TfrmFuncionarioDemissao undo(sessao);
    undo.SetFuncionarios({1001, 1002}, QString());
    undo.buttons()->btOk()->click();
    EXPECT_EQ(
        db().scalar(QStringLiteral("SELECT count(*) FROM dbo.funcionarios WHERE func_dt_dem IS NOT NULL")).toInt(), 0);
}

TEST_F(Dismissal, ListsShowTheirEmployeesInTheUsersSubtree)
{
    db().exec(QStringLiteral("UPDATE dbo.funcionarios SET func_dt_dem = '2019-01-10' WHERE func_ind IN (1001, 1003);"
                             "UPDATE dbo.funcionarios SET func_marcado_exclusao = 1 WHERE func_ind IN (1001, 1004)"));
    std::unique_ptr<TWListWindow> demitidos_(
        NovaListaFuncionariosInativos(sessao, InativosDemitidos, 1000, QStringLiteral("Empresa")));
    TWListWindow& demitidos = *demitidos_;
    demitidos.CarregarLista();
    EXPECT_EQ(demitidos.titleLabel()->text(), "Funcionários Inativos em Empresa");
    EXPECT_EQ(names(demitidos), (QStringList{"# Empresa", "Ana Teste", "# Filial", "Carla Filial"}));
    EXPECT_EQ(Controle<QLabel>(demitidos, "lbStatus")->text(), "2 Funcionários");
    EXPECT_TRUE(demitidos.Command("acDesfazerDemissao")->isVisible());
    EXPECT_FALSE(demitidos.Command("acRestaurar")->isVisible());

    // Ana is dismissed and deleted: she is in both lists.
    std::unique_ptr<TWListWindow> excluidos_(
        NovaListaFuncionariosInativos(sessao, InativosExcluidos, 1000, QStringLiteral("Empresa")));
    TWListWindow& excluidos = *excluidos_;
    excluidos.CarregarLista();
    EXPECT_EQ(excluidos.titleLabel()->text(), "Funcionários Excluidos em Empresa");
    EXPECT_EQ(names(excluidos), (QStringList{"# Empresa", "Ana Teste", "Davi Matriz"}));
    EXPECT_FALSE(excluidos.Command("acDesfazerDemissao")->isVisible());
    EXPECT_TRUE(excluidos.Command("acRestaurar")->isVisible());
    // each list's own command is on its toolbar too, not only on the pop-up menu
    EXPECT_TRUE(excluidos.toolBar()->actions().contains(excluidos.Command("acRestaurar")));
    EXPECT_TRUE(demitidos.toolBar()->actions().contains(demitidos.Command("acDesfazerDemissao")));
    EXPECT_TRUE(excluidos.PopupMenu()->actions().contains(excluidos.Command("acRestaurar")));

    TWLogin login;
    login.DepartmentId = 1001;
    sessao.LoginUsuario = &login;
    for (auto modo : {InativosDemitidos, InativosExcluidos}) {
        std::unique_ptr<TWListWindow> w_(NovaListaFuncionariosInativos(sessao, modo, 1000, QStringLiteral("Empresa")));
        TWListWindow& w = *w_;
        w.CarregarLista();
        const QStringList expected =
            modo == InativosDemitidos ? QStringList{"# Filial", "Carla Filial"} : QStringList{};
        EXPECT_EQ(names(w), expected) << modo;
        EXPECT_EQ(Controle<QLabel>(w, "lbStatus")->text(),
                  modo == InativosDemitidos ? "1 Funcionário" : "Nenhum Funcionário");
    }
}

TEST_F(Dismissal, GroupingChoiceSurvivesTheWindow)
{
    db().exec(QStringLiteral("UPDATE dbo.funcionarios SET func_dt_dem = '2019-01-10' WHERE func_ind IN (1001, 1003)"));
    {
        std::unique_ptr<TWListWindow> w_(
            NovaListaFuncionariosInativos(sessao, InativosDemitidos, 1000, QStringLiteral("Empresa")));
        TWListWindow& w = *w_;
        w.CarregarLista();
        EXPECT_TRUE(w.Command("acAgruparDepartamento")->isChecked());
        w.Command("acNaoAgrupar")->trigger();
        EXPECT_EQ(names(w), (QStringList{"Ana Teste", "Carla Filial"}));
    }
    std::unique_ptr<TWListWindow> w_(
        NovaListaFuncionariosInativos(sessao, InativosDemitidos, 1000, QStringLiteral("Empresa")));
    TWListWindow& w = *w_;
    w.CarregarLista();
    EXPECT_TRUE(w.Command("acNaoAgrupar")->isChecked());
    EXPECT_EQ(names(w), (QStringList{"Ana Teste", "Carla Filial"}));
    w.Command("acAgruparDepartamento")->trigger();
}

TEST_F(Dismissal, UndoAndRestoreAfterTheirQuestions)
{
    db().exec(QStringLiteral("UPDATE dbo.funcionarios SET func_dt_dem = '2019-01-10', func_marcado_exclusao = 1 WHERE "
                             "func_ind IN (1001, 1003)"));
    int alterados = 0;
    QObject ctx;
    QObject::connect(&sessao.Notificador(), &TWNotificador::alterado, &ctx,
                     [&alterados](const QString& tabela, const QVariant&) {
                         if (tabela == QLatin1String("dbo.funcionarios"))
                             ++alterados;
                     });
    std::unique_ptr<TWListWindow> demitidos_(
        NovaListaFuncionariosInativos(sessao, InativosDemitidos, 1000, QStringLiteral("Empresa")));
    TWListWindow& demitidos = *demitidos_;
    demitidos.CarregarLista();
    select(demitidos, {1001, 1003});
    {
        Messages m(QMessageBox::No);
        demitidos.Command("acDesfazerDemissao")->trigger();
        EXPECT_EQ(m.texts, QStringList{"Desfazer a demissão dos 2 funcionários selecionados?"});
    }
    EXPECT_EQ(
        db().scalar(QStringLiteral("SELECT count(*) FROM dbo.funcionarios WHERE func_dt_dem IS NOT NULL")).toInt(), 2);
    select(demitidos, {1003});
    {
        Messages m;
        demitidos.Command("acDesfazerDemissao")->trigger();
        EXPECT_EQ(m.texts, QStringList{"Desfazer a demissão do funcionário selecionado?"});
    }
    EXPECT_EQ(names(demitidos), (QStringList{"# Empresa", "Ana Teste"}));
    EXPECT_EQ(alterados, 1);

    std::unique_ptr<TWListWindow> excluidos_(
        NovaListaFuncionariosInativos(sessao, InativosExcluidos, 1000, QStringLiteral("Empresa")));
    TWListWindow& excluidos = *excluidos_;
    excluidos.CarregarLista();
    select(excluidos, {1001});
    Messages m;
    excluidos.Command("acRestaurar")->trigger();
    EXPECT_EQ(m.texts, QStringList{"Recuperar o registro selecionado?"});
    EXPECT_EQ(
        db().scalar(QStringLiteral("SELECT func_marcado_exclusao FROM dbo.funcionarios WHERE func_ind = 1001")).toInt(),
        0);
    EXPECT_EQ(names(excluidos), (QStringList{"# Filial", "Carla Filial"}));
    EXPECT_EQ(alterados, 2);
}

// Every table with a column that names an employee gets a row for each employee given, with the
// columns it requires filled with plain values (keys to other tables are not checked while seeding).
QStringList seedEveryChildTable(PgConnection& c, const QList<int>& funcs)
{
    PgResult cols = c.exec(QStringLiteral(
        "SELECT table_name, column_name FROM information_schema.columns WHERE table_schema = 'dbo' "
        "AND (column_name LIKE '%\\_func' OR column_name LIKE '%\\_funcionario') AND table_name <> 'funcionarios' "
        "AND data_type = 'integer' AND domain_name IS NULL "
        "AND table_name IN (SELECT table_name FROM information_schema.tables WHERE table_schema = 'dbo' AND table_type "
        "= 'BASE TABLE') "
        "ORDER BY table_name"));
    QStringList tables;
    c.exec(QStringLiteral("SET session_replication_role = replica"));
    for (int i = 0; i < cols.rowCount(); ++i) {
        const QString table = cols.value(i, 0).toString(), funcCol = cols.value(i, 1).toString();
        PgResult req = c.exec(
            QStringLiteral("SELECT column_name, data_type FROM information_schema.columns WHERE table_schema = 'dbo' "
                           "AND table_name = $1 AND is_nullable = 'NO' AND column_default IS NULL "
                           "AND is_identity = 'NO' AND column_name <> $2"),
            {table, funcCol});
        for (int f : funcs) {
            QStringList names{funcCol}, values{QString::number(f)};
            for (int r = 0; r < req.rowCount(); ++r) {
                const QString type = req.value(r, 1).toString();
                names << req.value(r, 0).toString();
                if (type.contains(QLatin1String("int")) || type == QLatin1String("numeric"))
                    values << QStringLiteral("1");
                else if (type.contains(QLatin1String("timestamp")) || type == QLatin1String("date"))
                    values << QStringLiteral("'2019-01-%1'").arg(f % 28 + 1);
                else if (type == QLatin1String("bytea"))
                    values << QStringLiteral("'\\x00'::bytea");
                else if (type == QLatin1String("boolean"))
                    values << QStringLiteral("true");
                else
                    values << QStringLiteral("'E'");
            }
            const QString sql =
                QStringLiteral("INSERT INTO dbo.%1 (%2) VALUES (%3)").arg(table, names.join(u','), values.join(u','));
            try {
                c.exec(sql);
            } catch (const PgError&) {
                ADD_FAILURE() << sql.toStdString();
                throw;
            }
        }
        tables << table + QLatin1Char('.') + funcCol;
    }
    c.exec(QStringLiteral("SET session_replication_role = origin"));
    return tables;
}

int rowsOf(PgConnection& c, const QStringList& tables, int func)
{
    int n = 0;
    for (const QString& t : tables)
        n += c.scalar(QStringLiteral("SELECT count(*) FROM dbo.%1 WHERE %2 = $1")
                          .arg(t.section(u'.', 0, 0), t.section(u'.', 1)),
                      {func})
                 .toInt();
    return n;
}

TEST_F(Dismissal, PermanentDeleteTakesEveryRowOrNone)
{
    db().exec(QStringLiteral("UPDATE dbo.funcionarios SET func_marcado_exclusao = 1 WHERE func_ind IN (1003, 1004)"));
    const QStringList tables = seedEveryChildTable(db(), {1003, 1004});
    ASSERT_GE(tables.size(), 20) << tables.join(u' ').toStdString();
    const int antes = rowsOf(db(), tables, 1003);
    ASSERT_EQ(antes, tables.size());

    TWLogin login;
    login.IsAdmin = true;
    sessao.LoginUsuario = &login;
    int alterados = 0;
    QObject ctx;
    QObject::connect(&sessao.Notificador(), &TWNotificador::alterado, &ctx,
                     [&alterados](const QString& tabela, const QVariant&) {
                         if (tabela == QLatin1String("dbo.funcionarios"))
                             ++alterados;
                     });
    std::unique_ptr<TWListWindow> w_(
        NovaListaFuncionariosInativos(sessao, InativosExcluidos, 1000, QStringLiteral("Empresa")));
    TWListWindow& w = *w_;
    w.CarregarLista();
    EXPECT_EQ(names(w), (QStringList{"# Empresa", "Davi Matriz", "# Filial", "Carla Filial"}));

    // The database refuses Davi's delete at the very end: neither employee loses a row.
    db().exec(QStringLiteral("CREATE FUNCTION pg_temp.recusa() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                             "IF OLD.func_ind = 1004 THEN RAISE EXCEPTION 'recusado'; END IF; RETURN OLD; END $$"));
    db().exec(QStringLiteral(
        "CREATE TRIGGER recusa BEFORE DELETE ON dbo.funcionarios FOR EACH ROW EXECUTE FUNCTION pg_temp.recusa()"));
    w.SelectKeys({1003, 1004});
    {
        Messages m;
        w.Command("acExcluir")->trigger();
        ASSERT_EQ(m.texts.size(), 2);
        EXPECT_EQ(m.texts[0], "Excluir os 2 registros selecionados?");
        EXPECT_TRUE(m.texts[1].startsWith(QString::fromUtf8("Nenhum funcionário foi excluído")))
            << m.texts[1].toStdString();
    }
    db().exec(QStringLiteral("DROP TRIGGER recusa ON dbo.funcionarios"));
    EXPECT_EQ(rowsOf(db(), tables, 1003), antes);
    EXPECT_EQ(rowsOf(db(), tables, 1004), antes);
    EXPECT_EQ(
        db().scalar(QStringLiteral("SELECT count(*) FROM dbo.funcionarios WHERE func_ind IN (1003, 1004)")).toInt(), 2);

    // Without the right nothing happens; with it every row of Carla goes, also fingerprints and memos.
    login.IsAdmin = false;
    w.SelectKeys({1003});
    {
        Messages m;
        w.Command("acExcluir")->trigger();
        ASSERT_EQ(m.texts.size(), 1);
        EXPECT_TRUE(m.texts[0].startsWith(QString::fromUtf8("Acesso Não Liberado")));
    }
    EXPECT_EQ(rowsOf(db(), tables, 1003), antes);
    login.IsAdmin = true;
    {
        Messages m;
        w.Command("acExcluir")->trigger();
        EXPECT_EQ(m.texts, QStringList{"Excluir o registro selecionado?"});
    }
    for (const QString& t : tables)
        EXPECT_EQ(rowsOf(db(), {t}, 1003), 0) << t.toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM dbo.funcionarios WHERE func_ind = 1003")).toInt(), 0);
    EXPECT_EQ(rowsOf(db(), tables, 1004), antes);
    EXPECT_EQ(names(w), (QStringList{"# Empresa", "Davi Matriz"}));
    EXPECT_EQ(alterados, 1);
    ExcluirFuncionariosDefinitivamente(db(), {1004});
    EXPECT_EQ(rowsOf(db(), tables, 1004), 0);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
