// Pictures of the e-mail settings (with the own-certificate warning on) and of the list of
// messages to send (sent, not sent and without an address).
#include "EmailApontamento.h"
#include "Funcionarios.h"
#include "Lancadores.h"
#include "ScreenSupport.h"
#include "TfrmConfigEmail.h"
#include "TfrmEmailEnvio.h"
#include "TfrmPrincipal.h"
#include "TWEdit.h"
#include "WindowTestSupport.h"

using testui::Controle;

#include <memory>

using namespace screens;

namespace {

bool shootConfigEmail(const QString& file)
{
    ScreenDatabase db(QStringLiteral("tavrino_screens_email"));
    const int user = seedCompany(db.dm.Conn);
    TfrmPrincipal main;
    logIn(main, db, user);
    db.dm.Conn.exec(
        QStringLiteral(
            "UPDATE dbo.usuarios SET usu_email = 'rh@padariacentral.com.br', usu_email_host = "
            "'smtp.padariacentral.com.br', "
            "usu_email_porta = 587, usu_email_remetente = 'Departamento Pessoal', usu_email_criptografia = 2 "
            "WHERE usu_ind = $1"),
        {user});
    OpEmailCertificadoProprio.Gravar(main.Registro(), true);
    TfrmConfigEmail w(SessaoAtual());
    Controle<TWEdit>(w, "edEmailUsuario")->setText(QStringLiteral("rh@padariacentral.com.br"));
    Controle<TWEdit>(w, "edEmailSenha")->setText(QStringLiteral("segredo"));
    return save(&w, file);
}

bool shootEmailEnvio(const QString& file)
{
    ScreenDatabase db(QStringLiteral("tavrino_screens_email"));
    const int user = seedCompany(db.dm.Conn);
    TfrmPrincipal main;
    logIn(main, db, user);
    PgConnection& c = db.dm.Conn;
    c.exec(QStringLiteral("UPDATE dbo.funcionarios SET func_email = translate(lower(split_part(rtrim(func_nome), ' ', "
                          "1)), 'áéíóúãõç', 'aeiouaoc') || '@padariacentral.com.br' "
                          "WHERE func_ind % 4 <> 0"));
    c.exec(QStringLiteral("UPDATE dbo.funcionarios SET func_email_enviadoem = '2019-02-01 08:15' WHERE func_ind % 3 = "
                          "0 AND func_email IS NOT NULL"));
    TListaFuncionarios lista;
    const PgResult r = c.exec(QStringLiteral("SELECT func_ind FROM dbo.funcionarios ORDER BY func_nome"));
    for (int i = 0; i < r.rowCount(); ++i)
        DadosFuncionario(c, lista, r.value(i, 0).toInt());
    std::unique_ptr<TWListWindow> w(NovaListaEmailEnvio(SessaoAtual(), lista));
    return save(w.get(), file);
}

}  // namespace

TAVRINO_SCREEN("config_email", shootConfigEmail);
TAVRINO_SCREEN("email_envio", shootEmailEnvio);
