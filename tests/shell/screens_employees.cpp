// Pictures of the employee windows over the time-keeping test company.
#include "Apontamento.h"
#include "ScreenSupport.h"
#include "TWButtonsDialog.h"
#include "TWComboDate.h"
#include "TWEdit.h"
#include "TestSessao.h"
#include "TfrmCrachaNovo.h"
#include "TfrmCrachas.h"
#include "TfrmFuncionariosInativos.h"
#include "TfrmPropFuncionario.h"
#include "TfrmRegistro.h"
#include "WindowTestSupport.h"

#include <QBuffer>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>

#include <memory>

using testui::Controle;

using namespace screens;

namespace {

// Ana's row filled as a clerk would have it: job title, work place, PIS, e-mail, weekday schedules.
void seedEmployee(PgConnection& c)
{
    c.exec(QStringLiteral(
        "INSERT INTO dbo.empresas (emp_ind, emp_grupo, emp_cod, emp_nome) VALUES "
        "(1001, 1000, '900.001', 'Administrativo'), (1002, 1000, '900.002', 'Produção'), (1003, 1000, '900.002.001', "
        "'Expedição');"
        "INSERT INTO dbo.cargos (car_ind, car_grupo, car_descricao) VALUES (1101, 1000, 'Analista de Departamento "
        "Pessoal'), "
        "(1102, 1000, 'Operador de Máquinas');"
        "UPDATE dbo.funcionarios SET func_reg = '104', func_cargo = 1101, func_empresa = 1001, func_localtrabalho = "
        "'Matriz - Campinas', "
        "func_email = 'ana.ribeiro@empresateste.com.br', func_descdsr = 1, func_bcohoras = 1 WHERE func_ind = 1001;"
        "INSERT INTO dbo.hora (hr_func, hr_tipo, hr_datainicial, hr_horario) VALUES (1001, 1, '2018-01-01', -999), "
        "(1001, 7, '2018-01-01', -990), (1001, 6, '2018-03-05', 1003);"
        "INSERT INTO dbo.crachas (cra_func, cra_numero, cra_datainicial, cra_datafinal, cra_numero_hexa) VALUES "
        "(1001, 6699, '2016-05-02', '2017-12-31', 1)"));
}

bool shootProperties(const QString& file, int page)
{
    ScreenDatabase db(QStringLiteral("tavrino_screens_employees"));
    if (!seedMonth(db.dm.Conn))
        return false;
    seedEmployee(db.dm.Conn);
    TTestSessao sessao;
    sessao.Conn = &db.dm.Conn;
    sessao.Grupo = 1000;
    sessao.Ap1 = QDate(2019, 1, 1);
    sessao.Ap2 = QDate(2019, 1, 31);
    TfrmPropFuncionario w(sessao);
    w.Abrir({1001});
    Controle<QTabWidget>(w, "cxPageControl1")->setCurrentIndex(page);
    return save(&w, file);
}

// The department's badges, one kept in hexadecimal notation, and the new-badge dialog.
bool shootBadges(const QString& file, bool dialog)
{
    ScreenDatabase db(QStringLiteral("tavrino_screens_badges"));
    if (!seedMonth(db.dm.Conn))
        return false;
    seedEmployee(db.dm.Conn);
    db.dm.Conn.exec(QStringLiteral(
        "UPDATE dbo.funcionarios SET func_empresa = 1003 WHERE func_ind = 1002;"
        "INSERT INTO dbo.funcionarios (func_ind, func_empresa, func_nome, func_dt_adm, func_pwd) VALUES "
        "(1010, 1002, 'Carlos Eduardo Mendes', '2018-04-02', ''), (1011, 1002, 'Juliana Prado', '2018-09-17', ''), "
        "(1012, 1003, 'Rafael Nogueira', '2019-01-07', '');"
        "INSERT INTO dbo.crachas (cra_func, cra_numero, cra_datainicial, cra_numero_hexa) VALUES "
        "(1010, 1099511627776, '2018-04-02', 0), (1011, 3735928559, '2018-09-17', 1)"));
    TTestSessao sessao;
    sessao.Conn = &db.dm.Conn;
    sessao.Grupo = 1000;
    sessao.Ap1 = QDate(2019, 1, 1);
    sessao.Ap2 = QDate(2019, 1, 31);
    sessao.Departamento = 1000;
    if (dialog) {
        TfrmCrachaNovo w(sessao);
        w.Abrir(0, 0);
        return save(&w, file);
    }
    std::unique_ptr<TWListWindow> w(NovaListaCrachas(sessao));
    w->CarregarLista();
    return save(w.get(), file);
}

// Ana's register with her address, a photo and her history.
bool shootRegister(const QString& file, int page)
{
    ScreenDatabase db(QStringLiteral("tavrino_screens_register"));
    if (!seedMonth(db.dm.Conn))
        return false;
    seedEmployee(db.dm.Conn);
    QImage foto(154, 154, QImage::Format_RGB32);
    foto.fill(QColor(214, 226, 240));
    {
        QPainter p(&foto);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(96, 110, 145));
        p.drawEllipse(QPoint(77, 58), 30, 34);
        p.drawEllipse(QPoint(77, 160), 62, 60);
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    foto.save(&buffer, "JPEG", 90);
    db.dm.Conn.exec(QStringLiteral("INSERT INTO dbo.registro (reg_func, reg_dom_logradouro, reg_dom_numero, "
                                   "reg_dom_bairro, reg_dom_cidade, reg_dom_uf, reg_dom_cep, "
                                   "reg_dom_tel1, reg_sexo, reg_est_civil, reg_instrucao, reg_nasc_data, "
                                   "reg_nasc_natural, reg_nasc_nacional, reg_fil_pai, reg_fil_mae, "
                                   "reg_foto) VALUES (1001, 'Rua Barão de Jaguara', '1250', 'Centro', 'Campinas', "
                                   "'SP', '13015-002', '(19) 3232-4410', 'F', 'C', 'S', "
                                   "'1988-07-14', 'Piracicaba', 'Brasileira', 'José Ribeiro', 'Marta Ribeiro', $1);"),
                    {jpeg});
    db.dm.Conn.exec(QStringLiteral(
        "INSERT INTO dbo.alteracoes (alt_func, alt_data, alt_cargo, alt_salario, alt_contribuicaosindical) VALUES "
        "(1001, '2018-01-01', 1101, 3200, 106.67), (1001, '2019-01-01', 1101, 3550, 118.33);"
        "INSERT INTO dbo.ferias (fer_func, fer_data1, fer_data2, fer_descricao_espelho, fer_descricao_sistema, "
        "fer_tipo) VALUES "
        "(1001, '2019-02-04', '2019-02-23', 'FERIAS', 'Férias 2018/2019', 'C'), (1001, '2018-01-01', '2018-12-31', "
        "'AQUISITIVO', 'Período 2018', 'A');"
        "INSERT INTO dbo.afastamentos (afa_func, afa_data1, afa_data2, afa_descricao_espelho, afa_descricao_sistema) "
        "VALUES "
        "(1001, '2018-08-06', '2018-08-10', 'ATESTADO', 'Atestado médico');"));
    TTestSessao sessao;
    sessao.Conn = &db.dm.Conn;
    sessao.Grupo = 1000;
    TfrmRegistro w(sessao);
    w.Abrir(1001);
    Controle<QTabWidget>(w, "cxPageControl1")->setCurrentIndex(page);
    return save(&w, file);
}

}  // namespace

