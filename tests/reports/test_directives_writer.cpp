// The directive writer over a table of cases: one directive, then the options of a report written
// into its text and read back.
#include "EscritaDiretivas.h"

#include <gtest/gtest.h>

// GoogleTest finds this by argument-dependent lookup, which searches QString's own namespace, the
// global one. Inside the unnamed namespace below it would not be found that way, and failures
// would not show the text readably.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

TEST(ReportDirectivesWriter, WritesOneDirective)
{
    // esperado is the whole text, so a change to the SQL or to another directive fails too. A
    // replaced line takes its line break with it, which is why "\n" comes back as "\r\n". A final
    // line without a break is not replaced: the new directive goes in front of it. In a value # is
    // dropped and a line break becomes one blank, so "Horas #1\r\nDELETE" is written as "Horas 1
    // DELETE".
    struct {
        const char* nome;
        const char* texto;
        const char* chave;
        const char* valor;
        const char* esperado;
    } casos[] = {
        {"absent: at the start", "SELECT 1", "TITULO#", "Horas", "--TITULO#Horas#\r\nSELECT 1"},
        {"present: replaced where it stands", "--LARGURA#1#\r\n--TITULO#Velho#\r\nSELECT 1", "TITULO#", "Novo",
         "--LARGURA#1#\r\n--TITULO#Novo#\r\nSELECT 1"},
        {"only the first one", "--TITULO#A#\r\n--TITULO#B#\r\nSELECT 1", "TITULO#", "C",
         "--TITULO#C#\r\n--TITULO#B#\r\nSELECT 1"},
        {"empty value removes", "--TITULO#Velho#\r\nSELECT 1", "TITULO#", "", "SELECT 1"},
        {"empty value, absent key", "SELECT 1", "TITULO#", "", "SELECT 1"},
        {"line feed only", "--TITULO#Velho#\nSELECT 1", "TITULO#", "Novo", "--TITULO#Novo#\r\nSELECT 1"},
        {"last line without a line break stays", "SELECT 1\r\n--TITULO#Velho#", "TITULO#", "Novo",
         "SELECT 1\r\n--TITULO#Novo#\r\n--TITULO#Velho#"},
        {"last line without a line break is not removed", "SELECT 1\r\n--TITULO#Velho#", "TITULO#", "",
         "SELECT 1\r\n--TITULO#Velho#"},
        {"the subtitle is no title line", "--SUBTITULO#Janeiro#\r\nSELECT 1", "TITULO#", "Horas",
         "--TITULO#Horas#\r\n--SUBTITULO#Janeiro#\r\nSELECT 1"},
        {"after SQL on the same line", "SELECT 1 --TITULO#Velho#\r\nFROM t", "TITULO#", "Novo",
         "SELECT 1 --TITULO#Novo#\r\nFROM t"},
        {"a # and line breaks cannot end the directive", "SELECT 1", "TITULO#", "Horas #1\r\nDELETE",
         "--TITULO#Horas 1 DELETE#\r\nSELECT 1"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(GravarDiretiva(QString::fromUtf8(c.texto), QString::fromUtf8(c.chave), QString::fromUtf8(c.valor)),
                  QString::fromUtf8(c.esperado))
            << c.nome;
}

TEST(ReportDirectivesWriter, ReadsTheNewValueAfterADuplicate)
{
    // The old title has no line break and stays, so the text now holds two titles. Reading takes
    // the first one, so the new line has to stand before the old.
    const QString t = GravarDiretiva(QStringLiteral("SELECT 1\r\n--TITULO#Velho#"), QStringLiteral("TITULO#"),
                                     QStringLiteral("Novo"));
    EXPECT_EQ(LerDiretiva(t, QStringLiteral("TITULO#")), QStringLiteral("Novo"));
}

TEST(ReportDirectivesWriter, ReadsTheTitleOfItsOwnKey)
{
    // Unlike LerDiretiva, this lookup does not accept the tail of SUBTITULO#, so a text with just
    // a subtitle has no title. A blank between the dashes and the key is allowed.
    struct {
        const char* texto;
        const char* titulo;
    } casos[] = {
        {"--TITULO#Horas#\r\n--SUBTITULO#Janeiro#", "Horas"},
        {"--SUBTITULO#Janeiro#\r\n--TITULO#Horas#", "Horas"},
        {"--SUBTITULO#Janeiro#\r\nSELECT 1", ""},
        {"-- TITULO#Horas#", "Horas"},
        {"--TITULO#sem fim", ""},
        {"SELECT 1", ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(LerTituloProprio(QString::fromUtf8(c.texto)), QString::fromUtf8(c.titulo)) << c.texto;
}

// totais comes before quebra, and two swapped bools would compile unnoticed. Subtitulo and Selecao
// are left unset, which lets the cases below show that the writer keeps those two lines as they
// are.
TDiretivasRelatorio opcoes(const char* titulo, const char* larguras, const char* alinhamentos, const char* orientacao,
                           int grupo, bool totais, bool quebra)
{
    TDiretivasRelatorio o;
    o.Titulo = QString::fromUtf8(titulo);
    o.Larguras = QString::fromUtf8(larguras);
    o.Alinhamentos = QString::fromUtf8(alinhamentos);
    o.Orientacao = QString::fromUtf8(orientacao);
    o.ColunaGrupo = grupo;
    o.GrupoTotais = totais;
    o.GrupoQuebra = quebra;
    return o;
}

TEST(ReportDirectivesWriter, WritesTheOptions)
{
    const QString sql = QStringLiteral("SELECT d.emp_nome, f.fun_nome FROM dbo.funcionarios f");
    // An absent key is put at the very start, so the order of writing ends up reversed: the title
    // is written first and stands last. Group -1 removes the three group keys even when totais and
    // quebra are true. With a group set, a false flag is written as 0 and not removed. Empty
    // strings and an orientation other than "paisagem" remove their line. A text with neither
    // SELECT nor EXEC comes back untouched.
    struct {
        const char* nome;
        QString texto;
        TDiretivasRelatorio o;
        QString esperado;
    } casos[] = {
        {"every option: new lines at the top, the last written topmost", sql,
         opcoes("Horas", "0,200,60", "-,L,R", "paisagem", 0, true, false),
         "--GRUPOQUEBRA#0#\r\n--GRUPONREGISTROS#1#\r\n--COLUNAGRUPO#0#\r\n--ORIENTACAO#paisagem#\r\n"
         "--ALINHAMENTO#-,L,R#\r\n--LARGURA#0,200,60#\r\n--TITULO#Horas#\r\n" +
             sql},
        {"portrait and no group write nothing", sql, opcoes("", "", "", "retrato", -1, true, true), sql},
        {"only exactly paisagem is landscape", "--ORIENTACAO#paisagem#\r\n" + sql,
         opcoes("", "", "", "Paisagem", -1, false, false), sql},
        {"lines in place are replaced where they stand, empty ones removed",
         "--TITULO#Velho#\r\n--LARGURA#10,20#\r\n--COLUNAGRUPO#1#\r\n--GRUPONREGISTROS#1#\r\n--GRUPOQUEBRA#1#\r\n" +
             sql,
         opcoes("Novo", "", "", "retrato", 1, false, true),
         "--TITULO#Novo#\r\n--COLUNAGRUPO#1#\r\n--GRUPONREGISTROS#0#\r\n--GRUPOQUEBRA#1#\r\n" + sql},
        {"Não agrupar removes the three group keys, subtitle and selection stay",
         "--SUBTITULO#Janeiro#\r\n--COLUNAGRUPO#2#\r\n--GRUPONREGISTROS#1#\r\n--SELECAO#x#\r\n--GRUPOQUEBRA#0#\r\n" +
             sql,
         opcoes("", "", "", "", -1, true, true), "--SUBTITULO#Janeiro#\r\n--SELECAO#x#\r\n" + sql},
        {"no SELECT or EXEC: unchanged", QStringLiteral("-- rascunho do relatório"),
         opcoes("Horas", "1", "R", "paisagem", 0, true, true), QStringLiteral("-- rascunho do relatório")},
        {"lower-case select counts", QStringLiteral("select 1"), opcoes("T", "", "", "", -1, false, false),
         QStringLiteral("--TITULO#T#\r\nselect 1")},
        {"EXEC counts", QStringLiteral("exec rst_relatorio_horas"), opcoes("T", "", "", "", -1, false, false),
         QStringLiteral("--TITULO#T#\r\nexec rst_relatorio_horas")},
    };
    for (const auto& c : casos)
        EXPECT_EQ(AtualizarDiretivas(c.texto, c.o), c.esperado) << c.nome;
}

TEST(ReportDirectivesWriter, ReopeningAGroupedReportKeepsItsOptions)
{
    // The text already has the form the writer produces, with "\r\n" after each directive, so
    // replacing every line in place must give back identical text.
    const QString texto = QStringLiteral(
        "--TITULO#Horas por departamento#\r\n--COLUNAGRUPO#2#\r\n--GRUPONREGISTROS#1#\r\n--GRUPOQUEBRA#0#\r\n"
        "SELECT f.fun_nome, a.horas, d.emp_nome FROM x");
    const TDiretivasRelatorio lidas = LerDiretivasRelatorio(texto);
    EXPECT_EQ(lidas.ColunaGrupo, 2);
    // The widths and alignments were read as empty, and removing an absent key changes nothing.
    // GrupoQuebra was read as false and has to be written as 0 again, or its line would be lost.
    const QString escrito = AtualizarDiretivas(texto, lidas);
    EXPECT_EQ(escrito, texto);
    // Reading once more shows that the values survive as well as the text, above all the group
    // column, whose loss would drop all three group lines at the next write.
    const TDiretivasRelatorio relidas = LerDiretivasRelatorio(escrito);
    EXPECT_EQ(relidas.ColunaGrupo, 2);
    EXPECT_TRUE(relidas.GrupoTotais);
    EXPECT_FALSE(relidas.GrupoQuebra);
    EXPECT_EQ(relidas.Titulo, QStringLiteral("Horas por departamento"));
}

}  // namespace
