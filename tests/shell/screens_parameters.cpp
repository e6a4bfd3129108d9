// Pictures of the parameter table and overtime band table windows over the time-keeping company,
// with the payroll events, two band tables and a parameter table a clerk would set up.
#include "ScreenSupport.h"
#include "TWLogin.h"
#include "TWStringGrid.h"
#include "TestSessao.h"
#include "TfrmFaixaEdicao.h"
#include "TfrmFaixas.h"
#include "TfrmParametroEdicao.h"
#include "TfrmParametros.h"
#include "WindowTestSupport.h"

#include <QTabWidget>

using testui::Controle;

namespace {

// Events, band tables and the company's parameter table; false without the time-keeping fixture.
bool seedTables(PgConnection& c)
{
    // Runs first because the UPDATE below changes parameter row 1000 and does not create it;
    // without that row it would match nothing and raise no error.
    if (!screens::seedMonth(c))
        return false;
    // Keys are written out so that later rows can name earlier ones: band table 3000 names events
    // 2071 to 2073, and parameter row 1000 names band tables 3000 and 3001. Limits and events pair
    // by number, so fai_ate1 '2:00' goes with event 2071 (50%) and fai_ate3 '4:00' with 2073
    // (100%).
    c.exec(QStringLiteral(
        "INSERT INTO dbo.eventos (eve_ind, eve_grupo, eve_cod, eve_descricao, eve_porcentagem) VALUES "
        "(2010, 1000, 10, 'HORAS TRABALHADAS', NULL), (2020, 1000, 20, 'ATRASOS', NULL), (2030, 1000, 30, 'DESCONTO "
        "DSR', NULL), "
        "(2040, 1000, 40, 'FALTAS', NULL), (2050, 1000, 50, 'DSR', NULL), (2060, 1000, 60, 'ADICIONAL NOTURNO', 20), "
        "(2070, 1000, 70, 'FÉRIAS', NULL), (2071, 1000, 71, 'HORA EXTRA 50%', 50), (2072, 1000, 72, 'HORA EXTRA 70%', "
        "70), "
        "(2073, 1000, 73, 'HORA EXTRA 100%', 100), (2081, 1000, 81, 'HORA EXTRA NOTURNA 50%', 50), "
        "(2082, 1000, 82, 'HORA EXTRA NOTURNA 100%', 100) ON CONFLICT DO NOTHING;"
        "INSERT INTO dbo.faixas (fai_ind, fai_grupo, fai_descricao, fai_ate1, fai_ate2, fai_ate3, fai_evento1, "
        "fai_evento2, "
        " fai_evento3, fai_not_ate1, fai_not_ate2, fai_not_evento1, fai_not_evento2) VALUES "
        "(3000, 1000, 'Convenção Metalúrgicos', '2:00', '2:00', '4:00', 2071, 2072, 2073, '2:00', '6:00', 2081, 2082), "
        "(3001, 1000, 'Folgas e Feriados', '8:00', NULL, NULL, 2073, NULL, NULL, NULL, NULL, NULL, NULL);"
        "UPDATE dbo.parametros SET par_descricao = 'Mensalistas - Produção', par_extras_faixa = 3000, "
        "par_extrasf_faixa = 3001, "
        " par_tipo_faixa_extra = 'M', par_eventoatr = 2020, par_bco_tipo = 'M', par_bco_limite_ext = '2:00', "
        " par_bco_limite_extn = '1:00', par_bco_limite_atr = '1:00', par_bco_pcento_ext = 50, par_bco_pcento_ext_faixa "
        "= '2:00', "
        " par_bco_pcento_ext2 = 100, par_eventofaltas = 2040, par_eventotrab = 2010, par_eventodsr = 2050, "
        " par_eventoddsr = 2030, par_minddsr = '0:30', par_eventoferias = 2070, par_eventonot1 = 2060, "
        " par_pagar_dsr_em_feriados = 1 WHERE par_ind = 1000;"
        "INSERT INTO dbo.parametros (par_grupo, par_descricao, par_tipo_lancamento_trab) VALUES "
        "(1000, 'Horistas - Expedição', 'T'), (1000, 'Estagiários', 'M');"));
    return true;
}

// Member order matters: C++ builds members as declared, so db is open before the initialiser of ok
// seeds it, and destroys them in reverse, so sessao goes before the login and connection it points
// to.
struct Tela {
    screens::ScreenDatabase db;
    TWLogin login;
    TTestSessao sessao;
    bool ok;
    explicit Tela(const QString& name) : db(name), ok(seedTables(db.dm.Conn))
    {
        login.IsAdmin = true;
        // The session holds pointers to sibling members, so a copy of a Tela would still point
        // into the original. They are set even when seeding failed, which is why callers test ok
        // first.
        sessao.Conn = &db.dm.Conn;
        sessao.Grupo = 1000;
        sessao.LoginUsuario = &login;
    }
};

}  // namespace

TAVRINO_SCREEN("parameters", [](const QString& file) {
    Tela t(QStringLiteral("tavrino_screens_parameters"));
    if (!t.ok)
        return false;
    TfrmParametroEdicao w(t.sessao);
    // The same key that seedTables updates, so the window opens on the filled row.
    w.SetIndice(1000);
    // Tabs count from zero, so 1 is the second page.
    Controle<QTabWidget>(w, "pcParametros")->setCurrentIndex(1);  // the hour bank: its mode page and the increase bands
    return screens::save(&w, file);
});

TAVRINO_SCREEN("parameters-list", [](const QString& file) {
    Tela t(QStringLiteral("tavrino_screens_parameters_list"));
    if (!t.ok)
        return false;
    TWListWindow w(DescritorParametros(t.sessao));
    w.CarregarLista();
    // FixedRows() is the index of the first data row, so adding 1 selects the second; rows must be
    // loaded before this.
    w.Grid()->SelectRow(w.Grid()->FixedRows() + 1);
    return screens::save(&w, file);
});

TAVRINO_SCREEN("bands", [](const QString& file) {
    Tela t(QStringLiteral("tavrino_screens_bands"));
    if (!t.ok)
        return false;
    TfrmFaixaEdicao w(t.sessao);
    // Band table 3000 has three day limits and two night ones, while 3001 fills just the first day
    // limit.
    w.SetIndice(3000);
    return screens::save(&w, file);
});

TAVRINO_SCREEN("bands-list", [](const QString& file) {
    Tela t(QStringLiteral("tavrino_screens_bands_list"));
    if (!t.ok)
        return false;
    TWListWindow w(DescritorFaixas(t.sessao));
    w.CarregarLista();
    return screens::save(&w, file);
});
