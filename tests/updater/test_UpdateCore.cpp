/*
 * Tests the updater's steps in the order an update takes them: checking names, verifying the
 * signed manifest, comparing an archive with its entry, extracting into a staging folder, and
 * moving the set into the program folder. The refusal cases compare part of the Portuguese error
 * text as well, so that a case cannot pass for the wrong reason. File operations run on real
 * temporary folders. The install tests also cover what the next start does with a staging folder
 * that an unfinished install left behind.
 */
#include "UpdateCore.h"
#include "UpdateFixtures.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace upd;

namespace {
// The marker for a file that cannot be opened differs from empty content, so a comparison tells a
// missing file from an empty one.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
}
// Creates the parent folders too. It returns void because ASSERT_TRUE needs that; a failed
// assertion leaves only this helper, not the calling test.
void writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}
// A fixed day before the manifest's expiry of 2027-01-31, so the results do not depend on the
// clock.
const QDate kToday(2026, 12, 16);
}  // namespace

// Relative names may have folders, but no empty, "." or ".." part, no backslash, drive or space.
// Application and executable names are stricter and refuse a slash.
TEST(UpdaterNames, RelativeNamesOnly)
{
    struct Case {
        const char* name;
        bool ok;
    } cases[] = {
        {"tavrino4", true},     {"relatorios/folha.rtm", true},
        {"libx.so.6", true},    {"", false},
        {"/etc/passwd", false}, {"../tavrino4", false},
        {"a/../b", false},      {"a//b", false},
        {"a/./b", false},       {"C:\\x", false},
        {"a b", false},         {"a\\..\\b", false},
        {"a/", false},          {"..", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ValidRelativeName(QString::fromUtf8(c.name)), c.ok) << c.name;
    EXPECT_TRUE(ValidAppName("Horvane4"));
    EXPECT_FALSE(ValidAppName("Horvane4/.."));
    EXPECT_FALSE(ValidAppName(""));
    EXPECT_TRUE(ValidExecutableName("tavrino4"));
    EXPECT_FALSE(ValidExecutableName("bin/tavrino4"));
    EXPECT_EQ(ArchiveName("tavrino4.exe"), "tavrino4.zip");
    EXPECT_EQ(ArchiveName("tavrino4"), "tavrino4.zip");
    // Only the last suffix of the file name is replaced; the dot in the folder "rel.v2" stays. In
    // the same way "libx.so.6" loses just ".6".
    EXPECT_EQ(ArchiveName("rel.v2/folha"), "rel.v2/folha.zip");
    EXPECT_EQ(ArchiveName("libx.so.6"), "libx.so.zip");
}

TEST(UpdaterManifest, SignatureSerialAndExpiry)
{
    fixtures::KeyPair key, other;
    const QByteArray sha = QByteArray(64, 'a');
    // The first line carries serial number and expiry date, and the following ones name, size in
    // bytes and SHA-256 in hex.
    const QByteArray text = "serial;7;2027-01-31\ntavrino4.zip;120;" + sha + "\nrelatorios/folha.zip;9;" + sha + "\n";
    QString error;

    // The last known serial equals the manifest's own 7 and is accepted; the "older serial" case
    // below passes 8 and is refused.
    auto ok = VerifyManifest(text, key.sign(text), key.publicKey(), 7, kToday, &error);
    ASSERT_TRUE(ok) << error.toStdString();
    EXPECT_EQ(ok->serial, 7);
    EXPECT_EQ(ok->expires, QDate(2027, 1, 31));
    ASSERT_EQ(ok->entries.size(), 2);
    EXPECT_EQ(ok->find("tavrino4.zip")->size, 120);
    EXPECT_EQ(ok->find("relatorios/folha.zip")->sha256, sha);
    EXPECT_EQ(ok->find("update.zip"), nullptr);

    QByteArray tampered = text;
    // One changed digit in a size is enough, as the signature was made over the unaltered text.
    tampered.replace("120", "121");
    struct Case {
        const char* what;
        QByteArray text, sig, key;
        qint64 lastSerial;
        QDate today;
        const char* message;
    } refused[] = {
        {"altered text", tampered, key.sign(text), key.publicKey(), 0, kToday, "assinatura"},
        {"other key", text, other.sign(text), key.publicKey(), 0, kToday, "assinatura"},
        {"no signature", text, QByteArray(), key.publicKey(), 0, kToday, "assinatura"},
        {"no key", text, key.sign(text), QByteArray(), 0, kToday, "chave"},
        {"older serial", text, key.sign(text), key.publicKey(), 8, kToday, "mais antiga"},
        {"expired", text, key.sign(text), key.publicKey(), 0, QDate(2027, 2, 1), "venceu em 31/01/2027"},
    };
    for (const Case& c : refused) {
        // Cleared for each case, otherwise the message of the previous one could satisfy the
        // check.
        error.clear();
        EXPECT_FALSE(VerifyManifest(c.text, c.sig, c.key, c.lastSerial, c.today, &error)) << c.what;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.message))) << c.what << ": " << error.toStdString();
    }
    // A well signed manifest that carries a bad name or a bad line is refused all the same.
    for (QByteArray bad : {QByteArray("serial;7;2027-01-31\n../x.zip;1;" + sha + "\n"),
                           QByteArray("serial;7;2027-01-31\nx.zip;um;" + sha + "\n"),
                           QByteArray("x.zip;1;" + sha + "\n"), QByteArray("serial;0;2027-01-31\n")}) {
        // Signed with the right key, so that only the content can cause the refusal: a name that
        // climbs out, a size that is no number, a missing serial line, and serial 0 without
        // entries.
        EXPECT_FALSE(VerifyManifest(bad, key.sign(bad), key.publicKey(), 0, kToday, &error)) << bad.constData();
        EXPECT_TRUE(error.contains("não é válida")) << bad.constData();
    }
}

