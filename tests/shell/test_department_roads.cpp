// A clerk bound to a department, on every road of the client, reaches no employee of another one: the
// day-computation company with a department "Loja" below "Empresa", the clerk bound to Loja logged in
// to the main window on a workstation whose settings an administrator left (his recent employees),
// Ana in Empresa with rows of every kind and Carla, of Loja, as the clerk's own. Each road is a row of
// the table below, and the launchers and the commands of the punch grid and of the main window are
// walked from their own registries: handed Ana (or a row or department of hers) each is refused with
// "Departamento não permitido", opens nothing and writes nothing of hers.
#include "WindowTestSupport.h"

#include "ComandosGrade.h"
#include "CryptText.h"
#include "ImportacaoPlanilha.h"
#include "ItemFuncionario.h"
#include "Lancadores.h"
#include "Funcionarios.h"
#include "Passwords.h"
#include "PrincipalComum.h"
#include "SelecaoAtual.h"
#include "StatusPonto.h"
#include "TDM.h"
#include "TWComboBox.h"
#include "TWLancadores.h"
#include "TWListWindow.h"
#include "TWLogin.h"
#include "TWRegistry.h"
#include "TWSessao.h"
#include "TWStringGrid.h"
#include "TestDatabase.h"
#include "TfrmBackup.h"
#include "TfrmMarcacoes.h"
#include "TfrmPrincipal.h"
#include "WErrors.h"
#include "WorkingContext.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMap>
#include <QSet>
#include <QTimer>

#include <functional>
#include <memory>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using testdb::DbSuite;
using testui::Messages;
using testui::SettingsFolder;
using namespace principal;

