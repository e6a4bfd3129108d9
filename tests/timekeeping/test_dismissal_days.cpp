// A dismissal date set or cleared in the registers' dialog moves the employee's days of the open
// period at its save, through the time-keeping launcher: the days after a dismissal go (the main
// window's totals follow at once), the days an undone dismissal gives back come again, and an employee
// whose days another session holds keeps both his date and his days.
#include "JustBankSupport.h"
#include "LancadoresApontamento.h"
#include "TComandosApontamento.h"
#include "TWButtonsDialog.h"
#include "TWComboDate.h"
#include "TWLancadores.h"
#include "TWLogin.h"
#include "TfrmFuncionarioDemissao.h"

#include <QApplication>
#include <QPushButton>

using testui::Controle;

using namespace justbank;

namespace {

class DismissalDays : public Suite {
protected:
    void SetUp() override
    {
        Suite::SetUp();
        login.IsAdmin = true;
        sessao.LoginUsuario = &login;
        sessao.UsarLancadores = true;
        db().exec(QStringLiteral("UPDATE dbo.funcionarios SET func_dt_dem = NULL"));
        // Ana punches every workday up to Monday the 14th and none after
        QMap<QDate, QString> ausente;
        for (QDate d(2019, 1, 15); d <= QDate(2019, 1, 31); d = d.addDays(1))
            ausente[d] = QString();
        month(E1, ausente);
    }
    void TearDown() override
    {
        db().exec(QStringLiteral("UPDATE dbo.funcionarios SET func_dt_dem = NULL"));
        Suite::TearDown();
    }
    // Clicks Ok in the dialog with the date ("" = none).
    void demitir(const QString& data)
    {
        TfrmFuncionarioDemissao w(sessao);
        w.SetFuncionarios({E1}, QStringLiteral("Ana Teste"));
        Controle<TWComboDate>(w, "edData")->setText(data);
        w.buttons()->btOk()->click();
    }
    QString ultimoDia()
    {
        return db()
            .scalar(QStringLiteral("SELECT max(cal_data)::date::text FROM dbo.calculo WHERE cal_func = 1001"))
            .toString();
    }
    // The absences of the main window's totals for the employee.
    QString faltas() { return TComandosApontamento(sessao).ResumoResultados(E1).Faltas; }

    TWLogin login;
};

TEST_F(DismissalDays, DaysAfterTheDismissalGoAtItsSaveAndComeBackWhenItIsUndone)
{
    ASSERT_EQ(ultimoDia(), "2019-01-31");
    EXPECT_EQ(faltas(), "13");  // the workdays from the 15th to the 31st

    demitir(QStringLiteral("16/01/2019"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT func_dt_dem::date::text FROM dbo.funcionarios WHERE func_ind = 1001"))
                  .toString(),
              "2019-01-16");
    EXPECT_EQ(ultimoDia(), "2019-01-16");
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM dbo.aponta WHERE apo_func = 1001 AND apo_data > "
                                         "'2019-01-16'"))
                  .toInt(),
              0);
    // the dismissal day is a day of the contract: a workday without punches is an absence
    EXPECT_EQ(day(E1, QDate(2019, 1, 16)), "DESC=8:00 FALTA=8:00 ABONO=0:00 EXTRA=0:00");
    EXPECT_EQ(faltas(), "2");

    // undone: the days after the old date are built again
    demitir(QString());
    EXPECT_TRUE(db().scalar(QStringLiteral("SELECT func_dt_dem FROM dbo.funcionarios WHERE func_ind = 1001")).isNull());
    EXPECT_EQ(ultimoDia(), "2019-01-31");
    EXPECT_EQ(faltas(), "13");
}

TEST_F(DismissalDays, BusyDaysKeepTheDateAndTheDays)
{
    PgConnection holder;
    holder.open(dbParams());
    holder.exec(QStringLiteral("BEGIN; SELECT pg_advisory_xact_lock(9101, 1001)"));
    db().exec(QStringLiteral("SET lock_timeout = '300ms'"));
    testui::Messages msgs;
    demitir(QStringLiteral("16/01/2019"));
    ASSERT_EQ(msgs.texts.size(), 1);
    EXPECT_TRUE(msgs.texts[0].startsWith(QStringLiteral("Os dias de Ana Teste estão em uso por outra sessão")))
        << msgs.texts[0].toStdString();
    holder.exec(QStringLiteral("ROLLBACK"));
    db().exec(QStringLiteral("RESET lock_timeout"));
    EXPECT_TRUE(db().scalar(QStringLiteral("SELECT func_dt_dem FROM dbo.funcionarios WHERE func_ind = 1001")).isNull());
    EXPECT_EQ(ultimoDia(), "2019-01-31");
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    RegistrarLancadoresApontamento(Lancadores());
    return RUN_ALL_TESTS();
}
