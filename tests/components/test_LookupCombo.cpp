// The look-up combo filled from the database, outside values only as bound parameters.

#include "ControlsTestSupport.h"

#include "TWComboBox.h"
#include "TestDatabase.h"

#include <QApplication>

// Tests reach the server through the inherited db(). The temporary table has to be created and
// read on that one connection, because PostgreSQL shows it only to the session that made it.
class LookupCombo : public testdb::DbSuite {};

TEST_F(LookupCombo, FillsKeysTextsAndWorkFromSql)
{
    db().exec("CREATE TEMP TABLE cargos_teste (car_ind integer, car_nome varchar(40), car_nivel char(3))");
    db().exec(
        "INSERT INTO cargos_teste VALUES (1, 'Analista', 'A'), (2, 'D''Ávila & Filhos', 'B'), (3, 'Zelador', 'C')");
    TWComboBox cb;
    // Columns are taken by position: the first fills itemsValues(), the second items() and the
    // third itemsWork(), so the order of the SELECT list matters and the names do not.
    cb.fillFromSql(db(), "SELECT car_ind, car_nome, car_nivel FROM cargos_teste ORDER BY car_nome");
    EXPECT_EQ(cb.items(), QStringList({"Analista", QString::fromUtf8("D'Ávila & Filhos"), "Zelador"}));
    EXPECT_EQ(cb.itemsValues(), QStringList({"1", "2", "3"}));
    EXPECT_EQ(cb.itemsWork(), QStringList({"A", "B", "C"}));  // char(n) padding trimmed
    cb.setValue("2");
    EXPECT_EQ(cb.text(), QString::fromUtf8("D'Ávila & Filhos"));

    // A typed text reaches the server as a parameter, quotes and all.
    cb.fillFromSql(db(), "SELECT car_ind, car_nome FROM cargos_teste WHERE car_nome LIKE $1 ORDER BY car_ind",
                   {QString::fromUtf8("D'%")});
    EXPECT_EQ(cb.items(), QStringList({QString::fromUtf8("D'Ávila & Filhos")}));
    // This query has two columns, so the three work texts of the first fill must not linger.
    EXPECT_TRUE(cb.itemsWork().isEmpty());
    // No row has 99, and an empty result still clears the item left by the previous fill.
    cb.fillFromSql(db(), "SELECT car_ind, car_nome FROM cargos_teste WHERE car_ind = $1", {99});
    EXPECT_TRUE(cb.items().isEmpty());
}

int main(int argc, char** argv)
{
    // Qt needs the application object before the first widget is built.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
