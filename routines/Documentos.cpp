#include "Documentos.h"

QString SomenteDigitos(const QString& texto)
{
    QString out;
    for (const QChar c : texto) {
        if (c == u'.' || c == u'/' || c == u'-' || c == u' ')
            continue;
        if (c < u'0' || c > u'9')
            return {};
        out += c;
    }
    return out;
}

namespace {

// Mod-11 digit over the weights: 11 minus the remainder, 0 when that is 10 or 11.
int digito(const QString& d, const int* pesos, int n)
{
    int soma = 0;
    for (int i = 0; i < n; ++i)
        soma += (d[i].unicode() - u'0') * pesos[i];
    const int r = 11 - soma % 11;
    return r >= 10 ? 0 : r;
}

bool repetido(const QString& d) { return d.count(d[0]) == d.size(); }

}  // namespace

bool CnpjValido(const QString& d)
{
    static const int p1[] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    static const int p2[] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    if (d.size() != 14 || SomenteDigitos(d) != d || repetido(d))
        return false;
    return digito(d, p1, 12) == d[12].unicode() - u'0' && digito(d, p2, 13) == d[13].unicode() - u'0';
}

bool PisValido(const QString& d)
{
    static const int p[] = {3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    if (d.size() != 11 || SomenteDigitos(d) != d || repetido(d))
        return false;
    return digito(d, p, 10) == d[10].unicode() - u'0';
}

QString PisComDigito(const QString& d)
{
    static const int p[] = {3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    if (d.size() != 10 || SomenteDigitos(d) != d)
        return {};
    return d + QString::number(digito(d, p, 10));
}

QString MensagemCnpjInvalido(const QString& cnpj)
{
    const QString t = cnpj.trimmed();
    if (t.isEmpty())
        return {};
    const QString d = SomenteDigitos(t);
    if (d.size() != 14)
        return QStringLiteral("O CNPJ \"%1\" deve ter 14 dígitos.").arg(t);
    if (!CnpjValido(d))
        return QStringLiteral("O CNPJ \"%1\" não é válido: os dígitos verificadores não conferem.").arg(t);
    return {};
}

QString MensagemPisInvalido(const QString& pis)
{
    const QString t = pis.trimmed();
    if (t.isEmpty())
        return {};
    QString d = SomenteDigitos(t);
    // the register keeps the PIS without its leading zeros; a 12-digit one may carry one more
    if (d.size() == 12 && d.startsWith(u'0'))
        d = d.mid(1);
    if (d.isEmpty() || d.size() > 11)
        return QStringLiteral("O Pis \"%1\" deve ter 11 dígitos.").arg(t);
    if (!PisValido(d.rightJustified(11, u'0')))
        return QStringLiteral("O Pis \"%1\" não é válido: o dígito verificador não confere.").arg(t);
    return {};
}

QString NumeroRepCabecalhoAfd(const QString& linha)
{
    if (!linha.startsWith(QLatin1String("0000000001")))
        return {};
    auto digitos = [&linha](qsizetype de, qsizetype n) {
        if (linha.size() < de + n)
            return false;
        for (qsizetype i = de; i < de + n; ++i)
            if (linha[i] < u'0' || linha[i] > u'9')
                return false;
        return true;
    };
    // CNPJ or CPF 12-25, CEI 26-37, name 38-187, REP 188-204, then the period and the moment of
    // the file as ddmmaaaa and hhmm (the later layout, whose files the import refuses, has none here)
    if (!digitos(187, 17) || !digitos(204, 24))
        return {};
    const QString rep = linha.mid(187, 17);
    if (rep.count(u'0') == rep.size())
        return {};
    return rep;
}
