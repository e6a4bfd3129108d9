/*
 * Asks for the login, password and name of a database's first user and inserts that user when OK
 * is pressed. The OK handler can keep the dialog open by clearing validate, and
 * ShowFirstUserDialog reduces the outcome to whether the dialog was accepted.
 */
#include "TfrmUsuarioNovo.h"
#include "ui_TfrmUsuarioNovo.h"

#include "TWButtonsDialog.h"
#include "TWEdit.h"
#include "TWFormTable.h"
#include "UserRoutines.h"
#include "WDialogs.h"

void ForceUpperCase(QLineEdit* edit)
{
    // textEdited fires for the user's typing but not for setText, so the handler does not call
    // itself. setText moves the cursor to the end, hence the saved position: typing "b" inside
    // "AC" leaves the cursor after "B", not after "C".
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        const QString upper = text.toUpper();
        if (upper != text) {
            const int pos = edit->cursorPosition();
            edit->setText(upper);
            edit->setCursorPosition(pos);
        }
    });
}

TfrmUsuarioNovo::TfrmUsuarioNovo(PgConnection& conn, QWidget* parent) : TfrmDialogoVista_Parent(parent), m_conn(conn)
{
    ui.setupUi(clientArea());
    setObjectName(QStringLiteral("frmUsuarioNovo"));
    setWindowTitle(QStringLiteral("Usuário"));
    setTituloVista(QStringLiteral("Não há um usuário cadastrado"));
    TWBindAssociateLabels(this);
    ForceUpperCase(ui.edLogin);
    resize(428, 374);
    buttons()->OnOk = [this](bool& validate) { WButtonsDialog1Ok(validate); };
}

void TfrmUsuarioNovo::WButtonsDialog1Ok(bool& validate)
{
    if (ui.edLogin->text().trimmed().isEmpty() || ui.edSenha->text().isEmpty()) {
        validate = false;
        ShowErrorFocus(QStringLiteral("Informe o Login e Senha para continuar"), ui.edLogin, false);
        return;
    }
    if (!TWMissingRequiredMessage(this, 0).isEmpty()) {
        validate = false;
        CheckRequiredFields(this, 0);
        return;
    }
    NewUserId = InsertUser(m_conn, ui.edLogin->text(), ui.edSenha->text(), ui.edNome->text());
}

bool ShowFirstUserDialog(PgConnection& conn)
{
    TfrmUsuarioNovo dlg(conn, MainForm());
    return dlg.exec() == QDialog::Accepted;
}