TEST(UpdaterArchive, SizeAndHashBeforeOpening)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.zip");
    writeFile(path, "conteudo");
    const QByteArray sha = QCryptographicHash::hash("conteudo", QCryptographicHash::Sha256).toHex();
    QString error;
    EXPECT_TRUE(ArchiveMatches(path, {"a.zip", 8, sha}, &error));
    // "conteudo" has 8 bytes. Here the hash is right and only the size is off by one; the next
    // check has the right size and a wrong hash.
    EXPECT_FALSE(ArchiveMatches(path, {"a.zip", 9, sha}, &error));
    EXPECT_FALSE(ArchiveMatches(path, {"a.zip", 8, QByteArray(64, '0')}, &error));
    EXPECT_FALSE(ArchiveMatches(dir.filePath("b.zip"), {"a.zip", 8, sha}, &error));
    EXPECT_TRUE(error.contains("não confere"));
}

TEST(UpdaterArchive, ExtractsOnlyExpectedPlainFiles)
{
    QTemporaryDir dir;
    const QString zip = dir.filePath("x.zip");
    QString error;
    {
        const QString staging = dir.filePath("ok");
        QDir().mkpath(staging);
        ASSERT_TRUE(fixtures::writeZip(zip, {{"folha.rtm", "relatorio"}}));
        // The archive holds plain "folha.rtm", yet the file is expected as "relatorios/folha.rtm"
        // and must be staged under that path. The 1000 is the size limit in bytes, which the 2000
        // bytes of the oversized case exceed.
        auto staged = ExtractArchive(zip, {}, {"relatorios/folha.rtm"}, staging, 1000, &error);
        ASSERT_TRUE(staged) << error.toStdString();
        EXPECT_EQ(staged->value(0), staging + "/relatorios/folha.rtm");
        EXPECT_EQ(readAll(staged->value(0)), "relatorio");
    }
    struct Case {
        const char* what;
        std::vector<fixtures::ZipEntry> entries;
        const char* message;
    } refused[] = {
        {"zip-slip", {{"../tavrino4", "x"}}, "fora da pasta"},
        {"nested zip-slip", {{"a/../../tavrino4", "x"}}, "fora da pasta"},
        {"absolute", {{"/tmp/tavrino4", "x"}}, "fora da pasta"},
        {"symlink", {{"tavrino4", "/etc/passwd", true}}, "não é um arquivo comum"},
        {"unexpected", {{"tavrino4", "x"}, {"outro", "y"}}, "não era esperada"},
        {"oversized", {{"tavrino4", QByteArray(2000, 'x')}}, "grande demais"},
        {"missing", {{"tavrino4.txt", "x"}}, "não era esperada"},
    };
    int k = 0;
    for (const Case& c : refused) {
        // A staging folder of its own keeps files of one case from affecting the next.
        const QString staging = dir.filePath(QString("s%1").arg(k++));
        QDir().mkpath(staging);
        ASSERT_TRUE(fixtures::writeZip(zip, c.entries)) << c.what;
        error.clear();
        EXPECT_FALSE(ExtractArchive(zip, {}, {"tavrino4"}, staging, 1000, &error)) << c.what;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.message))) << c.what << ": " << error.toStdString();
        // This is where "../tavrino4" would land when resolved from the staging folder, one level
        // up.
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("tavrino4"))) << c.what;
    }
    writeFile(zip, "not a zip");
    EXPECT_FALSE(ExtractArchive(zip, {}, {"tavrino4"}, dir.path(), 1000, &error));
}

