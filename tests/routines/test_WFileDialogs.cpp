#include "QtPrinters.h"
#include "WErrors.h"
#include "WFileDialogs.h"
#include "WFiles.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

namespace {
// Runs f on the first modal window of type T once it is shown.
template <typename T, typename F> void whenShown(F f)
{
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, f] {
        if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            f(w);
        }
    });
    timer->start(20);
}

int argc = 1;
char arg0[] = "routines_dialogs";
char* argv[] = {arg0, nullptr};

class DialogsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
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
        EXPECT_EQ(d->nameFilters(), QStringList({"Arquivos de Backup (*.bak *.BAK)", "Todos os Arquivos (*)"}));
        EXPECT_EQ(d->selectedNameFilter(), "Arquivos de Backup (*.bak *.BAK)");
        d->reject();
    });
    QString file;
    EXPECT_FALSE(
        OpenFileDialog(dir.path(), "Abrir backup", "bak", file, "Arquivos de Backup|*.bak|Todos os Arquivos|*.*"));
    EXPECT_TRUE(file.isEmpty());

    whenShown<QFileDialog>([&](QFileDialog* d) {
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
        static_cast<QDialog*>(d)->accept();
    });
    QString folder = dir.path();
    ASSERT_TRUE(BrowseForFolder(nullptr, folder));
    EXPECT_EQ(folder, dir.path() + "/");
}

TEST_F(DialogsTest, MissingPictureRaises)
{
    QLabel label;
    EXPECT_THROW(LoadResourceJpeg("LOGIN_JPG_INEXISTENTE", &label), WError);
    QStringList list{"x"};
    EXPECT_NO_THROW(LoadResourceStrings("LOGIN_JPG_INEXISTENTE", list));  // the string list does not raise
    EXPECT_EQ(list, QStringList{"x"});
}
}  // namespace
