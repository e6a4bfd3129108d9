// Shared pieces of the screenshot program (tavrino4_screens): saving a window, a throw-away database
// on the test cluster, the seeded companies and the registration of further windows. A window's
// picture is added by a file tests/shell/screens_<area>.cpp holding TAVRINO_SCREEN lines.
#pragma once

#include "PgConnection.h"
#include "TDM.h"
#include "TWRegistry.h"

#include <QList>
#include <QMessageBox>
#include <QString>

#include <functional>
#include <initializer_list>

class QWidget;
class TfrmPrincipal;

namespace screens {

// Shows the window, lets it lay itself out and saves it as PNG; prints the outcome.
bool save(QWidget* w, const QString& file);

// A message box as the program shows it (a question with Yes and No), saved as save() does.
bool saveMessage(QMessageBox::Icon icon, const QString& text, const QString& file);

// A database copied from the test template with the data module on it, dropped at the end
// (needs the test cluster: scripts/pgcluster.sh).
struct ScreenDatabase {
    explicit ScreenDatabase(const QString& name);
    ~ScreenDatabase();
    static TWRegistry& prepare(TWRegistry& r);
    PgConnectionParams params;
    TWRegistry reg;
    TDM dm;
};

// The main window as after the administrator's login.
void logIn(TfrmPrincipal& w, ScreenDatabase& db, int user);

// "Empresa Teste" with the departments Administrativo and Produção, the job title Operador and ten
// employees; returns the administrator's user key. Keys: see the group, departments and employees
// the function reads back (min(gru_ind), emp_cod 001, 001.001, 001.002).
int seedCompany(PgConnection& c);

// The time-keeping test company (January 2019, schedule 08:00-12:00 / 13:00-17:00) with one
// employee's processed month: clock punches with jitter, a late day, an absence, an overtime day,
// an observation and a justification. Group 1000, department 1000, employees 1001 and 1002.
// Returns the administrator's user key, or 0 when the fixture is missing.
int seedMonth(PgConnection& c);

// The days of January 2019 built for these employees, with the weekly rest's discounts.
void buildJanuary(PgConnection& c, std::initializer_list<int> employees);

using ScreenFunction = std::function<bool(const QString& file)>;
struct ScreenEntry {
    QString name;
    ScreenFunction shoot;
};
QList<ScreenEntry>& registeredScreens();

struct RegisterScreen {
    RegisterScreen(const char* name, ScreenFunction f);
};

}  // namespace screens

#define TAVRINO_SCREEN_CAT2(a, b) a##b
#define TAVRINO_SCREEN_CAT(a, b) TAVRINO_SCREEN_CAT2(a, b)
// TAVRINO_SCREEN("users", [](const QString& file) { ...; return screens::save(&w, file); });
// Registered windows are saved by `tavrino4_screens registered <folder>` as <name>.png, with the
// test cluster running.
#define TAVRINO_SCREEN(name, ...)                                                                                      \
    static const screens::RegisterScreen TAVRINO_SCREEN_CAT(registerScreen_, __LINE__)(name, __VA_ARGS__)
