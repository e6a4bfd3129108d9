// The import from the previous version's database, read from a PostgreSQL copy of its tables
// (tests/shell/data/versao_anterior.sql): every table lands with its value rules, a refused row is
// logged while the rest commits, the identities go on after the imported keys, balances give one
// entry; a database with punches is refused; the SQL Server reader fails quickly and clearly
// when no server answers.
#include "ConnectionSettings.h"
#include "FonteVersaoAnterior.h"
#include "ImportacaoHorvane3.h"
#include "TWLogin.h"
#include "TWRegistry.h"
#include "TestDatabase.h"
#include "TestSessao.h"
#include "TfrmImportacaoHorvane3.h"
#include "TfrmVisualizarTexto.h"
#include "WindowTestSupport.h"
#include "WErrors.h"
#include "WFiles.h"
#include "TListCombo.h"
#include "TWComboDate.h"

#include <QApplication>
#include <QCheckBox>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QUrl>
#include <QPlainTextEdit>
#include <QPushButton>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using testui::Controle;

using testdb::DbSuite;
using testui::Messages;
using testui::SettingsFolder;

namespace {

// The function-local static is shared by the suite hooks and the tests. It is empty until
// SetUpTestSuite fills it, so nothing may read it earlier.
QString& fonteNome()
{
    static QString n;
    return n;
}

// Two databases are in play: db() is the destination, emptied before each test, and fonteNome()
// names the source, built once for the suite. A test that changes the source must put it back,
// because the later tests read the same rows.
class PreviousVersion : public DbSuite {
protected:
    static void SetUpTestSuite()
    {
        DbSuite::SetUpTestSuite();
        fonteNome() = testdb::uniqueName(QStringLiteral("fonte"));
        // template0 is PostgreSQL's untouched template, so the source holds what the fixture
        // script creates and nothing added locally to template1.
        const PgConnectionParams p = testdb::createDatabase(fonteNome(), QStringLiteral("template0"));
        QFile f(QStringLiteral(TK_FIXTURE));
        // ASSERT_TRUE leaves only this function, so with an unreadable script the source database
        // exists but stays empty.
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << TK_FIXTURE;
        PgConnection c;
        c.open(p);
        c.exec(QString::fromUtf8(f.readAll()));
    }
    static void TearDownTestSuite()
    {
        // Teardown undoes the setup in reverse: the source goes first, then whatever the base
        // class built.
        testdb::dropDatabase(fonteNome());
        DbSuite::TearDownTestSuite();
    }
    void SetUp() override
    {
        DbSuite::SetUp();
        // Zero stands for "no group yet", as min over an empty table is NULL. Taking the lowest
        // key also keeps the choice stable when a test adds another group.
        grupo = db().scalar("SELECT coalesce(min(gru_ind), 0) FROM dbo.grupos").toInt();
        if (grupo == 0)
            grupo =
                db().scalar("INSERT INTO dbo.grupos (gru_descricao) VALUES ('Escritório Contábil') RETURNING gru_ind")
                    .toInt();
        // The session only points at the connection and registry of this fixture, and each window
        // gets that session, so windows must not outlive the test.
        sessao.Conn = &db();
        sessao.Registry = &reg;
        sessao.Grupo = grupo;
        // Punches and hour-bank entries go before the registers. DELETE does not rewind identity
        // counters, so keys handed out in a test depend on what the import sets, not on a fresh
        // start.
        db().exec(
            "DELETE FROM dbo.marcacoes; DELETE FROM dbo.bcohoras; DELETE FROM dbo.empresas; DELETE FROM dbo.cargos; "
            "DELETE FROM dbo.expedientes; DELETE FROM dbo.escalas; DELETE FROM dbo.eventos");
    }
    // The window pointed at the stand-in database.
    std::unique_ptr<TfrmImportacaoHorvane3> janela()
    {
        auto w = std::make_unique<TfrmImportacaoHorvane3>(sessao, logs.path());
        const PgConnectionParams p = testdb::adminParams(fonteNome());
        // The window creates its reader through this factory. A test may assign another one after
        // janela() returns, as long as it does so before the connection is made.
        w->NovaFonte = [] { return NovaFontePostgres(); };
        // The path is recorded instead of opened, and true reports success, so no viewer appears
        // during the tests. The lambda keeps a pointer to the fixture.
        w->OnAbrirLog = [this](const QString& f) {
            abertos << f;
            return true;
        };
        Controle<QLineEdit>(w, "edServidor")->setText(p.host + ":" + QString::number(p.port));
        Controle<QLineEdit>(w, "edLogin")->setText(p.user);
        Controle<QLineEdit>(w, "edSenha")->setText(p.password);
        // The name is typed into the combo instead of being picked, so the list of databases need
        // not be loaded first.
        Controle<TListCombo>(w, "edDatabase")->setEditText(fonteNome());
        return w;
    }
    // A log that cannot be opened reads as an empty text, which makes the contains() checks of the
    // callers fail instead of stopping the test here.
    QString logText(const QString& arquivo)
    {
        QFile f(arquivo);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Runs a query that yields one value and returns it as UTF-8 std::string, so it compares with
    // the accented literals and prints readably on failure. Queries over several rows fold them
    // with string_agg and need an ORDER BY to be repeatable.
    std::string um(const QString& sql, const QVariantList& params = {})
    {
        return db().scalar(sql, params).toString().toStdString();
    }

    // Members are built in declaration order and destroyed in reverse: the settings folder must be
    // in place before reg is constructed and must still exist when reg goes away.
    SettingsFolder folder;
    TWRegistry reg{HorvaneRegistryRoot};
    // QTemporaryDir removes the folder with its logs at the end of each test, so a log has to be
    // read before then.
    QTemporaryDir logs;
    TTestSessao sessao;
    // Paths handed to OnAbrirLog; an empty list means the window never tried to open a log.
    QStringList abertos;
    int grupo = 0;
};

}  // namespace

// These rules are plain functions, so the test uses no fixture and needs no database.
TEST(PreviousVersionRules, HourTextsAndDepartmentCodes)
{
    struct Hora {
        QString texto;
        qint64 minutos;
        bool ok;
    };
    // The sign covers the minutes even when the hour is zero: "-0:45" is -45. A text without a
    // colon counts as 0 and is still accepted. Only two digits of the minutes count, so "1:234" is
    // 60 + 23 = 83. An empty hour is zero, while letters are refused.
    for (const Hora& h : QList<Hora>{{"2:30", 150, true},
                                     {"-0:45", -45, true},
                                     {" 10:05 ", 605, true},
                                     {"7", 0, true},
                                     {"", 0, true},
                                     {"1:234", 83, true},
                                     {":30", 30, true},
                                     {"a:10", 0, false}}) {
        // Starting at true lets the "a:10" case show that the function itself clears the flag.
        bool ok = true;
        EXPECT_EQ(MinutosHoraAnterior(h.texto, &ok), h.minutos) << h.texto.toStdString();
        EXPECT_EQ(ok, h.ok) << h.texto.toStdString();
    }
    // Hours do not wrap at 24 and are not padded, while minutes take two digits: 6005 = 100 * 60 +
    // 5 gives "100:05". The sign goes in front of the whole text, so -61 is "-1:01".
    EXPECT_EQ(HoraDeMinutosAnterior(0), "0:00");
    EXPECT_EQ(HoraDeMinutosAnterior(61), "1:01");
    EXPECT_EQ(HoraDeMinutosAnterior(-61), "-1:01");
    EXPECT_EQ(HoraDeMinutosAnterior(6005), "100:05");
    // Each part between dots is padded to three digits. With true as second argument the code is
    // also placed under the root 001, so "1.1" becomes 001.001.001.
    EXPECT_EQ(CodigoDepartamentoHorvane3("1.2", false), "001.002");
    EXPECT_EQ(CodigoDepartamentoHorvane3("1", true), "001.001");
    EXPECT_EQ(CodigoDepartamentoHorvane3("1.1", true), "001.001.001");
    EXPECT_EQ(CodigoDepartamentoHorvane3("12.345", false), "012.345");
    // Names reach the source's SELECT only as plain identifiers.
    EXPECT_EQ(TFonteVersaoAnterior::TextoSelect("Func", {"FUNC_INC", "FUNC_NOME"}),
              "SELECT FUNC_INC, FUNC_NOME FROM Func");
    // Anything beyond a bare identifier throws instead of being quoted, for the table here and for
    // a column in the next check.
    EXPECT_THROW(TFonteVersaoAnterior::TextoSelect("Func; DROP TABLE x", {"FUNC_INC"}), WError);
    EXPECT_THROW(TFonteVersaoAnterior::TextoSelect("Func", {"1) FROM x --"}), WError);
}

TEST_F(PreviousVersion, EveryTableLandsWithItsRulesAndARefusedRowIsLogged)
{
    // Registers of this database, in this and another group, are replaced.
    const int outro = db().scalar("INSERT INTO dbo.grupos (gru_descricao) VALUES ('Outro') RETURNING gru_ind").toInt();
    // This row belongs to the other group, so its absence from the department list below shows
    // that the deletion is not limited to the session's group.
    db().exec("INSERT INTO dbo.empresas (emp_grupo, emp_cod, emp_nome) VALUES ($1, '900', 'Antiga')", {outro});
    db().exec("INSERT INTO dbo.cargos (car_grupo, car_descricao) VALUES ($1, 'Antigo')", {grupo});

    auto w = janela();
    Messages m;
    m.answers = {QMessageBox::Yes, QMessageBox::No};  // confirm; do not open the log
    // The call returns true even though rows are refused. It returns false when the question is
    // declined or punches exist, as another test below checks.
    ASSERT_TRUE(w->btImportarClick());
    ASSERT_EQ(m.texts.size(), 2) << m.texts.join(" | ").toStdString();
    EXPECT_TRUE(m.texts[0].contains(fonteNome()) && m.texts[0].contains("APAGADOS") &&
                m.texts[0].contains("todos os grupos"))
        << m.texts[0].toStdString();
    // Refused rows turn the closing message into this question; a run without refusals ends with
    // "Importação Finalizada" instead.
    EXPECT_EQ(m.texts[1], "Ocorreram erros na importação.\n\nAbrir o arquivo de log?");
    // The second answer was No, so the log handler must not have been called.
    EXPECT_TRUE(abertos.isEmpty());

    // Departments: a root for the codes without a dot, the rest padded under it.
    EXPECT_EQ(um("SELECT string_agg(emp_ind || '=' || rtrim(emp_cod) || ' ' || rtrim(emp_nome) || ' ' || (emp_grupo = "
                 "$1), ', ' "
                 "ORDER BY emp_ind) FROM dbo.empresas",
                 {grupo}),
              "1=001.001 Matriz true, 2=001.001.001 Produção true, 3=001.001.002 Escritório true, 10000=001 Minha "
              "Empresa true");
    // The source keys are kept, and the "Antigo" inserted above is gone.
    EXPECT_EQ(um("SELECT string_agg(car_ind || '=' || rtrim(car_descricao), ', ' ORDER BY car_ind) FROM dbo.cargos"),
              "1=Operador, 2=Auxiliar administrativo");
    EXPECT_EQ(
        um("SELECT int_ind || ' ' || int_cod || ' ' || rtrim(int_descricao) || ' ' || to_char(int_hora1, 'HH24:MI') || "
           "'-' || "
           "to_char(int_hora4, 'HH24:MI') || ' ' || int_minatr1 || ' ' || int_calcextra || int_calcextrafer || ' ' || "
           "(int_faixa11 IS NULL) FROM dbo.expedientes"),
        "5 1 Comercial 08:00-17:00 0:10 10 true");
    // The first day holds 5, the key of the expediente checked above and not its int_cod 1. The
    // second holds the day code -1, and the third is NULL because the cycle has two days.
    EXPECT_EQ(
        um("SELECT esc_ind || ' ' || esc_descricao || ' ' || esc_ndias || ' ' || esc_dia1 || ' ' || esc_dia2 || ' ' || "
           "(esc_dia3 IS NULL) || ' ' || esc_sobreporfer FROM dbo.escalas"),
        "3 12x36 2 5 -1 true 1");

    // Employees: 0 skipped, 22 refused (no such department) and logged, the others with their rules.
    EXPECT_EQ(
        um("SELECT string_agg(func_ind || ' ' || rtrim(func_nome) || ' dep=' || func_empresa || ' esc=' || "
           "coalesce(func_escala::text, '-') "
           "|| ' cargo=' || coalesce(func_cargo::text, '-') || ' dem=' || coalesce(func_dt_dem::date::text, '-') || ' "
           "dsr=' || "
           "to_char(func_valordsr, 'YYYY-MM-DD HH24:MI') || ' ' || func_recextra || func_descdsr || func_bcohoras || "
           "func_avulso || ' pis=' || coalesce(rtrim(func_pis), '-'), '; ' ORDER BY func_ind) FROM dbo.funcionarios"),
        "20 Ana Souza dep=2 esc=3 cargo=1 dem=- dsr=1900-01-01 07:20 1010 pis=12345678900; "
        "21 Bruno Lima dep=3 esc=- cargo=- dem=2023-05-31 dsr=1900-01-01 07:20 0100 pis=-");
    // Badges keep their own keys, 7 and 8. The end date of badge 8 is the same day as the
    // dismissal of employee 21, and the active employee's badge has none.
    EXPECT_EQ(um("SELECT string_agg(cra_ind || ' ' || cra_func || ' ' || cra_numero || ' ' || "
                 "coalesce(cra_datafinal::date::text, '-'), ', ' "
                 "ORDER BY cra_ind) FROM dbo.crachas"),
              "7 20 1234 -, 8 21 5678 2023-05-31");
    EXPECT_EQ(um("SELECT string_agg(eve_ind || ' ' || eve_cod || ' ' || eve_descricao || ' ' || (eve_grupo = $1), ', "
                 "') FROM dbo.eventos",
                 {grupo}),
              "4 100 Falta justificada true");
    // The assignment to schedule 9, which did not come over, is gone; the day code stays.
    EXPECT_EQ(um("SELECT string_agg(hr_func || ':' || hr_horario, ', ' ORDER BY hr_func, hr_tipo) FROM dbo.hora"),
              "20:5, 21:-1");
    // Only employee 20 has a personal record here; the one of employee 21 is refused for its PIS,
    // although the employee himself was imported.
    EXPECT_EQ(um("SELECT string_agg(reg_func || ' ' || rtrim(reg_cpf_numero) || ' ' || coalesce(reg_salario::text, "
                 "'-') || ' ' || "
                 "coalesce(reg_nasc_data::date::text, '-') || ' ' || coalesce(reg_obs, '-'), '; ' ORDER BY reg_func) "
                 "FROM dbo.registro"),
              "20 123.456.789-09 2500.5000 1990-04-15 Registro da Ana");
    EXPECT_EQ(um("SELECT alt_func || ' ' || alt_data::date || ' ' || alt_cargo || ' ' || alt_salario || ' ' || "
                 "alt_contribuicaosindical || ' ' "
                 "|| alt_obs FROM dbo.alteracoes"),
              "20 2022-01-01 1 2750.2500 35.1000 Reajuste");
    EXPECT_EQ(um("SELECT fer_func || ' ' || fer_data1::date || ' ' || fer_data2::date || ' ' || fer_descricao_sistema "
                 "|| ' ' || "
                 "fer_descricao_espelho || ' ' || fer_tipo || ' ' || fer_obs FROM dbo.ferias"),
              "20 2023-01-02 2023-01-31 FÉRIAS FÉRIAS C Férias de janeiro");
    // The leave points at event key 4, not at the event's code 100, so it depends on the events
    // keeping their keys.
    EXPECT_EQ(um("SELECT afa_func || ' ' || afa_evento || ' ' || afa_descricao_espelho || ' ' || afa_descricao_sistema "
                 "FROM dbo.afastamentos"),
              "21 4 ATESTADO ATESTADO");

    // The log holds the refused employee and the department whose key is the root's; nothing else was refused
    const QString log = logText(w->ArquivoLog);
    EXPECT_TRUE(log.contains("Funcionarios") && log.contains("Empresas")) << log.toStdString();
    EXPECT_TRUE(log.contains("Carla Dias")) << log.toStdString();
    EXPECT_TRUE(log.contains("Filial")) << log.toStdString();
    // ... and the personal record whose PIS has a wrong check digit, naming the row and the column
    EXPECT_TRUE(log.contains("Registro (linha com REG_FUNC = 21), coluna REG_PIS_NUMERO: O Pis \"10987654321\" não é "
                             "válido: o dígito verificador não confere. A linha não foi importada."))
        << log.toStdString();
    // Three rows are reported but only two statements appear: the record with the wrong PIS is
    // described by row and column, without an INSERT text.
    EXPECT_EQ(log.count("INSERT INTO"), 2) << log.toStdString();

    // The next ordinary insert of every table whose keys were kept gets a fresh key.
    EXPECT_EQ(
        db().scalar(
                "INSERT INTO dbo.empresas (emp_grupo, emp_cod, emp_nome) VALUES ($1, '002', 'Nova') RETURNING emp_ind",
                {grupo})
            .toInt(),
        10001);
    // The imported keys are 1 and 2, so the counter has to continue at 3. A counter left behind
    // them would make ordinary inserts collide with imported rows.
    EXPECT_EQ(
        db().scalar("INSERT INTO dbo.cargos (car_grupo, car_descricao) VALUES ($1, 'Novo') RETURNING car_ind", {grupo})
            .toInt(),
        3);
    // Key 22 is free because the source row that carried it was refused; the counter follows the
    // highest key that landed, 21.
    EXPECT_EQ(
        db().scalar(
                "INSERT INTO dbo.funcionarios (func_empresa, func_nome, func_dt_adm) VALUES (1, 'Nova', '2024-01-01') "
                "RETURNING func_ind")
            .toInt(),
        22);
    EXPECT_EQ(db().scalar("INSERT INTO dbo.crachas (cra_func, cra_numero, cra_datainicial) VALUES (20, 99, "
                          "'2024-01-01') RETURNING cra_ind")
                  .toInt(),
              9);
    EXPECT_EQ(db().scalar("INSERT INTO dbo.eventos (eve_grupo, eve_cod, eve_descricao) VALUES ($1, 101, 'Novo') "
                          "RETURNING eve_ind",
                          {grupo})
                  .toInt(),
              5);
    EXPECT_EQ(db().scalar("INSERT INTO dbo.escalas (esc_grupo, esc_descricao, esc_inicio, esc_ndias, esc_sobreporfer) "
                          "VALUES ($1, 'Nova', '2024-01-01', 7, 1) RETURNING esc_ind",
                          {grupo})
                  .toInt(),
              4);
    // Asking the sequence directly avoids filling in the columns of an expediente. The imported
    // key is 5, so the next value must be 6.
    const int expediente = db().scalar("SELECT nextval(pg_get_serial_sequence('dbo.expedientes', 'int_ind'))").toInt();
    EXPECT_EQ(expediente, 6);
}

TEST_F(PreviousVersion, ControlCharactersInTextsRefuseTheirRowAndNameIt)
{
    // A register typed with Alt+Enter in the old program, a tab in a job title; a note may keep its line break.
    PgConnection fonte;
    fonte.open(testdb::adminParams(fonteNome()));
    // Each CASE writes the changed text to one row and gives the others back their own value.
    // chr(10) is a line feed, chr(9) a tab, and chr(13) with chr(10) a Windows line break.
    const QString alterar = QStringLiteral(
        "UPDATE Func SET FUNC_REG = CASE FUNC_INC WHEN 21 THEN '0002' || chr(10) || '99' ELSE FUNC_REG END;"
        "UPDATE Cargos SET CAR_DESC = CASE CAR_INC WHEN 2 THEN 'Auxiliar' || chr(9) || 'administrativo' ELSE CAR_DESC "
        "END;"
        "UPDATE Registro SET REG_OBS = CASE REG_FUNC WHEN 20 THEN 'Registro' || chr(13) || chr(10) || 'da Ana' ELSE "
        "REG_OBS END");
    fonte.exec(alterar);
    auto w = janela();
    Messages m;
    m.answers = {QMessageBox::Yes, QMessageBox::No};
    // The result is only stored here and asserted after the source has been restored. A failing
    // ASSERT returns at once and would leave the altered rows to the following tests.
    const bool importou = w->btImportarClick();
    fonte.exec(QStringLiteral("UPDATE Func SET FUNC_REG = '0002' WHERE FUNC_INC = 21;"
                              "UPDATE Cargos SET CAR_DESC = 'Auxiliar administrativo' WHERE CAR_INC = 2;"
                              "UPDATE Registro SET REG_OBS = 'Registro da Ana' WHERE REG_FUNC = 20"));
    ASSERT_TRUE(importou);
    // value(1) gives an empty text when there is no second message, so the check fails cleanly
    // instead of reading past the list.
    EXPECT_EQ(m.texts.value(1), "Ocorreram erros na importação.\n\nAbrir o arquivo de log?");
    const QString log = logText(w->ArquivoLog);
    for (const char* linha :
         {"Func (linha com FUNC_INC = 21), coluna FUNC_REG: o texto traz uma quebra de linha, tabulação ou outro "
          "caractere de controle",
          "Cargos (linha com CAR_INC = 2), coluna CAR_DESC: o texto traz uma quebra de linha"})
        EXPECT_TRUE(log.contains(QString::fromUtf8(linha))) << linha << "\n" << log.toStdString();
    // Nothing with a control character was stored; the rest came over, the note with its line break.
    EXPECT_EQ(um("SELECT string_agg(func_ind || '=' || rtrim(func_reg), ', ' ORDER BY func_ind) FROM dbo.funcionarios"),
              "20=0001");
    // The whole row is refused, not stripped of its tab, so job title 2 is missing altogether.
    EXPECT_EQ(um("SELECT string_agg(rtrim(car_descricao), ', ' ORDER BY car_ind) FROM dbo.cargos"), "Operador");
    // Free notes follow another rule than names and titles: the line break is stored exactly as it
    // was, both characters included.
    EXPECT_EQ(um("SELECT reg_obs FROM dbo.registro WHERE reg_func = 20"), "Registro\r\nda Ana");
    EXPECT_EQ(
        db().scalar("SELECT count(*) FROM dbo.funcionarios WHERE func_reg ~ '[[:cntrl:]]' OR func_nome ~ '[[:cntrl:]]'")
            .toInt(),
        0);
}

// A first import brings in employees 20 and 21, who must exist before entries can be attached to
// them. The second run then imports the balances alone, over entries put in between.
TEST_F(PreviousVersion, BalanceGivesOneEntryAndAZeroBalanceKeepsTheEntries)
{
    {
        auto w = janela();
        Messages m;
        m.answers = {QMessageBox::Yes, QMessageBox::No};
        ASSERT_TRUE(w->btImportarClick());
    }
    // Employee 20 holds 3:00 + 1:00 = 4:00 and employee 21 holds 2:00 - 0:30 = 1:30, so neither
    // outcome below can be mistaken for a sum of the old entries.
    db().exec("INSERT INTO dbo.bcohoras (bco_func, bco_data, bco_valor, bco_status, bco_descricao) VALUES "
              "(20, '2024-01-05', '3:00', 0, 'Antigo'), (20, '2024-02-05', '1:00', 0, 'Antigo'), "
              "(21, '2024-01-05', '2:00', 0, 'Mantido'), (21, '2024-02-05', '-0:30', 0, 'Mantido')");
    auto w = janela();
    Controle<QCheckBox>(w, "cbImportarCadastros")->setChecked(false);
    Controle<QCheckBox>(w, "cbImportarBcoHoras")->setChecked(true);
    // The chosen date becomes the date of the balance entry, 2024-06-30 in the result below.
    Controle<TWComboDate>(w, "edBancoDataSaldo")->setDate(QDate(2024, 6, 30));
    Messages m;
    ASSERT_TRUE(w->btImportarClick());
    // Without the registers there is no deletion question, so the closing message is the only one
    // and no answers are prepared.
    ASSERT_EQ(m.texts, QStringList{"Importação Finalizada"});
    EXPECT_EQ(m.icons.value(0), QMessageBox::Information);
    // The balance replaces both entries of employee 20 with a single 1:45, while both entries of
    // employee 21 stay as they were.
    EXPECT_EQ(um("SELECT string_agg(bco_func || ' ' || bco_data::date || ' ' || rtrim(bco_valor) || ' ' || bco_status "
                 "|| ' ' || bco_descricao, "
                 "'; ' ORDER BY bco_func, bco_data) FROM dbo.bcohoras"),
              "20 2024-06-30 1:45 0 Saldo Importado; 21 2024-01-05 2:00 0 Mantido; 21 2024-02-05 -0:30 0 Mantido");
    EXPECT_EQ(db().scalar("SELECT count(*) FROM dbo.funcionarios").toInt(), 2);  // registers untouched
    // Server, database and login are kept for the next time; the password nowhere.
    const QString senha = Controle<QLineEdit>(w, "edSenha")->text();
    // An empty password would be found in any file, which would make the search below meaningless.
    ASSERT_FALSE(senha.isEmpty());
    EXPECT_EQ(reg.ReadValue("Opcoes", "Importacao Horvane 3 Database", QString(), true), fonteNome());
    EXPECT_EQ(reg.ReadValue("Opcoes", "Importacao Horvane 3 Login", QString(), true),
              Controle<QLineEdit>(w, "edLogin")->text());
    EXPECT_EQ(reg.ReadValue("Opcoes", "Importacao Horvane 3 Servidor", QString(), true),
              Controle<QLineEdit>(w, "edServidor")->text());
    // The raw bytes of every file under the settings folder are searched, so the password would be
    // noticed under whatever key or file it was written.
    QDirIterator arquivos(QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")), QDir::Files,
                          QDirIterator::Subdirectories);
    // Counts the files read; without it the loop would pass just as well on an empty folder.
    int lidos = 0;
    while (arquivos.hasNext()) {
        QFile f(arquivos.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_FALSE(f.readAll().contains(senha.toUtf8())) << f.fileName().toStdString();
        ++lidos;
    }
    EXPECT_GT(lidos, 0);
    // Built directly instead of through janela(), which would fill in the fields itself and hide
    // whether they came from the settings.
    TfrmImportacaoHorvane3 reaberta(sessao, logs.path());
    EXPECT_EQ(Controle<QLineEdit>(reaberta, "edServidor")->text(), Controle<QLineEdit>(w, "edServidor")->text());
    EXPECT_EQ(Controle<TListCombo>(reaberta, "edDatabase")->currentText(), fonteNome());
    EXPECT_TRUE(Controle<QLineEdit>(reaberta, "edSenha")->text().isEmpty());
}

TEST_F(PreviousVersion, DatabaseWithPunchesOrDeclinedQuestionKeepsEverything)
{
    const int depto =
        db().scalar(
                "INSERT INTO dbo.empresas (emp_grupo, emp_cod, emp_nome) VALUES ($1, '500', 'Loja') RETURNING emp_ind",
                {grupo})
            .toInt();
    const int func = db().scalar("INSERT INTO dbo.funcionarios (func_empresa, func_nome, func_dt_adm) VALUES ($1, "
                                 "'Daniel', '2024-01-01') "
                                 "RETURNING func_ind",
                                 {depto})
                         .toInt();
    {
        auto w = janela();
        // No is the answer to the question here, so the import stops before anything is deleted
        // and the employee is still there.
        Messages m(QMessageBox::No);
        EXPECT_FALSE(w->btImportarClick());
        ASSERT_EQ(m.texts.size(), 1);
        EXPECT_TRUE(m.texts[0].contains("APAGADOS"));
        EXPECT_EQ(db().scalar("SELECT count(*) FROM dbo.funcionarios").toInt(), 1);
    }
    // One punch is enough to block the import.
    db().exec("INSERT INTO dbo.marcacoes (mrc_grupo, mrc_func, mrc_datahora) VALUES ($1, $2, '2024-03-01 08:00')",
              {grupo, func});
    auto w = janela();
    Messages m;
    EXPECT_FALSE(w->btImportarClick());
    // The refusal comes in place of the confirmation question: the single message is the critical
    // one, and the user is never asked to agree to a deletion.
    ASSERT_EQ(m.texts.size(), 1);
    EXPECT_EQ(m.icons.value(0), QMessageBox::Critical);
    EXPECT_TRUE(m.texts[0].contains("marcacoes", Qt::CaseInsensitive) && m.texts[0].contains("banco de dados novo"))
        << m.texts[0].toStdString();
    EXPECT_EQ(um("SELECT string_agg(rtrim(func_nome), ',') FROM dbo.funcionarios"), "Daniel");
    EXPECT_EQ(db().scalar("SELECT count(*) FROM dbo.marcacoes").toInt(), 1);
}

TEST_F(PreviousVersion, UnreachableSourceGivesAClearMessageQuickly)
{
    // A loopback port nobody listens on.
    int porta = 0;
    {
        const int s = socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(s, 0);
        // The port stays 0, so bind lets the system choose a free one and getsockname tells which.
        // The socket never listens and is closed again, so a connection to that port is refused.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // getsockname also writes the address length back into n, which is why it is a variable
        // and not a constant.
        socklen_t n = sizeof a;
        ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&a), n), 0);
        ASSERT_EQ(getsockname(s, reinterpret_cast<sockaddr*>(&a), &n), 0);
        porta = ntohs(a.sin_port);
        close(s);
    }

    // Both readers go through the same checks, so their connection errors must start with the same
    // words. Each case holds a factory, and the reader is created inside the try block.
    struct Caso {
        const char* nome;
        std::function<std::unique_ptr<TFonteVersaoAnterior>()> nova;
        QString servidor;
    };
    const PgConnectionParams p = testdb::adminParams(fonteNome());
    const QList<Caso> casos{
        {"sql server", [] { return NovaFonteSqlServer(); }, QStringLiteral("127.0.0.1:%1").arg(porta)},
        {"postgres", [] { return NovaFontePostgres(); }, QStringLiteral("127.0.0.1:%1").arg(porta)},
    };
    for (const Caso& c : casos) {
        TConexaoAnterior con;
        con.servidor = c.servidor;
        con.login = "sa";
        con.senha = "segredo-nao-mostrado";
        con.banco = "Horvane3";
        // The short login limit keeps a hanging driver within the 5000 ms allowed below.
        con.tempoLimiteLogin = 2;
        QElapsedTimer t;
        t.start();
        try {
            c.nova()->Conectar(con);
            // Reached only when Conectar does not throw, which would leave the catch block and its
            // checks unused.
            ADD_FAILURE() << c.nome << ": connected";
        } catch (const WError& e) {
            EXPECT_TRUE(e.message().startsWith("Não foi possível conectar ao servidor 127.0.0.1:"))
                << e.message().toStdString();
            // The message may be shown on screen or copied, so no part of the password may appear
            // in it.
            EXPECT_FALSE(e.message().contains("segredo")) << c.nome;
        }
        EXPECT_LT(t.elapsed(), 5000) << c.nome;
    }

    // The window shows its message and changes nothing.
    auto w = janela();
    // Replaces the PostgreSQL factory set by janela(), so the window goes through the SQL Server
    // reader.
    w->NovaFonte = [] { return NovaFonteSqlServer(); };
    Controle<QLineEdit>(w, "edServidor")->setText(QStringLiteral("127.0.0.1:%1").arg(porta));
    Messages m;
    // A real click also covers the connection between the button and its handler, which a direct
    // call to btImportarClick would bypass.
    Controle<QPushButton>(w, "btImportar")->click();
    ASSERT_EQ(m.texts.size(), 1);
    EXPECT_TRUE(m.texts[0].startsWith("Ocorreu um erro na conexão com o banco de dados")) << m.texts[0].toStdString();
    // A failed connection keeps the database list closed.
    Controle<TListCombo>(w, "edDatabase")->showPopup();
    // Opening the list tries to connect again and reports its own failure, hence a second message
    // after the one from the button.
    EXPECT_EQ(m.texts.size(), 2);
    EXPECT_EQ(Controle<TListCombo>(w, "edDatabase")->count(), 0);
}

