#pragma once
// The TLS part of the windows that point the program at a server ("Segurança da conexão" and
// "Certificado da CA"): the mode proposed by where the server is, as long as the user has not chosen
// one, and the CA file asked for whenever the mode checks the server's certificate.
#include <QObject>
#include <QString>

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;

class TSegurancaConexao : public QObject {
    Q_OBJECT
public:
    TSegurancaConexao(QLineEdit* servidor, QComboBox* modo, QLineEdit* certificado, QPushButton* procurar);

    // The stored values; an empty mode, or the server's default, follows the server field.
    void Carregar(const QString& sslMode, const QString& sslRootCert);
    QString Modo() const;
    // The mode to store: "" while it is the server's default, so that the default follows the server.
    QString ModoGravado() const;
    QString Certificado() const;
    // The mode or the CA file differ from what was loaded.
    bool Alterado() const;
    // Before the settings are used for good: the server field names one server, a mode that checks the
    // server needs an existing CA file, and a network server left unchecked is confirmed. Shows why and
    // raises WAbort otherwise.
    void Validar() const;

    // Picks the CA file; tests replace it.
    std::function<QString()> OnEscolherArquivo;

private:
    void propor();
    void habilitar();
    void escolherModo(const QString& mode);

    QLineEdit* m_servidor;
    QComboBox* m_modo;
    QLineEdit* m_certificado;
    QPushButton* m_procurar;
    bool m_escolhido = false;  // the user chose the mode: another server does not change it
    bool m_propondo = false;
    QString m_modoCarregado;
    QString m_certificadoCarregado;
};