TAVRINO_SCREEN("employee-register", [](const QString& file) { return shootRegister(file, 0); });
TAVRINO_SCREEN("employee-register-history", [](const QString& file) { return shootRegister(file, 3); });
TAVRINO_SCREEN("badges", [](const QString& file) { return shootBadges(file, false); });
TAVRINO_SCREEN("badge-new", [](const QString& file) { return shootBadges(file, true); });
// "Definir Escala" on a new employee: the question to save him first, as the user sees it.
TAVRINO_SCREEN("employee-rotation-save", [](const QString& file) {
    ScreenDatabase db(QStringLiteral("tavrino_screens_employee_new"));
    if (!seedMonth(db.dm.Conn))
        return false;
    TTestSessao sessao;
    sessao.Conn = &db.dm.Conn;
    sessao.Grupo = 1000;
    sessao.Ap1 = QDate(2019, 1, 1);
    sessao.Ap2 = QDate(2019, 1, 31);
    TfrmPropFuncionario w(sessao);
    w.Abrir({}, 1000);
    Controle<QLineEdit>(w, "edNome")->setText(QStringLiteral("Fábio Moreira"));
    Controle<QTabWidget>(w, "cxPageControl1")->setCurrentIndex(3);
    testui::Messages caixas(QMessageBox::No);
    Controle<QPushButton>(w, "btDefinirEscala")->click();
    if (caixas.texts.isEmpty())
        return false;
    save(&w, QString(file).replace(QStringLiteral(".png"), QStringLiteral("-window.png")));
    return saveMessage(caixas.icons.last(), caixas.texts.last(), file);
});

