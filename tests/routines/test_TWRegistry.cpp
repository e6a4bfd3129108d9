/*
 * Checks the settings store kept in an ini file, and the typed options that read and write through
 * it. The fixture points the configuration folder at a temporary directory, so each test starts
 * without a settings file and leaves the user's own alone. Tests go in through the public read and
 * write calls and, where the stored form matters, inspect the file by its text, its mode or
 * QSettings. Later ones open the same file through a second object and a forked process, to show
 * that writers keep each other's values.
 */
#include "QtPrinters.h"
#include "TWRegistry.h"
#include "TWOpcao.h"
#include "CryptText.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_old = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.path() + "/config"));
    }
    void TearDown() override { qputenv("XDG_CONFIG_HOME", m_old); }
    QString configDir() const { return m_dir.path() + "/config"; }

    QTemporaryDir m_dir;
    QByteArray m_old;
    // Constructed before SetUp changes the environment. The tests therefore need the file's path
    // to be worked out when it is used, not fixed in the constructor.
    TWRegistry reg{HorvaneRegistryRoot};
};

mode_t modeOf(const QString& path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    // The mask drops the file type and keeps the permission bits with setuid, setgid and sticky,
    // so the result compares directly with an octal mode.
    return st.st_mode & 07777;
}

TEST_F(RegistryTest, FileLocationAndPermissions)
{
    EXPECT_EQ(reg.FileName(), configDir() + "/Tervalis/Horvane4.ini");
    // This first write has to create the file and both folders above it, and each of the three
    // must come out closed to group and others.
    reg.WriteValue("Login", "S", "servidor");
    ASSERT_TRUE(QFileInfo::exists(reg.FileName()));
    EXPECT_EQ(modeOf(reg.FileName()), mode_t(0600));
    EXPECT_EQ(modeOf(configDir() + "/Tervalis"), mode_t(0700));
    EXPECT_EQ(modeOf(configDir()), mode_t(0700));
    reg.WriteValue("Login", "D", "banco");  // rewriting keeps the mode
    EXPECT_EQ(modeOf(reg.FileName()), mode_t(0600));
}

TEST_F(RegistryTest, ReadValue)
{
    // An empty stored value is a third state beside missing and filled: the flag defaultIfEmpty
    // decides whether it reads as empty or as the default.
    reg.WriteValue("Opcoes", "Vazio", "");
    reg.WriteValue("Opcoes", "Cheio", "x");
    struct Case {
        const char* section;
        const char* name;
        const char* def;
        bool defaultIfEmpty;
        const char* result;
    } cases[] = {
        {"Opcoes", "Nunca", "padrao", false, "padrao"},  // never written
        {"Nada", "Nunca", "padrao", true, "padrao"},     // section missing
        {"Opcoes", "Vazio", "padrao", false, ""},        // stored empty stays empty
        {"Opcoes", "Vazio", "padrao", true, "padrao"},  {"Opcoes", "Cheio", "padrao", true, "x"},
        {"opcoes", "CHEIO", "padrao", false, "x"},  // names without regard to case
        {"OPCOES", "vazio", "padrao", true, "padrao"},
    };
    // The row for Vazio gives "" with the flag off and "padrao" with it on, although the stored
    // text is the same. A missing name gives the default either way.
    for (const auto& c : cases)
        EXPECT_EQ(reg.ReadValue(c.section, c.name, c.def, c.defaultIfEmpty), QString(c.result))
            << c.section << '/' << c.name;
}

TEST_F(RegistryTest, CaseInsensitiveNamesWriteOneValue)
{
    reg.WriteValue("Opcoes", "Ultimo Login", "a");
    reg.WriteValue("OPCOES", "ultimo login", "b");  // some names are spelled two ways
    EXPECT_EQ(reg.ReadValue("Opcoes", "Ultimo Login"), "b");
    QFile f(reg.FileName());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    // Leaving out the first letter and ignoring case matches both spellings. One hit means that
    // the second write replaced the first value and did not add a line beside it.
    EXPECT_EQ(text.count("ltimo", Qt::CaseInsensitive), 1) << text.toStdString();
    // A new value in a section spelt another way lands in the existing section.
    reg.WriteValue("OPCOES", "Novo", "n");
    EXPECT_EQ(reg.ReadValue("Opcoes", "Novo"), "n");
    // The same rule has to hold for each part of a nested section name, not just for a simple one.
    reg.WriteValue("forms\\FRMCARGOS", "Top", 1);
    reg.WriteValue("Forms\\frmCargos", "Left", 2);
    EXPECT_EQ(reg.ReadValue("FORMS\\frmcargos", "top"), "1");
    EXPECT_EQ(reg.ReadValue("forms\\FRMCARGOS", "LEFT"), "2");
    QSettings ini(reg.FileName(), QSettings::IniFormat);
    // Just top-level groups are counted: one for the options and one for the forms. A third would
    // mean that a section spelled another way had been added beside the existing one.
    EXPECT_EQ(ini.childGroups().size(), 2) << ini.childGroups().join(',').toStdString();
}

