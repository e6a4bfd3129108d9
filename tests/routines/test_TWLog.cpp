/*
 * Runs the log class against real files in a temporary directory, with its clock, its opener and
 * its yes/no question replaced by lambdas. The fixture builds each log with those lambdas tied to
 * its own members, so a test moves time, chooses the user's reply and reads back what was asked or
 * opened through plain variables. Lines are added first and reach the disk when the log is saved
 * or destroyed, and the tests then look at the file's text, name or mode. The cache folder is
 * redirected too, so the default log folder also falls inside the temporary directory.
 */
#include "QtPrinters.h"
#include "TWLog.h"
#include "WErrors.h"
#include "WFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

#include <sys/stat.h>

namespace {
class LogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        savedCache = qgetenv("XDG_CACHE_HOME");
        qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.path() + "/cache"));
    }
    void TearDown() override { qputenv("XDG_CACHE_HOME", savedCache); }

    // The lambdas capture the fixture and read its members at each call, so changing now or answer
    // after this returns affects the log already built. The log must not outlive the fixture.
    std::unique_ptr<TWLog> makeLog(const QString& folder)
    {
        auto log = std::make_unique<TWLog>();
        log->setDirectory(folder);
        log->setClock([this] { return now; });
        log->setOpener([this](const QString& p) {
            opened << p;
            return true;
        });
        log->setQuestion([this](const QString& caption, const QString& q) {
            questions << caption + ": " + q;
            return answer;
        });
        return log;
    }
    static QStringList fileLines(const QString& path)
    {
        QFile f(path);
        // The marker line makes a missing file differ from an empty one when the lists are
        // compared.
        if (!f.open(QIODevice::ReadOnly))
            return {"<sem arquivo>"};
        // Text ending in a newline splits into one extra empty item: "a\nb\n" gives a, b and an
        // empty string. Just that one is dropped, so a blank line written at the end of a log
        // would still show.
        QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }
    // Neither level exists when a test starts, so the log has to create both, and a missing folder
    // proves that nothing was written.
    QString logs() const { return dir.path() + "/logs/sub"; }

    QTemporaryDir dir;
    QByteArray savedCache;
    QDateTime now{QDate(2019, 2, 7), QTime(14, 35, 12)};
    QStringList opened;
    QStringList questions;
    bool answer = false;
};

// Follows one log across a minute change, repeated headings and the switch that drops the hour.
// The underline is as long as the title: ten dashes for the first section, three for the last.
TEST_F(LogTest, FileNameAndLineForms)
{
    auto log = makeLog(logs());
    log->SetSection("Importação");
    log->Add("primeiro");
    now = now.addSecs(70);
    log->Add(QString::fromUtf8("com \"aspas\" e ação"));
    log->SetSection("Importação");  // same title: no second heading
    // Without the hour the line is written bare, with neither the time nor the quotes around the
    // text.
    log->setIncludeHour(false);
    log->Add("sem hora");
    log->SetSection("");  // empty title: never written
    log->Add("depois");
    log->SetSection("Fim");
    log->SetSection("Fim");
    log->Add("x");
    // The name comes from the first message at 14:35 and stays, though the clock has since moved
    // 70 seconds on to 14:36.
    EXPECT_EQ(log->FileName(), logs() + "/LOG2019-02-07 1435.txt");
    // Headings are not counted: seven Add and SetSection texts reach the file, but five of them
    // are messages.
    EXPECT_EQ(log->MessageCount(), 5);
    log->Save();
    EXPECT_EQ(fileLines(logs() + "/LOG2019-02-07 1435.txt"),
              QStringList({"Importação", "----------", "", "14:35  \"primeiro\"",
                           QString::fromUtf8("14:36  \"com \"aspas\" e ação\""), "sem hora", "depois", "Fim", "---", "",
                           "x"}));
    EXPECT_FALSE(log->HasPendingLines());
}

TEST_F(LogTest, SameMinuteContinuesTheFile)
{
    {
        auto log = makeLog(logs());
        log->Add("run 1");
        log->Save();
    }
    now = now.addSecs(30);  // 14:35:42, same minute
    {
        auto log = makeLog(logs());
        // Setting this prefix gives the same name as the default, so both runs meet in one file
        // and the second must append.
        log->setPrefixoFile("LOG");
        log->Add("run 2");
    }  // destruction saves
    EXPECT_EQ(fileLines(logs() + "/LOG2019-02-07 1435.txt"), QStringList({"14:35  \"run 1\"", "14:35  \"run 2\""}));
    now = now.addSecs(60);
    {
        auto log = makeLog(logs());
        log->setPrefixoFile("AFDT");
        log->Add("run 3");
        log->Save();
        EXPECT_EQ(log->FileName(), logs() + "/AFDT2019-02-07 1436.txt");
        // After Save the next Add starts a new file (a new minute here).
        now = now.addSecs(60);
        log->Add("run 4");
        EXPECT_EQ(log->FileName(), logs() + "/AFDT2019-02-07 1437.txt");
        // The count starts again with the new file, so it is 1 and not 2.
        EXPECT_EQ(log->MessageCount(), 1);
    }
    EXPECT_EQ(fileLines(logs() + "/AFDT2019-02-07 1436.txt"), QStringList({"14:36  \"run 3\""}));
    EXPECT_EQ(fileLines(logs() + "/AFDT2019-02-07 1437.txt"), QStringList({"14:37  \"run 4\""}));
}

