// Users, passwords, rights and the login component on the test cluster.
#include "CryptText.h"
#include "Direitos.h"
#include "Passwords.h"
#include "SqlHelpers.h"
#include "TWLogin.h"
#include "TWRegistry.h"
#include "TestDatabase.h"
#include "UserRoutines.h"
#include "WErrors.h"

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <iterator>

#include <unistd.h>

using testdb::DbSuite;

namespace {

class Login : public DbSuite {
protected:
    void SetUp() override
    {
        DbSuite::SetUp();
        db().exec("DELETE FROM dbo.usuariosfuncoes; DELETE FROM dbo.usuarios");
        login.Connection = &db();
        login.FailureDelayMs = 0;
        login.SupportLogDirectory = logs.path();
        RegisterLoginFuncoes(login);
    }
    int addUser(const QString& login_, const QVariant& pwd, const QVariant& adm, const QVariant& group = QVariant())
    {
        return db()
            .scalar("INSERT INTO dbo.usuarios (usu_login, usu_pwd, usu_adm, usu_nome, usu_grupo) "
                    "VALUES ($1, $2, $3, 'Fulano', $4) RETURNING usu_ind",
                    {CryptText(login_, 1), pwd, adm, group})
            .toInt();
    }
    void grant(int user, const QString& code)
    {
        db().exec("INSERT INTO dbo.usuariosfuncoes (usuf_usuario, usuf_funcao) VALUES ($1, $2)",
                  {user, CryptText(code, 3)});
    }
    int firstGroup()
    {
        int g = db().scalar("SELECT gru_ind FROM dbo.grupos ORDER BY gru_ind LIMIT 1").toInt();
        if (g == 0)
            g = db().scalar("INSERT INTO dbo.grupos (gru_descricao) VALUES ('G1') RETURNING gru_ind").toInt();
        return g;
    }
    QTemporaryDir logs;
    TWLogin login;
};

}  // namespace

