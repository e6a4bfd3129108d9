// Pictures of the punch windows: the typing dialog on a day with missing punches, the employee's
// results page, the punch list, the list and its message after forcing punches of a day off or of
// nobody, and the import's check page.
#include "Lancadores.h"
#include "ScreenSupport.h"
#include "EdicaoDia.h"
#include "TfrmEdicaoDia.h"
#include "TfrmMarcacoes.h"
#include "TfrmPrincipal.h"
#include "TPunchGrid.h"
#include "TWCheckBox.h"
#include "TWComboBox.h"
#include "TWComboFile.h"
#include "TWStringGrid.h"
#include "TWWizard.h"
#include "TestSessao.h"
#include "TfrmImportacaoMarcacoes.h"
#include "WindowTestSupport.h"
#include "SelecaoAtual.h"
#include "WorkingContext.h"

#include <QSignalBlocker>
#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

using namespace screens;

namespace {
void mostrarFuncionario(TfrmPrincipal& w)
{
    // made current without the window's answer; the caller shows her
    const QSignalBlocker quieto(&SelecaoAtual());
    SelecaoAtual().setDia({});
    SelecaoAtual().setFuncionario(
        {QStringLiteral("Ana Ribeiro"), {}, QStringLiteral("900"), 1001, 1000, QStringLiteral("Empresa Teste")});
}

// Four hours of work on Saturday the 19th, a day off, the clock's punches outside the period; the
// clerk lists the punches outside and forces them. Saves the message the command shows, or the list
// after it.
bool forcarFolga(const QString& file, bool mensagem)
{
    ScreenDatabase db(QStringLiteral("tavrino_screens_punchforce"));
    const int user = seedMonth(db.dm.Conn);
    if (!user)
        return false;
    for (const char* h : {"07:56", "12:01"})
        db.dm.Conn.exec(QStringLiteral("SELECT * FROM dbo.importar_marcacao(p_grupo => 1000, p_pis => '12345678901', "
                                       "p_data => '19/01/2019', p_hora => $1)"),
                        {QString::fromLatin1(h)});
    TfrmPrincipal w;
    logIn(w, db, user);
    mostrarFuncionario(w);
    TfrmMarcacoes l(SessaoAtual());
    l.SetFiltro(1001, QStringLiteral("Ana Ribeiro"), MARCACOES_TODAS, QDate(2019, 1, 19));
    l.resize(900, 300);
    l.CarregarLista();
    TWStringGrid* g = l.Grid();
    g->ClearSelection();
    for (int r = g->FixedRows(); r < g->RowCount(); ++r)
        if (!g->Cells(TfrmMarcacoes::colInd, r).trimmed().isEmpty())
            g->AddRowToSelection(r);
    l.AtualizarComandos();
    testui::OkMessages caixas;
    l.findChild<QAction*>(QStringLiteral("acForcarImportacao"))->trigger();
    if (!mensagem)
        return save(&l, file);
    return !caixas.texts.isEmpty() && saveMessage(caixas.icons.last(), caixas.texts.last(), file);
}
}  // namespace

TAVRINO_SCREEN("punch-typing", [](const QString& file) {
    ScreenDatabase db(QStringLiteral("tavrino_screens_typing"));
    const int user = seedMonth(db.dm.Conn);
    if (!user)
        return false;
    db.dm.Conn.exec(QStringLiteral("INSERT INTO dbo.motivos (mot_grupo, mot_descricao) VALUES (1000, 'Esquecimento'), "
                                   "(1000, 'Relógio com defeito'), (1000, 'Serviço externo')"));
    TfrmPrincipal w;
    logIn(w, db, user);
    mostrarFuncionario(w);
    // the absence of the 22nd: the clock recorded nothing
    TfrmMarcacoesDigitar d(SessaoAtual());
    d.CarregarMarcacoes(1001, QStringLiteral("Ana Ribeiro"), QDate(2019, 1, 22));
    testui::Controle<QPushButton>(d, "btPreencher")->click();
    testui::Controle<TWCheckBox>(d, "cbMesmaDescricao")->setChecked(true);
    for (int n = 1; n <= 8; ++n)
        if (auto* c = testui::Controle<TWComboBox>(d, QStringLiteral("edObs%1").arg(n)); c->isEnabled())
            c->setValue(QStringLiteral("Relógio com defeito"));
    return save(&d, file);
});