TEST_F(PreviousVersion, APostgresSourceIsReachedUnderTheProgramsTlsSettings)
{
    // The cluster over TCP under a name its certificate does not hold ("127.0.2" is 127.0.0.2): a server
    // of the network, checked against the CA file of the program's settings.
    const QString tcpPort = qEnvironmentVariable("TAVRINO_TEST_PGTCPPORT");
    const QString ca = qEnvironmentVariable("TAVRINO_TEST_PGSSLROOTCERT");
    // Missing variables fail the test instead of skipping it, so a run without the TLS listener
    // cannot pass unnoticed.
    ASSERT_FALSE(tcpPort.isEmpty() || ca.isEmpty()) << "no TLS listener of the test cluster (scripts/test.sh)";
    const QString servidor = "127.0.2:" + tcpPort;
    const PgConnectionParams p = testdb::adminParams(fonteNome());
    SaveConnectionSettings(reg, p.host + ":" + QString::number(p.port), p.database, p.password, p.user);
    // The TLS settings are saved for the program's own server, and no mode is chosen. The address
    // typed in the window is a different one, so this entry does not relax the check of its name.
    SaveConnectionTls(reg, "", ca, p.host + ":" + QString::number(p.port));
    auto w = janela();
    Controle<QLineEdit>(w, "edServidor")->setText(servidor);
    {
        Messages m;
        Controle<TListCombo>(w, "edDatabase")->showPopup();
        ASSERT_EQ(m.texts.size(), 1);
        EXPECT_TRUE(m.texts[0].startsWith("Ocorreu um erro na conexão com o banco de dados"))
            << m.texts[0].toStdString();
        // The complaint is about the name, not about an unknown issuer, which shows that the CA
        // file from the settings was used.
        EXPECT_TRUE(m.texts[0].contains(QString::fromUtf8("não vale para o nome \"127.0.2\"")))
            << "the CA file was taken and the name checked: " << m.texts[0].toStdString();
        EXPECT_EQ(Controle<TListCombo>(w, "edDatabase")->count(), 0);
    }
    // a mode chosen for that very server holds for it
    SaveConnectionTls(reg, "verify-ca", ca, servidor);
    Messages m;
    Controle<TListCombo>(w, "edDatabase")->showPopup();
    EXPECT_TRUE(m.texts.isEmpty()) << m.texts.join('|').toStdString();
    // findText returns -1 when the name is absent, so anything above it means the source database
    // was listed.
    EXPECT_GT(Controle<TListCombo>(w, "edDatabase")->findText(fonteNome()), -1);
    Controle<TListCombo>(w, "edDatabase")->hidePopup();
}