// Every named right against the code stored so far (users' grants hold these codes scrambled), in
// the table's order: the one place the codes are written out beside their names.
TEST(LoginCatalogue, NamedRightsKeepTheStoredCodes)
{
    struct Stored {
        const char* name;
        const char* code;
        const char* caption;
    };
    const Stored stored[] = {
        {Direito::Tabelas, "001", "Tabelas"},
        {Direito::Eventos, "001.001", "Eventos"},
        {Direito::EditarEventos, "001.002", "Editar Eventos"},
        {Direito::Motivos, "001.017", "Motivos"},
        {Direito::EditarMotivos, "001.018", "Editar Motivos"},
        {Direito::Parametros, "001.003", "Parâmetros"},
        {Direito::EditarParametros, "001.004", "Editar Parâmetros"},
        {Direito::Feriados, "001.005", "Feriados"},
        {Direito::EditarFeriados, "001.006", "Editar Feriados"},
        {Direito::Crachas, "001.007", "Crachás"},
        {Direito::RelacaoDePis, "001.019", "Relação de PIS"},
        {Direito::EditarCrachas, "001.008", "Editar Crachás"},
        {Direito::Cargos, "001.009", "Cargos"},
        {Direito::EditarCargos, "001.010", "Editar Cargos"},
        {Direito::Expedientes, "001.011", "Expedientes"},
        {Direito::EditarExpedientes, "001.012", "Editar Expedientes"},
        {Direito::Escalas, "001.013", "Escalas"},
        {Direito::EditarEscalas, "001.014", "Editar Escalas"},
        {Direito::FaixasDeCalculo, "001.015", "Faixas de Cálculo"},
        {Direito::EditarFaixasDeCalculo, "001.016", "Editar Faixas de Cálculo"},
        {Direito::Cadastros, "002", "Cadastros"},
        {Direito::AdministrarDepartamentos, "002.001", "Administrar Departamentos"},
        {Direito::AdministrarFuncionarios, "002.002", "Administrar Funcionários"},
        {Direito::CadastrarNovosFuncionarios, "002.002.001", "Cadastrar Novos Funcionários"},
        {Direito::DemissaoDeFuncionarios, "002.002.002", "Demissão de Funcionários"},
        {Direito::AdministrarUsuarios, "002.003", "Administrar Usuários"},
        {Direito::RegistroEletronico, "002.004", "Registro Eletrônico"},
        {Direito::GruposDeEmpresas, "002.005", "Grupos de Empresas"},
        {Direito::Apontamento, "003", "Apontamento"},
        {Direito::IniciarApontamentos, "003.001", "Iniciar Apontamentos"},
        {Direito::ImportarMarcacoes, "003.002", "Importar Marcações"},
        {Direito::Justificar, "003.003", "Justificar"},
        {Direito::InclusaoDeMarcacoes, "003.004", "Inclusão de Marcações"},
        {Direito::DesconsiderarMarcacoes, "003.005", "Desconsiderar Marcações"},
        {Direito::BancoDeHoras, "003.006", "Banco de Horas"},
        {Direito::AdministrarBancoDeHoras, "003.007", "Administrar Banco de Horas"},
        {Direito::LancarVariaveisAvulsas, "003.008", "Lançar Variáveis Avulsas"},
        {Direito::ApontamentoRelatoriosPersonalizados, "003.010", "Relatórios Personalizados"},
        {Direito::ExportarParaFolhaDePagamento, "003.011", "Exportar para Folha de Pagamento"},
        {Direito::AtribuirHorariosAosFuncionarios, "003.012", "Atribuir Horários aos Funcionários"},
        {Direito::VariaveisLancadas, "003.013", "Variáveis Lançadas"},
        {Direito::Justificativas, "003.014", "Justificativas"},
        {Direito::Marcacoes, "003.015", "Marcações"},
        {Direito::ReprocessarApontamento, "003.016", "Reprocessar Apontamento"},
        {Direito::EspelhoDePonto, "003.017", "Espelho de Ponto"},
        {Direito::GerarAfd, "003.018", "Gerar AFD"},
        {Direito::MenuDeContexto, "003.019", "Menu de Contexto"},
        {Direito::DesconsiderarHorasExtras, "003.020", "Desconsiderar Horas Extras"},
        {Direito::EnvioDeEmailsDeApontamento, "003.021", "Envio de Emails de Apontamento"},
        {Direito::MarcarComoApontado, "003.022", "Marcar como Apontado"},
        {Direito::Utilitarios, "004", "Utilitários"},
        {Direito::ConfiguracaoArquivoDeMarcacoes, "004.001", "Configuração Arquivo de Marcações"},
        {Direito::ConfiguracaoExportacaoDeVariaveis, "004.002", "Configuração Exportação de Variáveis"},
        {Direito::Terminal, "004.003", "Terminal"},
        {Direito::Backup, "004.004", "Backup"},
        {Direito::ConfiguracoesDeEmail, "004.005", "Configurações de Email"},
        {Direito::Suporte, "004.006", "Suporte"},
        {Direito::AdministrarOBancoDeDados, "004.007", "Administrar o Banco de Dados"},
        {Direito::ImportacaoDePlanilha, "004.008", "Importação de Planilha"},
        {Direito::Relatorios, "005", "Relatórios"},
        {Direito::RelatorioDeApontamento, "005.001", "Relatório de Apontamento"},
        {Direito::RelatorioDeBancoDeHoras, "005.002", "Relatório de Banco de Horas"},
        {Direito::RelatorioDeJustificativas, "005.003", "Relatório de Justificativas"},
        {Direito::RelatorioDeMarcacoes, "005.004", "Relatório de Marcações"},
        {Direito::RelatorioDeVariaveis, "005.005", "Relatório de Variáveis"},
        {Direito::RelatorioDeRegistroEletronico, "005.006", "Relatório de Registro Eletrônico"},
        {Direito::RelatoriosPersonalizados, "005.007", "Relatórios Personalizados"},
    };
    ASSERT_EQ(std::size(stored), LoginFuncoes.size());
    for (std::size_t i = 0; i < LoginFuncoes.size(); ++i) {
        EXPECT_STREQ(stored[i].name, stored[i].code) << "row " << i;
        EXPECT_STREQ(LoginFuncoes[i].codigo, stored[i].code) << "row " << i;
        EXPECT_STREQ(LoginFuncoes[i].descricao, stored[i].caption) << "row " << i;
        const auto count = std::count_if(LoginFuncoes.begin(), LoginFuncoes.end(),
                                         [&](const TLoginFuncao& f) { return qstrcmp(f.codigo, stored[i].name) == 0; });
        EXPECT_EQ(count, 1) << stored[i].code << " in the table";
    }
}

