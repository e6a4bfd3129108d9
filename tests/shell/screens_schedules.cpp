// Pictures of the schedule windows on the time-keeping test company, with names a clerk would give.
#include "ScreenSupport.h"
#include "TWComboBox.h"
#include "TWHour.h"
#include "TestSessao.h"
#include "TfrmEscalaEdicao.h"
#include "TfrmExpedientes.h"
#include "TfrmHorarioFixo.h"
#include "TfrmHorarioVariavel.h"
#include "TfrmHMovel.h"
#include "TfrmNovoHorarioPeriodo.h"
#include "TWComboDate.h"
#include "WindowTestSupport.h"

#include <QTabWidget>

using testui::Controle;

namespace {

// The company with its schedules renamed and given tolerances, options and a rotation.
void prepararExpedientes(PgConnection& c)
{
    c.exec(QStringLiteral(
        "UPDATE dbo.expedientes SET int_descricao = CASE int_cod WHEN 1 THEN 'Comercial 08h às 17h' "
        "WHEN 2 THEN 'Tarde 14h às 22h' WHEN 3 THEN 'Manhã 06h às 14h' WHEN 4 THEN 'Noturno 22h às 06h' "
        "WHEN 5 THEN 'Intermediário 12h às 20h' WHEN 6 THEN 'Vespertino 16h às 24h' WHEN 7 THEN 'Madrugada 23h às 07h' "
        "WHEN 8 THEN 'Flexível 8 horas' WHEN 13 THEN 'Sábado com extras' ELSE int_descricao END WHERE int_grupo = 1000;"
        "UPDATE dbo.expedientes SET int_minext1 = '0:05', int_minatr1 = '0:10', int_minext2 = '0:05', int_minatr2 = "
        "'0:05', "
        "int_minext3 = '0:05', int_minatr3 = '0:10', int_minext4 = '0:10', int_minatr4 = '0:05', int_calcdsr = 1 "
        "WHERE int_ind = 1001;"
        "UPDATE dbo.expedientes SET int_minext1 = '0:10', int_minatr1 = '0:10', int_calcdsr = 1, "
        "int_hora1_fiscalizacao = '8:00', int_hora2_fiscalizacao = '17:00' WHERE int_ind = 1008;"
        "INSERT INTO dbo.escalas (esc_ind, esc_grupo, esc_descricao, esc_inicio, esc_ndias, esc_sobreporfer, "
        "esc_dia1, esc_dia2, esc_dia3, esc_dia4, esc_dia5, esc_dia6) VALUES "
        "(1100, 1000, 'Revezamento 4x2 turnos', '2019-01-07', 6, 1, 1003, 1003, 1002, 1002, -999, -990)"));
}

TTestSessao& sessaoDe(screens::ScreenDatabase& db)
{
    static TTestSessao s;
    s.Conn = &db.dm.Conn;
    s.Grupo = 1000;
    s.Ap1 = QDate(2019, 1, 1);
    s.Ap2 = QDate(2019, 1, 31);
    return s;
}

}  // namespace

TAVRINO_SCREEN("schedule-fixed", [](const QString& file) {
    screens::ScreenDatabase db(QStringLiteral("tavrino_screens_schedules"));
    if (!screens::seedMonth(db.dm.Conn))
        return false;
    prepararExpedientes(db.dm.Conn);
    TfrmHorarioFixo w(sessaoDe(db));
    w.Abrir(1001);
    return screens::save(&w, file);
});

TAVRINO_SCREEN("schedule-fixed-options", [](const QString& file) {
    screens::ScreenDatabase db(QStringLiteral("tavrino_screens_schedules"));
    if (!screens::seedMonth(db.dm.Conn))
        return false;
    prepararExpedientes(db.dm.Conn);
    TfrmHorarioFixo w(sessaoDe(db));
    w.Abrir(1001);
    Controle<QTabWidget>(w, "pcExpediente")->setCurrentIndex(2);
    return screens::save(&w, file);
});

TAVRINO_SCREEN("schedule-variable", [](const QString& file) {
    screens::ScreenDatabase db(QStringLiteral("tavrino_screens_schedules"));
    if (!screens::seedMonth(db.dm.Conn))
        return false;
    prepararExpedientes(db.dm.Conn);
    TfrmHorarioVariavel w(sessaoDe(db));
    w.Abrir(1008);
    return screens::save(&w, file);
});

TAVRINO_SCREEN("schedule-list", [](const QString& file) {
    screens::ScreenDatabase db(QStringLiteral("tavrino_screens_schedules"));
    if (!screens::seedMonth(db.dm.Conn))
        return false;
    prepararExpedientes(db.dm.Conn);
    TfrmExpedientes w(sessaoDe(db));
    w.CarregarLista();
    w.SelectKeys({1001});
    return screens::save(&w, file);
});

TAVRINO_SCREEN("rotation", [](const QString& file) {
    screens::ScreenDatabase db(QStringLiteral("tavrino_screens_schedules"));
    if (!screens::seedMonth(db.dm.Conn))
        return false;
    prepararExpedientes(db.dm.Conn);
    TfrmEscalaEdicao w(sessaoDe(db));
    w.Abrir(1100);
    return screens::save(&w, file);
});

// Ana put on the rotation from the 14th: the preview marks the days before it.
TAVRINO_SCREEN("rotation-assignment", [](const QString& file) {
    screens::ScreenDatabase db(QStringLiteral("tavrino_screens_schedules"));
    if (!screens::seedMonth(db.dm.Conn))
        return false;
    prepararExpedientes(db.dm.Conn);
    TfrmNovoHorarioPeriodoEscala w(sessaoDe(db));
    w.SetFuncionarios({1001}, QStringLiteral("Ana Ribeiro"));
    Controle<TWComboBox>(w, "edEscala")->setValue(QStringLiteral("1100"));
    w.DesenharCalendario();
    Controle<TWComboDate>(w, "edDataInicial")->setText(QStringLiteral("14/01/2019"));
    return screens::save(&w, file);
});

TAVRINO_SCREEN("schedule-calendar", [](const QString& file) {
    screens::ScreenDatabase db(QStringLiteral("tavrino_screens_schedules"));
    if (!screens::seedMonth(db.dm.Conn))
        return false;
    prepararExpedientes(db.dm.Conn);
    db.dm.Conn.exec(QStringLiteral(
        "INSERT INTO dbo.hmovel (hrm_func, hrm_data, hrm_horario, hrm_tipoextra, hrm_dsr) VALUES "
        "(1001, '2019-01-12', 1013, 'E', 0), (1001, '2019-01-19', 1013, 'E', 0), (1001, '2019-01-25', -990, '', 1)"));
    TfrmHMovel w(sessaoDe(db));
    w.SetFuncionarios({1001}, QStringLiteral("Ana Teste"));
    return screens::save(&w, file);
});