// The stored text does not follow the locale or QSettings' own types: decimal comma, day before
// month, and an hour without a leading zero but with two-digit minutes.
TEST_F(RegistryTest, ValuesAreTextInFixedFormats)
{
    reg.WriteValue("T", "Int", 42);
    // The cast comes before the shift, so the value is computed in 64 bits. It is too large for an
    // int and would show any narrowing on the way.
    reg.WriteValue("T", "Big", qint64(1) << 40);
    reg.WriteValue("T", "Double", 2.5);
    reg.WriteValue("T", "Date", QDate(2019, 3, 5));
    reg.WriteValue("T", "DateTime", QDateTime(QDate(2019, 3, 5), QTime(8, 5)));
    reg.WriteValue("T", "List", "a,b,c");  // no QSettings list magic
    EXPECT_EQ(reg.ReadValue("T", "Int"), "42");
    EXPECT_EQ(reg.ReadValue("T", "Big"), "1099511627776");
    EXPECT_EQ(reg.ReadValue("T", "Double"), "2,5");
    EXPECT_EQ(reg.ReadValue("T", "Date"), "05/03/2019");
    EXPECT_EQ(reg.ReadValue("T", "DateTime"), "05/03/2019 8:05");
    EXPECT_EQ(reg.ReadValue("T", "List"), "a,b,c");
}

TEST_F(RegistryTest, AwkwardValuesRoundTrip)
{
    // Each value holds something that an ini file or QSettings could take as syntax: separators,
    // quotes, comment marks, a backslash, a leading @, blanks at the ends, a line break, a percent
    // escape or a section header. Encrypted text is included because it can hold such characters
    // too.
    const QString values[] = {
        "a,b",
        "a;b;",
        "x=y",
        "\"quoted\"",
        "back\\slash",
        "@at",
        "@",
        "#hash",
        ";comment",
        "  blanks  ",
        " ",
        QString::fromUtf8("ação Ñ €"),
        "a\nb",
        "%20",
        "[Section]",
        "C:\\Pasta\\",
        "tab\there",
        CryptText(QString::fromUtf8("s3nh@ Forte!"), 4),
        CryptText("servidor;db=x", 2),
        QString::fromUtf16(u"\u00A4\u00A6\u00AF\u00B5\u00B6\u00B7\u00B8\u00BC\u00BD\u00BE"),
    };
    int i = 0;
    // All values are written before the first is read back, so one that spoiled its neighbour's
    // line would be caught as well.
    for (const QString& v : values)
        reg.WriteValue("Estranhos", QString("v%1").arg(i++), v);
    i = 0;
    for (const QString& v : values)
        EXPECT_EQ(reg.ReadValue("Estranhos", QString("v%1").arg(i++), "?"), v);
    // Awkward names too.
    reg.WriteValue("Forms\\frmCargos", "Ultimo Login/x=1", "ok");
    EXPECT_EQ(reg.ReadValue("Forms\\frmCargos", "Ultimo Login/x=1"), "ok");
    reg.WriteValue("Opcoes", "Nome=com;sinais, e espaço", "ok");
    EXPECT_EQ(reg.ReadValue("Opcoes", "Nome=com;sinais, e espaço"), "ok");
}

TEST_F(RegistryTest, Lists)
{
    // Each item is followed by the delimiter, the last one too, so three items give three
    // semicolons.
    reg.WriteList("L", "Itens", ';', {"a", "", "b"});
    EXPECT_EQ(reg.ReadValue("L", "Itens"), "a;;b;");
    // The empty item comes back as a single blank, so a list does not return exactly as it was
    // written.
    EXPECT_EQ(reg.ReadList("L", "Itens", ';'), QStringList({"a", " ", "b"}));
    reg.WriteList("L", "Vazia", ';', {});
    EXPECT_EQ(reg.ReadValue("L", "Vazia", "x"), "");
    // A list saved empty is present, not missing, so the default is not used.
    EXPECT_TRUE(reg.ReadList("L", "Vazia", ';', "d1;d2;").isEmpty());
    EXPECT_EQ(reg.ReadList("L", "Ausente", ';', "d1;d2;"), QStringList({"d1", "d2"}));
    // Starts filled, to show that the overload taking a target replaces its content even when
    // there is nothing to read.
    QStringList target{"old"};
    reg.ReadList("L", "Ausente", ';', "", target);
    EXPECT_TRUE(target.isEmpty()) << "cleared first";
    reg.WriteList("L", "Virgulas", ',', {"1,5", "x"});  // items are not escaped: "1,5" splits
    EXPECT_EQ(reg.ReadList("L", "Virgulas", ','), QStringList({"1", "5", "x"}));
}

