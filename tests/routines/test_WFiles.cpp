/*
 * Checks the routines for folders, file names, dialog filters, deletion, opening and starting
 * files, version data and embedded resources. The fixture moves the cache and data folders into a
 * temporary directory and installs handlers for the yes/no question and for opening a URL, so no
 * window appears and each test can read what was asked or opened. Those handlers are global and
 * capture the fixture, which is why they are removed after each test. Text routines are checked by
 * tables of cases, the others by what they leave on disk.
 */
#include "QtPrinters.h"
#include "VersionInfo.h"
#include "WErrors.h"
#include "WFiles.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <sys/stat.h>

namespace {
mode_t modeOf(const QString& path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

// Returns void because ASSERT_TRUE can be used just in such a function; a failure there ends this
// helper, not the test that called it. The file is flushed and closed when f goes out of scope.
void writeFile(const QString& path, const QByteArray& data = "x")
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(data);
}

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        for (const char* var : {"XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_DOCUMENTS_DIR"})
            saved[var] = qgetenv(var);
        qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.path() + "/cache"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path() + "/data"));
        SetQuestionHandler([this](const QString& caption, const QString& question) {
            questions << caption + ": " + question;
            // Read at the moment of the question, so a test can change the reply between two
            // calls.
            return answer;
        });
        SetOpenUrlHandler([this](const QUrl& url) {
            opened << url;
            return true;
        });
    }
    void TearDown() override
    {
        for (auto it = saved.begin(); it != saved.end(); ++it)
            qputenv(it.key().toUtf8().constData(), it.value());
        SetQuestionHandler({});
        SetOpenUrlHandler({});
    }
    QString path(const QString& name) const { return dir.path() + "/" + name; }

    QTemporaryDir dir;
    QMap<QString, QByteArray> saved;
    QStringList questions;
    QList<QUrl> opened;
    bool answer = false;
};

TEST_F(FilesTest, FoldersEndWithSlash)
{
    for (const QString& folder : {GetProgramFolder(), GetTempFolder(), GetAppDataFolder(), GetMyDocumentsFolder()}) {
        EXPECT_FALSE(folder.isEmpty());
        EXPECT_TRUE(folder.endsWith('/')) << folder.toStdString();
    }
    EXPECT_EQ(GetAppDataFolder(), dir.path() + "/data/");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/a/b"), "/a/b/");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/a/b/"), "/a/b/");
    // No folder stays no folder: adding a slash to empty text would turn it into the root
    // directory.
    EXPECT_EQ(IncludeTrailingPathDelimiter(""), "");
}

TEST_F(FilesTest, TempFolderIsPrivate)
{
    const QString temp = GetTempFolder();
    EXPECT_EQ(temp, dir.path() + "/cache/Tervalis/Horvane4/tmp/");
    EXPECT_TRUE(QFileInfo(temp).isDir());
    EXPECT_EQ(modeOf(temp), mode_t(0700));
    EXPECT_EQ(modeOf(dir.path() + "/cache/Tervalis"), mode_t(0700));
    // Loosened by someone: made private again.
    ::chmod(QFile::encodeName(temp).constData(), 0755);
    // The call itself is what restores the mode, so it has to come before the check below. Asking
    // for the folder both creates and repairs it.
    EXPECT_EQ(GetTempFolder(), temp);
    EXPECT_EQ(modeOf(temp), mode_t(0700));
    // Rules out the shared /tmp, except when the test's own directory lies there.
    EXPECT_FALSE(temp.startsWith("/tmp/") && !dir.path().startsWith("/tmp/"));
}

TEST_F(FilesTest, FileDateAndNames)
{
    // A missing file gives an invalid date and no exception.
    EXPECT_FALSE(FileDateTime(path("nada.txt")).isValid());
    writeFile(path("a.txt"));
    const QDateTime t = FileDateTime(path("a.txt"));
    EXPECT_TRUE(t.isValid());
    EXPECT_LE(qAbs(t.secsTo(QDateTime::currentDateTime())), 60);
    struct Case {
        const char* path;
        const char* name;
    } cases[] = {
        {"/x/relatorio.xls", "relatorio"}, {"/x/a.tar.gz", "a.tar"},    {"semext", "semext"},
        {"/x.d/semext", "semext"},         {"/x/Update.EXE", "Update"}, {"", ""},
    };
    // Everything up to the last slash goes, then everything from the last dot on: "/x/a.tar.gz"
    // gives "a.tar". The dot in the folder of "/x.d/semext" must not count.
    for (const auto& c : cases)
        EXPECT_EQ(FileNameWithoutExt(c.path), QString(c.name)) << c.path;
}

