// Pictures of the spreadsheet import windows with a staff sheet and a balance sheet loaded, and of the
// hour calculator after a week's hours were added up.
#include "ScreenSupport.h"
#include "TWLogin.h"
#include "TWStringGrid.h"
#include "TestSessao.h"
#include "TfrmCalculadora.h"
#include "TfrmImportacaoPlanilha.h"
#include "TWButtonsDialog.h"
#include "WindowTestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QMessageBox>
#include <QSpinBox>
#include <QToolButton>

#include <xlsxwriter.h>

using testui::Controle;

namespace {

struct Tela {
    screens::ScreenDatabase db;
    TWLogin login;
    TTestSessao sessao;
    explicit Tela(const QString& name) : db(name)
    {
        screens::seedCompany(db.dm.Conn);
        login.IsAdmin = true;
        sessao.Conn = &db.dm.Conn;
        sessao.Grupo = db.dm.Conn.scalar(QStringLiteral("SELECT min(gru_ind) FROM dbo.grupos")).toInt();
        sessao.Departamento =
            db.dm.Conn.scalar(QStringLiteral("SELECT emp_ind FROM dbo.empresas WHERE emp_cod = '001'")).toInt();
        sessao.LoginUsuario = &login;
    }
};

QString staffSheet(const QTemporaryDir& dir)
{
    const QString file = dir.filePath(QStringLiteral("ModeloImplantacao.xlsx"));
    lxw_workbook* wb = workbook_new(QFile::encodeName(file).constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Funcionarios");
    lxw_format* date = workbook_add_format(wb);
    format_set_num_format(date, "dd/mm/yyyy");
    lxw_format* time = workbook_add_format(wb);
    format_set_num_format(time, "hh:mm");
    const char* titles[] = {"Registro",  "Nome",    "Cargo",         "Departamento", "CNPJ",
                            "Admissão",  "PIS",     "Crachá",        "Entrada 1",    "Saída 1",
                            "Entrada 2", "Saída 2", "Sáb Entrada 1", "Sáb Saída 1"};
    for (int c = 0; c < 14; ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), titles[c], nullptr);
    const char* names[] = {"Ana Paula Ribeiro", "Bruno Carvalho",     "Carla Mendes",  "Diego Santos",
                           "Elaine Rocha",      "Fábio Nogueira",     "Gabriela Lima", "Henrique Alves",
                           "Isabela Costa",     "João Pedro Martins", "Karina Duarte", "Leandro Pires",
                           "Marina Teixeira",   "Natália Fernandes"};
    const char* jobs[] = {"Operadora de Máquinas", "Soldador", "Auxiliar Administrativo", "Conferente"};
    const char* depts[] = {"Produção", "Produção", "Administrativo", "Expedição"};
    for (int i = 0; i < 14; ++i) {
        const lxw_row_t r = lxw_row_t(i + 1);
        worksheet_write_number(ws, r, 0, 1001 + i, nullptr);
        worksheet_write_string(ws, r, 1, names[i], nullptr);
        worksheet_write_string(ws, r, 2, jobs[i % 4], nullptr);
        worksheet_write_string(ws, r, 3, depts[i % 4], nullptr);
        worksheet_write_number(ws, r, 5, 44200 + i * 37, date);
        worksheet_write_string(ws, r, 6, QByteArray::number(12045678900LL + i * 11).constData(), nullptr);
        worksheet_write_number(ws, r, 7, 5001 + i, nullptr);
        worksheet_write_number(ws, r, 8, (i % 4 == 3 ? 6.0 : 8.0) / 24, time);
        worksheet_write_number(ws, r, 9, 12.0 / 24, time);
        worksheet_write_number(ws, r, 10, 13.0 / 24, time);
        worksheet_write_number(ws, r, 11, (i % 4 == 3 ? 15.0 : 17.0 + 48.0 / 60) / 24, time);
        if (i % 4 == 0) {
            worksheet_write_number(ws, r, 12, 8.0 / 24, time);
            worksheet_write_number(ws, r, 13, 12.0 / 24, time);
        }
    }
    workbook_close(wb);
    return file;
}

QString balanceSheet(const QTemporaryDir& dir)
{
    const QString file = dir.filePath(QStringLiteral("ModeloBancoHoras.xlsx"));
    lxw_workbook* wb = workbook_new(QFile::encodeName(file).constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Saldos");
    const char* titles[] = {"Registro", "PIS", "Nome", "Saldo"};
    for (int c = 0; c < 4; ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), titles[c], nullptr);
    const char* rows[][4] = {
        {"1001", "12045678900", "Ana Paula Ribeiro", "12:30"}, {"1002", "", "Bruno Carvalho", "-3:15"},
        {"1003", "12045678922", "Carla Mendes", "0:45"},       {"1004", "", "Diego Santos", "21:10"},
        {"1005", "12045678944", "Elaine Rocha", "-8:00"},      {"1006", "", "Fábio Nogueira", "4:20"}};
    for (int i = 0; i < 6; ++i)
        for (int c = 0; c < 4; ++c)
            worksheet_write_string(ws, lxw_row_t(i + 1), lxw_col_t(c), rows[i][c], nullptr);
    workbook_close(wb);
    return file;
}

}  // namespace

TAVRINO_SCREEN("spreadsheet-import", [](const QString& file) {
    Tela t(QStringLiteral("tavrino_screens_spreadsheet"));
    QTemporaryDir dir;
    TfrmImportacaoPlanilha w(t.sessao);
    w.CarregarArquivo(staffSheet(dir));
    Controle<QCheckBox>(w, "cbHexadecimal")->setChecked(false);
    return screens::save(&w, file);
});

