// Pictures of the company and small-register windows: the department dialog of a department below
// its company, the group list and the group choice, and the holiday list with its edit dialog.
#include "ScreenSupport.h"
#include "Empresas.h"
#include "Lancadores.h"
#include "ListasCadastros.h"
#include "TfrmFeriadoEdicao.h"
#include "TfrmPrincipal.h"
#include "WorkingContext.h"

#include <QWidget>

#include <memory>

using namespace screens;

namespace {

// The seeded company with its address, a second group and the year's holidays.
void seedRegisters(PgConnection& c)
{
    const int grupo = WorkingContext().GrupoAtivo.Id;
    c.exec(QStringLiteral(
        "UPDATE dbo.empresas SET emp_endereco = 'Rua das Palmeiras, 1200', emp_bairro = 'Distrito Industrial', "
        "emp_cidade = 'Campinas', emp_uf = 'SP', emp_cep = '13069-320', emp_ddd = '19', emp_tel = '3245-8800', "
        "emp_cnpj = '12.345.678/0001-90', emp_codfolha = '1' WHERE emp_cod = '001';"
        "UPDATE dbo.empresas SET emp_endereco = 'Rua das Palmeiras, 1200 - Galpão 2', emp_bairro = 'Distrito "
        "Industrial', "
        "emp_cidade = 'Campinas', emp_uf = 'SP', emp_cep = '13069-320', emp_ddd = '19', emp_tel = '3245-8812', "
        "emp_codfolha = '12' WHERE emp_cod = '001.002'"));
    c.exec(QStringLiteral("INSERT INTO dbo.grupos (gru_descricao, gru_cidade, gru_uf) VALUES ('Transportes Serra "
                          "Azul', 'Jundiaí', 'SP')"));
    const int producao = c.scalar(QStringLiteral("SELECT emp_ind FROM dbo.empresas WHERE emp_cod = '001.002'")).toInt();
    c.exec(
        QStringLiteral(
            "INSERT INTO dbo.feriados (fer_grupo, fer_descricao, fer_dia, fer_mes, fer_data, fer_empresa) VALUES "
            "($1, 'Confraternização Universal', 1, 1, NULL, NULL), ($1, 'Tiradentes', 21, 4, NULL, NULL), "
            "($1, 'Dia do Trabalho', 1, 5, NULL, NULL), ($1, 'Aniversário de Campinas', 14, 7, NULL, $2), "
            "($1, 'Independência do Brasil', 7, 9, NULL, NULL), ($1, 'Nossa Senhora Aparecida', 12, 10, NULL, NULL), "
            "($1, 'Finados', 2, 11, NULL, NULL), ($1, 'Proclamação da República', 15, 11, NULL, NULL), "
            "($1, 'Natal', 25, 12, NULL, NULL), ($1, 'Carnaval', NULL, NULL, '2026-02-17', NULL), "
            "($1, 'Sexta-Feira Santa', NULL, NULL, '2026-04-03', NULL), ($1, 'Corpus Christi', NULL, NULL, "
            "'2026-06-04', NULL)"),
        {grupo, producao});
}

bool shootDepartamento(const QString& file)
{
    ScreenDatabase db(QStringLiteral("tavrino_screens_registers"));
    const int user = seedCompany(db.dm.Conn);
    TfrmPrincipal main;
    logIn(main, db, user);
    seedRegisters(db.dm.Conn);
    TfrmPropEmpresa w(SessaoAtual());
    w.SetDepartamento(
        db.dm.Conn.scalar(QStringLiteral("SELECT emp_ind FROM dbo.empresas WHERE emp_cod = '001.002'")).toInt());
    return save(&w, file);
}

bool shootGrupos(const QString& file)
{
    ScreenDatabase db(QStringLiteral("tavrino_screens_registers"));
    const int user = seedCompany(db.dm.Conn);
    TfrmPrincipal main;
    logIn(main, db, user);
    seedRegisters(db.dm.Conn);
    std::unique_ptr<TWListWindow> lista(NovaListaGrupos(SessaoAtual()));
    TWListWindow& w = *lista;
    w.resize(420, 260);
    w.CarregarLista();
    w.SelectKeys({WorkingContext().GrupoAtivo.Id});
    return save(&w, file);
}

bool shootFeriados(const QString& file)
{
    ScreenDatabase db(QStringLiteral("tavrino_screens_registers"));
    const int user = seedCompany(db.dm.Conn);
    TfrmPrincipal main;
    logIn(main, db, user);
    seedRegisters(db.dm.Conn);
    TWListWindow w(DescritorFeriados(SessaoAtual()));
    w.resize(560, 400);
    w.CarregarLista();
    return save(&w, file);
}

bool shootFeriadoEdicao(const QString& file)
{
    ScreenDatabase db(QStringLiteral("tavrino_screens_registers"));
    const int user = seedCompany(db.dm.Conn);
    TfrmPrincipal main;
    logIn(main, db, user);
    seedRegisters(db.dm.Conn);
    TfrmFeriadoEdicao w(SessaoAtual());
    w.SetIndice(
        db.dm.Conn
            .scalar(QStringLiteral("SELECT fer_ind FROM dbo.feriados WHERE fer_descricao = 'Aniversário de Campinas'"))
            .toInt());
    return save(&w, file);
}

bool shootSelecaoGrupo(const QString& file)
{
    ScreenDatabase db(QStringLiteral("tavrino_screens_registers"));
    const int user = seedCompany(db.dm.Conn);
    TfrmPrincipal main;
    logIn(main, db, user);
    seedRegisters(db.dm.Conn);
    db.dm.Conn.exec(QStringLiteral("INSERT INTO dbo.grupos (gru_descricao) VALUES ('Mercado Bom Preço')"));
    TfrmSelecaoGrupo w(SessaoAtual(), {});
    return save(&w, file);
}

}  // namespace

TAVRINO_SCREEN("departamento", shootDepartamento);
TAVRINO_SCREEN("grupos", shootGrupos);
TAVRINO_SCREEN("selecao_grupo", shootSelecaoGrupo);
TAVRINO_SCREEN("feriados", shootFeriados);
TAVRINO_SCREEN("feriado_edicao", shootFeriadoEdicao);
