// Pictures of the standard reports over the time-keeping company's processed January: the period
// totals (in landscape and in portrait) and the hour-bank totals as the preview shows them, and the period
// results dialog.
#include "ScreenSupport.h"
#include "TWButtonsDialog.h"
#include "TWCheckBox.h"
#include "TWListBox.h"
#include "TWPreview.h"
#include "TestSessao.h"
#include "TfrmRelatorioApontamento.h"
#include "TfrmRelatorioBancoHoras.h"
#include "TWEdit.h"
#include "WindowTestSupport.h"

#include <QCoreApplication>

using testui::Controle;

namespace {

// Seven more employees with a month of clock punches, job titles, registers and hour-bank entries.
bool seedReports(PgConnection& c)
{
    if (!screens::seedMonth(c))
        return false;
    c.exec(QStringLiteral(
        "INSERT INTO dbo.cargos (car_ind, car_grupo, car_descricao) VALUES (3001, 1000, 'Analista de RH'), "
        " (3002, 1000, 'Operador de Produção'), (3003, 1000, 'Auxiliar Administrativo');"
        "UPDATE dbo.funcionarios SET func_reg = '0' || (func_ind - 1000), func_cargo = 3001 WHERE func_ind IN (1001, "
        "1002);"
        "INSERT INTO dbo.funcionarios (func_ind, func_empresa, func_nome, func_reg, func_cargo, func_dt_adm, func_pwd, "
        "func_tabparam) "
        "VALUES (1101, 1000, 'Carla Mendes', '0103', 3002, '2018-01-01', '', 1000), "
        " (1102, 1000, 'Diego Almeida', '0104', 3002, '2018-01-01', '', 1000), "
        " (1103, 1000, 'Elisa Fonseca', '0105', 3003, '2018-01-01', '', 1000), "
        " (1104, 1000, 'Fábio Nogueira', '0106', 3002, '2018-01-01', '', 1000), "
        " (1105, 1000, 'Gabriela Souza', '0107', 3003, '2018-01-01', '', 1000), "
        " (1106, 1000, 'Heitor Lima', '0108', 3002, '2018-01-01', '', 1000);"
        "INSERT INTO dbo.hora (hr_func, hr_tipo, hr_datainicial, hr_horario) SELECT f, 0, '2018-01-01', 1001 "
        " FROM generate_series(1101, 1106) f;"
        // clock punches on working days; each employee misses a different day and some stay longer
        "INSERT INTO dbo.marcacoes (mrc_grupo, mrc_func, mrc_cracha, mrc_datahora, mrc_dataap, mrc_status) "
        "SELECT 1000, f, 600 + f, d + t + CASE WHEN x.n = 4 AND extract(day FROM d)::integer % (f - 1099) = 0 "
        "  THEN interval '1 hour 25 minutes' ELSE interval '0' END, d, 1 FROM generate_series(1101, 1106) f "
        " CROSS JOIN generate_series('2019-01-02'::timestamp, '2019-01-31', '1 day') d "
        " CROSS JOIN (VALUES (1, interval '7 hours 57 minutes'), (2, interval '12 hours 1 minute'), "
        "  (3, interval '12 hours 58 minutes'), (4, interval '17 hours 3 minutes')) x(n, t) "
        " WHERE extract(isodow FROM d) < 6 AND extract(day FROM d)::integer <> f - 1090;"
        "SELECT dbo.dsr_criar_tabela();"
        "SELECT dbo.criar_apontamento(p_func => f, p_data1 => '2019-01-01', p_data2 => '2019-01-31') "
        " FROM generate_series(1101, 1106) f;"
        "SELECT dbo.dsr_calcular_desconto_lote();"
        "DROP TABLE pg_temp.dbtdescdsr;"
        "INSERT INTO dbo.bcohoras (bco_func, bco_data, bco_valor, bco_status, bco_descricao) VALUES "
        " (1001, '2019-01-16', '2:08', 71, 'Extra Diurna Lançada no Banco'), (1001, '2019-01-22', '-8:00', 80, 'Falta "
        "Lançada no Banco'), "
        " (1101, '2019-01-08', '1:25', 71, 'Extra Diurna Lançada no Banco'), (1101, '2019-01-24', '1:25', 71, 'Extra "
        "Diurna Lançada no Banco'), "
        " (1102, '2019-01-12', '-8:00', 80, 'Falta Lançada no Banco'), (1103, '2019-01-10', '4:15', 71, 'Extra Diurna "
        "Lançada no Banco'), "
        " (1103, '2019-01-30', '-1:00', 81, 'Desconto Lançado no Banco'), (1104, '2019-01-14', '0:45', 72, 'Extra "
        "Noturna Lançada no Banco'), "
        " (1105, '2019-01-21', '3:30', 71, 'Extra Diurna Lançada no Banco'), (1106, '2019-01-18', '-2:20', 81, "
        "'Desconto Lançado no Banco')"));
    return true;
}

struct ReportScreen {
    explicit ReportScreen(const char* name) : db(QString::fromLatin1(name))
    {
        ok = seedReports(db.dm.Conn);
        sessao.Conn = &db.dm.Conn;
        sessao.Grupo = 1000;
        sessao.Ap1 = QDate(2019, 1, 1);
        sessao.Ap2 = QDate(2019, 1, 31);
        sessao.Departamento = 1000;
        selecao.Selecionados = [] { return QList<int>{1001, 1101, 1103}; };
        selecao.PreencherDepartamento = [this](bool) {
            db.dm.Conn.exec(QStringLiteral(
                "INSERT INTO dbtfuncionarios SELECT func_ind FROM dbo.funcionarios WHERE func_empresa = 1000"));
        };
    }
    // Runs the dialog's report and saves its first page as the preview shows it.
    bool preview(TfrmRelatorioDialogo& w, const QString& file)
    {
        WReport report;
        w.Mostrar = [&report](WReport r) { report = std::move(r); };
        w.Imprimir();
        TWPreview p;
        p.SetReport(std::move(report));
        p.resize(1000, 800);
        return screens::save(&p, file);
    }
    screens::ScreenDatabase db;
    TTestSessao sessao;
    TSelecaoRelatorio selecao;
    bool ok = false;
};

}  // namespace

