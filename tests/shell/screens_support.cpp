// Pictures of the support window with a script run, the PIS list, the notice and the system data window.
#include "ScreenSupport.h"
#include "Lancadores.h"
#include "TfrmAtualizar.h"
#include "TfrmAviso.h"
#include "TfrmPis.h"
#include "TfrmPrincipal.h"
#include "TfrmSuporte.h"
#include "TWRegistry.h"
#include "TWSessao.h"
#include "WDialogs.h"
#include "WindowTestSupport.h"

#include <QDir>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTemporaryDir>

using testui::Controle;

using namespace screens;

namespace {

// Like the three functions after it, this one seeds a company, logs a main window in over it,
// builds its window on SessaoAtual() and returns what save() answers. The login therefore has to
// come before the window that takes the session. Here a script is also run, so the picture shows
// its results.
bool shootSuporte(const QString& file)
{
    ScreenDatabase db(QStringLiteral("tavrino_screens_support"));
    const int user = seedCompany(db.dm.Conn);
    TfrmPrincipal main;
    logIn(main, db, user);
    // Answers Yes to whatever the run asks, so that no message box waits for a click. The hook in
    // place before is kept in old and put back once the run is over.
    const MessageHook old = SetMessageHook(
        [](QMessageBox::Icon, const QString&, QMessageBox::StandardButtons) { return QMessageBox::Yes; });
    QTemporaryDir logs;  // the run log's folder is made the user's alone: never a shared one
    TfrmSuporte w(SessaoAtual(), QStringLiteral("servidor-rh"), QStringLiteral("ponto"), logs.path());
    Controle<QPlainTextEdit>(w, "mmSql")
        ->setPlainText(QStringLiteral("-- Corrige o PIS digitado com pontos\n"
                                      "UPDATE dbo.funcionarios SET func_pis = replace(func_pis, '.', '')\n"
                                      " WHERE func_pis LIKE '%.%';\nGO\n"
                                      "SELECT count(*) FROM dbo.funcionarios;\nGO\n"));
    w.acExecutarExecute();
    SetMessageHook(old);
    return save(&w, file);
}

bool shootPis(const QString& file)
{
    ScreenDatabase db(QStringLiteral("tavrino_screens_support"));
    const int user = seedCompany(db.dm.Conn);
    TfrmPrincipal main;
    logIn(main, db, user);
    // Gives each employee a distinct number of eleven digits derived from func_ind: 1 gives 7919 +
    // 10000000000 = 10000007919, which lpad leaves as it is.
    db.dm.Conn.exec(
        QStringLiteral("UPDATE dbo.funcionarios SET func_pis = lpad((func_ind * 7919 + 10000000000)::text, 11, '0')"));
    // Marks the row with the highest func_ind, so that the list meets a marked employee too.
    db.dm.Conn.exec(QStringLiteral("UPDATE dbo.funcionarios SET func_marcado_exclusao = 1 WHERE func_ind = (SELECT "
                                   "max(func_ind) FROM dbo.funcionarios)"));
    TWListWindow w(DescritorPis(SessaoAtual()));
    w.resize(520, 480);
    // Loaded after both updates, so the rows carry the new numbers and the mark.
    w.CarregarLista();
    w.Command("acPesquisar")->trigger();
    return save(&w, file);
}

bool shootAviso(const QString& file)
{
    ScreenDatabase db(QStringLiteral("tavrino_screens_support"));
    const int user = seedCompany(db.dm.Conn);
    TfrmPrincipal main;
    logIn(main, db, user);
    TfrmAviso w(SessaoAtual());
    return save(&w, file);
}

bool shootDadosSistema(const QString& file)
{
    ScreenDatabase db(QStringLiteral("tavrino_screens_support"));
    const int user = seedCompany(db.dm.Conn);
    TfrmPrincipal main;
    logIn(main, db, user);
    // the starts of the last days tried the check and found no server
    if (TWRegistry* reg = SessaoAtual().Configuracoes()) {
        // An empty last check beside a dated attempt and its error text is the state the picture
        // is about. The values are written before the window is built on the same session, and
        // without a registry the block is skipped.
        reg->WriteValue(QStringLiteral("Atualizacoes"), QStringLiteral("Ultima verificacao"), QString());
        reg->WriteValue(QStringLiteral("Atualizacoes"), QStringLiteral("Ultima tentativa"),
                        QStringLiteral("17/12/2026 07:55"));
        reg->WriteValue(QStringLiteral("Atualizacoes"), QStringLiteral("Falha da ultima tentativa"),
                        QStringLiteral("o nome do servidor suporte.tervalis.com.br não foi encontrado (verifique a "
                                       "conexão com a internet e o endereço do servidor)"));
    }
    TfrmAtualizar w(SessaoAtual());
    return save(&w, file);
}

}  // namespace

TAVRINO_SCREEN("suporte", shootSuporte);
TAVRINO_SCREEN("pis", shootPis);
TAVRINO_SCREEN("aviso", shootAviso);
TAVRINO_SCREEN("dados_sistema", shootDadosSistema);