TEST(UpdaterInstall, WholeSetOrNothing)
{
    QTemporaryDir dir;
    const QString prog = dir.filePath("prog");
    const QString stage = dir.filePath("prog/.stage");
    QDir().mkpath(stage);
    writeFile(prog + "/tavrino4", "velho");
    ::chmod(QFile::encodeName(prog + "/tavrino4").constData(), 0755);
    writeFile(prog + "/update", "velho update");
    writeFile(prog + "/tavrino4.anterior", "arquivo do usuario");  // a name the install step must not take
    // A lambda because the staging folder is filled twice: the failed install does not leave the
    // staged files there.
    auto stageAll = [&] {
        writeFile(stage + "/tavrino4", "novo");
        writeFile(stage + "/update", "novo update");
        writeFile(stage + "/relatorios/folha.rtm", "nova folha");
        writeFile(stage + "/ajuda", "nova ajuda");
    };
    // The last file of the set cannot go in (a folder stands in its place): every earlier one comes back.
    QDir().mkpath(prog + "/ajuda/ocupada");
    // The folder "ajuda" is not empty, so no file can be renamed over it. It is the last target,
    // which means the earlier three have to be undone.
    stageAll();
    const QList<StagedFile> set = {{stage + "/tavrino4", prog + "/tavrino4"},
                                   {stage + "/update", prog + "/update"},
                                   {stage + "/relatorios/folha.rtm", prog + "/relatorios/folha.rtm"},
                                   {stage + "/ajuda", prog + "/ajuda"}};
    QString error, failed;
    // The third argument names the files that must be executable; the permission checks at the end
    // compare "tavrino4" with "ajuda".
    EXPECT_FALSE(InstallSet(stage, set, {"tavrino4"}, &error, &failed));
    EXPECT_EQ(failed, prog + "/ajuda");
    EXPECT_TRUE(error.contains("Os arquivos anteriores foram mantidos")) << error.toStdString();
    EXPECT_EQ(readAll(prog + "/tavrino4"), "velho");
    EXPECT_EQ(readAll(prog + "/update"), "velho update");
    // This file did not exist before, so undoing the set means removing it, not restoring an old
    // one.
    EXPECT_FALSE(QFileInfo::exists(prog + "/relatorios/folha.rtm"));
    EXPECT_EQ(readAll(prog + "/tavrino4.anterior"), "arquivo do usuario");
    EXPECT_FALSE(QFileInfo::exists(stage + "/tavrino4"));

    QDir(prog + "/ajuda").removeRecursively();
    stageAll();
    ASSERT_TRUE(InstallSet(stage, set, {"tavrino4"}, &error)) << error.toStdString();
    EXPECT_EQ(readAll(prog + "/tavrino4"), "novo");
    EXPECT_EQ(readAll(prog + "/update"), "novo update");
    EXPECT_EQ(readAll(prog + "/relatorios/folha.rtm"), "nova folha");
    EXPECT_EQ(QFileInfo(prog + "/tavrino4").permissions() & QFileDevice::ExeOwner, QFileDevice::ExeOwner);
    // An empty permission set: a file not named as executable gets no execute bit for its owner.
    EXPECT_EQ(QFileInfo(prog + "/ajuda").permissions() & QFileDevice::ExeOwner, QFileDevice::Permissions());
    EXPECT_EQ(readAll(prog + "/tavrino4.anterior"), "arquivo do usuario");
    // Hidden files are counted too, so nothing the install kept for undoing may remain.
    EXPECT_EQ(QDir(stage).entryList(QDir::Files | QDir::Hidden).size(), 0);
}