TEST(LoginCatalogue, SixtySevenRightsInTheirOrder)
{
    ASSERT_EQ(LoginFuncoes.size(), 67u);
    QSet<QString> codes;
    QStringList third;
    int groups = 0;
    for (const TLoginFuncao& f : LoginFuncoes) {
        const QString code = QString::fromLatin1(f.codigo);
        EXPECT_FALSE(codes.contains(code)) << f.codigo;
        codes.insert(code);
        const int level = code.count('.');
        if (level == 0)
            ++groups;
        else
            EXPECT_TRUE(codes.contains(code.left(code.lastIndexOf('.')))) << "parent before " << f.codigo;
        if (level == 2)
            third << code;
    }
    EXPECT_EQ(groups, 5);
    EXPECT_EQ(third, QStringList({Direito::CadastrarNovosFuncionarios, Direito::DemissaoDeFuncionarios}));

    TWLogin l;
    RegisterLoginFuncoes(l);
    ASSERT_EQ(l.FunctionIds().size(), 67);
    EXPECT_EQ(l.FunctionIds()[23], Direito::CadastrarNovosFuncionarios);
    EXPECT_EQ(l.FunctionDescriptions()[9], QString::fromUtf8("Crachás"));
    const std::pair<const char*, const char*> refusals[] = {
        {Direito::CadastrarNovosFuncionarios, "Acesso Não Liberado: Cadastros: Cadastrar Novos Funcionários"},
        {Direito::DemissaoDeFuncionarios, "Acesso Não Liberado: Cadastros: Demissão de Funcionários"},
        {Direito::Apontamento, "Acesso Não Liberado: Apontamento"},
        {Direito::Backup, "Acesso Não Liberado: Utilitários: Backup"},
    };
    for (const auto& [code, text] : refusals)
        EXPECT_EQ(l.RefusalText(code), QString::fromUtf8(text));
}

TEST(LoginPasswords, HashIsSaltedSelfDescribingAndChecked)
{
    const QString a = HashPassword("segredo", 1000);
    const QString b = HashPassword("segredo", 1000);
    EXPECT_TRUE(a.startsWith("$pbkdf2-sha256$i=1000$"));
    EXPECT_NE(a, b) << "salted";
    EXPECT_TRUE(VerifyPassword("segredo", a));
    EXPECT_FALSE(VerifyPassword("Segredo", a));
    EXPECT_FALSE(VerifyPassword("", a));
    EXPECT_TRUE(HashPassword("x").contains("i=600000$"));
    // A stored format: this vector was made by another PBKDF2 implementation.
    EXPECT_TRUE(VerifyPassword(
        "segredo", "$pbkdf2-sha256$i=1000$MDEyMzQ1Njc4OWFiY2RlZg$iXhY8vuWYW91Gpeofcn6kcYw2wNN/qEemLNxgVbxZlk"));
    EXPECT_THROW(HashPassword(""), WError);
    // Legacy scrambled values (the old char column padded them).
    EXPECT_TRUE(VerifyPassword("segredo", CryptText("segredo", 2) + "   "));
    EXPECT_FALSE(VerifyPassword("outra", CryptText("segredo", 2)));
    EXPECT_FALSE(VerifyPassword("", ""));
    // Tampered texts never pass.
    for (QString bad : {a.left(a.size() - 3), QString("$pbkdf2-sha256$i=0$AAAA$BBBB"), QString("$pbkdf2-sha256$"),
                        QString(a).replace("i=1000", "i=999999999")})
        EXPECT_FALSE(VerifyPassword("segredo", bad)) << bad.toStdString();
}

