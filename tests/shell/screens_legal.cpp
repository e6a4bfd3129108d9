// Pictures of the legal files window over the time-keeping company's processed January, and of the
// end of an ACJEF whose night overtime no band takes: the closing question and the run log.
#include "ScreenSupport.h"
#include "TWButtonsDialog.h"
#include "TWCalendar.h"
#include "TWCheckBox.h"
#include "TWLogin.h"
#include "TWRegistry.h"
#include "TestSessao.h"
#include "TfrmArquivosPortaria.h"
#include "TfrmVisualizarTexto.h"
#include "WDialogs.h"
#include "WindowTestSupport.h"

#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>

using testui::Controle;

TAVRINO_SCREEN("legal-files", [](const QString& file) {
    screens::ScreenDatabase db(QStringLiteral("tavrino_screens_legal"));
    if (!screens::seedMonth(db.dm.Conn))
        return false;
    TWLogin login;
    login.IsAdmin = true;
    TTestSessao sessao;
    sessao.Conn = &db.dm.Conn;
    sessao.Grupo = 1000;
    sessao.LoginUsuario = &login;
    sessao.Ap1 = QDate(2019, 1, 1);
    sessao.Ap2 = QDate(2019, 1, 31);
    TfrmArquivosPortaria w(sessao, 1000, {}, {});
    Controle<TWMonthYear>(w, "myPeriodoFinal")->setDateSelected(QDate(2019, 2, 1));
    Controle<TWRadioButton>(w, "rbAcjef")->setChecked(true);
    return screens::save(&w, file);
});

namespace {

// Bruno on the night schedule with three nights of overtime after 22:00, under a band table without
// night bands, and one day of 3:00 of day overtime whose second band's event has no percentage; the
// ACJEF of January through the window. Returns the closing question and the log the window opened.
bool acjefIncompleto(QString& pergunta, QString& log)
{
    screens::ScreenDatabase db(QStringLiteral("tavrino_screens_legal_acjef"));
    if (!screens::seedMonth(db.dm.Conn))
        return false;
    PgConnection& c = db.dm.Conn;
    c.exec(QStringLiteral(
        "UPDATE dbo.empresas SET emp_cnpj = '11.222.333/0001-81' WHERE emp_ind = 1000;"
        "INSERT INTO dbo.eventos (eve_ind, eve_grupo, eve_cod, eve_descricao, eve_porcentagem) VALUES "
        " (5001, 1000, 1, 'Horas Extras 50%', 50), (5007, 1000, 7, 'Horas Extras a 70%', NULL);"
        "INSERT INTO dbo.faixas (fai_ind, fai_grupo, fai_descricao, fai_ate1, fai_evento1, fai_ate2, fai_evento2) "
        " VALUES (6001, 1000, 'Extras Seg a Sexta', '2:00', 5001, '999:01', 5007);"
        "UPDATE dbo.parametros SET par_descricao = 'SINDICATO', par_extras_faixa = 6001 WHERE par_ind = 1000;"
        "UPDATE dbo.funcionarios SET func_nome = 'Gilberto Souza' WHERE func_ind = 1002;"
        "DELETE FROM dbo.hora WHERE hr_func = 1002;"
        "INSERT INTO dbo.hora (hr_func, hr_tipo, hr_datainicial, hr_horario) VALUES (1002, 0, '2018-01-01', 1004)"));
    screens::buildJanuary(c, {1002});
    c.exec(
        QStringLiteral("UPDATE dbo.calculo SET cal_extran = '1900-01-01 01:42' WHERE cal_func = 1002 AND cal_data IN "
                       " ('2019-01-15', '2019-01-22', '2019-01-29');"
                       "UPDATE dbo.calculo SET cal_extra = '1900-01-01 03:00' WHERE cal_func = 1002 AND cal_data = "
                       " '2019-01-17'"));
    TWLogin login;
    login.IsAdmin = true;
    TTestSessao sessao;
    sessao.Conn = &c;
    sessao.Grupo = 1000;
    sessao.LoginUsuario = &login;
    sessao.Ap1 = QDate(2019, 1, 1);
    sessao.Ap2 = QDate(2019, 1, 31);
    QTemporaryDir dir;
    TfrmArquivosPortaria w(sessao, 1000, {dir.path() + "/Afd/", dir.path() + "/Acjef/", dir.path() + "/Logs/"},
                           [&c] { c.exec(QStringLiteral("INSERT INTO dbtfuncionarios VALUES (1001), (1002)")); });
    w.Pergunta = [&](const QString& q) {
        pergunta = q;
        return true;
    };
    w.Abrir = [&](const QString& p) {
        QFile f(p);
        if (f.open(QIODevice::ReadOnly))
            log = QString::fromUtf8(f.readAll());
    };
    w.Relogio = [] { return QDateTime(QDate(2019, 2, 7), QTime(14, 36)); };
    Controle<TWRadioButton>(w, "rbAcjef")->setChecked(true);
    w.buttons()->clickOk();
    return !pergunta.isEmpty() && !log.isEmpty();
}

}  // namespace

