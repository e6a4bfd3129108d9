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

void TWLancadores::DeclararChave(const QString& nome, TWChaveLancador chave)
{
    const auto it = m_lancadores.find(nome);
    if (it == m_lancadores.end())
        throw WError(QStringLiteral("Janela não registrada: %1").arg(nome));
    it->Chave = std::move(chave);
}

void TWLancadores::VerificarEntradas(TWVerificacaoEntradas verificacao)
{
    if (verificacao)
        m_verificacoes << std::move(verificacao);
}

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
    const TWArgumentos argumentos(nome, args);
    // a key handed to a launcher that did not say what its key is would pass unchecked
    if (lancador->Chave.Tipo == TWChaveLancador::Nenhuma && argumentos.Tem(QStringLiteral("chave")) &&
        argumentos.Chave() != 0)
        throw WError(QStringLiteral("A janela %1 não recebe o argumento \"chave\".").arg(nome));
    for (const TWVerificacaoEntradas& verificar : m_verificacoes)
        verificar(sessao, argumentos, *lancador);
    return lancador->Fabrica(sessao, argumentos, *lancador);
}

const QVariant* TWArgumentos::valor(const QString& nome, QMetaType tipo, const char* forma, bool obrigatorio) const
{
    const auto it = m_args.constFind(nome);
    if (it == m_args.constEnd()) {
        if (obrigatorio)
            throw WError(QStringLiteral("A janela %1 não recebeu o argumento \"%2\".").arg(m_lancador, nome));
        return nullptr;
    }
    if (it->metaType() != tipo)
        throw WError(QStringLiteral("A janela %1 recebeu o argumento \"%2\" em outra forma: espera %3.")
                         .arg(m_lancador, nome, QString::fromUtf8(forma)));
    return &it.value();
}

int TWArgumentos::Inteiro(const QString& nome) const { return Valor<int>(nome, "um número inteiro"); }
int TWArgumentos::Inteiro(const QString& nome, int padrao) const
{
    return Valor<int>(nome, "um número inteiro", padrao);
}
bool TWArgumentos::Opcao(const QString& nome, bool padrao) const { return Valor<bool>(nome, "sim ou não", padrao); }
QDate TWArgumentos::Data(const QString& nome) const { return Valor<QDate>(nome, "uma data"); }
QDate TWArgumentos::Data(const QString& nome, const QDate& padrao) const
{
    return Valor<QDate>(nome, "uma data", padrao);
}
QList<QDate> TWArgumentos::Datas(const QString& nome) const { return Valor<QList<QDate>>(nome, "uma lista de datas"); }
QList<QDate> TWArgumentos::Datas(const QString& nome, const QList<QDate>& padrao) const
{
    return Valor<QList<QDate>>(nome, "uma lista de datas", padrao);
}
QString TWArgumentos::Texto(const QString& nome, const QString& padrao) const
{
    return Valor<QString>(nome, "um texto", padrao);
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