// "Importar Apartir da Linha" = 2 over a sheet whose employees start on its line 2: the window says the
// import starts at line 3, lines 1 and 2 in silver (the first employee selected, still silver).
TAVRINO_SCREEN("spreadsheet-import-linha2", [](const QString& file) {
    Tela t(QStringLiteral("tavrino_screens_spreadsheet_linha2"));
    QTemporaryDir dir;
    TfrmImportacaoPlanilha w(t.sessao);
    w.CarregarArquivo(staffSheet(dir));
    Controle<QCheckBox>(w, "cbHexadecimal")->setChecked(false);
    Controle<QSpinBox>(w, "cbApartir")->setValue(2);
    Controle<TWStringGrid>(w, "sgPlanilha")->SelectRow(1);
    return screens::save(&w, file);
});

namespace {

// The question before the import and the summary after it, for the sheet above with line 2 left out
// and one employee without a register.
QStringList importarLinha2()
{
    Tela t(QStringLiteral("tavrino_screens_spreadsheet_resumo"));
    QTemporaryDir dir;
    TfrmImportacaoPlanilha w(t.sessao);
    w.CarregarArquivo(staffSheet(dir));
    Controle<QCheckBox>(w, "cbHexadecimal")->setChecked(false);
    Controle<QSpinBox>(w, "cbApartir")->setValue(2);
    TWStringGrid* grade = Controle<TWStringGrid>(w, "sgPlanilha");
    grade->setCells(0, 9, QString());
    for (int r = 1; r < grade->RowCount(); ++r)
        grade->setCells(6, r, QString());  // the sample PIS numbers are not valid ones
    testui::Messages caixas;
    w.buttons()->clickOk();
    return caixas.texts;
}

}  // namespace

namespace {

// A clerk bound to "Produção": the session's department set on the server as the login sets it.
void vincularProducao(Tela& t)
{
    const int producao =
        t.db.dm.Conn.scalar(QStringLiteral("SELECT emp_ind FROM dbo.empresas WHERE emp_nome = 'Produção'")).toInt();
    t.login.IsAdmin = false;
    t.login.Connection = &t.db.dm.Conn;
    t.login.DefinirDepartamento(producao);
    t.sessao.Departamento = producao;
}

// The same sheet imported by that clerk: its "Administrativo" lines lie outside his department.
QStringList importarVinculado()
{
    Tela t(QStringLiteral("tavrino_screens_spreadsheet_vinculado"));
    vincularProducao(t);
    QTemporaryDir dir;
    TfrmImportacaoPlanilha w(t.sessao);
    w.CarregarArquivo(staffSheet(dir));
    Controle<QCheckBox>(w, "cbHexadecimal")->setChecked(false);
    TWStringGrid* grade = Controle<TWStringGrid>(w, "sgPlanilha");
    for (int r = 1; r < grade->RowCount(); ++r)
        grade->setCells(6, r, QString());
    testui::Messages caixas;
    w.buttons()->clickOk();
    return caixas.texts;
}

}  // namespace

TAVRINO_SCREEN("spreadsheet-import-bound-previa", [](const QString& file) {
    const QStringList caixas = importarVinculado();
    return caixas.size() == 2 && screens::saveMessage(QMessageBox::Question, caixas[0], file);
});

TAVRINO_SCREEN("spreadsheet-import-bound-resumo", [](const QString& file) {
    const QStringList caixas = importarVinculado();
    return caixas.size() == 2 && screens::saveMessage(QMessageBox::Information, caixas[1], file);
});

// The balance sheet for a clerk bound to "Produção": the balances go to his department's employees.
TAVRINO_SCREEN("spreadsheet-hourbank-bound", [](const QString& file) {
    Tela t(QStringLiteral("tavrino_screens_spreadsheet_bank_bound"));
    vincularProducao(t);
    QTemporaryDir dir;
    TfrmImportacaoPlanilhaBancoHoras w(t.sessao);
    w.CarregarArquivo(balanceSheet(dir));
    Controle<QDateEdit>(w, "edData")->setDate(QDate(2024, 3, 31));
    return screens::save(&w, file);
});

TAVRINO_SCREEN("spreadsheet-import-previa", [](const QString& file) {
    const QStringList caixas = importarLinha2();
    return caixas.size() == 2 && screens::saveMessage(QMessageBox::Question, caixas[0], file);
});

TAVRINO_SCREEN("spreadsheet-import-resumo", [](const QString& file) {
    const QStringList caixas = importarLinha2();
    return caixas.size() == 2 && screens::saveMessage(QMessageBox::Information, caixas[1], file);
});

TAVRINO_SCREEN("spreadsheet-hourbank", [](const QString& file) {
    Tela t(QStringLiteral("tavrino_screens_spreadsheet_bank"));
    QTemporaryDir dir;
    TfrmImportacaoPlanilhaBancoHoras w(t.sessao);
    w.CarregarArquivo(balanceSheet(dir));
    Controle<QDateEdit>(w, "edData")->setDate(QDate(2024, 3, 31));
    return screens::save(&w, file);
});

TAVRINO_SCREEN("calculator", [](const QString& file) {
    auto* w = new TfrmCalculadora();
    for (const char* keys : {"7:48+", "8:12+", "7:55+", "8:30+", "6:40="})
        for (const char* k = keys; *k; ++k) {
            const QChar c = QLatin1Char(*k);
            if (c == u'+')
                Controle<QToolButton>(w, "btMais")->click();
            else if (c == u'=')
                Controle<QToolButton>(w, "btIgual")->click();
            else
                w->Teclar(c);
        }
    w->Calculo.Memoria = QStringLiteral("44:00");
    Controle<QLabel>(w, "lbMemoria")->setText(w->Calculo.Memoria);
    const bool ok = screens::save(w, file);
    w->close();
    return ok;
});