namespace {

constexpr int Grupo = 1000, Empresa = 1000, Loja = 1010, Ana = 1001, Carla = 1003;
const QString Recusa = QStringLiteral("Departamento não permitido");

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

class DepartmentRoads : public DbSuite {
protected:
    void SetUp() override
    {
        DbSuite::SetUp();
        // the company and Ana's rows, written by a session bound to no department
        livre.open(dbParams());
        if (testui::LoadCompanyFixture(livre)) {
            livre.exec(
                "INSERT INTO dbo.empresas (emp_ind, emp_grupo, emp_cod, emp_nome) VALUES (1010, 1000, '900.001', "
                "'Loja');"
                "INSERT INTO dbo.funcionarios (func_ind, func_empresa, func_nome, func_dt_adm, func_pwd, "
                "func_tabparam, "
                "func_valordsr, func_pis, func_reg) VALUES (1003, 1010, 'Carla Teste', '2018-01-01', '', 1000, "
                "'1900-01-01 07:20', '11122233396', 'C-1');"
                "INSERT INTO dbo.crachas (cra_func, cra_numero, cra_datainicial) VALUES (1003, 503, '2018-01-01');"
                "INSERT INTO dbo.hora (hr_func, hr_tipo, hr_datainicial, hr_horario) VALUES (1003, 0, '2018-01-01', "
                "1001);"
                "UPDATE dbo.funcionarios SET func_reg = 'A-1' WHERE func_ind = 1001;"
                "INSERT INTO dbo.observacoes (obs_func, obs_data, obs_descricao) VALUES (1001, '2019-01-10', 'Nota');"
                "INSERT INTO dbo.alteracoes (alt_func, alt_data, alt_obs) VALUES (1001, '2019-01-02', 'Cargo');"
                "INSERT INTO dbo.acidentes (aci_func, aci_data, aci_causa) VALUES (1001, '2019-01-03', 'Queda');"
                "INSERT INTO dbo.ferias (fer_func, fer_data1, fer_data2, fer_descricao_sistema, fer_descricao_espelho) "
                "VALUES (1001, '2018-06-01', '2018-06-30', 'Férias', 'Férias');"
                "INSERT INTO dbo.afastamentos (afa_func, afa_data1, afa_data2, afa_descricao_espelho, "
                "afa_descricao_sistema) VALUES (1001, '2018-03-01', '2018-03-05', 'Atestado', 'Atestado');");
            livre.exec("SELECT dbo.dsr_criar_tabela()");
            for (const int f : {Ana, Carla})
                livre.exec("SELECT dbo.criar_apontamento(p_func => $1, p_data1 => '2019-01-01', p_data2 => "
                           "'2019-01-31')",
                           {f});
            int posicao = 0;
            for (const char* hora : {"08:00", "12:00", "13:00", "17:00"})
                livre.exec(QStringLiteral("SELECT dbo.marcacao_digitar(1001, '2019-01-09', '2019-01-09 %1', %2, 1)")
                               .arg(QString::fromLatin1(hora))
                               .arg(++posicao));
            livre.exec("SELECT dbo.marcacao_digitar(1003, '2019-01-09', '2019-01-09 08:00', 1, 1)");
            livre.exec("SELECT dbo.justificar(p_func => 1001, p_data => '2019-01-08', p_descricao => 'Médico')");
            livre.exec("SELECT dbo.bancohoras_manual(p_func => 1001, p_data => '2019-01-11', p_valor => '1:00', "
                       "p_status => dbo.tk_bco_extd_manual())");
            livre.exec("SELECT dbo.dsr_calcular_desconto_lote(); DROP TABLE pg_temp.dbtdescdsr");
        }
        livre.exec("DELETE FROM dbo.usuariosfuncoes; DELETE FROM dbo.usuarios");
        usuario = livre
                      .scalar("INSERT INTO dbo.usuarios (usu_grupo, usu_login, usu_nome, usu_pwd, usu_depto) VALUES "
                              "(1000, $1, 'Balconista', $2, '1010') RETURNING usu_ind",
                              {LoginKey("BALCAO"), HashPassword("senha", 1000)})
                      .toInt();

        // an administrator looked at Ana and Carla on this workstation
        OpFuncItems.Gravar(reg, {"Ana Teste", "Carla Teste"});
        OpFuncItemsValues.Gravar(reg, {QString::number(Ana), QString::number(Carla)});
        OpFuncItemsWork.Gravar(reg, {QString::number(Empresa), QString::number(Loja)});

        dm.Conn.open(dbParams());
        DM() = &dm;
        WorkingContext() = TWorkingContext();
        SelecaoAtual().Limpar();
        main = std::make_unique<TfrmPrincipal>();
        main->Login().Connection = &dm.Conn;
        for (const QString& d : main->Login().FunctionIds())
            livre.exec("INSERT INTO dbo.usuariosfuncoes (usuf_usuario, usuf_funcao) VALUES ($1, $2)",
                       {usuario, CryptText(d, 3)});
        ASSERT_TRUE(main->Login().Login("balcao", "senha"));
        ASSERT_EQ(main->Login().DepartmentId, Loja);
        RegistrarTodosLancadores();
        TWorkingContext& ctx = WorkingContext();
        ctx.GrupoAtivo = {Grupo, QStringLiteral("Grupo")};
        ctx.DataAp1 = QDate(2019, 1, 1);
        ctx.DataAp2 = QDate(2019, 1, 31);
        DadosFuncionario(livre, ana, Ana);
        DadosFuncionario(livre, carla, Carla);
        ASSERT_EQ(ana.size(), 1);
        ASSERT_EQ(carla.size(), 1);
        SelecaoAtual().setDepartamento({Loja, QStringLiteral("Loja")});
        SelecaoAtual().setDia({});
    }
    void TearDown() override
    {
        fecharNovas();
        main.reset();
        DM() = nullptr;
        DbSuite::TearDown();
    }

    QString texto(const QString& sql, const QVariantList& p = {}) { return livre.scalar(sql, p).toString(); }

    // Everything stored of Ana, table by table, as a session bound to none reads it.
    QMap<QString, QString> retrato() { return m_retrato.Ler(livre, Ana); }
    static QStringList mudancas(const QMap<QString, QString>& antes, const QMap<QString, QString>& depois)
    {
        return testdb::RetratoFuncionario::Mudancas(antes, depois);
    }

