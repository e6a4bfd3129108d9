#include "EscritaDiretivas.h"

QString LerTituloProprio(const QString& texto)
{
    const QString chave = QStringLiteral("TITULO#");
    for (qsizetype at = texto.indexOf(chave); at >= 0; at = texto.indexOf(chave, at + 1)) {
        if (at >= 3 && QStringView(texto).mid(at - 3, 3) == QLatin1String("SUB"))
            continue;
        return LerDiretiva(texto.mid(at), chave);
    }
    return {};
}

QString GravarDiretiva(const QString& texto, const QString& chave, const QString& valor)
{
    QString out = texto;
    qsizetype at = out.indexOf(QStringLiteral("--") + chave);
    if (at >= 0) {
        const qsizetype lf = out.indexOf(QLatin1Char('\n'), at);
        if (lf >= 0)
            out.remove(at, lf - at + 1);
    } else {
        at = 0;
    }
    QString v = valor;
    v.remove(QLatin1Char('#'));
    v.replace(QLatin1String("\r\n"), QLatin1String(" "));
    v.replace(QLatin1Char('\r'), QLatin1Char(' '));
    v.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (!v.isEmpty())
        out.insert(at, QStringLiteral("--") + chave + v + QStringLiteral("#\r\n"));
    return out;
}

QString AtualizarDiretivas(const QString& texto, const TDiretivasRelatorio& opcoes)
{
    const QString upper = texto.toUpper();
    if (!upper.contains(QLatin1String("SELECT")) && !upper.contains(QLatin1String("EXEC")))
        return texto;
    QString t = texto;
    t = GravarDiretiva(t, QStringLiteral("TITULO#"), opcoes.Titulo);
    t = GravarDiretiva(t, QStringLiteral("LARGURA#"), opcoes.Larguras);
    t = GravarDiretiva(t, QStringLiteral("ALINHAMENTO#"), opcoes.Alinhamentos);
    t = GravarDiretiva(t, QStringLiteral("ORIENTACAO#"), opcoes.Paisagem() ? QStringLiteral("paisagem") : QString());
    const bool agrupar = opcoes.ColunaGrupo >= 0;
    auto flag = [agrupar](bool on) { return agrupar ? QString::number(on ? 1 : 0) : QString(); };
    t = GravarDiretiva(t, QStringLiteral("COLUNAGRUPO#"), agrupar ? QString::number(opcoes.ColunaGrupo) : QString());
    t = GravarDiretiva(t, QStringLiteral("GRUPONREGISTROS#"), flag(opcoes.GrupoTotais));
    t = GravarDiretiva(t, QStringLiteral("GRUPOQUEBRA#"), flag(opcoes.GrupoQuebra));
    return t;
}