TEST(LoginPasswords, StoredIterationCountIsCapped)
{
    // A correct hash of "segredo" asking for 1 500 000 rounds: more than a stored row may ask for.
    const QString costly =
        "$pbkdf2-sha256$i=1500000$MDEyMzQ1Njc4OWFiY2RlZg$UI3nyXszZ4DuwPM03oGc39Xg/AM3m1hkLDdPxIFl1qs";
    const qint64 before = DerivedPasswordIterations();
    EXPECT_FALSE(VerifyPassword("segredo", costly));
    EXPECT_EQ(DerivedPasswordIterations(), before) << "refused before deriving";
    EXPECT_THROW(HashPassword("segredo", 1500000), WError) << "never written";
    EXPECT_TRUE(VerifyPassword("segredo", HashPassword("segredo", 1200000))) << "twice the default is still accepted";
}

TEST_F(Login, UnknownLoginTakesAsLongAsAKnownOne)
{
    const int g = firstGroup();
    addUser("MARIA", HashPassword("abc"), QVariant(), g);
    addUser("ANTIGO", CryptText("abc", 2), QVariant(), g);  // a legacy row checks without a hash
    // The work is counted, not timed, so a loaded machine cannot make the test pass or fail.
    auto spent = [&](const char* who) {
        const qint64 before = DerivedPasswordIterations();
        EXPECT_FALSE(login.Login(who, "errada")) << who;
        return DerivedPasswordIterations() - before;
    };
    const qint64 known = spent("MARIA");
    ASSERT_GE(known, passwords::DefaultIterations) << "a known login derives a default-cost hash";
    for (const char* other : {"NINGUEM", "ANTIGO", ""})
        EXPECT_EQ(spent(other), known) << other;
}

TEST_F(Login, FirstUserOfAnEmptyDatabase)
{
    EXPECT_FALSE(EnsureUserExists(db(), true));
    EXPECT_FALSE(EnsureUserExists(db(), false, [] { return false; })) << "dialog cancelled";
    bool asked = false;
    EXPECT_TRUE(EnsureUserExists(db(), false, [&] {
        asked = true;
        InsertUser(db(), "admin", "s3nha", "Administrador");
        return true;
    }));
    EXPECT_TRUE(asked);
    EXPECT_TRUE(EnsureUserExists(db(), true));
    EXPECT_THROW(InsertUser(db(), "outro", "", "X"), WError) << "empty password refused";
    EXPECT_THROW(InsertUser(db(), " ", "x", "X"), WError);

    PgResult r = db().exec("SELECT usu_login, usu_pwd, usu_adm FROM dbo.usuarios");
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(CryptText(r.value(0, 0).toString(), -1), "ADMIN") << "logins are stored upper-cased";
    EXPECT_TRUE(IsPasswordHash(r.value(0, 1).toString()));
    EXPECT_FALSE(r.value(0, 1).toString().contains("s3nha"));

    // Typed in any case; the user is unrestricted.
    EXPECT_TRUE(login.Login("Admin", "s3nha"));
    EXPECT_TRUE(login.IsAdmin);
    EXPECT_TRUE(login.HasAccess("anything at all"));
    EXPECT_EQ(login.LoginName, "ADMIN");
    EXPECT_EQ(login.UserName, "Administrador");
    EXPECT_FALSE(db().scalar("SELECT usu_ultimo_acesso FROM dbo.usuarios").isNull()) << "access stamped";
}

