// The first-access wizard run by a server administrator that may create roles but is no superuser, over a
// database made by hand for the program's role: the warning that names what the server's superuser must
// run once for the custom reports, and the refusal of a custom report until then.
#include "ScreenSupport.h"
#include "DatabaseAdmin.h"
#include "TWRegistry.h"
#include "TWWizard.h"
#include "TDM.h"
#include "TestDatabase.h"
#include "TfrmAssistenteConfig.h"
#include "TfrmBancoDadosNovo.h"
#include "UsuarioRelatorios.h"
#include "WDialogs.h"
#include "WErrors.h"
#include "WindowTestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <utility>

using testui::Controle;

namespace {

// The wizard run by that administrator; then `depois` on the program's own connection to the database.
// Returns the texts the wizard showed, with their icons.
QList<std::pair<QMessageBox::Icon, QString>> assistente(const std::function<void(PgConnection&)>& depois)
{
    const PgConnectionParams su = testdb::adminParams();
    const QString server = su.host + QStringLiteral(":") + QString::number(su.port);
    const QString admin = QStringLiteral("ti_servidor"), role = QStringLiteral("horvane_tela"),
                  database = QStringLiteral("ponto_filial");
    PgConnection a;
    a.open(su);
    auto limpar = [&] {
        a.exec(QStringLiteral("DROP DATABASE IF EXISTS ") + a.quoteIdentifier(database) +
               QStringLiteral(" WITH (FORCE)"));
        for (const QString& r : {NomeUsuarioRelatorios(database), role, admin})
            a.exec(QStringLiteral("DROP ROLE IF EXISTS ") + a.quoteIdentifier(r));
    };
    limpar();
    a.exec(QStringLiteral("CREATE ROLE ") + a.quoteIdentifier(admin) +
           QStringLiteral(" LOGIN CREATEROLE PASSWORD 'senha-ti'"));
    const TServerLogin superuser{server, su.user, su.password, {}};
    EnsureDailyRole(superuser, role, QStringLiteral("senha-programa"));
    a.exec(QStringLiteral("CREATE DATABASE ") + a.quoteIdentifier(database) + QStringLiteral(" OWNER ") +
           a.quoteIdentifier(role));

    QList<std::pair<QMessageBox::Icon, QString>> shown;
    const MessageHook old = SetMessageHook([&](QMessageBox::Icon icon, const QString& t, QMessageBox::StandardButtons) {
        shown.append({icon, t});
        return QMessageBox::Yes;
    });
    {
        testui::SettingsFolder fresh;
        TWRegistry reg(HorvaneRegistryRoot);
        TDM dm(reg);
        TfrmAssistenteConfig wizard(dm, reg);
        Controle<QLineEdit>(wizard, "edServidor")->setText(server);
        Controle<QLineEdit>(wizard, "edLogin")->setText(admin);
        Controle<QLineEdit>(wizard, "edSenha")->setText(QStringLiteral("senha-ti"));
        Controle<QComboBox>(wizard, "edDatabase")->setEditText(database);
        Controle<QLineEdit>(wizard, "edUsuarioPrograma")->setText(role);
        Controle<QLineEdit>(wizard, "edSenhaPrograma")->setText(QStringLiteral("senha-programa"));
        Controle<TWWizard>(wizard, "WWizard1")->btAvancar()->click();
    }
    SetMessageHook(old);
    if (depois) {
        TServerLogin own = superuser;
        own.user = role;
        own.password = QStringLiteral("senha-programa");
        PgConnection c;
        c.open(ServerParams(own, database));
        depois(c);
    }
    limpar();
    return shown;
}

bool shootAvisoUsuarioRelatorios(const QString& file)
{
    const auto shown = assistente({});
    for (const auto& [icon, text] : shown)
        if (text.contains(QStringLiteral("REVOKE")))
            return screens::saveMessage(icon, text, file);
    std::fprintf(stderr, "FAILED: the wizard showed no statements\n");
    return false;
}

// A custom report asked for in that database before the superuser ran them.
bool shootRecusaRelatorio(const QString& file)
{
    QString recusa;
    assistente([&](PgConnection& c) {
        try {
            PgConnection rel;
            AbrirConexaoRelatorios(c, rel);
        } catch (const WError& e) {
            recusa = e.message();
        }
    });
    if (recusa.isEmpty()) {
        std::fprintf(stderr, "FAILED: the report connection was not refused\n");
        return false;
    }
    return screens::saveMessage(QMessageBox::Critical, recusa, file);
}

}  // namespace

// The first company's name where it is typed: the new-database dialog and the wizard's company page,
// each with the limit the name takes and what it is for.
TAVRINO_SCREEN("novo_banco_empresa", [](const QString& file) {
    testui::SettingsFolder fresh;
    TWRegistry reg(HorvaneRegistryRoot);
    TfrmBancoDadosNovoHorvane w(reg);
    Controle<QLineEdit>(w, "edDatabase")->setText(QStringLiteral("ponto_restaurante"));
    Controle<QLineEdit>(w, "edEmpresa")->setText(QStringLiteral("Restaurante Sabor da Serra Ltda"));
    return screens::save(&w, file);
});

TAVRINO_SCREEN("assistente_empresa", [](const QString& file) {
    testui::SettingsFolder fresh;
    TWRegistry reg(HorvaneRegistryRoot);
    TDM dm(reg);
    TfrmAssistenteConfig wizard(dm, reg);
    Controle<TWWizard>(wizard, "WWizard1")->SetPage(2);
    Controle<QLineEdit>(wizard, "edEmpresa")->setText(QStringLiteral("Restaurante Sabor da Serra Ltda"));
    return screens::save(&wizard, file);
});

TAVRINO_SCREEN("aviso_usuario_relatorios", shootAvisoUsuarioRelatorios);
TAVRINO_SCREEN("recusa_relatorio_funcoes", shootRecusaRelatorio);