    void marcarJanelas() { janelas.Marcar(); }
    int novasVisiveis() const { return janelas.Visiveis(); }
    void fecharNovas() { janelas.Fechar(main.get()); }

    // A road of the table: refused with the message of a department the clerk may not see (questions
    // answered Yes, texts asked answered), nothing opened, nothing of Ana's written. A road that is
    // no command of this build ("Comando não disponível") is counted apart.
    void recusado(const QString& onde, const std::function<void()>& caminho)
    {
        SCOPED_TRACE(onde.toStdString());
        ++caminhos;
        const QMap<QString, QString> antesAna = retrato();
        Messages m(QMessageBox::Yes);
        marcarJanelas();
        QString erro;
        try {
            caminho();
        } catch (const WAbort&) {
        } catch (const WError& e) {
            erro = e.message();
        }
        if (erro.startsWith(QStringLiteral("Comando não disponível"))) {
            --caminhos;
            fecharNovas();
            return;
        }
        if (!erro.isEmpty())
            m.texts << erro;
        if (!m.texts.contains(Recusa))
            falhas << QStringLiteral("%1: not refused (%2)").arg(onde, m.texts.join(QStringLiteral(" | ")));
        if (novasVisiveis() != 0)
            falhas << QStringLiteral("%1: opened a window").arg(onde);
        fecharNovas();
        if (const QStringList c = mudancas(antesAna, retrato()); !c.isEmpty())
            falhas << QStringLiteral("%1: changed Ana's %2").arg(onde, c.join(u' '));
    }

    // A row of a list window belongs to an employee outside the clerk's department: the list's table
    // has a column of the employee, and the row's is not in Loja's subtree.
    bool deFora(const TWListWindow& lista, int chave)
    {
        retrato();
        QString tabela = lista.Descriptor().Table;
        if (tabela.isEmpty())
            tabela = lista.Descriptor().RefreshTables.value(0);
        tabela.remove(QStringLiteral("dbo."));
        QString campo = lista.Descriptor().KeyField;
        if (campo.isEmpty())
            campo = texto("SELECT a.attname FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid "
                          "AND a.attnum = i.indkey[0] WHERE i.indisprimary AND i.indrelid = $1::regclass",
                          {QStringLiteral("dbo.") + tabela});
        for (const auto& [t, coluna] : m_retrato.Colunas())
            if (t == tabela && !campo.isEmpty())
                return texto(QStringLiteral("SELECT dbo.fn_departamentopertencente(f.func_empresa, $2) FROM dbo.%1 t "
                                            "JOIN dbo.funcionarios f ON f.func_ind = t.%2 WHERE t.%3 = $1")
                                 .arg(tabela, coluna, campo),
                             {chave, Loja}) == u"0";
        return false;
    }

    // Ana's rows as the punch grid holds them: her days, her justification, observation and punches.
    TSelecao selecaoAna()
    {
        TSelecao s;
        s.Atual = ana.first();
        s.Lista = ana;
        auto linha = [&](int tipo, const QDate& d, int ocorrencia) {
            TLinhaGrade l;
            l.Linha.Funcionario = Ana;
            l.Linha.Data = d;
            l.Linha.Tipo = tipo;
            l.Linha.Ocorrencia = ocorrencia;
            l.Linha.Expediente = 1001;
            l.Linha.TipoExpediente = 2;
            l.Nome = QStringLiteral("Ana Teste");
            l.CodigoExpediente = QStringLiteral("001");
            l.ComMarcacao = true;
            l.ComExtras = true;
            l.ComAnexo = true;
            l.Observacao = QStringLiteral("[Nota]");
            s.Grade << l;
        };
        for (int d = 8; d <= 11; ++d)
            linha(TPunchGrid::tpDia, QDate(2019, 1, d), 0);
        linha(TPunchGrid::tpJustificativa, QDate(2019, 1, 8),
              texto("SELECT min(jus_ind) FROM dbo.justificativas WHERE jus_func = $1", {Ana}).toInt());
        linha(TPunchGrid::tpObservacao, QDate(2019, 1, 10),
              texto("SELECT min(obs_ind) FROM dbo.observacoes WHERE obs_func = $1", {Ana}).toInt());
        linha(TPunchGrid::tpOcorrencia, QDate(2019, 1, 9),
              texto("SELECT min(mrc_ind) FROM dbo.marcacoes WHERE mrc_func = $1", {Ana}).toInt());
        for (int i = 0; i < s.Grade.size(); ++i)
            s.Selecionadas << i;
        return s;
    }