// The typing dialog on Saturday 19/01, a day off: nothing to type, and what gives the day's work a place.
TAVRINO_SCREEN("punch-typing-day-off", [](const QString& file) {
    ScreenDatabase db(QStringLiteral("tavrino_screens_typing_day_off"));
    const int user = seedMonth(db.dm.Conn);
    if (!user)
        return false;
    TfrmPrincipal w;
    logIn(w, db, user);
    mostrarFuncionario(w);
    TfrmMarcacoesDigitar d(SessaoAtual());
    d.CarregarMarcacoes(1001, QStringLiteral("Ana Ribeiro"), QDate(2019, 1, 19));
    return save(&d, file);
});

TAVRINO_SCREEN("results-page", [](const QString& file) {
    ScreenDatabase db(QStringLiteral("tavrino_screens_results"));
    const int user = seedMonth(db.dm.Conn);
    if (!user)
        return false;
    TfrmPrincipal w;
    logIn(w, db, user);
    w.show();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    mostrarFuncionario(w);
    w.acao(QStringLiteral("acModoResultados"))->setChecked(true);
    w.ExibirFuncionario();
    return save(&w, file);
});

namespace {
// A night shift's overtime on the 23rd (to 23:30) and the city's holiday on the 25th, the month rebuilt.
void noiteEFeriado(PgConnection& c)
{
    c.exec(QStringLiteral(
        "DELETE FROM dbo.marcacoes WHERE mrc_func = 1001 AND mrc_datahora = (SELECT max(mrc_datahora) FROM "
        "dbo.marcacoes WHERE mrc_func = 1001 AND mrc_datahora::date = '2019-01-23');"
        "INSERT INTO dbo.feriados (fer_grupo, fer_data, fer_descricao) VALUES (1000, '2019-01-25', "
        "'Aniversário da Cidade de São Paulo')"));
    c.exec(QStringLiteral("SELECT * FROM dbo.importar_marcacao(p_grupo => 1000, p_pis => '12345678901', "
                          "p_data => '23/01/2019', p_hora => '23:30', p_calcular => 0)"));
    buildJanuary(c, {1001});
}
}  // namespace

TAVRINO_SCREEN("results-page-night", [](const QString& file) {
    ScreenDatabase db(QStringLiteral("tavrino_screens_results_night"));
    const int user = seedMonth(db.dm.Conn);
    if (!user)
        return false;
    noiteEFeriado(db.dm.Conn);
    // the payroll events of the parameter table, so the variables stand beside the results
    db.dm.Conn.exec(QStringLiteral(
        "INSERT INTO dbo.eventos (eve_ind, eve_grupo, eve_cod, eve_descricao, eve_porcentagem) VALUES "
        "(2010, 1000, 10, 'Horas trabalhadas', NULL), (2020, 1000, 20, 'Atrasos', NULL), "
        "(2040, 1000, 40, 'Faltas', NULL), (2060, 1000, 60, 'Adicional noturno', 20), "
        "(2071, 1000, 71, 'Horas extras 50%', 50), (2081, 1000, 81, 'Horas extras noturnas 50%', 50);"
        "INSERT INTO dbo.faixas (fai_ind, fai_grupo, fai_descricao, fai_ate1, fai_evento1) "
        "VALUES (3000, 1000, 'Extras', '999:00', 2071);"
        "UPDATE dbo.parametros SET par_tipo_lancamento_trab = 'T', par_eventotrab = 2010, par_eventoatr = 2020, "
        "par_eventofaltas = 2040, par_tipolancamentofaltas = 'D', par_eventonot1 = 2060, par_extras_faixa = 3000, "
        "par_tipo_faixa_extra = 'M' WHERE par_ind = 1000"));
    TfrmPrincipal w;
    logIn(w, db, user);
    w.resize(1260, 1000);
    w.show();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    mostrarFuncionario(w);
    w.acao(QStringLiteral("acModoResultados"))->setChecked(true);
    w.ExibirFuncionario();
    return save(&w, file);
});