TEST_F(Login, GoodAndBadLogins)
{
    const int g = firstGroup();
    const int id = addUser("MARIA", HashPassword("abc", 1000), CryptText("MARIA", 5), g);
    addUser("JOSE", HashPassword("abc", 1000), QVariant(), g);
    struct Case {
        const char* login;
        const char* password;
        bool ok;
    } cases[] = {
        {"MARIA", "abc", true},
        {"maria", "abc", true},
        {"MARIA", "ABC", false},
        {"MARIA", "", false},
        {"", "abc", false},
        {"NINGUEM", "abc", false},
        {"MARIA' OR '1'='1", "abc", false},
    };
    for (const Case& c : cases) {
        TWLogin l;
        l.Connection = &db();
        l.FailureDelayMs = 0;
        EXPECT_EQ(l.Login(c.login, c.password), c.ok) << c.login << "/" << c.password;
        EXPECT_EQ(l.TriedUserId(), c.ok ? id : 0);
    }
    // A failed attempt after a good one changes only the tried user id.
    ASSERT_TRUE(login.Login("MARIA", "abc"));
    EXPECT_FALSE(login.Login("MARIA", "x"));
    EXPECT_EQ(login.TriedUserId(), 0);
    EXPECT_EQ(login.UserId, id);
    EXPECT_TRUE(login.IsAdmin);
}

TEST_F(Login, RightsAndRefusals)
{
    const int g = firstGroup();
    // Unrestricted marker of another login: not unrestricted.
    const int id = addUser("PEDRO", HashPassword("p", 1000), CryptText("MARIA", 5), QVariant());
    addUser("ANA", HashPassword("a", 1000), QVariant(), g);
    db().exec("UPDATE dbo.usuarios SET usu_grupo = NULL WHERE usu_ind = $1", {id});
    grant(id, Direito::AdministrarFuncionarios);
    grant(id, Direito::IniciarApontamentos);
    ASSERT_TRUE(login.Login("pedro", "p"));
    EXPECT_FALSE(login.IsAdmin);
    EXPECT_EQ(login.GrantedIds(), QStringList({Direito::AdministrarFuncionarios, Direito::IniciarApontamentos}));
    EXPECT_TRUE(login.HasAccess(Direito::AdministrarFuncionarios));
    EXPECT_FALSE(login.HasAccess(Direito::CadastrarNovosFuncionarios));
    EXPECT_NO_THROW(login.CheckAccess(Direito::IniciarApontamentos));
    EXPECT_EQ(login.GroupId, 0) << "the first user row has no group either";

    QString shown;
    login.OnAccessRefused = [&](const QString& t) { shown = t; };
    EXPECT_THROW(login.CheckAccess(Direito::CadastrarNovosFuncionarios), WAbort);
    EXPECT_EQ(shown, QString::fromUtf8("Acesso Não Liberado: Cadastros: Cadastrar Novos Funcionários"));
    login.OnAccessRefused = nullptr;
    EXPECT_THROW(login.CheckAccess(Direito::Backup), WError);
}

TEST_F(Login, GroupFallsBackToTheFirstUserRow)
{
    const int g = firstGroup();
    addUser("PRIMEIRO", HashPassword("1", 1000), QVariant(), g);
    addUser("SEGUNDO", HashPassword("2", 1000), QVariant(), QVariant());
    ASSERT_TRUE(login.Login("SEGUNDO", "2"));
    EXPECT_EQ(login.GroupId, g);
}

TEST_F(Login, LegacyPasswordAcceptedOnceAndRewritten)
{
    const int id = addUser("VELHO", CryptText("antiga", 2), CryptText("VELHO", 5), firstGroup());
    EXPECT_FALSE(login.Login("VELHO", "errada"));
    EXPECT_EQ(db().scalar("SELECT usu_pwd FROM dbo.usuarios WHERE usu_ind = $1", {id}).toString(),
              CryptText("antiga", 2));
    ASSERT_TRUE(login.Login("VELHO", "antiga"));
    const QString stored = db().scalar("SELECT usu_pwd FROM dbo.usuarios WHERE usu_ind = $1", {id}).toString();
    EXPECT_TRUE(IsPasswordHash(stored));
    EXPECT_TRUE(VerifyPassword("antiga", stored));
    TWLogin again;
    again.Connection = &db();
    EXPECT_TRUE(again.Login("velho", "antiga"));
}

