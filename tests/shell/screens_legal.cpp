// Picture of the legal files window over the time-keeping company's processed January.
#include "ScreenSupport.h"
#include "TWCalendar.h"
#include "TWCheckBox.h"
#include "TWLogin.h"
#include "TestSessao.h"
#include "TfrmArquivosPortaria.h"
#include "WindowTestSupport.h"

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
