// The payroll text file of the small company of fixture.sql: the golden file of a whole layout,
// the field rules one by one, and the export command (atomic file, run log, question).
#include "PayrollSupport.h"
#include "ExportacaoFolha.h"
#include "TestSessao.h"
#include "WDialogs.h"
#include "WErrors.h"
#include "WFiles.h"

#include <QCoreApplication>
#include <QTemporaryDir>

using namespace payroll;

namespace {

// Generates the whole department's January 2019 file into a temporary folder and compares it byte
// for byte with the expected file, so blanks, column positions and line ends count as much as the
// figures. The line count and the warnings are checked apart from the bytes because the file
// itself shows neither.
TEST_F(Payroll, GoldenFileOfTheDepartment)
{
    goldenMonth();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("folha.txt"));
    const TArquivoFolha r = GerarArquivoVariaveisFolha(db(), 1000, QDate(2019, 1, 1), QDate(2019, 1, 31), file);
    EXPECT_EQ(readAll(file), readAll(QStringLiteral(TK_PAYROLL_EXPECTED)));
    EXPECT_EQ(r.Linhas, 12);
    // the prize does not fit its field of 9: cut, and said so
    ASSERT_EQ(r.Avisos.size(), 1) << r.Avisos.join(u'\n').toStdString();
    // The value has 10 characters for a field of 9, so the leftmost "1" is dropped and the right
    // end stays in its columns. The file then carries a wrong but plausible amount, which is why
    // the warning must quote both texts.
    EXPECT_EQ(r.Avisos[0], QStringLiteral("Funcionário 123 (Ana Teste), evento 90: Valor \"1234567,89\" cortado para "
                                          "\"234567,89\" (tamanho 9)"));
}

