#include "DiretivasRelatorio.h"

#include <algorithm>

QString LerDiretiva(const QString& texto, const QString& chave)
{
    const qsizetype at = texto.indexOf(chave);
    if (at < 0)
        return {};
    const qsizetype from = at + chave.size();
    const qsizetype end = texto.indexOf(QLatin1Char('#'), from);
    if (end < 0)
        return {};
    return texto.mid(from, end - from);
}

namespace {

int inteiro(const QString& value, int def)
{
    bool ok = false;
    const int n = value.trimmed().toInt(&ok);
    return ok ? n : def;
}

}  // namespace

TDiretivasRelatorio LerDiretivasRelatorio(const QString& texto)
{
    TDiretivasRelatorio d;
    d.Titulo = LerDiretiva(texto, QStringLiteral("TITULO#"));
    d.Subtitulo = LerDiretiva(texto, QStringLiteral("SUBTITULO#"));
    d.Larguras = LerDiretiva(texto, QStringLiteral("LARGURA#"));
    d.Alinhamentos = LerDiretiva(texto, QStringLiteral("ALINHAMENTO#"));
    d.Orientacao = LerDiretiva(texto, QStringLiteral("ORIENTACAO#"));
    d.Selecao = LerDiretiva(texto, QStringLiteral("SELECAO#"));
    d.ColunaGrupo = std::max(-1, inteiro(LerDiretiva(texto, QStringLiteral("COLUNAGRUPO#")), -1));
    d.GrupoQuebra = inteiro(LerDiretiva(texto, QStringLiteral("GRUPOQUEBRA#")), 0) != 0;
    d.GrupoTotais = inteiro(LerDiretiva(texto, QStringLiteral("GRUPONREGISTROS#")), 0) != 0;
    return d;
}
