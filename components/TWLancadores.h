#pragma once
// The launchers by name: what builds each window and the rights that guard it. A window opens another
// only through TWSessao::Abrir(name, args), which ends here: the rights are checked before the factory
// runs, and a name nobody registered is refused, never opened unchecked.
//     lancadores.Registrar({"AbrirCargoEdicao", {Direito::EditarCargos}, {}, {},
//                           [](TWSessao& s, const TWArgumentos& a, const TWLancador&) { ... a.Inteiro("chave", 0) ... }});

#include "TWSessao.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

class PgConnection;
class QWidget;

// The inputs of a launcher, read by name in the one form each has: keys, codes and kinds int; flags
// bool; a day QDate (an invalid date: no day); days QList<QDate>; texts QString; the libraries' own
// types (the employee items) as they declared them. Read without a default, an input is required.
// A required input missing, or any input of another form, is refused (WError) with the launcher's
// name and the input's; the factories read their inputs before they build a window.
class TWArgumentos {
public:
    TWArgumentos(const QString& lancador, const QVariantMap& args) : m_lancador(lancador), m_args(args) {}

    bool Tem(const QString& nome) const { return m_args.contains(nome); }
    int Inteiro(const QString& nome) const;
    int Inteiro(const QString& nome, int padrao) const;
    bool Opcao(const QString& nome, bool padrao = false) const;
    QDate Data(const QString& nome) const;
    QDate Data(const QString& nome, const QDate& padrao) const;
    QList<QDate> Datas(const QString& nome) const;
    QList<QDate> Datas(const QString& nome, const QList<QDate>& padrao) const;
    QString Texto(const QString& nome, const QString& padrao = {}) const;
    // A row's key ("chave"; 0 = a new row) and whether the new row copies it ("copia").
    int Chave() const { return Inteiro(QStringLiteral("chave"), 0); }
    bool Copia() const { return Opcao(QStringLiteral("copia")); }
    template <class T> T Valor(const QString& nome, const char* forma) const
    {
        return valor(nome, QMetaType::fromType<T>(), forma, true)->template value<T>();
    }
    template <class T> T Valor(const QString& nome, const char* forma, const T& padrao) const
    {
        const QVariant* v = valor(nome, QMetaType::fromType<T>(), forma, false);
        return v ? v->template value<T>() : padrao;
    }

private:
    // The input in that form; none when it is missing and not required.
    const QVariant* valor(const QString& nome, QMetaType tipo, const char* forma, bool obrigatorio) const;

    QString m_lancador;
    QVariantMap m_args;
};

struct TWLancador;
using TWFabricaJanela = std::function<TWAberto(TWSessao& sessao, const TWArgumentos& args, const TWLancador& lancador)>;

// What a launcher's "chave" names, so that the inputs' check reaches the employee or the department
// behind it: a row of a register of the group, which is no employee's (job titles, holidays,
// schedules, reports...); a row of a table of an employee's rows (the table, its key column and the
// column of the row's employee); or a department. A launcher that reads "chave" says which; one
// that says nothing is refused a key (TWLancadores::Abrir), so a new launcher cannot take an
// employee's row by its key unchecked.
struct TWChaveLancador {
    enum TTipo { Nenhuma, DoGrupo, DoFuncionario, Departamento };
    TTipo Tipo = Nenhuma;
    QString Tabela, Coluna, ColunaFuncionario;

    static TWChaveLancador Grupo() { return {DoGrupo, {}, {}, {}}; }
    static TWChaveLancador Funcionario(const char* tabela, const char* coluna, const char* colunaFuncionario)
    {
        return {DoFuncionario, QString::fromLatin1(tabela), QString::fromLatin1(coluna),
                QString::fromLatin1(colunaFuncionario)};
    }
    static TWChaveLancador DeDepartamento() { return {Departamento, {}, {}, {}}; }
};

struct TWLancador {
    QString Nome;
    // Every one of these rights opens the window; none = a window without a right of its own.
    QStringList Direitos;
    // What the window's commands need, handed to it by the factory: New, Properties and Save; Delete.
    QString DireitoEditar;
    QString DireitoExcluir;
    TWFabricaJanela Fabrica;
    // What its "chave" is (none: it takes no key).
    TWChaveLancador Chave = {};
};

// A check of the inputs that every launcher's share, whatever window it builds (the employees and
// departments a user bound to a department may reach, the launcher's key among them): it refuses by
// throwing, before any window is built.
using TWVerificacaoEntradas =
    std::function<void(TWSessao& sessao, const TWArgumentos& args, const TWLancador& lancador)>;

class TWLancadores {
public:
    // A name registered twice is a programming error (WError).
    void Registrar(TWLancador lancador);
    const TWLancador* Procurar(const QString& nome) const;
    QStringList Nomes() const;
    // A library that owns a kind of input adds its check once, at start-up.
    void VerificarEntradas(TWVerificacaoEntradas verificacao);
    // A registered launcher's key, declared after its registration (the registries of the libraries
    // that build their launchers in bulk); an unknown name is a programming error (WError).
    void DeclararChave(const QString& nome, TWChaveLancador chave);

    // Checks the launcher's rights against the session's login (the refusal "Acesso Não Liberado: ..."),
    // then the inputs, then builds the window. An unregistered name, or rights with no login to grant
    // them, is refused.
    TWAberto Abrir(TWSessao& sessao, const QString& nome, const QVariantMap& args = {}) const;

private:
    QMap<QString, TWLancador> m_lancadores;
    QList<TWVerificacaoEntradas> m_verificacoes;
};

// What the factories share: a modeless window shown on top and freed when closed; the session's
// connection, refused with a message when there is none.
TWAberto MostrarJanela(QWidget* janela);
PgConnection& ConexaoLancador(const TWSessao& sessao);

// The program's launchers; each library adds its own at start-up.
TWLancadores& Lancadores();
