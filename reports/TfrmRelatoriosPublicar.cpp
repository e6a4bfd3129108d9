/*
 * Asks for the FTP login, the password and the signing key file, and publishes the reports with
 * them. The constructor fills the login and the key path from the settings, and Ok runs Publicar,
 * whose result decides whether the Ok stands. Publicar checks the fields, remembers login and key
 * path, then runs the upload while a callback moves the progress bar. Messages and the key's file
 * dialog go through replaceable functions.
 */
#include "TfrmRelatoriosPublicar.h"
#include "ui_TfrmRelatoriosPublicar.h"

#include "CryptText.h"
#include "PgConnection.h"
#include "TWButtonsDialog.h"
#include "TWFormState.h"
#include "TWRegistry.h"
#include "TWSessao.h"
#include "WDialogs.h"
#include "WErrors.h"
#include "WFileDialogs.h"

#include <QApplication>
#include <QPushButton>

namespace {
const QString kSecao = QStringLiteral("Relatorios");
}  // namespace

TfrmRelatoriosPublicar::TfrmRelatoriosPublicar(TWSessao& sessao, const TTrocaConfig& cfg, QWidget* parent)
    : TfrmDialogoVista_Parent(parent), m_sessao(sessao), m_cfg(cfg)
{
    ui.setupUi(clientArea());
    setObjectName(QStringLiteral("frmRelatoriosPublicar"));
    setWindowTitle(QStringLiteral("Publicar Relatório"));
    setTituloVista(QStringLiteral("Publicar"));
    resize(440, 240);
    WFormState1 = new TWFormState(this);
    WFormState1->setWRegistry(sessao.Configuracoes());
    buttons()->setCaptionOk(QStringLiteral("Publicar"));
    buttons()->setCaptionCancel(QStringLiteral("Fechar"));
    if (const TWRegistry* reg = sessao.Configuracoes()) {
        const QString login = reg->ReadValue(kSecao, QStringLiteral("L"));
        ui.edL->setText(login.isEmpty() ? QString() : CryptText(login, -3));
        ui.edChave->setText(reg->ReadValue(kSecao, QStringLiteral("Chave de assinatura")));
    }
    Mensagem = [](const QString& m) { ShowMessageFocus(m); };
    EscolherChave = [this] {
        QString f;
        OpenFileDialog(ui.edChave->text(), QStringLiteral("Chave de assinatura"), QStringLiteral("pem"), f,
                       QStringLiteral("Chave Ed25519|*.pem|Todos os arquivos|*.*"), this);
        return f;
    };
    connect(ui.btChave, &QToolButton::clicked, this, [this] {
        const QString f = EscolherChave();
        // An empty answer from EscolherChave leaves the path already entered as it is.
        if (!f.isEmpty())
            ui.edChave->setText(f);
    });
    buttons()->OnOk = [this](bool& validate) { WButtonsDialog1Ok(validate); };
}

void TfrmRelatoriosPublicar::WButtonsDialog1Ok(bool& validate) { validate = Publicar(); }

bool TfrmRelatoriosPublicar::Publicar()
{
    PgConnection* conn = m_sessao.Conexao();
    if (!conn)
        return false;
    // The login is judged without its outer blanks, the password as typed, since blanks may belong
    // to it.
    if (ui.edL->text().trimmed().isEmpty() || ui.edS->text().isEmpty()) {
        Mensagem(QStringLiteral("Informe o login e a senha do servidor FTP."));
        return false;
    }
    // Login and key path are stored before the upload starts, so they are remembered even when it
    // fails. The password is not written.
    if (TWRegistry* reg = m_sessao.Configuracoes()) {
        reg->WriteValue(kSecao, QStringLiteral("L"), CryptText(ui.edL->text().trimmed(), 3));
        reg->WriteValue(kSecao, QStringLiteral("Chave de assinatura"), ui.edChave->text().trimmed());
    }
    TPublicacao p;
    p.Login = ui.edL->text().trimmed();
    p.Senha = ui.edS->text();
    p.ArquivoChave = ui.edChave->text().trimmed();
    // Called during the upload with the steps done and their total. An empty text leaves the last
    // message standing, so progress can advance alone.
    p.Status = [this](const QString& texto, int feitos, int total) {
        ui.ProgressBar1->setMaximum(total);
        ui.ProgressBar1->setValue(feitos);
        if (!texto.isEmpty())
            ui.lbMensagem->setText(texto);
        // Repaints the bar and the message while the upload holds the event loop. User input is
        // left out, so a second click on Publicar cannot start another run inside this one.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    ui.lbMensagem->clear();
    ui.lbMensagem->show();
    ui.ProgressBar1->setValue(0);
    ui.ProgressBar1->show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString erro;
    // The error is kept as text and shown later, so that the cursor is restored and the progress
    // fields are hidden first, on success and on a WError alike.
    try {
        PublicarRelatoriosFtp(*conn, m_cfg, p);
    } catch (const WError& e) {
        erro = e.message();
    }
    QApplication::restoreOverrideCursor();
    ui.lbMensagem->hide();
    ui.ProgressBar1->hide();
    if (!erro.isEmpty()) {
        Mensagem(erro);
        return false;
    }
    // Cleared after a successful run; after a failure the password stays in the field for another
    // try.
    ui.edS->clear();
    Mensagem(QStringLiteral("Os relatórios foram publicados."));
    return true;
}
