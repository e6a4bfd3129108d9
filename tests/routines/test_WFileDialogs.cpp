/*
 * Drives the real modal dialogs without a user. Before each call that blocks, a timer is armed; it
 * fires inside the dialog's own event loop, checks what is shown and closes the window, which lets
 * the blocked call return its result. One application object serves the whole process, and the GUI
 * routines are installed before the first test. The longest test also redirects the home and
 * settings folders, to follow where dialogs open and what is remembered.
 */
#include "QtPrinters.h"
#include "TWRegistry.h"
#include "WErrors.h"
#include "WFileDialogs.h"
#include "WFiles.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

namespace {
// Runs f on the first modal window of type T once it is shown.
template <typename T, typename F> void whenShown(F f)
{
    // Must be armed before the blocking call, since nothing after that call runs until the window
    // closes. It looks every 20 ms until the active modal window is a T, so f has to close that
    // window itself.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, f] {
        if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget())) {
            // Stopped before f runs, so that f cannot be entered again if it lets events through.
            timer->stop();
            timer->deleteLater();
            f(w);
        }
    });
    timer->start(20);
}

// QApplication takes argc by reference and needs it and argv for as long as it lives, so they are
// not locals of the setup function.
int argc = 1;
char arg0[] = "routines_dialogs";
char* argv[] = {arg0, nullptr};

class DialogsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // A process can hold just one application object, so an existing one is kept.
        if (!QApplication::instance())
            new QApplication(argc, argv);
        InstallGuiRoutines();
    }
};

TEST_F(DialogsTest, QuestionBoxAnswers)
{
    for (bool yes : {true, false}) {
        whenShown<QMessageBox>([yes](QMessageBox* box) {
            EXPECT_EQ(box->windowTitle(), "Log");
            EXPECT_EQ(box->text(), "Abrir?");
            EXPECT_EQ(box->icon(), QMessageBox::Question);
            box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
        });
        EXPECT_EQ(AskYesNo("Log", "Abrir?"), yes);
    }
}

TEST_F(DialogsTest, OpenFileDialog)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    whenShown<QFileDialog>([&](QFileDialog* d) {
        EXPECT_EQ(d->windowTitle(), "Abrir backup");
        // Each pattern is doubled in capitals because file names are case-sensitive here, and *.*
        // becomes * so that names without a dot are listed too.
        EXPECT_EQ(d->nameFilters(), QStringList({"Arquivos de Backup (*.bak *.BAK)", "Todos os Arquivos (*)"}));
        EXPECT_EQ(d->selectedNameFilter(), "Arquivos de Backup (*.bak *.BAK)");
        d->reject();
    });
    QString file;
    EXPECT_FALSE(
        OpenFileDialog(dir.path(), "Abrir backup", "bak", file, "Arquivos de Backup|*.bak|Todos os Arquivos|*.*"));
    EXPECT_TRUE(file.isEmpty());

    whenShown<QFileDialog>([&](QFileDialog* d) {
        // With no filter given, the first entry is built from the extension.
        EXPECT_EQ(d->nameFilters(), QStringList({"Arquivos *.xls (*.xls *.XLS)", "Todos os Arquivos (*)"}));
        d->reject();
    });
    EXPECT_FALSE(OpenFileDialog(dir.path(), "Planilha", "xls", file));
}

TEST_F(DialogsTest, BrowseForFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    whenShown<QFileDialog>([&](QFileDialog* d) {
        EXPECT_EQ(d->windowTitle(), "Selecione a Pasta");
        // QFileDialog redeclares accept as protected. Through the base class it can be called, and
        // as it is virtual the file dialog's own version still runs.
        static_cast<QDialog*>(d)->accept();
    });
    QString folder = dir.path();
    ASSERT_TRUE(BrowseForFolder(nullptr, folder));
    EXPECT_EQ(folder, dir.path() + "/");
}

// A dialog asked for no folder (or one that is gone) opens in the user's documents, not in the folder
// the program was started from; then in the last folder a dialog was closed on, this run and the next.
TEST_F(DialogsTest, FileDialogsStartInTheDocumentsThenInTheLastFolderUsed)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath("config")));
    ASSERT_TRUE(QDir(home.path()).mkpath("Documents"));
    ASSERT_TRUE(QDir(home.path()).mkpath("Planilhas de ponto"));
    const QString documentos = home.filePath("Documents"), planilhas = home.filePath("Planilhas de ponto");
    // The file has to exist, or the dialog would not accept its name later on.
    QFile(planilhas + "/ponto.xlsx").open(QIODevice::WriteOnly);
    const QString trabalho = QDir::currentPath();
    QDir::setCurrent(QCoreApplication::applicationDirPath());  // started from the program's folder

    // Asks for a folder, notes where the dialog really opened and cancels it.
    auto pasta = [](const QString& wanted) {
        QString opened;
        whenShown<QFileDialog>([&](QFileDialog* d) {
            opened = d->directory().absolutePath();
            d->reject();
        });
        QString file;
        OpenFileDialog(wanted, "Anexar Arquivo", "", file);
        return opened;
    };
    EXPECT_EQ(pasta(QString()), documentos);
    EXPECT_EQ(pasta(home.filePath("removida")), home.path());  // a folder gone: the one it was in
    // The dialog before this one was cancelled in the home folder, yet the documents folder is
    // expected again, so cancelling must not count as use.
    EXPECT_EQ(pasta("relativa"), documentos);                  // never read against the working folder
    EXPECT_EQ(pasta(planilhas), planilhas);                    // the one asked for

    // a file chosen: its folder is where the next dialogs open, the folder pickers too
    whenShown<QFileDialog>([&](QFileDialog* d) {
        d->setDirectory(planilhas);
        // Finds the name field inside Qt's own dialog by its object name, which a native system
        // dialog would not have.
        d->findChild<QLineEdit*>("fileNameEdit")->setText("ponto.xlsx");  // as typed
        static_cast<QDialog*>(d)->accept();
    });
    QString file;
    ASSERT_TRUE(OpenFileDialog(QString(), "Selecione o Arquivo", "xlsx", file));
    EXPECT_EQ(file, planilhas + "/ponto.xlsx");
    EXPECT_EQ(pasta(QString()), planilhas);
    EXPECT_EQ(FileDialogFolder(), planilhas);
    QString opened;
    whenShown<QFileDialog>([&](QFileDialog* d) {
        opened = d->directory().absolutePath();
        d->reject();
    });
    QString folder;
    EXPECT_FALSE(BrowseForFolder(nullptr, folder));
    EXPECT_EQ(opened, planilhas);
    // The value in the settings file is what carries the folder over to the next run.
    EXPECT_EQ(TWRegistry(HorvaneRegistryRoot).ReadValue("Opcoes", "Ultima pasta de arquivos"), planilhas);

    // The working folder and the environment belong to the process, so later tests would inherit
    // them.
    QDir::setCurrent(trabalho);
    qputenv("HOME", oldHome);
    qputenv("XDG_CONFIG_HOME", oldConfig);
}

TEST_F(DialogsTest, MissingPictureRaises)
{
    QLabel label;
    // A missing picture is an error for the caller, while a missing string list leaves the list as
    // it was.
    EXPECT_THROW(LoadResourceJpeg("LOGIN_JPG_INEXISTENTE", &label), WError);
    QStringList list{"x"};
    EXPECT_NO_THROW(LoadResourceStrings("LOGIN_JPG_INEXISTENTE", list));  // the string list does not raise
    EXPECT_EQ(list, QStringList{"x"});
}
}  // namespace
