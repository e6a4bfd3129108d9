/*
 * Checks how directives of the form KEY#value# are read out of a report's SQL text. LerDiretiva
 * looks up one key and returns its value as text. LerDiretivasRelatorio reads a whole set into a
 * TDiretivasRelatorio, turning some values into a column number and flags. The tests share no
 * state, so they can run in any order.
 */
#include "DiretivasRelatorio.h"

#include <gtest/gtest.h>

namespace {

// chave includes its own closing #, so the value starts right after it. An empty valor stands for
// an absent key, an unclosed one and an empty value alike.
struct Caso {
    const char* nome;
    const char* texto;
    const char* chave;
    const char* valor;
};

TEST(ReportDirectives, ReadsOneKey)
{
    // The key matches as plain, case-sensitive text at its first occurrence. In "--SUBTITULO#Sub#"
    // followed by "--TITULO#Tit#", TITULO# is first found inside SUBTITULO#, hence "Sub".
    const Caso casos[] = {
        {"absent", "SELECT 1", "TITULO#", ""},
        {"line", "--TITULO#Folha de ponto#\r\nSELECT 1", "TITULO#", "Folha de ponto"},
        {"first wins", "--TITULO#A#\r\n--TITULO#B#\r\nSELECT 1", "TITULO#", "A"},
        {"no closing #", "--TITULO#Sem fim\r\nSELECT 1", "TITULO#", ""},
        {"lower case key", "--titulo#x#", "TITULO#", ""},
        {"tail of a longer word", "--SUBTITULO#Sub#\r\n--TITULO#Tit#", "TITULO#", "Sub"},
        {"subtitle itself", "--SUBTITULO#Sub#\r\n--TITULO#Tit#", "SUBTITULO#", "Sub"},
        {"outside a comment", "SELECT 'LARGURA#10,20#'", "LARGURA#", "10,20"},
        {"empty value", "--ALINHAMENTO##", "ALINHAMENTO#", ""},
        {"one-line dialog form", "--TITULO#T#--LARGURA#0,300,#--ORIENTACAO#paisagem#\r\nEXEC x", "ORIENTACAO#",
         "paisagem"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(LerDiretiva(QString::fromUtf8(c.texto), QString::fromUtf8(c.chave)), QString::fromUtf8(c.valor))
            << c.nome;
}

TEST(ReportDirectives, ReadsTheSet)
{
    // GRUPONREGISTROS#2# must give a true GrupoTotais: the flag is set by a number other than 1 as
    // well.
    const TDiretivasRelatorio d = LerDiretivasRelatorio(
        QStringLiteral("--TITULO#Horas por departamento#\r\n--SUBTITULO#Janeiro#\r\n--LARGURA#0,120,60#\r\n"
                       "--ALINHAMENTO#-,L,R#\r\n--ORIENTACAO#paisagem#\r\n--COLUNAGRUPO#0#\r\n--GRUPOQUEBRA#1#\r\n"
                       "--GRUPONREGISTROS#2#\r\n--SELECAO#qualquer#\r\nSELECT 1"));
    EXPECT_EQ(d.Titulo, QStringLiteral("Horas por departamento"));
    EXPECT_EQ(d.Subtitulo, QStringLiteral("Janeiro"));
    EXPECT_EQ(d.Larguras, QStringLiteral("0,120,60"));
    EXPECT_EQ(d.Alinhamentos, QStringLiteral("-,L,R"));
    EXPECT_TRUE(d.Paisagem());
    EXPECT_EQ(d.ColunaGrupo, 0);
    EXPECT_TRUE(d.GrupoQuebra);
    EXPECT_TRUE(d.GrupoTotais);
    EXPECT_EQ(d.Selecao, QStringLiteral("qualquer"));

    // Without directives the group column is -1, because 0 is a real column, as the set above
    // shows.
    const TDiretivasRelatorio vazio = LerDiretivasRelatorio(QStringLiteral("SELECT * FROM Funcionarios"));
    EXPECT_TRUE(vazio.Titulo.isEmpty());
    EXPECT_FALSE(vazio.Paisagem());
    EXPECT_EQ(vazio.ColunaGrupo, -1);
    EXPECT_FALSE(vazio.GrupoQuebra);
    EXPECT_FALSE(vazio.GrupoTotais);
}

TEST(ReportDirectives, ConvertsNumbersAndOrientation)
{
    // Text that is no number leaves the column at -1 and the flag false, while -1 as a flag counts
    // as true. Landscape needs exactly "paisagem": a capital letter or a trailing blank is enough
    // to miss it.
    struct {
        const char* texto;
        int grupo;
        bool quebra;
        bool paisagem;
    } casos[] = {
        {"--COLUNAGRUPO#x#--GRUPOQUEBRA#sim#--ORIENTACAO#Paisagem#", -1, false, false},
        {"--COLUNAGRUPO#3#--GRUPOQUEBRA#0#--ORIENTACAO#retrato#", 3, false, false},
        {"--COLUNAGRUPO##--GRUPOQUEBRA#-1#--ORIENTACAO#paisagem #", -1, true, false},
    };
    for (const auto& c : casos) {
        const TDiretivasRelatorio d = LerDiretivasRelatorio(QString::fromUtf8(c.texto));
        EXPECT_EQ(d.ColunaGrupo, c.grupo) << c.texto;
        EXPECT_EQ(d.GrupoQuebra, c.quebra) << c.texto;
        EXPECT_EQ(d.Paisagem(), c.paisagem) << c.texto;
    }
}

}  // namespace
