#include "Comandos.h"

#include "Lancadores.h"
#include "TWLogin.h"

#include <QAction>

namespace {
// The action's own state ("condicao", "motivo") and the login's refusal ("recusa") give its enabling.
void aplicar(QAction* a)
{
    const QString recusa = a->property("recusa").toString();
    const QVariant condicao = a->property("condicao");
    const bool on = !condicao.isValid() || condicao.toBool();
    a->setEnabled(on && recusa.isEmpty());
    // An empty tooltip falls back to the caption; a disabled command names what it lacks.
    a->setToolTip(!recusa.isEmpty() ? recusa : on ? QString() : a->property("motivo").toString());
}
}  // namespace

void DefinirComando(QAction* a, bool pronto, const QString& direito, const QString& lancador)
{
    a->setProperty("pronto", pronto);
    a->setProperty("direito", direito);
    a->setProperty("lancador", lancador);
}

QStringList DireitosComando(const QAction* a)
{
    QStringList direitos;
    if (const QString d = a->property("direito").toString(); !d.isEmpty())
        direitos << d;
    if (const QString l = a->property("lancador").toString(); !l.isEmpty())
        for (const QString& d : DireitoLancador(l).split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (!direitos.contains(d))
                direitos << d;
    return direitos;
}

void VerificarDireitosComando(const TWLogin& login, const QAction* a)
{
    for (const QString& d : DireitosComando(a))
        login.CheckAccess(d);
}

void HabilitarComando(QAction* a, bool on, const QString& motivo)
{
    a->setProperty("condicao", on);
    a->setProperty("motivo", motivo);
    aplicar(a);
}

void AplicarDireitosComando(QAction* a, const TWLogin& login)
{
    QString recusa;
    for (const QString& d : DireitosComando(a))
        if (!login.HasAccess(d)) {
            recusa = login.RefusalText(d);
            break;
        }
    a->setProperty("recusa", recusa);
    aplicar(a);
}