    // A launcher's inputs on the clerk's own employee, department and day.
    QVariantMap args() const
    {
        const QDate dia(2019, 1, 9);
        return {{"chave", 0},
                {"funcionario", Carla},
                {"departamento", Loja},
                {"funcionarios", QVariant::fromValue(carla)},
                {"nome", QStringLiteral("Carla Teste")},
                {"dia", dia},
                {"dias", QVariant::fromValue(QList<QDate>{dia})},
                {"status", 0},
                {"tipo", 0}};
    }

    PgConnection livre;
    SettingsFolder folder;
    TWRegistry reg{HorvaneRegistryRoot};
    TDM dm{reg};
    std::unique_ptr<TfrmPrincipal> main;
    int usuario = 0;
    TListaFuncionarios ana, carla;
    testdb::RetratoFuncionario m_retrato;
    testui::NovasJanelas janelas;
    QStringList falhas;
    int caminhos = 0;
};

}  // namespace

// Every registered launcher, with each kind of key pointing at Ana while the others name the clerk's
// own: the employee, the list of employees, the department, and the launcher's "chave" as it
// declares it (one of Ana's rows of its table, or her department).
TEST_F(DepartmentRoads, EveryLauncherWithEveryKindOfKeyRefusesAnotherDepartmentsEmployee)
{
    FechaModais fecha;
    const QStringList nomes = Lancadores().Nomes();
    ASSERT_GT(nomes.size(), 60);
    for (const QString& nome : nomes) {
        const TWLancador& l = *Lancadores().Procurar(nome);
        QList<std::pair<QString, QVariantMap>> chaves{
            {"funcionario", {{"funcionario", Ana}}},
            {"funcionarios", {{"funcionarios", QVariant::fromValue(ana)}}},
            {"funcionarios among his own", {{"funcionarios", QVariant::fromValue(carla + ana)}}},
            {"departamento", {{"departamento", Empresa}}},
        };
        if (l.Chave.Tipo == TWChaveLancador::DoFuncionario) {
            const QString linha = texto(QStringLiteral("SELECT min(%1) FROM %2 WHERE %3 = $1")
                                            .arg(l.Chave.Coluna, l.Chave.Tabela, l.Chave.ColunaFuncionario),
                                        {Ana});
            if (linha.isEmpty())
                ADD_FAILURE() << nome.toStdString() << ": the fixture holds no row of Ana in "
                              << l.Chave.Tabela.toStdString();
            chaves.push_back({"chave (" + l.Chave.Tabela + ")", {{"chave", linha.toInt()}}});
        } else if (l.Chave.Tipo == TWChaveLancador::Departamento) {
            chaves.push_back({"chave (department)", {{"chave", Empresa}}});
        }
        for (const auto& [tipo, valores] : chaves) {
            QVariantMap a = args();
            for (auto it = valores.cbegin(); it != valores.cend(); ++it)
                a.insert(it.key(), it.value());
            recusado(nome + " by " + tipo, [&] { SessaoAtual().Abrir(nome, a); });
        }
    }
    EXPECT_GT(caminhos, 300);
    EXPECT_TRUE(falhas.isEmpty()) << falhas.join(u'\n').toStdString();
    // the clerk's own employee opens
    TWAberto carlas = SessaoAtual().Abrir("AbrirMarcacoesFuncionario", args());
    ASSERT_NE(carlas.Janela, nullptr);
    carlas.Janela->close();
}

