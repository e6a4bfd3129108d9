#pragma once
// "Central de Backup": backs the program's database up into a folder of this machine and restores
// it from a file there. A PostgreSQL server writes no dumps itself, so a path on the server's machine
// cannot be offered.
#include "BaseWindows.h"
#include "TUiForm.h"

#include <functional>

namespace Ui {
class frmBackup;
}  // namespace Ui

class PgConnection;
class TWRegistry;

class TfrmBackup : public TfrmDialogo_Parent {
    Q_OBJECT
public:
    TfrmBackup(PgConnection& conn, const TWRegistry& registry, const QString& server, const QString& database,
               QWidget* parent = nullptr);
    ~TfrmBackup() override;

private:
    TUiForm<Ui::frmBackup> m_uiForm;
    Ui::frmBackup& ui = *m_uiForm;

public:
    // Picks the file to restore in the folder; tests replace it.
    std::function<QString(const QString& folder)> OnSelectBackupFile;
    QString LastBackupFile;

    void btBackupClick();
    void btRestaurarClick();

private:
    PgConnection& m_conn;
    const TWRegistry& m_registry;
    QString m_database;
};

// The question asked before a backup file replaces a database: the file's name and date, the database.
QString PerguntaRestaurarBackup(const QString& arquivo, const QString& banco);

void ShowBackupDialog(PgConnection& conn, const TWRegistry& registry, const QString& server, const QString& database);