TEST_F(Login, OldLoginsAsTypedBecomeUpperCased)
{
    const int id = addUser("joao", HashPassword("j", 1000), CryptText("joao", 5), firstGroup());
    const int other = addUser("ZE", HashPassword("z", 1000), CryptText("ZE", 5), firstGroup());
    EXPECT_FALSE(login.Login("joao", "j")) << "before the migration the row holds the lower-case form";
    EXPECT_EQ(NormalizeUserLogins(db()), 1);
    EXPECT_EQ(NormalizeUserLogins(db()), 0);
    ASSERT_TRUE(login.Login("joao", "j"));
    EXPECT_TRUE(login.IsAdmin) << "the marker follows the login";
    EXPECT_EQ(login.UserId, id);
    EXPECT_NE(id, other);
}

TEST_F(Login, SupportAccountOnlyWhenConfigured)
{
    const int g = firstGroup();
    addUser("UNICO", HashPassword("u", 1000), CryptText("UNICO", 5), g);
    login.SupportLogin = "SUPORTE1";
    login.SupportUserName = "Suporte";
    login.SupportPassword = "";
    EXPECT_FALSE(login.Login("suporte1", "")) << "no password setting: disabled";
    login.SupportPassword = "plain";
    EXPECT_FALSE(login.Login("suporte1", "plain")) << "only a hash text enables it";
    login.SupportPassword = HashPassword("chave", 1000);
    EXPECT_FALSE(login.Login("suporte1", "outra"));
    ASSERT_TRUE(login.Login("suporte1", "chave"));
    EXPECT_EQ(login.UserId, 0);
    EXPECT_EQ(login.TriedUserId(), 0);
    EXPECT_TRUE(login.IsAdmin);
    EXPECT_EQ(login.UserName, "Suporte");
    EXPECT_EQ(login.GroupId, g);
    EXPECT_FALSE(QDir(logs.path()).entryList(QDir::Files).isEmpty()) << "support use recorded";

    // Its password change acts on the single user of its group...
    QString asked;
    login.OnAskNewPassword = [&](const QString& l, QString& p) {
        asked = l;
        p = "nova";
        return true;
    };
    QString info;
    login.OnInformation = [&](const QString& t) { info = t; };
    login.ChangePassword();
    EXPECT_EQ(asked, "UNICO");
    EXPECT_EQ(info, "Senha alterada com sucesso");
    TWLogin check;
    check.Connection = &db();
    EXPECT_TRUE(check.Login("UNICO", "nova"));
    // ... and is refused when the group holds more than one.
    addUser("OUTRO", HashPassword("o", 1000), QVariant(), g);
    try {
        login.ChangePassword();
        FAIL() << "expected a refusal";
    } catch (const WError& e) {
        EXPECT_TRUE(
            e.message().startsWith(QString::fromUtf8("Existem 2 usuários no sistema.\r\rNão é possível alterar")));
    }
}

TEST_F(Login, SupportSettingsComeOnlyFromATrustedSystemFile)
{
    firstGroup();
    QTemporaryDir dir;
    const QString file = dir.path() + "/Horvane4.ini";
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(("[Suporte]\nSupportLogin=SUPORTE2\nSupportPassword=" + HashPassword("chave", 1000) +
                 "\nSupportUserName=Equipe\n")
                    .toUtf8());
    }
    const auto readable =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    struct Case {
        const char* what;
        QFileDevice::Permissions mode;
        unsigned owner;
        bool enabled;
    } cases[] = {
        {"owned and written by its owner only", readable, unsigned(::geteuid()), true},
        {"writable by the group", readable | QFileDevice::WriteGroup, unsigned(::geteuid()), false},
        {"writable by others", readable | QFileDevice::WriteOther, unsigned(::geteuid()), false},
        {"owned by someone else", readable, unsigned(::geteuid()) + 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::setPermissions(file, c.mode);
        SetSystemSettingsFile(file, c.owner);
        TWLogin l;
        l.Connection = &db();
        l.FailureDelayMs = 0;
        l.SupportLogDirectory = logs.path();
        l.LoadSupportSettings();
        EXPECT_EQ(l.Login("suporte2", "chave"), c.enabled);
        EXPECT_EQ(l.SupportLogin, c.enabled ? "SUPORTE2" : "MOVRA4826");
        if (c.enabled) {
            EXPECT_EQ(l.UserName, "Equipe");
        }
    }
    SetSystemSettingsFile(dir.path() + "/nao-existe.ini", unsigned(::geteuid()));
    TWLogin none;
    none.LoadSupportSettings();
    EXPECT_TRUE(none.SupportPassword.isEmpty());
    SetSystemSettingsFile("/etc/xdg/Tervalis/Horvane4.ini");
}