TEST_F(LogTest, Show)
{
    auto log = makeLog(logs());
    log->Show("Ver o log?");  // no message: nothing asked, nothing opened, no file
    log->Show();
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(logs()));

    log->Add("a");
    answer = false;
    log->Show("Ver o log?");
    EXPECT_EQ(questions, QStringList{"Log: Ver o log?"});
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(log->HasPendingLines()) << "No keeps the lines unsaved";
    EXPECT_FALSE(QFileInfo::exists(log->FileName()));

    answer = true;
    log->Show("Ver o log?");
    EXPECT_EQ(opened, QStringList{log->FileName()});
    EXPECT_TRUE(QFileInfo::exists(log->FileName()));
    EXPECT_FALSE(log->HasPendingLines());

    log->Show();  // no question: save (nothing pending) and open
    EXPECT_EQ(opened.size(), 2);
}

// A heading alone is not a message. Both the explicit Save and the destructor have run before the
// check, and neither may create even the folder.
TEST_F(LogTest, NoMessageNoFile)
{
    {
        auto log = makeLog(logs());
        log->SetSection("Nada");
        log->Save();
    }
    EXPECT_FALSE(QFileInfo::exists(logs()));
}

TEST_F(LogTest, EmptyDirectoryUsesPrivateTemp)
{
    auto log = makeLog(QString());
    log->Add("x");
    EXPECT_EQ(log->Directory(), GetTempFolder());
    EXPECT_EQ(log->FileName(), GetTempFolder() + "LOG2019-02-07 1435.txt");
    // The two checks above compare with GetTempFolder itself; this one ties the result to the
    // redirected cache folder.
    EXPECT_TRUE(log->FileName().startsWith(dir.path() + "/cache/"));
    log->Save();
    EXPECT_TRUE(QFileInfo::exists(log->FileName()));
}

TEST_F(LogTest, FolderAndFileAreTheUsersAlone)
{
    const auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const auto ownerDir = owner | QFileDevice::ExeOwner;
    // Qt reports the current user's own access in separate User flags beside the Owner ones. They
    // are masked out so that the comparison sees owner, group and others alone.
    auto mode = [](const QString& path) {
        return QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    };
    // A folder made by the log, and one that already existed open to everyone.
    const QString open = dir.path() + "/aberta";
    ASSERT_TRUE(QDir().mkpath(open));
    QFile::setPermissions(open, ownerDir | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                    QFileDevice::ExeOther);
    for (const QString& folder : {logs(), open}) {
        SCOPED_TRACE(folder.toStdString());
        auto log = makeLog(folder);
        log->Add("Funcionário 123");
        log->Save();
        EXPECT_EQ(mode(folder), ownerDir);
        EXPECT_EQ(mode(log->FileName()), owner);
    }
    EXPECT_EQ(mode(dir.path() + "/logs"), ownerDir) << "every folder made on the way";
}

// A log saved into a shared folder (sticky and open to all, as the system's temporary folder is) leaves
// the folder's mode alone: tightening it would lock every other user and service out of it.
TEST_F(LogTest, ASharedFolderKeepsItsMode)
{
    const QString shared = dir.path() + "/compartilhada";
    ASSERT_TRUE(QDir().mkpath(shared));
    // Called directly because Qt's permission flags have no sticky bit.
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    auto log = makeLog(shared);
    log->Add("Funcionário 123");
    log->Save();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(shared).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 01777u);
    // The folder stays open to everyone here, so privacy rests on the mode of the file itself.
    EXPECT_EQ(QFile::permissions(log->FileName()) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
}

TEST_F(LogTest, SaveErrorsReachTheCaller)
{
    // A plain file stands where a parent folder would be needed, so the folder cannot be made,
    // even by root, whom a read-only folder would not stop.
    QFile blocker(dir.path() + "/arquivo");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto log = makeLog(dir.path() + "/arquivo/logs");
    log->Add("x");
    EXPECT_THROW(log->Save(), WError);
    log.reset();  // destruction does not throw
}
}  // namespace