TAVRINO_SCREEN("punch-grid-holiday", [](const QString& file) {
    ScreenDatabase db(QStringLiteral("tavrino_screens_grid_holiday"));
    const int user = seedMonth(db.dm.Conn);
    if (!user)
        return false;
    noiteEFeriado(db.dm.Conn);
    TfrmPrincipal w;
    logIn(w, db, user);
    w.show();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    mostrarFuncionario(w);
    w.ExibirFuncionario();
    // the last week of the month in view
    if (auto* g = w.findChild<TPunchGrid*>())
        for (int r = g->FixedRows(); r < g->RowCount(); ++r)
            if (g->Cells(TPunchGrid::colData, r) == QLatin1String("25/01/2019")) {
                g->scrollTo(g->model()->index(r, TPunchGrid::colDescricao), QAbstractItemView::PositionAtCenter);
                break;
            }
    return save(&w, file);
});

// The absence of the 22nd justified with a medical certificate attached: the detail row shows the
// file's picture before the description.
TAVRINO_SCREEN("punch-grid-attachment", [](const QString& file) {
    ScreenDatabase db(QStringLiteral("tavrino_screens_grid_anexo"));
    const int user = seedMonth(db.dm.Conn);
    if (!user)
        return false;
    db.dm.Conn.exec(
        QStringLiteral(
            "INSERT INTO dbo.justificativas (jus_func, jus_data, jus_tudo, jus_valor, jus_descricao, jus_abonadopor, "
            "jus_arquivo, jus_arquivo_nome, jus_arquivo_extensao) VALUES (1001, '2019-01-22', 1, '1900-01-01 08:00', "
            "'Atestado médico', $1, '\\x255044462d', 'atestado-22-01.pdf', 'pdf')"),
        {user});
    buildJanuary(db.dm.Conn, {1001});
    TfrmPrincipal w;
    logIn(w, db, user);
    w.show();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    mostrarFuncionario(w);
    w.ExibirFuncionario();
    if (auto* g = w.findChild<TPunchGrid*>())
        for (int r = g->FixedRows(); r < g->RowCount(); ++r)
            if (g->Cells(TPunchGrid::colData, r) == QLatin1String("22/01/2019")) {
                g->scrollTo(g->model()->index(r, TPunchGrid::colDescricao), QAbstractItemView::PositionAtCenter);
                break;
            }
    return save(&w, file);
});

TAVRINO_SCREEN("punch-list", [](const QString& file) {
    ScreenDatabase db(QStringLiteral("tavrino_screens_punchlist"));
    const int user = seedMonth(db.dm.Conn);
    if (!user)
        return false;
    TfrmPrincipal w;
    logIn(w, db, user);
    mostrarFuncionario(w);
    // a forgotten exit typed and a doubled entry disregarded, so the list shows each kind
    TEdicaoDia edicao(SessaoAtual());
    edicao.Desconsiderar(1001, QDate(2019, 1, 16),
                         {{4, QDateTime(QDate(2019, 1, 16), QTime(19, 10)), QStringLiteral("Saída sem autorização")}});
    edicao.Digitar(1001, QDate(2019, 1, 16),
                   {{4, QDateTime(QDate(2019, 1, 16), QTime(17, 0)), QStringLiteral("Relógio com defeito")}});
    TfrmMarcacoes l(SessaoAtual());
    l.SetFiltro(1001, QStringLiteral("Ana Ribeiro"), MARCACOES_TODAS, QDate(2019, 1, 16));
    l.resize(900, 300);
    l.CarregarLista();
    return save(&l, file);
});

