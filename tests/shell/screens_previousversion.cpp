// Picture of the import from the previous version's database, part way through the employees.
#include "ScreenSupport.h"
#include "Lancadores.h"
#include "TWComboDate.h"
#include "TfrmImportacaoHorvane3.h"
#include "TfrmPrincipal.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTemporaryDir>

using namespace screens;

namespace {

bool shootImportacao(const QString& file)
{
    ScreenDatabase db(QStringLiteral("tavrino_screens_previousversion"));
    const int user = seedCompany(db.dm.Conn);
    TfrmPrincipal main;
    logIn(main, db, user);
    QTemporaryDir logs;
    TfrmImportacaoHorvane3 w(SessaoAtual(), logs.path());
    w.edServidor->setText(QStringLiteral("SRV-RH\\SQLEXPRESS"));
    w.edLogin->setText(QStringLiteral("horvane"));
    w.edSenha->setText(QStringLiteral("********"));
    w.edDatabase->addItems({QStringLiteral("HORVANE3_CONTABIL"), QStringLiteral("HORVANE3_LOJAS")});
    w.edDatabase->setEditText(QStringLiteral("HORVANE3_CONTABIL"));
    w.cbImportarBcoHoras->setChecked(true);
    w.edBancoDataSaldo->setDate(QDate(2026, 11, 30));
    w.lbImportar->setText(QStringLiteral("Funcionarios"));
    w.pbImportar->setRange(0, 184);
    w.pbImportar->setValue(77);
    return save(&w, file);
}

}  // namespace

TAVRINO_SCREEN("importacao_horvane3", shootImportacao);