// The punch grid's commands, walked from their table, on a grid of Ana's rows: whatever a command
// does (close a day, delete a justification or an observation, post to the hour bank, remove an
// alternative schedule, rebuild), it is refused before it runs.
TEST_F(DepartmentRoads, EveryCommandOfThePunchGridRefusesAnotherDepartmentsEmployee)
{
    FechaModais fecha;
    const TSelecao s = selecaoAna();
    TComandosGrade grade(SessaoAtual(), [&s] { return s; });
    grade.PerguntarTexto = [](const QString&, const QString&, const QString&) { return QStringLiteral("Texto"); };
    ASSERT_GT(grade.Acoes().size(), 20);
    for (QAction* a : grade.Acoes())
        recusado("grid " + a->objectName(), [&] { grade.Executar(a->objectName()); });
    EXPECT_TRUE(falhas.isEmpty()) << falhas.join(u'\n').toStdString();
}

// The main window's commands, every one of them, while the employee shown is Ana (a stale selection:
// no road of the window shows her to the clerk).
TEST_F(DepartmentRoads, EveryCommandOfTheMainWindowRefusesAnotherDepartmentsEmployee)
{
    FechaModais fecha;
    TComandosGrade grade(SessaoAtual(), [] { return TSelecao{}; });
    QSet<QString> daGrade;
    for (QAction* a : grade.Acoes())
        daGrade.insert(a->objectName());
    SelecaoAtual().setFuncionario(ana.first());
    QStringList nomes;
    for (QAction* a : main->findChildren<QAction*>())
        if (!a->objectName().isEmpty() && main->acao(a->objectName()) == a && !daGrade.contains(a->objectName()))
            nomes << a->objectName();
    nomes.removeDuplicates();
    ASSERT_GT(nomes.size(), 50);
    for (const QString& nome : nomes)
        recusado("main " + nome, [&] { main->Executar(nome); });
    EXPECT_GT(caminhos, 50);
    EXPECT_TRUE(falhas.isEmpty()) << falhas.join(u'\n').toStdString();
}

// The rows of every list window opened on Ana by a window that forgot to check (the clerk's client
// taken for one bound to none): deleting any of them, and the punch list's own commands on her
// punches, are refused by the server's session, which keeps the clerk's department.
TEST_F(DepartmentRoads, EveryListWindowsActionsOnAnotherDepartmentsRowsAreRefusedByTheSession)
{
    FechaModais fecha;
    main->Login().DepartmentId = 0;  // the client's own checks forgotten; the session stays bound
    int listas = 0;
    for (const QString& nome : Lancadores().Nomes()) {
        QVariantMap a = args();
        a.insert("funcionario", Ana);
        a.insert("funcionarios", QVariant::fromValue(ana));
        a.insert("departamento", Empresa);
        a.insert("nome", QStringLiteral("Ana Teste"));
        a.insert("status", 0);
        marcarJanelas();
        TWAberto aberto;
        {
            Messages m(QMessageBox::No);
            try {
                aberto = SessaoAtual().Abrir(nome, a);
            } catch (const WAbort&) {
            } catch (const WError&) {
            }
        }
        auto* lista = qobject_cast<TWListWindow*>(aberto.Janela);
        if (!lista) {
            fecharNovas();
            continue;
        }
        ++listas;
        QPointer<TWListWindow> viva(lista);
        if (auto* marcacoes = qobject_cast<TfrmMarcacoes*>(lista))
            marcacoes->EscolherFuncionario = [] { return Carla; };
        // the rows of an employee outside the clerk's department; a list of the group's registers
        // (schedules, parameters) holds none
        QList<int> linhas;
        for (int r = lista->Grid()->FixedRows(); r < lista->Grid()->RowCount(); ++r) {
            const int chave = lista->Grid()->Cells(lista->Descriptor().KeyColumn, r).trimmed().toInt();
            if (lista->Grid()->RowKind(r) == TWRowKind::Data && chave > 0 && deFora(*lista, chave))
                linhas << r;
        }
        QStringList acoes{QStringLiteral("acExcluir")};
        for (const char* propria : {"acExcluirLancada", "acReconsiderar", "acForcarImportacao", "acMover"})
            if (lista->findChild<QAction*>(QString::fromLatin1(propria)))
                acoes << QString::fromLatin1(propria);
        for (const int r : linhas) {
            for (const QString& acao : acoes) {
                if (!viva)
                    break;
                lista->Grid()->SelectRow(r);
                lista->UpdateActions();
                QAction* comando = acao == u"acExcluir" ? lista->Command(acao) : lista->findChild<QAction*>(acao);
                if (!comando || !comando->isEnabled())
                    continue;
                recusado(QStringLiteral("%1 row %2 %3").arg(nome).arg(r).arg(acao), [&] { comando->trigger(); });
            }
        }
        if (viva)
            viva->close();
        fecharNovas();
    }
    main->Login().DepartmentId = Loja;
    EXPECT_GT(listas, 3);
    EXPECT_GT(caminhos, 5) << "no row of Ana was found in the lists";
    EXPECT_TRUE(falhas.isEmpty()) << falhas.join(u'\n').toStdString();
}

