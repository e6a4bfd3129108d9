#pragma once
// The layout of a tabular report travels inside its SQL text as comment directives: "--TITULO#Folha#".
// A key is upper case and ends with "#"; its value runs up to the next "#".

#include <QString>

struct TDiretivasRelatorio {
    QString Titulo;
    QString Subtitulo;
    QString Larguras;          // comma list, one item per result column
    QString Alinhamentos;      // comma list of column codes
    QString Orientacao;        // "paisagem" = landscape, anything else portrait
    QString Selecao;           // read, used by nobody
    int ColunaGrupo = -1;      // 0-based; -1 = no grouping
    bool GrupoQuebra = false;  // a new page at each group
    bool GrupoTotais = false;  // "_Total n" closing each group

    bool Paisagem() const { return Orientacao == QLatin1String("paisagem"); }
};

// The value of the first occurrence of Chave anywhere in Texto (case-sensitive, also as the tail of a
// longer word, so "TITULO#" is found inside "SUBTITULO#"); empty when absent or when no "#" follows.
QString LerDiretiva(const QString& texto, const QString& chave);

// Every directive of the text; a group column that is missing, not a number or negative gives -1, the two
// group switches are on for any integer but 0.
TDiretivasRelatorio LerDiretivasRelatorio(const QString& texto);
