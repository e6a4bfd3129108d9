// Picture of the legal files window over the time-keeping company's processed January.
#include "ScreenSupport.h"
#include "TWCalendar.h"
#include "TWCheckBox.h"
#include "TWLogin.h"
#include "TestSessao.h"
#include "TfrmArquivosPortaria.h"
#include "TWRegistry.h"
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
    TfrmArquivosPortaria w(sessao, 1000, {dir.path() + "/Afd/", dir.path() + "/Acjef/", dir.path() + "/Logs/"}, [] {});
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
    QMessageBox box;
    PrepareMessageBox(box);
    box.setWindowTitle(QStringLiteral("Confirmação"));
    box.setIcon(QMessageBox::Question);
    box.setText(pergunta);
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    return screens::save(&box, file);
});