// Backslash and slash both separate nested sections, and an empty section name means the top
// level. A value is found just at its own level: neither the parent section nor the nested one
// sees the other's.
TEST_F(RegistryTest, NestedSectionsAndTopLevel)
{
    reg.WriteValue("Forms\\frmCargos", "Left", 10);
    reg.WriteValue("", "Raiz", "r");
    EXPECT_EQ(reg.ReadValue("Forms\\frmCargos", "Left"), "10");
    EXPECT_EQ(reg.ReadValue("forms\\FRMCARGOS", "left"), "10");
    EXPECT_EQ(reg.ReadValue("Forms/frmCargos", "Left"), "10");
    EXPECT_EQ(reg.ReadValue("Forms", "Left", "none"), "none");
    EXPECT_EQ(reg.ReadValue("", "Raiz"), "r");
    EXPECT_EQ(reg.ReadValue("Forms\\frmCargos", "Raiz", "none"), "none");
}

// Without a root nothing is written and no folder is made. Reading gives empty text and an empty
// list, not the defaults passed in, unlike a missing value in a real store.
TEST_F(RegistryTest, EmptyRootIsInert)
{
    TWRegistry inert;
    inert.WriteValue("Opcoes", "X", "1");
    EXPECT_EQ(inert.ReadValue("Opcoes", "X", "padrao"), "");
    EXPECT_TRUE(inert.ReadList("Opcoes", "X", ';', "a;b;").isEmpty());
    EXPECT_FALSE(QFileInfo::exists(configDir()));
}

TEST_F(RegistryTest, NoSystemWideFallback)
{
    // A system-wide file must not supply values ("missing gives the default").
    const QString xdgDirs = m_dir.path() + "/etc";
    QDir().mkpath(xdgDirs + "/Tervalis");
    QFile sys(xdgDirs + "/Tervalis/Horvane4.ini");
    ASSERT_TRUE(sys.open(QIODevice::WriteOnly));
    sys.write("[Opcoes]\nX=sistema\n");
    sys.close();
    const QByteArray old = qgetenv("XDG_CONFIG_DIRS");
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(xdgDirs));
    // Gives the user's file the section Opcoes, so that X alone is missing from it and a fallback
    // could supply it.
    reg.WriteValue("Opcoes", "Y", "1");
    EXPECT_EQ(reg.ReadValue("Opcoes", "X", "padrao"), "padrao");
    qputenv("XDG_CONFIG_DIRS", old);
}

TEST_F(RegistryTest, UnwritableFolderIsSilent)
{
    reg.WriteValue("Opcoes", "A", "1");
    const QString folder = configDir() + "/Tervalis";
    // Both the folder and the file lose write permission, so neither replacing the file nor
    // writing into it can work.
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    QFile::setPermissions(reg.FileName(), QFileDevice::ReadOwner);
    EXPECT_NO_THROW(reg.WriteValue("Opcoes", "A", "2"));
    if (::geteuid() != 0) {  // root writes anyway
        EXPECT_EQ(reg.ReadValue("Opcoes", "A"), "1");
    }
    // Write access is given back so that the temporary directory can be removed with its content.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile::setPermissions(reg.FileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST_F(RegistryTest, TwoWritersKeepEachOthersValues)
{
    TWRegistry other(QStringLiteral("Tervalis\\Horvane4"));  // the updater opens the same file
    // The writes alternate between two objects on one file. A writer that saved an older copy of
    // the whole file would drop the values the other had added since.
    for (int i = 0; i < 20; ++i) {
        reg.WriteValue("Opcoes", QString("a%1").arg(i), i);
        other.WriteValue("Atualizacoes", QString("b%1").arg(i), i);
    }
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(other.ReadValue("Opcoes", QString("a%1").arg(i)), QString::number(i));
        EXPECT_EQ(reg.ReadValue("Atualizacoes", QString("b%1").arg(i)), QString::number(i));
    }
}

TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNothing)
{
    // Makes the file exist before the fork, so both processes start from the same content and this
    // value must survive too.
    reg.WriteValue("Opcoes", "Inicio", "1");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit, so it runs neither the rest of the test run nor the
    // fixture's destructor, which would remove the temporary directory while the parent still uses
    // it.
    if (child == 0) {
        TWRegistry updater(QStringLiteral("Tervalis\\Horvane4"));
        for (int i = 0; i < 40; ++i)
            updater.WriteValue("Atualizacoes", QString("u%1").arg(i), i);
        ::_exit(0);
    }
    for (int i = 0; i < 40; ++i)
        reg.WriteValue("Opcoes", QString("t%1").arg(i), i);
    int status = 0;
    // The child must have finished, and finished well, before anything is counted.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // A new object reads the result, so that the check does not lean on anything the writing
    // object may hold.
    TWRegistry fresh(QStringLiteral("Tervalis\\Horvane4"));
    int missing = 0;
    for (int i = 0; i < 40; ++i) {
        // Each comparison adds 0 or 1, so 80 values end in a single number. The "?" default makes
        // a lost value differ from every number written.
        missing += fresh.ReadValue("Opcoes", QString("t%1").arg(i), "?") != QString::number(i);
        missing += fresh.ReadValue("Atualizacoes", QString("u%1").arg(i), "?") != QString::number(i);
    }
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(fresh.ReadValue("Opcoes", "Inicio"), "1");
    EXPECT_EQ(modeOf(reg.FileName()), mode_t(0600));
}
}  // namespace

// Each option constant carries its section, its name and either a default or a list delimiter; the
// registry is passed in on every read and write. The fixture is still reachable here because an
// unnamed namespace is visible throughout its own source file.
TEST_F(RegistryTest, TypedOptionsReadAndWriteTheStoredFormats)
{
    const TWOpcaoInt numero{"Opcoes", "Agrupamento funcionarios", 1};
    const TWOpcaoBool flag{"Visualizacao", "Exibir marcacoes preassinaladas", true};
    const TWOpcaoTexto texto{"Opcoes", "Nao Exibir aviso", "0"};
    const TWOpcaoLista lista{"Funcionarios", "FuncItems", '|'};
    // absent: the defaults
    EXPECT_EQ(numero.Ler(reg), 1);
    EXPECT_TRUE(flag.Ler(reg));
    EXPECT_EQ(texto.Ler(reg), "0");
    EXPECT_TRUE(lista.Ler(reg).isEmpty());

    // what a settings file may hold, as each kind reads it
    const QList<std::pair<QString, int>> numeros{{"2", 2}, {" 3 ", 3}, {"", 1}, {"x", 1}, {"-1", -1}};
    for (const auto& [stored, read] : numeros) {
        reg.WriteValue("Opcoes", "Agrupamento funcionarios", stored);
        EXPECT_EQ(numero.Ler(reg), read) << stored.toStdString();
    }
    // The default is true, yet "2" and empty text read as false: the default serves a missing
    // value, not one that is stored but not understood.
    const QList<std::pair<QString, bool>> flags{{"1", true},   {"0", false}, {"True", true}, {"-1", true},
                                                {" 1 ", true}, {"2", false}, {"", false}};
    for (const auto& [stored, read] : flags) {
        reg.WriteValue("Visualizacao", "Exibir marcacoes preassinaladas", stored);
        EXPECT_EQ(flag.Ler(reg), read) << stored.toStdString();
    }
    // Written with a small e where the option has a capital one, so this also shows that options
    // find names without regard to case.
    reg.WriteValue("Opcoes", "Nao exibir aviso", " 1 ");
    EXPECT_EQ(texto.Ler(reg), "1");

    // writes keep the formats: digits, "1"/"0", items each followed by the delimiter
    numero.Gravar(reg, 2);
    flag.Gravar(reg, false);
    texto.Gravar(reg, "0");
    lista.Gravar(reg, {"Ana", "Bia"});
    EXPECT_EQ(reg.ReadValue("Opcoes", "Agrupamento funcionarios"), "2");
    EXPECT_EQ(reg.ReadValue("Visualizacao", "Exibir marcacoes preassinaladas"), "0");
    EXPECT_EQ(reg.ReadValue("Opcoes", "Nao Exibir aviso"), "0");
    EXPECT_EQ(reg.ReadValue("Funcionarios", "FuncItems"), "Ana|Bia|");
    EXPECT_EQ(lista.Ler(reg), (QStringList{"Ana", "Bia"}));
}