// The group's punches of a day with a right PIS, a wrong one and a badge nobody holds, each with its
// reason in the import's words; or the message after forcing them.
static bool ninguem(const QString& file, bool mensagem)
{
    ScreenDatabase db(QStringLiteral("tavrino_screens_punchnobody"));
    const int user = seedMonth(db.dm.Conn);
    if (!user)
        return false;
    for (const char* pis : {"12908172633", "11111111111"})
        db.dm.Conn.exec(QStringLiteral("SELECT * FROM dbo.importar_marcacao(p_grupo => 1000, p_pis => $1, "
                                       "p_data => '16/01/2019', p_hora => '08:02')"),
                        {QString::fromLatin1(pis)});
    db.dm.Conn.exec(QStringLiteral("SELECT * FROM dbo.importar_marcacao(p_grupo => 1000, p_cracha => 777, "
                                   "p_data => '16/01/2019', p_hora => '08:04')"));
    TfrmPrincipal w;
    logIn(w, db, user);
    mostrarFuncionario(w);
    TfrmMarcacoes l(SessaoAtual());
    l.SetFiltro(0, QString(), MARCACOES_TODAS, QDate(2019, 1, 16));
    l.resize(1000, 360);
    l.CarregarLista();
    if (!mensagem)
        return save(&l, file);
    TWStringGrid* g = l.Grid();
    g->ClearSelection();
    for (int r = g->FixedRows(); r < g->RowCount(); ++r)
        if (const QString st = g->Cells(TfrmMarcacoes::colStatusCod, r).trimmed(); st == u"4" || st == u"8")
            g->AddRowToSelection(r);
    l.AtualizarComandos();
    testui::OkMessages caixas;
    l.findChild<QAction*>(QStringLiteral("acForcarImportacao"))->trigger();
    return !caixas.texts.isEmpty() && saveMessage(caixas.icons.last(), caixas.texts.last(), file);
}

TAVRINO_SCREEN("punch-list-nobody", [](const QString& file) { return ninguem(file, false); });
TAVRINO_SCREEN("punch-list-nobody-forced-message", [](const QString& file) { return ninguem(file, true); });

TAVRINO_SCREEN("punch-list-forced-message", [](const QString& file) { return forcarFolga(file, true); });
TAVRINO_SCREEN("punch-list-forced", [](const QString& file) { return forcarFolga(file, false); });

// The import's check page over an AFD of the company's clock: Ana's punches, a worker whose PIS is
// right but not registered yet, a PIS with a wrong check digit and a damaged line.
TAVRINO_SCREEN("import-check-pis", [](const QString& file) {
    ScreenDatabase db(QStringLiteral("tavrino_screens_import_check"));
    if (!seedMonth(db.dm.Conn))
        return false;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("AFD00004003650000001.txt"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    int nsr = 1;
    auto punch = [&](const char* pis, const char* dia, const char* hora) {
        f.write(QStringLiteral("%1").arg(nsr++, 9, 10, QLatin1Char('0')).toLatin1() + "3" + dia + hora + "0" + pis +
                "\r\n");
    };
    punch("12345678901", "04022019", "0758");
    punch("12908172633", "04022019", "0801");
    punch("12345678901", "04022019", "1203");
    punch("11111111111", "04022019", "1205");
    f.write("00000000530402201912\r\n");
    punch("12908172633", "04022019", "1207");
    f.close();
    TTestSessao sessao;
    sessao.Conn = &db.dm.Conn;
    sessao.Grupo = 1000;
    sessao.Ap1 = QDate(2019, 2, 1);
    sessao.Ap2 = QDate(2019, 2, 28);
    auto* w = new TfrmImportacaoMarcacoes(sessao);
    testui::Controle<TWComboFile>(w, "edArquivo")->setFileName(path);
    testui::Controle<QCheckBox>(w, "cbIsAfd")->setChecked(true);
    w->show();
    testui::Controle<TWWizard>(w, "WWizard1")->btAvancar()->click();
    testui::Controle<TWWizard>(w, "WWizard1")->btAvancar()->click();
    const bool ok = save(w, file);
    delete w;
    return ok;
});
