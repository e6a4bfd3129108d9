#include "TfrmUsuarioNovo.h"

#include "TWButtonsDialog.h"
#include "TWEdit.h"
#include "TWFormTable.h"
#include "UserRoutines.h"
#include "WDialogs.h"

#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

void ForceUpperCase(QLineEdit* edit)
{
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
    setObjectName(QStringLiteral("frmUsuarioNovo"));
    setWindowTitle(QStringLiteral("Usuário"));
    lbTituloVista->setText(QStringLiteral("Não há um usuário cadastrado"));
    auto* box = new QVBoxLayout(clientArea());
    auto* l1 = new QLabel(QStringLiteral("Para acessar o programa é necessário um login."), clientArea());
    auto* l2 = new QLabel(QStringLiteral("Este login terá acesso a todas as funções do sistema"), clientArea());
    box->addWidget(l1);
    box->addWidget(l2);
    auto* form = new QFormLayout;
    box->addLayout(form);
    auto add = [&](TWEdit*& e, const char* name, const char* caption, const char* column) {
        e = new TWEdit(clientArea());
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(30);
        e->setTagField(QString::fromLatin1(column));
        e->setFieldNotNull(true);
        auto* label = new QLabel(QString::fromUtf8(caption), clientArea());
        e->setAssociateLabel(label);
        form->addRow(label, e);
    };
    add(edLogin, "edLogin", "Login", "USU_LOGIN");
    add(edSenha, "edSenha", "Senha", "USU_PWD");
    add(edNome, "edNome", "Nome", "USU_NOME");
    ForceUpperCase(edLogin);
    edSenha->setEchoMode(QLineEdit::Password);
    box->addStretch();
    resize(428, 374);
    WButtonsDialog1->OnOk = [this](bool& validate) { WButtonsDialog1Ok(validate); };
}

void TfrmUsuarioNovo::WButtonsDialog1Ok(bool& validate)
{
    if (edLogin->text().trimmed().isEmpty() || edSenha->text().isEmpty()) {
        validate = false;
        ShowErrorFocus(QStringLiteral("Informe o Login e Senha para continuar"), edLogin, false);
        return;
    }
    if (!TWMissingRequiredMessage(this, 0).isEmpty()) {
        validate = false;
        CheckRequiredFields(this, 0);
        return;
    }
    NewUserId = InsertUser(m_conn, edLogin->text(), edSenha->text(), edNome->text());
}

bool ShowFirstUserDialog(PgConnection& conn)
{
    TfrmUsuarioNovo dlg(conn, MainForm());
    return dlg.exec() == QDialog::Accepted;
}
