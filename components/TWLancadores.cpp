#include "TWLancadores.h"

#include "TWLogin.h"
#include "WErrors.h"

#include <QWidget>

void TWLancadores::Registrar(TWLancador lancador)
{
    if (lancador.Nome.isEmpty() || !lancador.Fabrica)
        throw WError(QStringLiteral("Janela sem nome ou sem construção: %1").arg(lancador.Nome));
    if (m_lancadores.contains(lancador.Nome))
        throw WError(QStringLiteral("Janela registrada duas vezes: %1").arg(lancador.Nome));
    const QString nome = lancador.Nome;
    m_lancadores.insert(nome, std::move(lancador));
}

const TWLancador* TWLancadores::Procurar(const QString& nome) const
{
    const auto it = m_lancadores.constFind(nome);
    return it == m_lancadores.constEnd() ? nullptr : &it.value();
}

QStringList TWLancadores::Nomes() const { return m_lancadores.keys(); }

TWAberto TWLancadores::Abrir(TWSessao& sessao, const QString& nome, const QVariantMap& args) const
{
    const TWLancador* lancador = Procurar(nome);
    if (!lancador)
        throw WError(QStringLiteral("Janela não registrada: %1").arg(nome));
    if (!lancador->Direitos.isEmpty()) {
        const TWLogin* login = sessao.Login();
        if (!login)
            throw WError(QStringLiteral("Não há um usuário para conferir o acesso a esta janela."));
        for (const QString& direito : lancador->Direitos)
            login->CheckAccess(direito);
    }
    return lancador->Fabrica(sessao, args, *lancador);
}

TWLancadores& Lancadores()
{
    static TWLancadores lancadores;
    return lancadores;
}

TWAberto MostrarJanela(QWidget* janela)
{
    janela->setAttribute(Qt::WA_DeleteOnClose);
    janela->show();
    janela->raise();
    return {janela, true, {}};
}

PgConnection& ConexaoLancador(const TWSessao& sessao)
{
    if (!sessao.Conexao())
        throw WError(QStringLiteral("Sem conexão com o banco de dados"));
    return *sessao.Conexao();
}
