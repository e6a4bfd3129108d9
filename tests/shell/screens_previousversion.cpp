// Picture of the import from the previous version's database, part way through the employees.
#include "ScreenSupport.h"
#include "Lancadores.h"
#include "TWComboDate.h"
#include "TfrmImportacaoHorvane3.h"
#include "TfrmPrincipal.h"
#include "TListCombo.h"
#include "WindowTestSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTemporaryDir>

using testui::Controle;

using namespace screens;

namespace {

bool shootImportacao(const QString& file)
{
    ScreenDatabase db(QStringLiteral("tavrino_screens_previousversion"));
    const int user = seedCompany(db.dm.Conn);
    TfrmPrincipal main;
    // Must come before the import window is built, since that window takes the current session
    // from SessaoAtual().
    logIn(main, db, user);
    // Declared before the window so that the temporary folder is removed after the window is gone.
    QTemporaryDir logs;
    TfrmImportacaoHorvane3 w(SessaoAtual(), logs.path());
    Controle<QLineEdit>(w, "edServidor")->setText(QStringLiteral("SRV-RH\\SQLEXPRESS"));
    Controle<QLineEdit>(w, "edLogin")->setText(QStringLiteral("horvane"));
    Controle<QLineEdit>(w, "edSenha")->setText(QStringLiteral("********"));
    Controle<TListCombo>(w, "edDatabase")
        ->addItems({QStringLiteral("HORVANE3_CONTABIL"), QStringLiteral("HORVANE3_LOJAS")});
    // Typed into the edit field after the two names are added, so the picture shows a chosen
    // database.
    Controle<TListCombo>(w, "edDatabase")->setEditText(QStringLiteral("HORVANE3_CONTABIL"));
    Controle<QCheckBox>(w, "cbImportarBcoHoras")->setChecked(true);
    Controle<TWComboDate>(w, "edBancoDataSaldo")->setDate(QDate(2026, 11, 30));
    // No import is started here: the label and bar are set by hand to look like a run in progress,
    // with 77 of 184 employees, about 42%.
    Controle<QLabel>(w, "lbImportar")->setText(QStringLiteral("Funcionarios"));
    Controle<QProgressBar>(w, "pbImportar")->setRange(0, 184);
    Controle<QProgressBar>(w, "pbImportar")->setValue(77);
    return save(&w, file);
}

}  // namespace

TAVRINO_SCREEN("importacao_horvane3", shootImportacao);