// The lists the clerk opens himself keep to his subtree: the group's punch list shows none of Ana's.
TEST_F(DepartmentRoads, ThePunchListOfTheGroupShowsOnlyTheClerksDepartment)
{
    TWAberto aberto = SessaoAtual().Abrir("AbrirMarcacoesStatus", {{"status", MARCACOES_TODAS}});
    auto* lista = qobject_cast<TWListWindow*>(aberto.Janela);
    ASSERT_NE(lista, nullptr);
    int daAna = 0, daCarla = 0;
    for (int r = lista->Grid()->FixedRows(); r < lista->Grid()->RowCount(); ++r)
        for (int c = 0; c < lista->Grid()->ColCount(); ++c) {
            daAna += lista->Grid()->Cells(c, r).trimmed() == u"Ana Teste";
            daCarla += lista->Grid()->Cells(c, r).trimmed() == u"Carla Teste";
        }
    EXPECT_EQ(daAna, 0);
    EXPECT_GT(daCarla, 0) << "the clerk's own punch is listed";
    lista->close();
}

// Both spreadsheet imports: a line of Ana (by register or PIS) or of a department outside the clerk's
// is refused and named, and nothing of hers is written; his own lines are imported.
TEST_F(DepartmentRoads, BothSheetImportsRefuseTheLinesOfAnotherDepartment)
{
    const QMap<QString, QString> antesAna = retrato();
    TOpcoesImportacaoFuncionarios o;
    o.Grupo = Grupo;
    o.Empresa = Loja;
    const TResultadoPlanilha f = ImportarFuncionariosPlanilha(
        dm.Conn, {{"Registro"}, {"A-1", "Ana Trocada"}, {"N-1", "Nova", "", "Empresa"}, {"N-2", "Nova na Loja"}}, o);
    EXPECT_EQ(f.Recusadas, QList<int>({2, 3}));
    EXPECT_EQ(f.Importadas, 1);
    TOpcoesImportacaoBancoHoras b;
    b.Grupo = Grupo;
    b.Depto = Loja;
    b.Data = QDate(2019, 1, 15);
    b.Descricao = QStringLiteral("Saldo");
    const TResultadoPlanilha h = ImportarBancoHorasPlanilha(
        dm.Conn, {{"Registro", "PIS", "Nome", "Saldo"}, {"A-1", "", "Ana", "2:00"}, {"C-1", "", "Carla", "1:00"}}, b);
    EXPECT_EQ(h.Recusadas, QList<int>({2}));
    EXPECT_EQ(h.Importadas, 1);
    EXPECT_EQ(mudancas(antesAna, retrato()), QStringList());
    EXPECT_EQ(texto("SELECT count(*) FROM dbo.funcionarios WHERE func_nome = 'Nova'"), "0");
    EXPECT_EQ(texto("SELECT func_empresa FROM dbo.funcionarios WHERE func_nome = 'Nova na Loja'"),
              QString::number(Loja));
}