TEST_F(FilesTest, UniqueFileName)
{
    // allowSame says whether the path itself may be returned when it is free; otherwise numbering
    // starts at once. The set existing stands in for the disk.
    struct Case {
        const char* path;
        bool allowSame;
        QSet<QString> existing;
        const char* result;
    } cases[] = {
        {"/x/a.txt", true, {}, "/x/a.txt"},
        {"/x/a.txt", true, {"/x/a.txt"}, "/x/a_0001.txt"},
        {"/x/a.txt", true, {"/x/a.txt", "/x/a_0001.txt"}, "/x/a_0002.txt"},
        {"/x/a.txt", false, {}, "/x/a_0001.txt"},
        {"/x/a.txt", false, {"/x/a_0001.txt"}, "/x/a_0002.txt"},
        {"/x.d/semext", false, {}, "/x.d/semext_0001"},
        {"/x/a.tar.gz", false, {}, "/x/a.tar_0001.gz"},
    };
    // With allowSame and both a.txt and a_0001.txt taken, the result is a_0002.txt. The number
    // goes before the last extension, so a.tar.gz becomes a.tar_0001.gz.
    for (const auto& c : cases) {
        const QSet<QString> existing = c.existing;
        EXPECT_EQ(UniqueFileName(c.path, c.allowSame, [&](const QString& p) { return existing.contains(p); }),
                  QString(c.result))
            << c.path;
    }
    // Takes every four-digit number, to show that four is the least width and not a limit: the
    // search goes on to 10000.
    QSet<QString> many;
    for (int i = 1; i <= 9999; ++i)
        many.insert(QString("/x/r_%1.xls").arg(i, 4, 10, QChar('0')));
    EXPECT_EQ(UniqueFileName("/x/r.xls", false, [&](const QString& p) { return many.contains(p); }), "/x/r_10000.xls");
    // On disk, with the default test.
    writeFile(path("relatorio.xls"));
    writeFile(path("relatorio_0001.xls"));
    // No test function is passed, so the files just written decide.
    EXPECT_EQ(UniqueFileName(path("relatorio.xls"), true), path("relatorio_0002.xls"));
}

// The result is the one-based place of the filter whose pattern fits, and 0 means none.
TEST_F(FilesTest, FilterIndexOfExtension)
{
    const QString backup = "Arquivos de Backup|*.bak|Todos os Arquivos|*.*";
    struct Case {
        QString filter;
        const char* ext;
        int index;
    } cases[] = {
        {backup, "BAK", 1},
        {backup, "bak", 1},
        {backup, "xls", 0},
        {"Todos|*.*|Planilhas|*.xls", "xls", 2},
        {"Arquivos *.txt|*.txt", "txt", 0},               // a description ending in the extension in first place
        {"Textos|*.txt|Arquivos *.csv|*.csv", "csv", 1},  // the description (field 3) wins: 3 div 2
        {"", "txt", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FilterIndexOfExtension(c.filter, c.ext), c.index) << c.filter.toStdString() << ' ' << c.ext;
}

TEST_F(FilesTest, QtDialogFilter)
{
    struct Case {
        const char* filter;
        const char* qt;
    } cases[] = {
        {"Arquivos de Backup|*.bak|Todos os Arquivos|*.*", "Arquivos de Backup (*.bak *.BAK);;Todos os Arquivos (*)"},
        {"Planilhas|*.xls;*.xlsx", "Planilhas (*.xls *.XLS *.xlsx *.XLSX)"},
        {"Imagens|*.JPG", "Imagens (*.JPG *.jpg)"},
        {"", ""},
        {"Sem padrão", ""},
    };
    // Each pattern is followed by its other case, the given spelling first: *.JPG gives "*.JPG
    // *.jpg". Text without any pattern gives an empty filter.
    for (const auto& c : cases)
        EXPECT_EQ(QtDialogFilter(QString::fromUtf8(c.filter)), QString::fromUtf8(c.qt)) << c.filter;
}

TEST_F(FilesTest, ShellDeletePath)
{
    // Nothing of that name: true, nothing asked.
    EXPECT_TRUE(ShellDeletePath(path("nada"), FOF_ALLOWUNDO));
    EXPECT_TRUE(ShellDeletePath(path("nada"), 0));
    EXPECT_TRUE(questions.isEmpty());

    // Without flags the routine asks first. A No must leave the file in place and return false,
    // and a Yes deletes it.
    writeFile(path("f.txt"));
    answer = false;
    EXPECT_FALSE(ShellDeletePath(path("f.txt"), 0));  // the user said No
    EXPECT_TRUE(QFileInfo::exists(path("f.txt")));
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].startsWith(QString::fromUtf8("Confirmação: "))) << questions[0].toStdString();

    answer = true;
    EXPECT_TRUE(ShellDeletePath(path("f.txt"), 0));
    EXPECT_FALSE(QFileInfo::exists(path("f.txt")));

    QDir().mkpath(path("pasta/sub"));
    writeFile(path("pasta/sub/x"));
    // A folder goes with all it holds. The count below stays at the two questions asked for f.txt,
    // so the flags did suppress a third.
    EXPECT_TRUE(ShellDeletePath(path("pasta"), FOF_NOCONFIRMATION | FOF_SILENT));
    EXPECT_FALSE(QFileInfo::exists(path("pasta")));
    EXPECT_EQ(questions.size(), 2);

    writeFile(path("d.txt"));
    EXPECT_TRUE(DeleteFileOrRecycle(path("d.txt"), false, false));
    EXPECT_FALSE(QFileInfo::exists(path("d.txt")));
    // A missing file is a failure here, whereas ShellDeletePath returns true for one.
    EXPECT_FALSE(DeleteFileOrRecycle(path("d.txt"), false, false));
}

