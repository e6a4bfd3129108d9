// The main window as a clerk bound to one department logs in to it: the tree starts at his department,
// and the commands he has no right to are disabled (main-restricted, and its "Apontamento" menu
// main-restricted-menu).
#include "CryptText.h"
#include "Direitos.h"
#include "Passwords.h"
#include "ScreenSupport.h"
#include "TWLogin.h"
#include "TfrmPrincipal.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>

namespace {

// Marina, of "Administrativo", without the rights to process the period and to edit departments.
bool shootRestricted(const QString& file, bool menu)
{
    screens::ScreenDatabase db(QStringLiteral("screens_main_restricted"));
    PgConnection& c = db.dm.Conn;
    screens::seedCompany(c);
    const int grupo = c.scalar(QStringLiteral("SELECT min(gru_ind) FROM dbo.grupos")).toInt();
    const int depto = c.scalar(QStringLiteral("SELECT emp_ind FROM dbo.empresas WHERE emp_cod = '001.001'")).toInt();
    const int usuario = c.scalar(QStringLiteral("INSERT INTO dbo.usuarios (usu_grupo, usu_login, usu_nome, usu_pwd, "
                                                "usu_depto) VALUES ($1, $2, 'Marina Costa', $3, $4) RETURNING usu_ind"),
                                 {grupo, LoginKey(QStringLiteral("MARINA")),
                                  HashPassword(QStringLiteral("marina"), 1000), QString::number(depto)})
                            .toInt();
    TfrmPrincipal w;
    w.Login().Connection = &c;
    w.Login().Database = db.params.database;
    for (const QString& d : w.Login().FunctionIds())
        if (d != Direito::ReprocessarApontamento && d != Direito::AdministrarDepartamentos)
            c.exec(QStringLiteral("INSERT INTO dbo.usuariosfuncoes (usuf_usuario, usuf_funcao) VALUES ($1, $2)"),
                   {usuario, CryptText(d, 3)});
    if (!w.Login().Login(QStringLiteral("marina"), QStringLiteral("marina")))
        return false;
    w.AtualizarTudo();
    if (!menu)
        return screens::save(&w, file);
    w.show();
    QMenu* m = nullptr;
    for (QAction* a : w.menuBar()->actions())
        if (a->text() == QLatin1String("Apontamento"))
            m = a->menu();
    if (!m)
        return false;
    m->popup(w.mapToGlobal(QPoint(300, 40)));
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    const bool ok = screens::save(m, file);
    m->hide();
    return ok;
}

}  // namespace

TAVRINO_SCREEN("main-restricted", [](const QString& file) { return shootRestricted(file, false); });
TAVRINO_SCREEN("main-restricted-menu", [](const QString& file) { return shootRestricted(file, true); });
