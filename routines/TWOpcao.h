#pragma once
// A saved option: its section, name and default in the settings store, read and written in the
// store's text formats. Declare each option as one constant, e.g.
//     const TWOpcaoInt Agrupamento{"Opcoes", "Agrupamento funcionarios", 1};
// and read or write it with the store: Agrupamento.Ler(reg), Agrupamento.Gravar(reg, 2).
#include "TWRegistry.h"

#include <QString>
#include <QStringList>

struct TWOpcaoBase {
    const char* Secao;
    const char* Nome;
    QString secao() const { return QString::fromUtf8(Secao); }
    QString nome() const { return QString::fromUtf8(Nome); }
};

// A number, stored as its digits; the default when absent, empty or not a number.
struct TWOpcaoInt : TWOpcaoBase {
    int Padrao = 0;
    constexpr TWOpcaoInt(const char* secao, const char* nome, int padrao) : TWOpcaoBase{secao, nome}, Padrao(padrao) {}
    int Ler(const TWRegistry& reg) const
    {
        bool ok = false;
        const int v = reg.ReadValue(secao(), nome(), QString::number(Padrao)).trimmed().toInt(&ok);
        return ok ? v : Padrao;
    }
    void Gravar(const TWRegistry& reg, int v) const { reg.WriteValue(secao(), nome(), v); }
};

// A flag, stored as "1"/"0"; "true" and "-1" also read as set.
struct TWOpcaoBool : TWOpcaoBase {
    bool Padrao = false;
    constexpr TWOpcaoBool(const char* secao, const char* nome, bool padrao) : TWOpcaoBase{secao, nome}, Padrao(padrao)
    {}
    bool Ler(const TWRegistry& reg) const
    {
        const QString v =
            reg.ReadValue(secao(), nome(), Padrao ? QStringLiteral("1") : QStringLiteral("0")).trimmed().toLower();
        return v == QLatin1String("1") || v == QLatin1String("true") || v == QLatin1String("-1");
    }
    void Gravar(const TWRegistry& reg, bool on) const { reg.WriteValue(secao(), nome(), on ? "1" : "0"); }
};

// A text, trimmed when read.
struct TWOpcaoTexto : TWOpcaoBase {
    const char* Padrao = "";
    constexpr TWOpcaoTexto(const char* secao, const char* nome, const char* padrao)
        : TWOpcaoBase{secao, nome}, Padrao(padrao)
    {}
    QString Ler(const TWRegistry& reg) const
    {
        return reg.ReadValue(secao(), nome(), QString::fromUtf8(Padrao)).trimmed();
    }
    void Gravar(const TWRegistry& reg, const QString& v) const { reg.WriteValue(secao(), nome(), v); }
};

// A list, stored as its items each followed by the delimiter.
struct TWOpcaoLista : TWOpcaoBase {
    char Delimitador = '|';
    constexpr TWOpcaoLista(const char* secao, const char* nome, char delim)
        : TWOpcaoBase{secao, nome}, Delimitador(delim)
    {}
    QStringList Ler(const TWRegistry& reg) const { return reg.ReadList(secao(), nome(), QLatin1Char(Delimitador)); }
    void Gravar(const TWRegistry& reg, const QStringList& v) const
    {
        reg.WriteList(secao(), nome(), QLatin1Char(Delimitador), v);
    }
};
