#include "TSegurancaConexao.h"

#include "SqlScripts.h"
#include "WDialogs.h"
#include "WErrors.h"
#include "WFileDialogs.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {

// What each of libpq's modes means for the person choosing it: a short caption and, as its tip, what it does.
QString descricao(const QString& mode)
{
    if (mode == QLatin1String("verify-full"))
        return QStringLiteral("Conferir certificado e nome (verify-full)");
    if (mode == QLatin1String("verify-ca"))
        return QStringLiteral("Conferir só o certificado (verify-ca)");
    if (mode == QLatin1String("require"))
        return QStringLiteral("Criptografar sem conferir (require)");
    if (mode == QLatin1String("prefer"))
        return QStringLiteral("Criptografar se possível (prefer)");
    if (mode == QLatin1String("allow"))
        return QStringLiteral("Criptografar se exigido (allow)");
    return QStringLiteral("Sem criptografia (disable)");
}

QString dica(const QString& mode)
{
    if (mode == QLatin1String("verify-full"))
        return QStringLiteral("Criptografa a conexão e confere se o certificado do servidor foi emitido pela CA "
                              "informada e vale para o nome ou endereço do campo Servidor.");
    if (mode == QLatin1String("verify-ca"))
        return QStringLiteral("Criptografa a conexão e confere se o certificado do servidor foi emitido pela CA "
                              "informada, sem conferir o nome.");
    if (mode == QLatin1String("require"))
        return QStringLiteral("Criptografa a conexão sem conferir quem é o servidor.");
    if (mode == QLatin1String("prefer"))
        return QStringLiteral("Criptografa quando o servidor aceitar, sem conferir quem ele é; para o servidor deste "
                              "computador.");
    if (mode == QLatin1String("allow"))
        return QStringLiteral("Só criptografa quando o servidor exigir.");
    return QStringLiteral("Nunca criptografa: os dados passam abertos pela rede.");
}

}  // namespace

TSegurancaConexao::TSegurancaConexao(QLineEdit* servidor, QComboBox* modo, QLineEdit* certificado,
                                     QPushButton* procurar)
    : QObject(modo), m_servidor(servidor), m_modo(modo), m_certificado(certificado), m_procurar(procurar)
{
    for (const QString& m : SslModes()) {
        m_modo->addItem(descricao(m), m);
        m_modo->setItemData(m_modo->count() - 1, dica(m), Qt::ToolTipRole);
    }
    // the descriptions are long: the list shows them whole, the box keeps the window's width
    m_modo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_modo->setMinimumContentsLength(20);
    OnEscolherArquivo = [this] {
        QString f;
        return OpenFileDialog(m_certificado->text(),
                              QStringLiteral("Certificado da autoridade certificadora (CA) do servidor"), QString(), f,
                              QStringLiteral("Certificados|*.crt;*.pem|Todos os Arquivos|*.*"), m_modo->window())
                   ? f
                   : QString();
    };
    connect(m_servidor, &QLineEdit::textChanged, this, [this] { propor(); });
    connect(m_modo, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_propondo)
            m_escolhido = true;
        habilitar();
    });
    connect(m_procurar, &QPushButton::clicked, this, [this] {
        const QString file = OnEscolherArquivo ? OnEscolherArquivo() : QString();
        if (!file.isEmpty())
            m_certificado->setText(file);
    });
    propor();
}

void TSegurancaConexao::escolherModo(const QString& mode)
{
    m_propondo = true;
    m_modo->setCurrentIndex(std::max(0, m_modo->findData(mode)));
    m_propondo = false;
    habilitar();
}

void TSegurancaConexao::propor()
{
    if (!m_escolhido)
        escolherModo(DefaultSslMode(m_servidor->text()));
}

void TSegurancaConexao::habilitar()
{
    // The CA file checks the server under these modes (libpq checks it under "require" too when given).
    const QString mode = Modo();
    const bool usa = mode == QLatin1String("require") || SslModeChecksServer(mode);
    m_certificado->setEnabled(usa);
    m_procurar->setEnabled(usa);
}

void TSegurancaConexao::Carregar(const QString& sslMode, const QString& sslRootCert)
{
    const QString mode = sslMode.trimmed().toLower();
    m_escolhido = SslModes().contains(mode) && mode != DefaultSslMode(m_servidor->text());
    if (m_escolhido)
        escolherModo(mode);
    else
        propor();
    m_certificado->setText(sslRootCert.trimmed());
    m_modoCarregado = ModoGravado();
    m_certificadoCarregado = Certificado();
}

QString TSegurancaConexao::Modo() const { return m_modo->currentData().toString(); }

QString TSegurancaConexao::ModoGravado() const
{
    return Modo() == DefaultSslMode(m_servidor->text()) ? QString() : Modo();
}

QString TSegurancaConexao::Certificado() const { return m_certificado->text().trimmed(); }

bool TSegurancaConexao::Alterado() const
{
    return ModoGravado() != m_modoCarregado || Certificado() != m_certificadoCarregado;
}

void TSegurancaConexao::Validar() const
{
    const QString mode = Modo();
    const QString server = m_servidor->text().trimmed();
    const QString refusal = ServerFieldRefusal(server);
    if (!refusal.isEmpty())
        ShowErrorFocus(refusal, m_servidor);
    if (SslModeChecksServer(mode) && ServerPlace(server) != TServerPlace::Socket) {
        if (Certificado().isEmpty())
            ShowErrorFocus(QStringLiteral("Informe em \"Certificado da CA\" o arquivo da autoridade certificadora "
                                          "(CA) que emitiu o certificado do servidor (um arquivo .crt, peça-o a quem "
                                          "cuida do servidor): com a segurança escolhida, o programa confere o "
                                          "certificado do servidor antes de enviar a senha."),
                           m_certificado);
    }
    if (!Certificado().isEmpty() && m_certificado->isEnabled() && !QFileInfo(Certificado()).isFile())
        ShowErrorFocus(QStringLiteral("O arquivo do certificado da CA \"%1\" não existe. Informe o arquivo .crt da "
                                      "autoridade certificadora que emitiu o certificado do servidor.")
                           .arg(Certificado()),
                       m_certificado);
    if (ServerPlace(server) == TServerPlace::Network && !SslModeChecksServer(mode) &&
        !ShowQuestion(QStringLiteral("O servidor %1 está em outro computador da rede e, com a segurança \"%2\", o "
                                     "certificado dele não é conferido: outro computador poderia se passar pelo "
                                     "servidor e receber os dados do programa.\r\rDeseja continuar "
                                     "assim mesmo?")
                          .arg(server, descricao(mode))))
        Abort();
}