// A field holding a control character is never written: Bruno's register with a line break leaves
// his lines out, each said with his name and the field; Ana's lines are written as before.
TEST_F(Payroll, ControlCharactersLeaveTheEmployeeOut)
{
    goldenMonth();
    // The doubled backslashes reach the SQL as an escape string, so the register really holds a
    // carriage return and a line feed. The warning checked below shows each of them as one blank,
    // hence the two blanks in "45  67".
    db().exec(QStringLiteral("UPDATE dbo.funcionarios SET func_reg = E'45\\r\\n67' WHERE func_ind = 1002"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("folha.txt"));
    const TArquivoFolha r = GerarArquivoVariaveisFolha(db(), 1000, QDate(2019, 1, 1), QDate(2019, 1, 31), file);
    const QByteArray bytes = readAll(file);
    QByteArray ana = readAll(QStringLiteral(TK_PAYROLL_EXPECTED));
    // The 17 is the length of the searched text: 2 for the line end before, 13 for Ana's absence
    // line, 2 for the line end after. The cut therefore keeps her last line complete with its own
    // line end.
    ana.truncate(ana.indexOf("\r\nFA03012019040\r\n") + 17);
    EXPECT_EQ(bytes, ana);
    // After splitting at the line feed, the first carriage return must be the last character of
    // each piece. A stray one inside a line, or a line without one, makes the sizes differ; the
    // empty piece after the final line end counts as 0.
    for (const QByteArray& l : bytes.split('\n'))
        EXPECT_EQ(l.size(), l.isEmpty() ? 0 : l.indexOf('\r') + 1) << l.toStdString();
    EXPECT_EQ(r.Linhas, 10);
    // The first warning is the one about the cut prize, so Bruno's begin at index 1. The size is
    // asserted first because the index would otherwise run past the list.
    ASSERT_GE(r.Avisos.size(), 2);
    EXPECT_EQ(r.Avisos[1],
              QStringLiteral("Funcionário 45  67 (Bruno Teste), evento 10: Registro com caractere de controle: "
                             "linha não gerada"));
}

TEST_F(Payroll, OneEmployeeGetsTheLinesOfTheDepartmentFile)
{
    goldenMonth();
    // Ana's lines of the department's file, her absence-date line included
    QStringList expected =
        QString::fromLatin1(readAll(QStringLiteral(TK_PAYROLL_EXPECTED))).split(QStringLiteral("\r\n"));
    // The first ten pieces are Ana's; the assertion on the last one stops the test if the expected
    // file changes and the slice no longer ends at her absence line.
    expected = expected.mid(0, 10);
    ASSERT_EQ(expected.last(), QStringLiteral("FA03012019040"));
    EXPECT_EQ(employee(E1).first, expected.join(u'|'));
}

TEST_F(Payroll, FieldRules)
{
    // only a typed 8:30 of event 90 for Ana
    db().exec(
        QStringLiteral("UPDATE dbo.funcionarios SET func_tabparam = 1001 WHERE func_ind = 1001;"
                       "INSERT INTO dbo.variaveis (var_func, var_evento, var_hora, var_mes, var_ano, var_lancadopor) "
                       "VALUES (1001, 2090, '8:30', 1, 2019, 1)"));
    // Start column 0 switches a field off. What remains is the event in columns 1 to 4 and the
    // hours in 5 to 9, giving "0090 8,50". Columns not named here, such as lva_horfordec, keep the
    // value already in the table, and a case that switches on another field gives its width too.
    const char* base =
        "UPDATE dbo.configvariaveis SET lva_iniemp = 0, lva_inireg = 0, lva_inivalor = 0, lva_iniinfovalor = 0, "
        "lva_inimov1 = 0, lva_inimov2 = 0, lva_inifixo1 = 0, lva_inifixo2 = 0, lva_semprepreencherzeros = 0, "
        "lva_inieve = 1, lva_tameve = 4, lva_alieve = 'D', lva_zereve = 1, "
        "lva_inihoras = 5, lva_tamhoras = 5, lva_alihoras = 'D', lva_zerhoras = 0, lva_fixo1cont = 'X'";
    // a line written without its figure says so
    static const char* kSemHoras = "Funcionário 123 (Ana Teste), evento 90: Horas \"8,50\" não escritas: a "
                                   "configuração não tem campo de horas nem de valor, a linha vai sem o número";
    // Each case is one change to the base layout, with the exact line and warning it must give; an
    // empty change tests the base itself. The same 8:30 appears as 8,50 in decimal hours, 510 in
    // minutes (8 * 60 + 30) and 830 with no separator.
    struct Case {
        const char* name;
        const char* change;
        const char* line;
        const char* warning;
    } cases[] = {
        {"event_right_with_zeros", "", "0090 8,50", ""},
        {"event_right_with_blanks", "lva_zereve = 0", "  90 8,50", ""},
        // a short left-aligned text keeps its field: the hours stay in their columns
        {"event_left_keeps_the_columns", "lva_alieve = 'E'", "90   8,50", ""},
        {"hours_in_minutes", "lva_horasemminutos = 1", "0090  510", ""},
        {"hours_with_empty_separator", "lva_horfordec = 0, lva_separadorhoras = NULL", "0090  830", ""},
        {"hours_with_separator", "lva_horfordec = 0, lva_separadorhoras = ':'", "0090 8:30", ""},
        {"hours_left_aligned", "lva_alihoras = 'E', lva_inifixo1 = 10, lva_tamfixo1 = 1", "00908,50 X", ""},
        {"hours_into_the_value_field",
         "lva_inihoras = 0, lva_inivalor = 5, lva_tamvalor = 6, lva_alivalor = 'D', lva_zervalor = 1", "0090008,50",
         ""},
        {"hours_cut_keep_the_right_end", "lva_tamhoras = 3", "0090,50",
         "Funcionário 123 (Ana Teste), evento 90: Horas \"8,50\" cortado para \",50\" (tamanho 3)"},
        {"field_past_the_line", "lva_inifixo1 = 201, lva_tamfixo1 = 1", "0090 8,50",
         "Funcionário 123 (Ana Teste), evento 90: Fixo 1 \"X\" não escrito: o campo começa na coluna 201, depois do "
         "fim da linha (200)"},
        {"field_across_the_end", "lva_inifixo1 = 199, lva_tamfixo1 = 5, lva_fixo1cont = 'ABCDE'", "0090 8,50~AB",
         "Funcionário 123 (Ana Teste), evento 90: Fixo 1 \"ABCDE\" cortado para \"AB\": a linha termina na coluna 200"},
        {"movement_year_and_month",
         "lva_inihoras = 0, lva_inimov1 = 5, lva_tammov1 = 6, lva_inimov2 = 11, lva_tammov2 = 6, "
         "lva_formatodatamov = 'aaaamm'",
         "0090201901201901", kSemHoras},
        {"movement_other_format", "lva_inihoras = 0, lva_inimov1 = 5, lva_tammov1 = 10, lva_formatodatamov = 'X'",
         "009001/01/2019", kSemHoras},
        {"kind_zero_padded", "lva_inihoras = 0, lva_iniinfovalor = 5, lva_taminfovalor = 3, lva_infovalhoras = 'H'",
         "009000H", kSemHoras},
        {"nothing_configured", "lva_inieve = 0, lva_inihoras = 0", "",
         "Funcionário 123 (Ana Teste), evento 90: linha vazia na configuração do grupo: não gerada"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The savepoint undoes the base and the change after each case, so no case sees the layout
        // of the one before. The checks inside the loop are EXPECT, so a mismatch still reaches
        // the rollback.
        db().exec(QStringLiteral("SAVEPOINT c"));
        db().exec(QString::fromUtf8(base));
        // An empty change is skipped because an UPDATE with nothing after SET is not valid SQL.
        if (*c.change)
            db().exec(QStringLiteral("UPDATE dbo.configvariaveis SET ") + QString::fromUtf8(c.change));
        const auto [lines, warnings] = employee(E1);
        // "~" stands for the blanks up to column 198
        EXPECT_EQ(lines, QString::fromUtf8(c.line).replace(u'~', QString(189, u' ')));
        EXPECT_EQ(warnings, QString::fromUtf8(c.warning));
        db().exec(QStringLiteral("ROLLBACK TO SAVEPOINT c"));
    }
}

// Tells two empty results apart: an employee with nothing to export is silent, while a group
// without a layout must say why no line came out.
TEST_F(Payroll, NoLayoutAndEmployeesWithoutVariables)
{
    goldenMonth();
    // Carla's parameter table posts nothing: no line, no warning
    EXPECT_EQ(employee(1003), std::make_pair(QString(), QString()));
    db().exec(QStringLiteral("DELETE FROM dbo.configvariaveis"));
    EXPECT_EQ(employee(E1), std::make_pair(QString(), QStringLiteral("O grupo não tem configuração de exportação de "
                                                                     "variáveis: nenhuma linha gerada.")));
}

TEST_F(Payroll, ExportCommandWritesOrKeepsTheOldFile)
{
    goldenMonth();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("folha.txt"));
    TTestSessao s;
    // The export shares the test's connection, so it sees the uncommitted fixture data and, later,
    // the renamed function.
    s.Conn = &db();
    s.Departamento = 1000;
    s.Ap1 = QDate(2019, 1, 1);
    s.Ap2 = QDate(2019, 1, 31);
    QStringList questions;
    // Answering false declines both questions, so the test goes on without opening the log or the
    // file.
    SetQuestionHandler([&](const QString& caption, const QString& q) {
        questions << caption + u':' + q;
        return false;
    });
    QStringList messages;
    SetMessageHook([&](QMessageBox::Icon, const QString& text, QMessageBox::StandardButtons) {
        messages << text;
        return QMessageBox::Ok;
    });

    ExportarVariaveisFolha(s, nullptr, [&](const QString&) { return file; });
    EXPECT_EQ(readAll(file), readAll(QStringLiteral(TK_PAYROLL_EXPECTED)));
    ASSERT_EQ(questions.size(), 2);
    EXPECT_TRUE(questions[0].startsWith(QStringLiteral("Log:1 aviso(s) na exportação"))) << questions[0].toStdString();
    EXPECT_EQ(questions[1], QStringLiteral("Aviso:O arquivo ") + QDir::toNativeSeparators(file) +
                                QStringLiteral(" foi gerado com sucesso.\r\rDeseja visualiza-lo?"));

    // a generation that fails leaves the earlier file whole and asks nothing
    questions.clear();
    db().exec(QStringLiteral("SAVEPOINT f"));
    db().exec(QStringLiteral(
        "ALTER FUNCTION dbo.rst_variaveis_texto(integer, integer, timestamp, timestamp) RENAME TO sem_texto"));
    EXPECT_THROW(ExportarVariaveisFolha(s, nullptr, [&](const QString&) { return file; }), WAbort);
    // PostgreSQL refuses further statements in a transaction after an error until it is rolled
    // back; going back to the savepoint clears that state and restores the function's name.
    db().exec(QStringLiteral("ROLLBACK TO SAVEPOINT f"));
    EXPECT_EQ(readAll(file), readAll(QStringLiteral(TK_PAYROLL_EXPECTED)));
    EXPECT_TRUE(questions.isEmpty());
    // The list is not cleared between the two exports, so a single message also proves that the
    // successful one showed none.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Erro na geração do arquivo ") + QDir::toNativeSeparators(file)))
        << messages[0].toStdString();
    // Both handlers capture local lists by reference, so they are removed before those lists go
    // out of scope.
    SetQuestionHandler({});
    SetMessageHook({});
}

}  // namespace
