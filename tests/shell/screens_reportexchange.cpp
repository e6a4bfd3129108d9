// Picture of the report download window reviewing two reports fetched from a local HTTPS site whose
// manifest is signed with a key made here.
#include "../updater/HttpsServer.h"
#include "../updater/UpdateFixtures.h"
#include "ScreenSupport.h"
#include "TWButtonsDialog.h"
#include "TestSessao.h"
#include "TfrmRelatoriosDownload.h"
#include "WindowTestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QListWidget>

using testui::Controle;

using namespace screens;

namespace {

bool shootReportDownload(const QString& file)
{
    ScreenDatabase db(QStringLiteral("screens_reportexchange"));
    PgConnection& c = db.dm.Conn;
    seedCompany(c);
    const int grupo = c.scalar(QStringLiteral("SELECT min(gru_ind) FROM dbo.grupos")).toInt();
    c.exec(QStringLiteral("INSERT INTO dbo.relatorios (rel_grupo, rel_descricao, rel_sql) VALUES ($1, $2, $3)"),
           {grupo, QStringLiteral("Aniversariantes do Mês"), QStringLiteral("SELECT 1")});

    QTemporaryDir root;
    const QString pasta = root.filePath(QStringLiteral("suporte/programas/horvane4/relatorios/"));
    QDir().mkpath(pasta);
    const QList<std::pair<QString, QByteArray>> files{
        {QStringLiteral("Funcionários por Cargo.txt"),
         "--TITULO#Funcionários por Cargo#\r\n--LARGURA#0,220,80,90#\r\n--COLUNAGRUPO#0#\r\n"
         "--GRUPONREGISTROS#1#\r\nSELECT c.car_descricao AS \"Cargo\",\r\n       f.func_nome AS \"Nome\",\r\n"
         "       f.func_reg AS \"Registro\",\r\n       to_char(f.func_dt_adm, 'DD/MM/YYYY') AS \"Admissão\"\r\n"
         "  FROM dbo.funcionarios f\r\n  JOIN dbo.cargos c ON c.car_ind = f.func_cargo\r\n"
         " WHERE f.func_dt_dem IS NULL\r\n ORDER BY c.car_descricao, f.func_nome\r\n"},
        {QStringLiteral("Horas Extras 50 por Departamento.txt"), "--TITULO#Horas Extras#\r\nSELECT 1\r\n"},
        {QStringLiteral("Aniversariantes do Mês.txt"), "SELECT 2\r\n"},
        {QStringLiteral("Crachás sem Marcação no Período.txt"), "--TITULO#Crachás sem Marcação#\r\nSELECT 3\r\n"},
        {QStringLiteral("Faltas e Atrasos (resumo).txt"), "--TITULO#Faltas e Atrasos#\r\nSELECT 4\r\n"},
    };
    fixtures::KeyPair key;
    QByteArray list, manifest = "serial;1;" + QDate::currentDate().addDays(60).toString("yyyy-MM-dd").toLatin1() + "\n";
    auto add = [&](const QString& name, const QByteArray& data) {
        QFile f(pasta + name);
        f.open(QIODevice::WriteOnly);
        f.write(data);
        manifest += name.toUtf8() + ";" + QByteArray::number(data.size()) + ";" +
                    QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex() + "\n";
    };
    for (const auto& [name, data] : files) {
        add(name, data);
        list += name.toUtf8() + "\r\n";
    }
    add(QStringLiteral("arquivos.txt"), list);
    for (const auto& [name, data] : {std::pair{QStringLiteral("manifesto.sha256"), manifest},
                                     std::pair{QStringLiteral("manifesto.sha256.sig"), key.sign(manifest)}}) {
        QFile f(pasta + name);
        f.open(QIODevice::WriteOnly);
        f.write(data);
    }
    TestHttpsServer server(root.path());
    TTrocaConfig cfg;
    cfg.Servidor = server.base();
    cfg.CaFile = server.certificate();
    cfg.ChavePublica = key.publicKey();

    TTestSessao sessao;
    sessao.Conn = &c;
    sessao.Grupo = grupo;
    TfrmRelatoriosDownload w(sessao, cfg);
    w.Verificar();
    for (int i = 0; i < Controle<QListWidget>(w, "lbRelatorios")->count(); ++i)
        if (i == 0 || i == 3)
            Controle<QListWidget>(w, "lbRelatorios")->item(i)->setCheckState(Qt::Checked);
    w.buttons()->clickOk();
    w.resize(760, 460);
    return save(&w, file);
}

}  // namespace

TAVRINO_SCREEN("reportexchange", shootReportDownload);