TAVRINO_SCREEN("report-apontamento-totals", [](const QString& file) {
    ReportScreen s("tavrino_screens_rel_apontamento");
    if (!s.ok)
        return false;
    TfrmRelatorioApontamento w(s.sessao, s.selecao);
    // the quantities a clerk checks at the month's end, in landscape
    for (int i : {9, 12, 13, 14, 15, 16})
        Controle<TWCheckListBox>(w, "cbCampos")->setChecked(i, false);
    Controle<TWRadioButton>(w, "rbPaisagem")->setChecked(true);
    Controle<TWEdit>(w, "edTitulo")->setText(QStringLiteral("Apontamento de Janeiro de 2019"));
    return s.preview(w, file);
});

// The defaults: every quantity in portrait, the figures whole in their columns.
TAVRINO_SCREEN("report-apontamento-portrait", [](const QString& file) {
    ReportScreen s("tavrino_screens_rel_retrato");
    if (!s.ok)
        return false;
    TfrmRelatorioApontamento w(s.sessao, s.selecao);
    Controle<TWRadioButton>(w, "rbRetrato")->setChecked(true);
    return s.preview(w, file);
});

TAVRINO_SCREEN("report-hourbank-totals", [](const QString& file) {
    ReportScreen s("tavrino_screens_rel_banco");
    if (!s.ok)
        return false;
    TfrmRelatorioBancoHoras w(s.sessao, s.selecao);
    Controle<TWRadioButton>(w, "edFuncNomeReg")->setChecked(true);
    return s.preview(w, file);
});

TAVRINO_SCREEN("report-apontamento-dialog", [](const QString& file) {
    ReportScreen s("tavrino_screens_rel_dialogo");
    if (!s.ok)
        return false;
    TfrmRelatorioApontamento w(s.sessao, s.selecao);
    return screens::save(&w, file);
});
