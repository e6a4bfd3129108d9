// The register look-ups of a group, given the group itself: each lists only that group's rows, in
// its order, with the key as the value.
#include "Cadastros.h"
#include "TWComboBox.h"
#include "TestDatabase.h"
#include "WErrors.h"

#include <QApplication>

#include <functional>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

class RegisterLookups : public testdb::DbSuite {
protected:
    void SetUp() override
    {
        DbSuite::SetUp();
        // The suite's database outlives each test: the rows go in once.
        db().exec(QStringLiteral("INSERT INTO dbo.grupos (gru_ind, gru_descricao) VALUES (7001, 'Um'), (7002, 'Dois') "
                                 "ON CONFLICT DO NOTHING"));
        const QVariantList g{grupo, outro};
        db().exec(QStringLiteral(
                      "INSERT INTO dbo.eventos (eve_ind, eve_grupo, eve_cod, eve_descricao) VALUES "
                      "(301, $1, 90, 'ATRASOS'), (302, $1, 5, 'PREMIO '), (303, $1, 20, 'DSR'), (304, $2, 1, 'OUTRO') "
                      "ON CONFLICT DO NOTHING"),
                  g);
        db().exec(
            QStringLiteral("INSERT INTO dbo.cargos (car_ind, car_grupo, car_descricao) VALUES "
                           "(401, $1, 'Zelador'), (402, $1, 'Analista'), (403, $2, 'Outro') ON CONFLICT DO NOTHING"),
            g);
        db().exec(QStringLiteral("INSERT INTO dbo.faixas (fai_ind, fai_grupo, fai_descricao) VALUES "
                                 "(501, $1, 'Normal'), (502, $2, 'Outra') ON CONFLICT DO NOTHING"),
                  g);
    }
    const int grupo = 7001, outro = 7002;
};

TEST_F(RegisterLookups, CombosListTheGroupsRowsByKey)
{
    struct Case {
        const char* name;
        std::function<void(PgConnection&, int, TWComboBox*)> fill;
        QStringList items, values;
    };
    const Case cases[] = {
        {"events by description",
         [](PgConnection& c, int g, TWComboBox* b) { CarregarComboEventos(c, g, b); },
         {"090   ATRASOS", "020   DSR", "005   PREMIO"},
         {"301", "303", "302"}},
        {"events by code, typing form",
         [](PgConnection& c, int g, TWComboBox* b) {
             CarregarComboEventos(c, g, b, QStringLiteral(" - "), TOrdemEventos::Codigo);
         },
         {"005 - PREMIO", "020 - DSR", "090 - ATRASOS"},
         {"302", "303", "301"}},
        {"job titles",
         [](PgConnection& c, int g, TWComboBox* b) { CarregarComboCargos(c, g, b); },
         {"Analista", "Zelador"},
         {"402", "401"}},
        {"overtime bands",
         [](PgConnection& c, int g, TWComboBox* b) { CarregarComboFaixas(c, g, b); },
         {"Normal"},
         {"501"}},
    };
    for (const Case& c : cases) {
        TWComboBox combo;
        combo.setItems({QStringLiteral("velho")});
        c.fill(db(), grupo, &combo);
        EXPECT_EQ(combo.items(), c.items) << c.name;
        EXPECT_EQ(combo.itemsValues(), c.values) << c.name;
    }
    EXPECT_EQ(DescricaoEvento(db(), 303), "DSR");
    EXPECT_EQ(DescricaoEvento(db(), 999), "");
}

TEST_F(RegisterLookups, ConfigOfTheGroupGiven)
{
    db().exec(QStringLiteral("DELETE FROM dbo.config WHERE cfg_grupo IN ($1, $2)"), {grupo, outro});
    db().exec(QStringLiteral("INSERT INTO dbo.config (cfg_grupo, cfg_terminal_executavel_path, cfg_espelho_tipo) "
                             "VALUES ($1, '/opt/t ', 2)"),
              {outro});
    EXPECT_EQ(ReadConfigValue(db(), grupo, QStringLiteral("CFG_ESPELHO_TIPO")), "");
    EXPECT_EQ(GetTerminalProgramPath(db(), grupo), "");
    EXPECT_EQ(ReadConfigValue(db(), outro, QStringLiteral("CFG_ESPELHO_TIPO")), "2");
    EXPECT_EQ(ReadConfigValue(db(), outro, QStringLiteral("cfg_terminal_executavel_path")), "/opt/t");
    EXPECT_EQ(GetTerminalProgramPath(db(), outro), "/opt/t ");
    EXPECT_THROW(ReadConfigValue(db(), outro, QStringLiteral("cfg_ind FROM dbo.usuarios --")), WError);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
