#include "CalculadoraHoras.h"

#include "WErrors.h"
#include "WHours.h"
#include "WStrings.h"

#include <QRegularExpression>

#include <cmath>

namespace {

bool ehHora(const QString& v) { return v.contains(u':'); }

// Totals are not cut to the width of a stored hour text: a calculator sums months.
QString textoHora(qint64 minutes)
{
    const quint64 m = minutes < 0 ? quint64(0) - quint64(minutes) : quint64(minutes);
    return (minutes < 0 ? QStringLiteral("-") : QString()) + QString::number(m / 60) + u':' +
           QString::number(m % 60).rightJustified(2, u'0');
}

constexpr qint64 LimiteMinutos = 600000000000LL;  // far beyond any time sheet, far below overflow

qint64 conferir(double minutes)
{
    if (!std::isfinite(minutes) || std::fabs(minutes) > double(LimiteMinutos))
        throw WError(QStringLiteral("O resultado é grande demais para a calculadora."));
    return qint64(minutes);
}

qint64 minutosDe(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^(-?)(\\d{1,9}):(\\d{0,2})$"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        throw WError(QStringLiteral("'%1' não é uma hora válida").arg(text.trimmed()));
    const qint64 v = m.captured(2).toLongLong() * 60 + m.captured(3).toLongLong();
    return m.captured(1).isEmpty() ? v : -v;
}

double numeroDe(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^-?(\\d+(,\\d*)?|,\\d+)$"));
    const QString t = text.trimmed();
    if (!re.match(t).hasMatch())
        throw WError(QStringLiteral("'%1' não é um valor numérico válido").arg(t));
    QString c = t;
    c.replace(u',', u'.');
    if (c.endsWith(u'.'))
        c.chop(1);
    return c.toDouble();
}

QString textoNumero(double v)
{
    if (!std::isfinite(v) || std::fabs(v) > 1e15)
        throw WError(QStringLiteral("O resultado é grande demais para a calculadora."));
    QString s = QString::asprintf("%5.2f", v);
    s.replace(u'.', u',');
    return s;
}

[[noreturn]] void divisaoPorZero() { throw WError(QStringLiteral("Divisão por zero")); }

bool valeZero(const QString& v)
{
    if (v.trimmed().isEmpty())
        return true;
    try {
        return ehHora(v) ? minutosDe(v) == 0 : numeroDe(v) == 0.0;
    } catch (const WError&) {
        return false;
    }
}

QString semSinal(const QString& v)
{
    const QString t = v.trimmed();
    return t.startsWith(u'-') ? t.mid(1) : t;
}

}  // namespace

QString TCalculadoraHoras::Combinar(const QString& a, const QString& b, QChar op)
{
    const bool ha = ehHora(a), hb = ehHora(b);
    if (ha && hb) {
        const qint64 x = minutosDe(a), y = minutosDe(b);
        switch (op.unicode()) {
        case '+':
            return textoHora(conferir(double(x) + double(y)));
        case '-':
            return textoHora(conferir(double(x) - double(y)));
        case '*':
            return textoHora(conferir(double(x) * double(y)));
        default:
            if (y == 0)
                divisaoPorZero();
            return textoHora(x / y);
        }
    }
    if (ha) {
        // A number next to an hour counts as days.
        const qint64 x = minutosDe(a);
        const double y = numeroDe(b);
        switch (op.unicode()) {
        case '+':
            return textoHora(conferir(double(x) + RoundHalfEven(y * 24) * 60));
        case '-':
            return textoHora(conferir(double(x) - RoundHalfEven(y * 24) * 60));
        case '*':
            return textoHora(conferir(RoundHalfEven(double(x) * y)));
        default:
            if (y == 0)
                divisaoPorZero();
            return textoHora(conferir(std::trunc(double(x) / y)));
        }
    }
    if (hb) {
        const double x = RoundHalfEven(numeroDe(a));
        const qint64 y = minutosDe(b);
        switch (op.unicode()) {
        case '+':
            return textoHora(conferir(x * 24 * 60 + double(y)));
        case '-':
            return textoHora(conferir(x * 24 * 60 - double(y)));
        case '*':
            return textoHora(conferir(x * double(y)));
        default:
            if (y == 0)
                divisaoPorZero();
            return textoHora(conferir(std::trunc(x / double(y))));
        }
    }
    const double x = numeroDe(a), y = numeroDe(b);
    switch (op.unicode()) {
    case '+':
        return textoNumero(x + y);
    case '-':
        return textoNumero(x - y);
    case '*':
        return textoNumero(x * y);
    default:
        if (y == 0)
            divisaoPorZero();
        return textoNumero(x / y);
    }
}

bool TCalculadoraHoras::AceitaTecla(const QString& text, int cursor, QChar c)
{
    if (c == u'\b' || c == u'.')
        return true;
    if (c == u':')
        return !text.contains(u':');
    if (c == u',')
        return !text.contains(u',');
    if (!c.isDigit() || c.unicode() > 127)
        return false;
    const qsizetype colon = text.indexOf(u':');
    if (colon >= 0 && cursor > colon) {
        int digits = 0;
        for (qsizetype i = colon + 1; i < text.size(); ++i)
            digits += text[i].isDigit() ? 1 : 0;
        return digits < 2;
    }
    return true;
}

void TCalculadoraHoras::adicionar(const QString& line)
{
    Fita << line;
    Operacoes << line;
}

void TCalculadoraHoras::LimparTudo()
{
    Numero.clear();
    Fita.clear();
    Operacoes.clear();
    Operador = u'+';
    NovoNumero = true;
    adicionar(QStringLiteral("+; "));
}