// The recent employees an administrator left in the workstation's settings: the clerk is offered only
// his own, Ana cannot be looked up by her key, and the administrator finds his list as he left it.
TEST_F(DepartmentRoads, TheRecentListRestoredFromAnotherLoginsSettingsOffersOnlyTheClerksEmployees)
{
    auto* recentes = main->findChild<TWComboBox*>("edFuncionarios");
    ASSERT_NE(recentes, nullptr);
    EXPECT_EQ(recentes->items(), QStringList{"Carla Teste"});
    EXPECT_EQ(recentes->itemsValues(), QStringList{QString::number(Carla)});
    {
        Messages m;
        EXPECT_THROW(ListaFuncionariosPorChave(dm.Conn, {Ana}), WAbort);
        EXPECT_EQ(m.texts, QStringList{Recusa});
    }
    EXPECT_EQ(ListaFuncionariosPorChave(dm.Conn, {Carla}).size(), 1);
    main.reset();  // the window writes the list back
    EXPECT_EQ(OpFuncItemsValues.Ler(reg), (QStringList{QString::number(Carla), QString::number(Ana)}));
}

// What replaces or runs over the whole database is not for a clerk bound to a department: the import
// from the previous version, the support window and the restore of a backup are refused with a
// message saying why, before anything is opened or read.
TEST_F(DepartmentRoads, TheJobsOverTheWholeDatabaseAreRefusedToTheClerk)
{
    FechaModais fecha;
    const std::pair<const char*, const char*> janelas[] = {
        {"AbrirImportacaoHorvane3", "A importação do Horvane 3 substitui os dados de todos os departamentos; um "
                                    "usuário vinculado a um departamento não pode executá-la."},
        {"AbrirSuporteHorvane", "A janela de suporte executa comandos sobre o banco de dados inteiro; um usuário "
                                "vinculado a um departamento não pode abri-la."},
    };
    for (const auto& [nome, mensagem] : janelas) {
        Messages m;
        marcarJanelas();
        EXPECT_THROW(SessaoAtual().Abrir(nome, {}), WAbort) << nome;
        EXPECT_EQ(m.texts, QStringList{QString::fromUtf8(mensagem)}) << nome;
        EXPECT_EQ(novasVisiveis(), 0) << nome;
    }
    Messages m;
    TfrmBackup w(dm.Conn, reg, "srv", dbParams().database);
    w.OnSelectBackupFile = [](const QString&) {
        ADD_FAILURE() << "a backup file was asked for";
        return QString();
    };
    EXPECT_THROW(w.btRestaurarClick(), WAbort);
    EXPECT_EQ(m.texts, QStringList{"A restauração substitui os dados de todos os departamentos; um usuário "
                                   "vinculado a um departamento não pode executá-la."});
}

// The server's session holds the clerk's department from his login on, on every further connection of
// his (the period run's and the import's open with the session's parameters).
TEST_F(DepartmentRoads, TheSessionAndItsFurtherConnectionsHoldTheClerksDepartment)
{
    EXPECT_EQ(dm.Conn.scalar("SELECT dbo.fn_departamento_sessao()").toInt(), Loja);
    PgConnection outra;
    outra.open(dm.Conn.params());
    EXPECT_EQ(outra.scalar("SELECT dbo.fn_departamento_sessao()").toInt(), Loja);
    try {
        outra.exec("SELECT dbo.criar_apontamento(p_func => 1001, p_data1 => '2019-01-01', p_data2 => '2019-01-31')");
        ADD_FAILURE() << "a further connection rebuilt Ana's days";
    } catch (const WError& e) {
        EXPECT_EQ(e.message(), Recusa);
    }
    EXPECT_EQ(outra
                  .scalar("SELECT dbo.criar_apontamento(p_func => 1003, p_data1 => '2019-01-01', p_data2 => "
                          "'2019-01-31')")
                  .toInt(),
              0);
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
