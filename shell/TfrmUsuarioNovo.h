#pragma once
// The first-user dialog: the database has no user, so the one made here gets every right.
#include "BaseWindows.h"
#include "TUiForm.h"

namespace Ui {
class frmUsuarioNovo;
}  // namespace Ui

class PgConnection;

class TfrmUsuarioNovo : public TfrmDialogoVista_Parent {
    Q_OBJECT
public:
    explicit TfrmUsuarioNovo(PgConnection& conn, QWidget* parent = nullptr);

private:
    TUiForm<Ui::frmUsuarioNovo> m_uiForm;
    Ui::frmUsuarioNovo& ui = *m_uiForm;

public:
    int NewUserId = 0;

    void WButtonsDialog1Ok(bool& validate);

private:
    PgConnection& m_conn;
};

// The dialog on conn; true when a user was created.
bool ShowFirstUserDialog(PgConnection& conn);

// Keeps what is typed in upper case (the logins of this system).
void ForceUpperCase(class QLineEdit* edit);
