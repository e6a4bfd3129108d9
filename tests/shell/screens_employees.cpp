// Pictures of the employee windows over the time-keeping test company.
#include "ScreenSupport.h"
#include "TestSessao.h"
#include "TfrmCrachaNovo.h"
#include "TfrmCrachas.h"
#include "TfrmPropFuncionario.h"

#include <QTabWidget>

using namespace screens;

namespace {

// Ana's row filled as a clerk would have it: job title, work place, PIS, e-mail, weekday schedules.
void seedEmployee(PgConnection& c)
{
    c.exec(QStringLiteral(
        "INSERT INTO dbo.empresas (emp_ind, emp_grupo, emp_cod, emp_nome) VALUES "
        "(1001, 1000, '900.001', 'Administrativo'), (1002, 1000, '900.002', 'Produção'), (1003, 1000, '900.002.001', 'Expedição');"
        "INSERT INTO dbo.cargos (car_ind, car_grupo, car_descricao) VALUES (1101, 1000, 'Analista de Departamento Pessoal'), "
        "(1102, 1000, 'Operador de Máquinas');"
        "UPDATE dbo.funcionarios SET func_reg = '104', func_cargo = 1101, func_empresa = 1001, func_localtrabalho = 'Matriz - Campinas', "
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
    TPropFuncionarioAcoes acoes;
    acoes.AbrirHorario = [](int, const QList<int>&, bool) {};
    acoes.AbrirCracha = [](int, int) {};
    acoes.DefinirEscala = [](const QList<int>&) {};
    TfrmPropFuncionario w(sessao, acoes);
    w.Abrir({1001});
    w.cxPageControl1->setCurrentIndex(page);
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
    TfrmCrachas w(sessao, {});
    w.CarregarLista();
    return save(&w, file);
}

}  // namespace

TAVRINO_SCREEN("badges", [](const QString& file) { return shootBadges(file, false); });
TAVRINO_SCREEN("badge-new", [](const QString& file) { return shootBadges(file, true); });
TAVRINO_SCREEN("employee-properties", [](const QString& file) { return shootProperties(file, 0); });
TAVRINO_SCREEN("employee-schedules", [](const QString& file) { return shootProperties(file, 2); });
TAVRINO_SCREEN("employee-badges", [](const QString& file) { return shootProperties(file, 4); });
