/*
 * Prepares throwaway databases with sample data and saves pictures of widgets as PNG files. A
 * ScreenDatabase creates its database, points DM() at its own member and opens the connection, and
 * its destructor undoes this. seedCompany or seedMonth then fills the database through that
 * connection and returns a user's id, which logIn puts into the main window. Screens add
 * themselves to one shared list through RegisterScreen objects.
 */
#include "ScreenSupport.h"

#include "TWLogin.h"
#include "TestDatabase.h"
#include "TfrmPrincipal.h"
#include "WDialogs.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QTime>
#include <QWidget>

#include <cstdio>

namespace screens {

// The widget must be shown and the event loop run a few rounds before the grab, so that layout and
// events posted by earlier ones are handled. Returns false if the picture could not be written;
// the widget is hidden either way and stays the caller's.
bool save(QWidget* w, const QString& file)
{
    w->show();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    const bool ok = w->grab().save(file, "PNG");
    std::fprintf(ok ? stdout : stderr, "%s %s\n", ok ? "saved" : "could not save", qPrintable(file));
    w->hide();
    return ok;
}

// The box goes through save and is never run as a modal dialog, so it waits for no answer.
bool saveMessage(QMessageBox::Icon icon, const QString& text, const QString& file)
{
    QMessageBox box;
    PrepareMessageBox(box);
    box.setIcon(icon);
    box.setText(text);
    if (icon == QMessageBox::Question)
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    return save(&box, file);
}

ScreenDatabase::ScreenDatabase(const QString& name)
    : params(testdb::createDatabase(name)), reg(HorvaneRegistryRoot), dm(prepare(reg))
{
    DM() = &dm;
    dm.Conn.open(params);
}

// The order matters: DM() is cleared first so that nothing reaches the closing connection through
// it, and the connection is closed before the drop because PostgreSQL refuses to drop a database
// still in use.
ScreenDatabase::~ScreenDatabase()
{
    DM() = nullptr;
    dm.Conn.close();
    testdb::dropDatabase(params.database);
}

// Returns its argument so that the constructor can call it inside the initialiser list; the
// options are thus written before the member built from the registry exists.
TWRegistry& ScreenDatabase::prepare(TWRegistry& r)
{
    r.WriteValue(QStringLiteral("Opcoes"), QStringLiteral("Aviso numero"), "2");
    r.WriteValue(QStringLiteral("Opcoes"), QStringLiteral("Nao Exibir aviso"), "1");
    return r;
}

// Sets the login's results by hand and runs the handler that follows a login, so no password is
// asked. The window keeps a pointer to db's connection, so db must outlive its use.
void logIn(TfrmPrincipal& w, ScreenDatabase& db, int user)
{
    w.Login().Connection = &db.dm.Conn;
    w.Login().UserId = user;
    w.Login().UserName = QStringLiteral("Administrador");
    w.Login().Database = db.params.database;
    w.Login().IsAdmin = true;
    w.WLogin1AfterLogin();
}

int seedCompany(PgConnection& c)
{
    c.exec(QStringLiteral("DELETE FROM dbo.empresas"));
    c.exec(QStringLiteral("UPDATE dbo.grupos SET gru_descricao = 'Empresa Teste'"));
    const int grupo = c.scalar(QStringLiteral("SELECT min(gru_ind) FROM dbo.grupos")).toInt();
    const int user = c.scalar(QStringLiteral("INSERT INTO dbo.usuarios (usu_login, usu_nome, usu_pwd, usu_grupo) "
                                             "VALUES ('ADMIN', 'Administrador', '', $1) RETURNING usu_ind"),
                              {grupo})
                         .toInt();
    // Each entry is "code;name", split at the first semicolon. The ids are collected in this
    // order, so ids[0] is 001 and ids[2] is 001.002.
    const QStringList deptos{QStringLiteral("001;Empresa Teste"), QStringLiteral("001.001;Administrativo"),
                             QStringLiteral("001.002;Produção")};
    QList<int> ids;
    for (const QString& d : deptos)
        ids << c.scalar(QStringLiteral("INSERT INTO dbo.empresas (emp_grupo, emp_cod, emp_nome) VALUES ($1, $2, $3) "
                                       "RETURNING emp_ind"),
                        {grupo, d.section(';', 0, 0), d.section(';', 1)})
                   .toInt();
    const int cargo =
        c.scalar(QStringLiteral(
                     "INSERT INTO dbo.cargos (car_grupo, car_descricao) VALUES ($1, 'Operador') RETURNING car_ind"),
                 {grupo})
            .toInt();
    const char* names[] = {"Ana Ribeiro", "Bruno Tavares", "Carla Mendes",  "Diego Souza",  "Elisa Prado",
                           "Fábio Nunes", "Gabriela Lima", "Heitor Campos", "Iara Fonseca", "João Pereira"};
    // Employees 0 and 1 go to ids[0], 2 to 5 to ids[1] and 6 to 9 to ids[2]; odd ones get the job,
    // even ones NULL. For i = 3, Diego Souza gets ids[1], registration 4 and the job.
    for (int i = 0; i < 10; ++i)
        c.exec(
            QStringLiteral("INSERT INTO dbo.funcionarios (func_empresa, func_nome, func_dt_adm, func_reg, func_cargo) "
                           "VALUES ($1, $2, '2024-02-01', $3, $4)"),
            {ids[i < 2   ? 0
                 : i < 6 ? 1
                         : 2],
             QString::fromUtf8(names[i]), QString::number(i + 1), i % 2 ? QVariant(cargo) : QVariant()});

    return user;
}

// Returns 0 when the fixture cannot be opened, before touching the database. The fixed ids 1000,
// 1001 and 1002 used below come from the fixture.
int seedMonth(PgConnection& c)
{
    QFile fixture(QStringLiteral(TK_FIXTURE));
    if (!fixture.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "no fixture %s\n", TK_FIXTURE);
        return 0;
    }
    c.exec(QString::fromUtf8(fixture.readAll()));
    c.exec(QStringLiteral("UPDATE dbo.grupos SET gru_descricao = 'Empresa Teste' WHERE gru_ind = 1000;"
                          "UPDATE dbo.empresas SET emp_nome = 'Empresa Teste' WHERE emp_ind = 1000;"
                          "UPDATE dbo.funcionarios SET func_nome = 'Ana Ribeiro' WHERE func_ind = 1001;"
                          "UPDATE dbo.funcionarios SET func_nome = 'Bruno Tavares' WHERE func_ind = 1002"));
    const int user = c.scalar(QStringLiteral("INSERT INTO dbo.usuarios (usu_login, usu_nome, usu_pwd, usu_grupo) "
                                             "VALUES ('ADMIN', 'Administrador', '', 1000) RETURNING usu_ind"))
                         .toInt();
    // Minutes of variation chosen by day % 10, fixed so that every run gives the same times. On
    // the 10th the value is -4: 07:54, 11:57, 13:03 and 16:58, the third moving the opposite way.
    const int jitter[] = {-4, 2, -1, 3, 0, -2, 5, 1, -3, 4};
    for (QDate d(2019, 1, 2); d <= QDate(2019, 1, 31); d = d.addDays(1)) {
        if (d.dayOfWeek() >= 6 || d.day() == 22)  // weekends; an absence on the 22nd
            continue;
        const int j = jitter[d.day() % 10];
        QStringList times{
            QTime(7, 58).addSecs(60 * j).toString("HH:mm"), QTime(12, 1).addSecs(60 * j).toString("HH:mm"),
            QTime(12, 59).addSecs(-60 * j).toString("HH:mm"), QTime(17, 2).addSecs(60 * j).toString("HH:mm")};
        if (d.day() == 9)
            times[0] = QStringLiteral("08:47");  // late
        if (d.day() == 16)
            times[3] = QStringLiteral("19:10");  // overtime
        for (const QString& t : times)
            c.exec(QStringLiteral("SELECT * FROM dbo.importar_marcacao(p_grupo => 1000, p_pis => '12345678901', "
                                  "p_data => $1, p_hora => $2, p_calcular => 0)"),
                   {d.toString(QStringLiteral("dd/MM/yyyy")), t});
    }
    // The note and the justification fall on the days given special times above: overtime on the
    // 16th, late arrival on the 9th.
    c.exec(QStringLiteral("INSERT INTO dbo.observacoes (obs_func, obs_data, obs_descricao) "
                          "VALUES (1001, '2019-01-16', 'Fechamento do inventário')"));
    c.exec(QStringLiteral("INSERT INTO dbo.justificativas (jus_func, jus_data, jus_descricao) "
                          "VALUES (1001, '2019-01-09', 'Consulta médica')"));
    // Runs last, once the marks, the note and the justification are all in the database.
    buildJanuary(c, {1001});

    return user;
}

// All steps must use the same connection, since a pg_temp table belongs to one session. Dropping
// it at the end lets a later call on that connection start again from its creation.
void buildJanuary(PgConnection& c, std::initializer_list<int> employees)
{
    c.exec(QStringLiteral("SELECT dbo.dsr_criar_tabela()"));
    for (int f : employees)
        c.exec(QStringLiteral("SELECT dbo.criar_apontamento(p_func => $1, p_data1 => '2019-01-01', "
                              "p_data2 => '2019-01-31')"),
               {f});
    c.exec(QStringLiteral("SELECT dbo.dsr_calcular_desconto_lote()"));
    c.exec(QStringLiteral("DROP TABLE pg_temp.dbtdescdsr"));
}

// A static inside the function is built on first use, so RegisterScreen objects constructed before
// main can add to it whatever the order in which they are initialised.
QList<ScreenEntry>& registeredScreens()
{
    static QList<ScreenEntry> list;
    return list;
}

RegisterScreen::RegisterScreen(const char* name, ScreenFunction f)
{
    registeredScreens().append({QString::fromLatin1(name), std::move(f)});
}

}  // namespace screens
