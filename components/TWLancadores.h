#pragma once
// The launchers by name: what builds each window and the rights that guard it. A window opens another
// only through TWSessao::Abrir(name, args), which ends here: the rights are checked before the factory
// runs, and a name nobody registered is refused, never opened unchecked.
//     lancadores.Registrar({"AbrirCargoEdicao", {"001.010"}, {}, {},
//                           [](TWSessao& s, const QVariantMap& a, const TWLancador&) { ... }});

#include "TWSessao.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

class PgConnection;
class QWidget;

struct TWLancador;
using TWFabricaJanela = std::function<TWAberto(TWSessao& sessao, const QVariantMap& args, const TWLancador& lancador)>;

struct TWLancador {
    QString Nome;
    // Every one of these rights opens the window; none = a window without a right of its own.
    QStringList Direitos;
    // What the window's commands need, handed to it by the factory: New, Properties and Save; Delete.
    QString DireitoEditar;
    QString DireitoExcluir;
    TWFabricaJanela Fabrica;
};

class TWLancadores {
public:
    // A name registered twice is a programming error (WError).
    void Registrar(TWLancador lancador);
    const TWLancador* Procurar(const QString& nome) const;
    QStringList Nomes() const;

    // Checks the launcher's rights against the session's login (the refusal "Acesso Não Liberado: ..."),
    // then builds the window. An unregistered name, or rights with no login to grant them, is refused.
    TWAberto Abrir(TWSessao& sessao, const QString& nome, const QVariantMap& args = {}) const;

private:
    QMap<QString, TWLancador> m_lancadores;
};

// What the factories share: a modeless window shown on top and freed when closed; the session's
// connection, refused with a message when there is none.
TWAberto MostrarJanela(QWidget* janela);
PgConnection& ConexaoLancador(const TWSessao& sessao);

// The program's launchers; each library adds its own at start-up.
TWLancadores& Lancadores();