// A set of three files cut off after each of its renames (the process ends there, as in a power cut) is
// finished at the next start: the folder holds one whole release and no staging folder.
TEST(UpdaterInstall, CutOffSetIsFinishedAtTheNextStart)
{
    struct Case {
        // The hook reports 0 before the first rename. The blocked case with 4 exceeds the three
        // files of the set, so the renames that undo it are reported as well.
        int stopAfter;  // renames before the cut; -1: cut while the files were being staged
        bool blocked;   // after the first rename the third file can no longer go in: the set is undone
        // True when the set was fully staged and can still go in: the next start then completes
        // it. Otherwise the old files have to be there.
        bool expectNew;
    } cases[] = {{-1, false, false}, {0, false, true}, {1, false, true}, {2, false, true}, {3, false, true},
                 {1, true, false},   {2, true, false}, {3, true, false}, {4, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cut after " << c.stopAfter << (c.blocked ? ", blocked" : ""));
        QTemporaryDir dir;
        const QString prog = dir.filePath("prog/");
        writeFile(prog + "tavrino4", "velho");
        writeFile(prog + "update", "velho update");
        // The prefix is what lets the recovery recognise the folder as a staging folder.
        const QString stage = MakePrivateTempFolder(prog, StagingPrefix);
        ASSERT_FALSE(stage.isEmpty());
        writeFile(stage + "/tavrino4", "novo");
        writeFile(stage + "/update", "novo update");
        writeFile(stage + "/relatorios/folha.rtm", "nova folha");
        const QList<StagedFile> set = {{stage + "/tavrino4", prog + "tavrino4"},
                                       {stage + "/update", prog + "update"},
                                       {stage + "/relatorios/folha.rtm", prog + "relatorios/folha.rtm"}};
        // With -1 the install is never started: the folder holds staged files only, and the
        // recovery has to discard them.
        if (c.stopAfter >= 0) {
            // The cut happens in a child process that ends with _exit(). No destructor runs there,
            // so neither the temporary folder nor the half-done install is tidied up, much as when
            // the power fails.
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                SetInstallStepHook([&](int renames) {
                    // Puts a non-empty folder in the place of the third file while the install is
                    // running, after the set was already started.
                    if (c.blocked && renames == 1)
                        QDir().mkpath(prog + "relatorios/folha.rtm/ocupada");
                    if (renames == c.stopAfter)
                        ::_exit(0);
                });
                // If this returns, the cut never took place; the exit code 3 that follows makes
                // the parent's status check fail.
                InstallSet(stage, set, {"tavrino4"}, nullptr);
                ::_exit(3);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_EQ(WEXITSTATUS(status), 0) << "the set ran to its end";
            ASSERT_TRUE(QFileInfo::exists(stage));
        }
        // The count is 1 whether the interrupted set was completed or undone.
        EXPECT_EQ(RecoverInterruptedInstalls(prog), 1);
        EXPECT_EQ(readAll(prog + "tavrino4"), c.expectNew ? "novo" : "velho");
        EXPECT_EQ(readAll(prog + "update"), c.expectNew ? "novo update" : "velho update");
        // In the blocked cases a folder may remain at this path, so the other branch asks for a
        // plain file and not for mere existence.
        if (c.expectNew)
            EXPECT_EQ(readAll(prog + "relatorios/folha.rtm"), "nova folha");
        else
            EXPECT_FALSE(QFileInfo(prog + "relatorios/folha.rtm").isFile());
        // Neither hidden names, such as a staging folder, nor names with a tilde may be left in
        // the program folder.
        EXPECT_EQ(QDir(prog).entryList({".*", "*~*"}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList());
        EXPECT_EQ(RecoverInterruptedInstalls(prog), 0) << "nothing is left for a second start";
    }
}

// The folder's lock keeps a start from touching an install that is still running.
TEST(UpdaterInstall, RunningInstallIsLeftAlone)
{
    QTemporaryDir dir;
    const QString stage = MakePrivateTempFolder(dir.path(), StagingPrefix);
    writeFile(stage + "/tavrino4", "novo");
    {
        const FolderLock running(dir.path(), false);
        ASSERT_TRUE(running.held());
        // A second attempt fails at once instead of waiting, even within the same process.
        EXPECT_FALSE(FolderLock(dir.path(), false).held());
        // While the lock is held the recovery handles nothing, and the staged file stays for the
        // install that owns it.
        EXPECT_EQ(RecoverInterruptedInstalls(dir.path()), 0);
        EXPECT_TRUE(QFileInfo::exists(stage + "/tavrino4"));
    }
    // The lock ended with the block above. Nothing of this set had been installed, so the recovery
    // now removes the staging folder and counts it.
    EXPECT_EQ(RecoverInterruptedInstalls(dir.path()), 1);
    EXPECT_FALSE(QFileInfo::exists(stage));
}

TEST(UpdaterFolders, PrivateDownloadFolder)
{
    QTemporaryDir dir;
    const QString a = MakePrivateTempFolder(dir.path(), "atualizacao-");
    const QString b = MakePrivateTempFolder(dir.path(), "atualizacao-");
    ASSERT_FALSE(a.isEmpty());
    // The same prefix must still give two different folders, so two downloads never share one.
    EXPECT_NE(a, b);
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(a).constData(), &st), 0);
    // Only the owner may read, write or enter the folder. lstat() looks at the entry itself and
    // would not follow a link.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    RemoveFolder(a);
    EXPECT_FALSE(QFileInfo::exists(a));
}

TEST(UpdaterArchive, RefusesArchiveMissingAnExpectedFile)
{
    QTemporaryDir dir;
    const QString zip = dir.filePath("x.zip");
    ASSERT_TRUE(fixtures::writeZip(zip, {{"tavrino4", "x"}}));
    QString error;
    // The one entry present is valid and expected, so the refusal can only come from the absent
    // "ajuda", which the message has to name.
    EXPECT_FALSE(ExtractArchive(zip, {}, {"tavrino4", "ajuda"}, dir.path(), 1000, &error));
    EXPECT_TRUE(error.contains("falta o arquivo \"ajuda\"")) << error.toStdString();
}