TAVRINO_SCREEN("legal-acjef-incompleto", [](const QString& file) {
    QString pergunta, log;
    if (!acjefIncompleto(pergunta, log))
        return false;
    return screens::saveMessage(QMessageBox::Question, NormalizeLineBreaks(pergunta), file);
});

TAVRINO_SCREEN("legal-acjef-log", [](const QString& file) {
    QString pergunta, log;
    if (!acjefIncompleto(pergunta, log))
        return false;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ACJEF.log"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(log.toUtf8());
    f.close();
    TfrmVisualizarTexto w;
    w.Carregar(path);
    w.resize(1200, 300);
    return screens::save(&w, file);
});

// The ACJEF of a company without CNPJ whose departments have theirs: the message names them and
// where the CNPJ is typed.
TAVRINO_SCREEN("legal-sem-cnpj", [](const QString& file) {
    screens::ScreenDatabase db(QStringLiteral("tavrino_screens_legal_cnpj"));
    if (!screens::seedMonth(db.dm.Conn))
        return false;
    db.dm.Conn.exec(QStringLiteral(
        "UPDATE dbo.empresas SET emp_nome = 'Restaurante Sabor da Serra Ltda', emp_cnpj = NULL WHERE emp_ind = 1000;"
        "INSERT INTO dbo.empresas (emp_grupo, emp_cod, emp_nome, emp_cnpj) VALUES "
        " (1000, '900.101', 'Cozinha', '11.222.333/0001-81'), (1000, '900.102', 'Salão', '12.345.678/0001-95')"));
    TWLogin login;
    login.IsAdmin = true;
    TTestSessao sessao;
    sessao.Conn = &db.dm.Conn;
    sessao.Grupo = 1000;
    sessao.LoginUsuario = &login;
    sessao.Ap1 = QDate(2019, 1, 1);
    sessao.Ap2 = QDate(2019, 1, 31);
    QTemporaryDir dir;
    TfrmArquivosPortaria w(sessao, 1000, {dir.path() + "/Afd/", dir.path() + "/Acjef/", dir.path() + "/Logs/"}, [] {});
    Controle<TWRadioButton>(w, "rbAcjef")->setChecked(true);
    QString mensagem;
    w.Pergunta = [](const QString&) { return false; };
    w.Mensagem = [&](const QString& m) { mensagem = m; };
    w.Gerar();
    if (mensagem.isEmpty())
        return false;
    return screens::saveMessage(QMessageBox::Warning, mensagem, file);
});

// The AFDT without the group's REP number: the question that offers the one of the last imported AFD.
TAVRINO_SCREEN("legal-files-rep", [](const QString& file) {
    screens::ScreenDatabase db(QStringLiteral("tavrino_screens_legal_rep"));
    if (!screens::seedMonth(db.dm.Conn))
        return false;
    db.dm.Conn.exec(QStringLiteral("UPDATE dbo.empresas SET emp_cnpj = '12.345.678/0001-95' WHERE emp_ind = 1000; "
                                   "DELETE FROM dbo.configponto"));
    QTemporaryDir dir;
    const QString afd = dir.filePath(QStringLiteral("AFD00004003650000001.txt"));
    QFile f(afd);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(QByteArray("0000000001") + "1" + "12345678000195" + QByteArray(12, '0') +
            QByteArray("EMPRESA TESTE").leftJustified(150, ' ') + "00004003650000001" + "01012019" + "31012019" +
            "01022019" + "0800" + "\r\n");
    f.close();
    db.reg.WriteValue(QStringLiteral("Apontamento"), QStringLiteral("Ultimo arquivo de importacao"), afd);
    TWLogin login;
    login.IsAdmin = true;
    TTestSessao sessao;
    sessao.Conn = &db.dm.Conn;
    sessao.Grupo = 1000;
    sessao.LoginUsuario = &login;
    sessao.Registry = &db.reg;
    sessao.Ap1 = QDate(2019, 1, 1);
    sessao.Ap2 = QDate(2019, 1, 31);
    // the typed and clock punches of January, stored without the number of their clock
    screens::buildJanuary(db.dm.Conn, {1001, 1002});
    PgConnection& c = db.dm.Conn;
    TfrmArquivosPortaria w(sessao, 1000, {dir.path() + "/Afd/", dir.path() + "/Acjef/", dir.path() + "/Logs/"},
                           [&c] { c.exec(QStringLiteral("INSERT INTO dbtfuncionarios VALUES (1001), (1002)")); });
    QString pergunta;
    w.Pergunta = [&](const QString& q) {
        if (pergunta.isEmpty())
            pergunta = q;
        return false;
    };
    w.Mensagem = [](const QString&) {};
    w.Gerar();
    if (pergunta.isEmpty())
        return false;
    return screens::saveMessage(QMessageBox::Question, pergunta, file);
});
