// Pictures of the justification dialog, the hour-bank statement, its printed preview and the payroll
// posting over the processed month of the time-keeping test company.
#include "BancoHoras.h"
#include "Justificativas.h"
#include "ScreenSupport.h"
#include "TWCheckBox.h"
#include "TWComboBox.h"
#include "TWHour.h"
#include "TWPreview.h"
#include "TestSessao.h"
#include "TWComboDate.h"
#include "TfrmAbono.h"
#include "TfrmBancoHorasManual.h"
#include "TfrmBcoHoras.h"
#include "WindowTestSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QTimer>

using testui::Controle;

namespace {

// The month with a few hour-bank entries around it, as a clerk would have them at the month's end.
bool seedBank(screens::ScreenDatabase& db, TTestSessao& sessao)
{
    PgConnection& c = db.dm.Conn;
    const int user = screens::seedMonth(c);
    if (!user)
        return false;
    sessao.Conn = &c;
    sessao.Grupo = 1000;
    sessao.Ap1 = QDate(2019, 1, 1);
    sessao.Ap2 = QDate(2019, 1, 31);
    sessao.UsuarioId = user;
    c.exec(QStringLiteral("INSERT INTO dbo.motivos (mot_grupo, mot_descricao) VALUES (1000, 'Atestado médico'), "
                          "(1000, 'Consulta médica'), (1000, 'Doação de sangue')"));
    c.exec(QStringLiteral("INSERT INTO dbo.bcohoras (bco_func, bco_data, bco_valor, bco_status, bco_descricao) VALUES "
                          "(1001, '2018-12-14', '6:30', 0, 'Saldo de novembro'), (1001, '2018-12-21', '-2:00', 0, "
                          "'Saída antecipada combinada')"));
    LancarBancoHoras(sessao, 1001, QDate(2019, 1, 9), QStringLiteral("1:00"), 71, QString());
    LancarBancoHoras(sessao, 1001, QDate(2019, 1, 22), QStringLiteral("-1:30"), 0,
                     QStringLiteral("Compensação de feriado"));
    LancarBancoHoras(sessao, 1001, QDate(2019, 1, 28), QStringLiteral("2:15"), 0,
                     QStringLiteral("Treinamento no sábado"));
    return true;
}

}  // namespace

TAVRINO_SCREEN("justification", [](const QString& file) {
    screens::ScreenDatabase db(QStringLiteral("tavrino_screens_justification"));
    TTestSessao sessao;
    if (!seedBank(db, sessao))
        return false;
    TfrmAbono w(sessao);
    w.SetFuncionarios({1001}, QStringLiteral("Ana Ribeiro"));
    w.SetDias({QDate(2019, 1, 14), QDate(2019, 1, 15)}, QStringLiteral("2 Dias Selecionados"));
    Controle<TWHour>(w, "edValor")->setHour(QStringLiteral("4:00"));
    Controle<TWComboBox>(w, "edDescricao")->setText(QStringLiteral("Atestado médico"));
    w.SetArquivo(QStringLiteral("/home/ana/Documentos/atestado-14-01.pdf"));
    return screens::save(&w, file);
});

TAVRINO_SCREEN("hourbank", [](const QString& file) {
    screens::ScreenDatabase db(QStringLiteral("tavrino_screens_hourbank"));
    TTestSessao sessao;
    if (!seedBank(db, sessao))
        return false;
    TfrmBcoHoras w(sessao);
    w.resize(760, 480);
    w.SetFuncionario(1001, QStringLiteral("Ana Ribeiro"));
    return screens::save(&w, file);
});

TAVRINO_SCREEN("hourbank-preview", [](const QString& file) {
    screens::ScreenDatabase db(QStringLiteral("tavrino_screens_hourbank_preview"));
    TTestSessao sessao;
    if (!seedBank(db, sessao))
        return false;
    TfrmBcoHoras w(sessao);
    w.resize(760, 480);
    w.SetFuncionario(1001, QStringLiteral("Ana Ribeiro"));
    w.show();  // the description column takes its share of the laid-out width
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    bool ok = false;
    QTimer::singleShot(300, [&] {
        if (auto* p = qobject_cast<TWPreview*>(QApplication::activeModalWidget())) {
            p->resize(900, 760);
            for (int i = 0; i < 5; ++i)
                QCoreApplication::processEvents();
            ok = screens::save(p, file);
            p->close();
        }
    });
    w.acImprimirExecute();
    return ok;
});

// The payroll posting opened on the statement's row of the 9th with 2:00 typed, its date then moved
// to the 28th: the balance, the remainder and the entry are the 28th's.
TAVRINO_SCREEN("hourbank-payroll", [](const QString& file) {
    screens::ScreenDatabase db(QStringLiteral("tavrino_screens_hourbank_payroll"));
    TTestSessao sessao;
    if (!seedBank(db, sessao))
        return false;
    db.dm.Conn.exec(QStringLiteral("INSERT INTO dbo.eventos (eve_grupo, eve_cod, eve_descricao) VALUES (1000, 30, "
                                   "'BANCO DE HORAS PAGO')"));
    TfrmBancoHorasFolha w(sessao);
    w.Preparar(1001, QDate(2019, 1, 9));
    Controle<TWHour>(w, "edPagar")->setHour(QStringLiteral("2:00"));
    emit Controle<TWHour>(w, "edPagar")->OnUserChange();
    Controle<TWComboDate>(w, "edData")->setDate(QDate(2019, 1, 28));
    Controle<TWComboBox>(w, "edEvento")->setItemIndex(0);
    return screens::save(&w, file);
});
