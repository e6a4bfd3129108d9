// Pictures of the connection window pointed at a server of the office network, and of the refusal of a
// "Servidor" that names a list of servers.
#include "ScreenSupport.h"
#include "SqlScripts.h"
#include "TfrmBancoDados.h"
#include "WindowTestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>

using testui::Controle;

using namespace screens;

namespace {

const QString ServerList = QStringLiteral("/run/postgresql,servidor.escritorio");

bool shootConexao(const QString& file)
{
    testui::SettingsFolder settings;
    TWRegistry reg(HorvaneRegistryRoot);
    TfrmBancoDadosAvancado w(nullptr, reg, QStringLiteral("HoraEscala"), nullptr);
    Controle<QLineEdit>(w, "edServidor")->setText(ServerList);
    Controle<QLineEdit>(w, "edLogin")->setText(QStringLiteral("horvane"));
    Controle<QLineEdit>(w, "edSenha")->setText(QStringLiteral("segredo"));
    Controle<QComboBox>(w, "edDatabase")->setEditText(QStringLiteral("horvane4"));
    Controle<QLineEdit>(w, "edCertificadoCA")->setText(QStringLiteral("/home/dp/.config/Tervalis/ca.crt"));
    return save(&w, file);
}

bool shootRecusa(const QString& file)
{
    return saveMessage(QMessageBox::Critical, ServerFieldRefusal(ServerList), file);
}

}  // namespace

TAVRINO_SCREEN("conexao_servidor_lista", shootConexao);
TAVRINO_SCREEN("conexao_servidor_lista_recusa", shootRecusa);
