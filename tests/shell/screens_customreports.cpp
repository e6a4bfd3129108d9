// Picture of the custom reports window with a grouped report run into its result grid.
#include "ScreenSupport.h"
#include "TWLogin.h"
#include "TWStringGrid.h"
#include "TestSessao.h"
#include "TfrmRelatorios.h"
#include "WindowTestSupport.h"

#include <QAction>

using testui::Controle;

TAVRINO_SCREEN("custom-reports", [](const QString& file) {
    screens::ScreenDatabase db(QStringLiteral("tavrino_screens_customreports"));
    PgConnection& c = db.dm.Conn;
    screens::seedCompany(c);
    const int grupo = c.scalar(QStringLiteral("SELECT min(gru_ind) FROM dbo.grupos")).toInt();
    const QStringList relatorios{
        QStringLiteral("Funcionários por departamento"),
        QStringLiteral("--TITULO#Funcionários por departamento#\r\n--LARGURA#,80,260,90#\r\n--ALINHAMENTO#L,R,L,C#\r\n"
                       "--COLUNAGRUPO#0#\r\n--GRUPONREGISTROS#1#\r\n"
                       "SELECT e.emp_nome AS \"Departamento\", f.func_reg AS \"Registro\", f.func_nome AS \"Nome\", "
                       "to_char(f.func_dt_adm, 'DD/MM/YYYY') AS \"Admissão\" FROM dbo.funcionarios f "
                       "JOIN dbo.empresas e ON e.emp_ind = f.func_empresa WHERE e.emp_grupo = %GRUPO% "
                       "AND f.func_dt_dem IS NULL ORDER BY 1, 3"),
        QStringLiteral("Cargos cadastrados"),
        QStringLiteral(
            "--TITULO#Cargos#\r\nSELECT car_descricao AS \"Cargo\" FROM dbo.cargos WHERE car_grupo = %GRUPO%"),
        QStringLiteral("Departamentos"),
        QStringLiteral(
            "--TITULO#Departamentos#\r\nSELECT emp_cod AS \"Código\", emp_nome AS \"Nome\" FROM dbo.empresas "
            "WHERE emp_grupo = %GRUPO% ORDER BY 1"),
    };
    for (int i = 0; i < relatorios.size(); i += 2)
        c.exec(QStringLiteral("INSERT INTO dbo.relatorios (rel_grupo, rel_descricao, rel_sql) VALUES ($1, $2, $3)"),
               {grupo, relatorios[i], relatorios[i + 1]});
    TWLogin login;
    login.IsAdmin = true;
    TTestSessao sessao;
    sessao.Conn = &c;
    sessao.Grupo = grupo;
    sessao.LoginUsuario = &login;
    TfrmRelatorios w(sessao, [grupo](const QString& s) {
        return QString(s).replace(QStringLiteral("%GRUPO%"), QString::number(grupo));
    });
    w.AtualizarLista();
    for (int r = 0; r < Controle<TWStringGrid>(w, "sgSql")->RowCount(); ++r)
        if (Controle<TWStringGrid>(w, "sgSql")->Cells(0, r) == relatorios[0])
            Controle<TWStringGrid>(w, "sgSql")->SelectRow(r);
    w.AtualizarBotoes();
    w.show();
    w.btExecutarClick();
    return screens::save(&w, file);
});