TEST_F(FilesTest, RecycleGoesToTrash)
{
    // The user's trash lies under XDG_DATA_HOME, which the fixture set to this folder, so the
    // user's real trash is not touched.
    QDir().mkpath(path("data"));
    writeFile(path("data/lixo.txt"));
    const int asked = int(questions.size());
    const bool moved = DeleteFileOrRecycle(path("data/lixo.txt"), true, true);
    EXPECT_EQ(questions.size(), asked) << "silent";
    // Both outcomes are accepted, since trash support depends on the file system. What must not
    // happen is a result that disagrees with what is on disk.
    if (moved) {
        EXPECT_FALSE(QFileInfo::exists(path("data/lixo.txt")));
    } else {
        // No trash on this file system: the file must then be left in place.
        EXPECT_TRUE(QFileInfo::exists(path("data/lixo.txt")));
    }
}

TEST_F(FilesTest, OpenDocumentRefusesPrograms)
{
    writeFile(path("nota.txt"), "texto");
    EXPECT_TRUE(OpenDocument(path("nota.txt")));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(path("nota.txt")));

    // Each file is refused on a different ground: a script header or an ELF header under a pdf
    // name, a desktop entry, an execute bit on plain text, and a program extension in capitals.
    writeFile(path("anexo.pdf"), "#!/bin/sh\necho\n");
    writeFile(path("atalho.desktop"), "[Desktop Entry]\nExec=sh\n");
    // The literal is split because a hex escape takes in every hex digit that follows, and the E
    // would have become part of it.
    writeFile(path("prog.pdf"), "\x7f"
                                "ELF....");
    writeFile(path("marcado.txt"), "texto");
    QFile::setPermissions(path("marcado.txt"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    writeFile(path("setup.EXE"), "MZ");
    for (const char* name : {"anexo.pdf", "atalho.desktop", "prog.pdf", "marcado.txt", "setup.EXE"})
        EXPECT_THROW(OpenDocument(path(name)), WError) << name;
    EXPECT_THROW(OpenDocument(path("nada.txt")), WError);
    // Still one: the refused files never reached the handler that opens them.
    EXPECT_EQ(opened.size(), 1);
    EXPECT_TRUE(OpenInNotepad(path("nota.txt")));
    EXPECT_EQ(opened.size(), 2);
}

TEST_F(FilesTest, ShellExecuteFile)
{
    EXPECT_TRUE(ShellExecuteFile("https://example.com/a?b=1"));
    EXPECT_TRUE(ShellExecuteFile("mailto:rh@example.com"));
    writeFile(path("doc.txt"));
    // For a document the arguments have no use; just its local URL reaches the handler.
    EXPECT_TRUE(ShellExecuteFile(path("doc.txt"), {"ignorado"}));
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened[0], QUrl("https://example.com/a?b=1"));
    EXPECT_EQ(opened[2], QUrl::fromLocalFile(path("doc.txt")));
    EXPECT_FALSE(ShellExecuteFile(path("nada.txt")));

    // A program gets its arguments as a list: nothing is read by a shell.
    writeFile(path("prog.sh"), "#!/bin/sh\nprintf '%s|' \"$@\" > \"$PWD/saida\"\n");
    QFile::setPermissions(path("prog.sh"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QDir().mkpath(path("trabalho"));
    // A shell would split the first argument at its blank, run touch for the second and expand the
    // third. All three must arrive unchanged.
    EXPECT_TRUE(ShellExecuteFile(path("prog.sh"), {"a b", "x; touch invadido", "$HOME"}, path("trabalho")));
    QElapsedTimer timer;
    timer.start();
    // The program may still be running when the call returns, so this waits up to five seconds for
    // the output to have some content.
    while (!QFileInfo(path("trabalho/saida")).size() && timer.elapsed() < 5000)
        QThread::msleep(20);
    QFile out(path("trabalho/saida"));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll(), QByteArray("a b|x; touch invadido|$HOME|"));
    EXPECT_FALSE(QFileInfo::exists(path("trabalho/invadido")));
    // Still three: the program was started directly and not handed to the URL handler.
    EXPECT_EQ(opened.size(), 3);
}

TEST_F(FilesTest, VersionInfo)
{
    // An empty file name means the running program. Known names are matched without regard to case
    // and may have empty text, while an unknown name gives question marks whatever the file is.
    struct Case {
        QString file;
        const char* name;
        QString value;
    } cases[] = {
        {"", "CompanyName", TAVRINO_COMPANY_NAME},
        {"", "companyname", TAVRINO_COMPANY_NAME},
        {"", "InternalName", TAVRINO_INTERNAL_NAME},
        {"", "FileVersion", TAVRINO_FILE_VERSION},
        {"", "ProductName", TAVRINO_PRODUCT_NAME},
        {"", "LegalTradeMarks", ""},
        {"", "Author", "?????"},
        {"/bin/sh", "CompanyName", ""},  // a file without our version data
        {"/bin/sh", "Author", "?????"},
        {"/nao/existe", "FileVersion", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadVersionInfo(c.file, c.name), c.value) << c.file.toStdString() << ' ' << c.name;
    EXPECT_EQ(GetCompanyName(), TAVRINO_COMPANY_NAME);
    EXPECT_EQ(GetInternalName(), TAVRINO_INTERNAL_NAME);
    EXPECT_EQ(GetCompanyFirstWord(), QString(TAVRINO_COMPANY_NAME).section(' ', 0, 0));
    EXPECT_EQ(FormatFileVersion("", "%d.%d.%d.%d"), TAVRINO_FILE_VERSION);
    EXPECT_EQ(FormatFileVersion("", "v%d.%d (%d) 100%%"), "v" + QString(TAVRINO_FILE_VERSION).section('.', 0, 1) +
                                                              " (" + QString(TAVRINO_FILE_VERSION).section('.', 2, 2) +
                                                              ") 100%");
    // A file without version data gives empty text, not a version made of zeros.
    EXPECT_EQ(FormatFileVersion("/bin/sh", "%d.%d.%d.%d"), "");
}

TEST_F(FilesTest, Resources)
{
    QStringList list{"antes"};
    EXPECT_FALSE(LoadResourceStrings("NAO_EXISTE", list));
    // A failed load leaves the caller's list untouched.
    EXPECT_EQ(list, QStringList{"antes"});
    EXPECT_FALSE(LoadResourceData("NAO_EXISTE").has_value());
    EXPECT_TRUE(LoadResourceStrings("LISTA_TESTE", list));
    // A successful load replaces the old content and keeps the blank line in the middle as an
    // item.
    EXPECT_EQ(list, QStringList({"primeira linha", "segunda; com sinais", "", "quarta"}));
    EXPECT_EQ(ResourcePath("LISTA_TESTE"), ":/teste/LISTA_TESTE");
    // A full resource path is accepted as well as a bare name.
    EXPECT_TRUE(LoadResourceStrings(":/teste/LISTA_TESTE", list));
    EXPECT_EQ(ResourcePath(""), "");
}
}  // namespace