TAVRINO_SCREEN("employee-properties", [](const QString& file) { return shootProperties(file, 0); });
TAVRINO_SCREEN("employee-apontamento", [](const QString& file) { return shootProperties(file, 1); });
TAVRINO_SCREEN("employee-schedules", [](const QString& file) { return shootProperties(file, 2); });
TAVRINO_SCREEN("employee-badges", [](const QString& file) { return shootProperties(file, 4); });

// Two employees deleted from the main window: the list that restores them, its command on the toolbar.
TAVRINO_SCREEN("deleted-employees", [](const QString& file) {
    ScreenDatabase db(QStringLiteral("tavrino_screens_deleted"));
    if (!seedMonth(db.dm.Conn))
        return false;
    seedEmployee(db.dm.Conn);
    db.dm.Conn.exec(QStringLiteral("UPDATE dbo.funcionarios SET func_marcado_exclusao = 1 WHERE func_ind IN (1001, "
                                   "1002)"));
    TTestSessao sessao;
    sessao.Conn = &db.dm.Conn;
    sessao.Grupo = 1000;
    std::unique_ptr<TWListWindow> w(
        NovaListaFuncionariosInativos(sessao, InativosExcluidos, 1000, QStringLiteral("Empresa Teste")));
    w->CarregarLista();
    w->SelectKeys({1002});
    return save(w.get(), file);
});

namespace {

// A new employee typed into the window without a parameter table: Ok offers the group's only table
// (answered No, she is saved without one); then the period's closing box names her.
bool shootSemParametro(const QString& file, bool periodo)
{
    ScreenDatabase db(QStringLiteral("tavrino_screens_sem_parametro"));
    if (!seedMonth(db.dm.Conn))
        return false;
    seedEmployee(db.dm.Conn);
    db.dm.Conn.exec(QStringLiteral("UPDATE dbo.parametros SET par_descricao = 'SINDICATO' WHERE par_ind = 1000"));
    TTestSessao sessao;
    sessao.Conn = &db.dm.Conn;
    sessao.Grupo = 1000;
    sessao.Ap1 = QDate(2019, 1, 1);
    sessao.Ap2 = QDate(2019, 1, 31);
    testui::Messages caixas(QMessageBox::No);
    {
        TfrmPropFuncionario w(sessao);
        w.Abrir({}, 1002);
        Controle<TWEdit>(w, "edNome")->setText(QStringLiteral("Helena Martins"));
        Controle<TWComboDate>(w, "edAdm")->setDate(QDate(2019, 1, 21));
        w.buttons()->clickOk();
    }
    const int nova =
        db.dm.Conn.scalar(QStringLiteral("SELECT func_ind FROM dbo.funcionarios WHERE func_nome = 'Helena Martins'"))
            .toInt();
    if (!periodo)
        return nova > 0 && caixas.texts.size() == 1 && saveMessage(QMessageBox::Question, caixas.texts[0], file);
    db.dm.Conn.exec(QStringLiteral("INSERT INTO dbo.hora (hr_func, hr_tipo, hr_datainicial, hr_horario) VALUES "
                                   "($1, 0, '2019-01-21', 1001)"),
                    {nova});
    caixas.texts.clear();
    TApontamentoOpcoes opcoes;
    opcoes.MostrarResumo = true;
    ProcessarApontamento(sessao, opcoes);
    return !caixas.texts.isEmpty() && saveMessage(QMessageBox::Information, caixas.texts.last(), file);
}

}  // namespace

TAVRINO_SCREEN("employee-sem-parametro", [](const QString& file) { return shootSemParametro(file, false); });
TAVRINO_SCREEN("period-box-sem-parametro", [](const QString& file) { return shootSemParametro(file, true); });