TEST_F(PreviousVersion, LogOpensInTheProgramsViewerWhenTheDesktopHasNone)
{
    // Returning false imitates a desktop with no program for the file, which makes the opening
    // fall through to the viewer installed next.
    SetOpenUrlHandler([](const QUrl&) { return false; });
    InstallTextViewer();
    auto w = janela();
    // Clears the recorder set by janela(); with it in place the window would hand over the path
    // and never reach the viewer.
    w->OnAbrirLog = {};
    Messages m;
    m.answers = {QMessageBox::Yes, QMessageBox::Yes};  // confirm; open the log
    ASSERT_TRUE(w->btImportarClick());
    TfrmVisualizarTexto* shown = nullptr;
    // The test is given no pointer to the viewer, so it is looked for among the visible top-level
    // windows by its type.
    for (QWidget* t : QApplication::topLevelWidgets())
        if (auto* v = qobject_cast<TfrmVisualizarTexto*>(t); v && v->isVisible())
            shown = v;
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->Arquivo(), QFileInfo(w->ArquivoLog).absoluteFilePath());
    EXPECT_TRUE(Controle<QPlainTextEdit>(shown, "mmTexto")->toPlainText().contains("Carla Dias"));
    shown->close();
    // Deferred deletions normally wait for the event loop, which is not running here. Sending them
    // by hand lets a viewer that deletes itself on close go away before the test ends.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Both handlers are set for the whole program and not for one window, so they are cleared to
    // keep them out of later tests.
    SetTextViewerHandler({});
    SetOpenUrlHandler({});
}

int main(int argc, char** argv)
{
    // Qt needs the application object before any widget is created, hence a main of its own. It
    // outlives all tests because RUN_ALL_TESTS returns before app is destroyed.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
