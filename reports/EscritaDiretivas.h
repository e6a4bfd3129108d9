#pragma once
// Writes the layout directives back into a report's SQL text, one directive a line:
// "--" key value "#" CR LF. The reader is DiretivasRelatorio.h.

#include "DiretivasRelatorio.h"

#include <QString>

// The title as the editor shows it: the value of the first "TITULO#" that is not the tail of
// "SUBTITULO#" (LerDiretiva takes a subtitle written first for the title; showing that and writing it
// back would replace the title line with the subtitle).
QString LerTituloProprio(const QString& texto);

// Finds the first "--" + Chave; when found, removes from there through the next line feed (a
// directive on the last line, with no line feed after it, stays) and inserts at that place,
// otherwise at the start of the text. A non-empty Valor inserts "--" Chave Valor "#" CR LF; an empty
// one only removes. "#" is dropped from the value and line breaks become blanks, so the value cannot
// end its directive early or leave the comment.
QString GravarDiretiva(const QString& texto, const QString& chave, const QString& valor);

// Writes the options into the text, in the order TITULO, LARGURA, ALINHAMENTO, ORIENTACAO ("paisagem"
// only for landscape, else removed), then COLUNAGRUPO, GRUPONREGISTROS and GRUPOQUEBRA ("1"/"0") when a
// group column is set (ColunaGrupo >= 0), all three removed when not. SUBTITULO and SELECAO are never
// touched. A text that holds neither "SELECT" nor "EXEC" (in any case) is returned unchanged.
QString AtualizarDiretivas(const QString& texto, const TDiretivasRelatorio& opcoes);