TEST_F(Login, ChangePasswordRefusesEmpty)
{
    addUser("LU", HashPassword("l", 1000), QVariant(), firstGroup());
    ASSERT_TRUE(login.Login("LU", "l"));
    login.OnAskNewPassword = [](const QString&, QString& p) {
        p = "";
        return true;
    };
    EXPECT_THROW(login.ChangePassword(), WError);
    TWLogin check;
    check.Connection = &db();
    EXPECT_TRUE(check.Login("LU", "l"));
}

// The first company's name names the group and the company: the fields that take it hold what the
// narrower column holds, and a longer name is refused, never cut (it went into the legal files'
// header cut).
TEST_F(Login, FirstCompanyNameIsStoredWholeOrRefused)
{
    const int grupo = LarguraColunaTexto(db(), "grupos", "gru_descricao");
    const int empresa = LarguraColunaTexto(db(), "EMPRESAS", "EMP_NOME");
    EXPECT_EQ(grupo, 40);
    EXPECT_EQ(empresa, 100);
    EXPECT_EQ(LarguraColunaTexto(db(), "empresas", "emp_nao_existe"), 0);
    EXPECT_EQ(LimiteNomePrimeiraEmpresa, std::min(grupo, empresa));
    const struct {
        QString nome;
        QString erro;
    } cases[] = {
        {"Restaurante Sabor da Serra Ltda", {}},
        {QString(40, u'x'), {}},
        {"  " + QString(40, u'y') + "  ", {}},
        {QString(41, u'z'), "O nome da empresa tem 41 caracteres, e o nome do grupo e da primeira empresa guarda até "
                            "40. Abrevie-o; a razão social completa pode ser digitada depois em Empresa > "
                            "Propriedades. Nada foi criado."},
    };
    for (const auto& c : cases) {
        db().exec("DELETE FROM dbo.empresas; DELETE FROM dbo.config; DELETE FROM dbo.grupos");
        QString erro;
        try {
            CreateFirstCompany(db(), c.nome);
        } catch (const WError& e) {
            erro = e.message();
        }
        EXPECT_EQ(erro, c.erro) << c.nome.toStdString();
        EXPECT_EQ(db().scalar("SELECT string_agg(lower(rtrim(gru_descricao)), ',') FROM dbo.grupos").toString(),
                  c.erro.isEmpty() ? c.nome.trimmed().toLower() : QString())
            << c.nome.toStdString();
        EXPECT_EQ(db().scalar("SELECT string_agg(lower(rtrim(emp_nome)), ',') FROM dbo.empresas").toString(),
                  c.erro.isEmpty() ? c.nome.trimmed().toLower() : QString())
            << c.nome.toStdString();
    }
}

TEST_F(Login, FirstCompanyOnlyWithoutGroup)
{
    db().exec("DELETE FROM dbo.empresas; DELETE FROM dbo.config; DELETE FROM dbo.grupos");
    const int g = CreateFirstCompany(db(), "Padaria O'Brien");
    EXPECT_GT(g, 0);
    EXPECT_EQ(db().scalar("SELECT rtrim(gru_descricao) FROM dbo.grupos").toString(), "Padaria O'Brien");
    EXPECT_EQ(
        db().scalar("SELECT rtrim(emp_cod) || '/' || lower(rtrim(emp_nome)) FROM dbo.empresas WHERE emp_grupo = $1",
                    {g})
            .toString(),
        "1/padaria o'brien");
    EXPECT_EQ(CreateFirstCompany(db(), "Outra"), g);
    EXPECT_EQ(db().scalar("SELECT count(*) FROM dbo.grupos").toInt(), 1);
}