bool TCalculadoraHoras::Digitar(QChar c)
{
    if (NovoNumero)
        Numero.clear();
    NovoNumero = false;
    if (!AceitaTecla(Numero, int(Numero.size()), c))
        return false;
    Numero += c;
    return true;
}

void TCalculadoraHoras::Operar(QChar op)
{
    if (!NovoNumero && !Numero.isEmpty()) {
        if (Operacoes.last().section(u';', 1) == QLatin1String(" ")) {
            const QString line = Operacoes.last().section(u';', 0, 0) + u';' + Numero;
            Fita.last() = line;
            Operacoes.last() = line;
        } else {
            adicionar(QString(Operador) + u';' + Numero);
        }
        Operador = op;
        adicionar(QString(op) + QStringLiteral("; "));
    } else {
        Operador = op;
        Fita.last() = QString(op) + u';' + Fita.last().section(u';', 1);
        Operacoes.last() = QString(op) + u';' + Operacoes.last().section(u';', 1);
    }
    NovoNumero = true;
    Numero.clear();
}

void TCalculadoraHoras::fecharResultado(const QString& result)
{
    Fita << QStringLiteral("=;") + result;
    Operacoes.clear();
    Operacoes << (result.trimmed().startsWith(u'-') ? QStringLiteral("-;") + semSinal(result)
                                                    : QStringLiteral("+;") + result);
    Operador = u'+';
    adicionar(QStringLiteral("+; "));
}

bool TCalculadoraHoras::Igual()
{
    if (Numero.isEmpty())
        return false;
    const QString line = Operacoes.last().section(u';', 0, 0) + u';' + Numero;
    Fita.last() = line;
    Operacoes.last() = line;
    NovoNumero = true;
    QString result;
    bool found = false;
    for (const QString& o : std::as_const(Operacoes)) {
        const QChar op = o.isEmpty() ? QChar(u'+') : o[0];
        const QString value = o.section(u';', 1);
        if (value == QLatin1String(" ") || value.isEmpty())
            continue;
        if (!found) {
            result = op == u'-' ? (value.startsWith(u'-') ? value.mid(1) : QStringLiteral("-") + value) : value;
            found = true;
        } else {
            result = Combinar(result, value, op);
        }
    }
    if (!found)
        return true;
    if (ehHora(result))
        result = textoHora(minutosDe(result));
    Numero = result;
    fecharResultado(result);
    return true;
}

void TCalculadoraHoras::definirMemoria(const QString& v) { Memoria = valeZero(v) ? QString() : v.trimmed(); }

void TCalculadoraHoras::MemoriaGuardar()
{
    definirMemoria(Numero);
    Numero.clear();
}

void TCalculadoraHoras::MemoriaSomar()
{
    if (Numero.trimmed().isEmpty())
        return;
    definirMemoria(Memoria.isEmpty() ? Numero : Combinar(Memoria, Numero, u'+'));
    LimparTudo();
}

void TCalculadoraHoras::MemoriaLer()
{
    Numero = Memoria;
    NovoNumero = true;
}

void TCalculadoraHoras::HorasEmMinutos()
{
    if (!ehHora(Numero))
        throw WError(Numero + QStringLiteral(" não é uma hora válida"));
    Numero = QString::number(minutosDe(Numero));
    NovoNumero = true;
}

void TCalculadoraHoras::MinutosEmHoras()
{
    if (ehHora(Numero))
        throw WError(Numero + QStringLiteral(" não é um número inteiro válido"));
    Numero = textoHora(conferir(RoundHalfEven(numeroDe(Numero))));
    NovoNumero = true;
}

void TCalculadoraHoras::HorasEmDecimal()
{
    if (!ehHora(Numero))
        throw WError(Numero + QStringLiteral(" não é uma hora válida"));
    const qint64 m = minutosDe(Numero);
    QString s = QString::number(double(RoundHalfEven(double(std::llabs(m)) / 60.0 * 100.0)) / 100.0, 'f', 2);
    s.replace(u'.', u',');
    Numero = (m < 0 ? QStringLiteral("-") : QString()) + s;
    NovoNumero = true;
}

void TCalculadoraHoras::DecimalEmHoras()
{
    if (ehHora(Numero))
        throw WError(Numero + QStringLiteral(" não é um número inteiro válido"));
    Numero = textoHora(conferir(RoundHalfEven(numeroDe(Numero) * 60.0)));
    NovoNumero = true;
}

void TCalculadoraHoras::ValorNoturno()
{
    const QString t = Numero.trimmed();
    if (t.isEmpty())
        throw WError(QStringLiteral("Digite um valor"));
    if (!ehHora(t))
        throw WError(QStringLiteral("Apenas valores em hora são válidos"));
    const qint64 m = minutosDe(t);
    if (m < 0 || m > 23 * 60 + 59)
        throw WError(QStringLiteral("Apenas valores menores que 23:59 são aceitos para a conversão"));
    const QTime r = ScaleTimeByReferenceHour(textoHora(m), QStringLiteral("0:52:30"));
    Numero = QStringLiteral("%1:%2").arg(r.hour()).arg(r.minute(), 2, 10, QLatin1Char('0'));
    NovoNumero = true;
}

void TCalculadoraHoras::Colar(const QString& text)
{
    Fita.clear();
    Operacoes.clear();
    QString result = QStringLiteral("0");
    for (const QString& raw : text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        QChar op = u'+';
        QString value = line;
        if (line[0] == u'-' || line[0] == u'*' || line[0] == u'/') {
            op = line[0];
            value = line.mid(1, 9).trimmed();
        }
        adicionar(QString(op) + u';' + value);
        result = Combinar(result, value, op);
    }
    if (ehHora(result))
        result = textoHora(minutosDe(result));
    fecharResultado(result);
}
