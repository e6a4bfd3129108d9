/*
 * Edits one badge, or creates one for a given employee or for one picked in a combo. Abrir chooses
 * the mode, and must be called after construction since it loads the row and decides whether the
 * employee comes from the combo or from the extra field CRA_FUNC. The number box may show decimal
 * or hexadecimal digits, but Ok puts the decimal value back before the table saves it. Ok also
 * checks the dates and asks before reusing another employee's number, then announces the badges
 * table and calls AoSalvar.
 */
#include "TfrmCrachaNovo.h"
#include "ui_TfrmCrachaNovo.h"

#include "CadastroFuncionarios.h"
#include "PgConnection.h"
#include "TWButtonsDialog.h"
#include "TWCheckBox.h"
#include "TWComboBox.h"
#include "TWComboDate.h"
#include "TWEdit.h"
#include "TWFormTable.h"
#include "TWLogin.h"
#include "TWOpcao.h"
#include "TWRegistry.h"
#include "TWNotificador.h"
#include "TWSessao.h"
#include "WDialogs.h"
#include "WErrors.h"

namespace {
// Read in the constructor and written back in done. The last argument agrees with the value used
// when there are no settings.
const TWOpcaoBool OpApenasSemCracha{"Funcionarios", "Exibir apenas funcionarios sem cracha em novo cracha", true};
}  // namespace

TfrmCrachaNovo::TfrmCrachaNovo(TWSessao& sessao, QWidget* parent) : TfrmDialogoVista_Parent(parent), m_sessao(sessao)
{
    ui.setupUi(clientArea());
    setObjectName(QStringLiteral("frmCrachaNovo"));
    setWindowTitle(QStringLiteral("Crachás"));
    setTituloVista(QStringLiteral("Novo Crachá"));
    TWBindAssociateLabels(this);
    resize(460, 300);

    ftCrachas = new TWFormTable(this);
    ftCrachas->setObjectName(QStringLiteral("ftCrachas"));
    ftCrachas->setTable(QStringLiteral("dbo.crachas"));
    ftCrachas->setTagField(QStringLiteral("CRA_IND"));
    ftCrachas->setConnection(m_sessao.Conexao());
    // The number arrives in decimal and is shown again in hexadecimal when the badge is marked so:
    // 255 becomes FF. An empty box is left alone.
    ftCrachas->OnAfterReadTable = [this] {
        if (ui.cbHexadecimal->isChecked() && !ui.edNumero->text().isEmpty()) {
            qint64 n = 0;
            if (LerNumeroCracha(ui.edNumero->text(), false, n))
                ui.edNumero->setText(QString::number(n, 16).toUpper());
        }
    };

    if (TWRegistry* reg = m_sessao.Configuracoes())
        ui.cbExibirApenasSem->setChecked(OpApenasSemCracha.Ler(*reg));
    else
        ui.cbExibirApenasSem->setChecked(true);
    connect(ui.cbExibirApenasSem, &TWCheckBox::OnUserChange, this,
            [this] { GuardedCall([this] { carregarFuncionarios(); }); });
    connect(ui.cbHexadecimal, &TWCheckBox::OnUserChange, this, [this] { hexadecimalAlterado(); });
    buttons()->OnOk = [this](bool& validate) { WButtonsDialog1Ok(validate); };
}

// Also runs on each user change of the check box, since that choice decides which employees are
// listed. Without a login the department passed is 0.
void TfrmCrachaNovo::carregarFuncionarios()
{
    PgConnection* conn = m_sessao.Conexao();
    if (!conn)
        return;
    const TWLogin* login = m_sessao.Login();
    CarregarComboFuncionariosGrupo(*conn, m_sessao.GrupoAtivo(), login ? login->DepartmentId : 0, m_sessao.DataAp1(),
                                   ui.cbExibirApenasSem->isChecked(), ui.edFuncionario);
}

void TfrmCrachaNovo::Abrir(int cracha, int funcionario)
{
    PgConnection* conn = m_sessao.Conexao();
    if (!conn)
        return;
    // Only Abrir(0, 0) shows the combo. Abrir(0, 15) makes a new badge for employee 15, and
    // Abrir(7, 0) opens badge 7.
    const bool escolher = cracha <= 0 && funcionario <= 0;
    ui.edFuncionario->setVisible(escolher);
    ui.cbExibirApenasSem->setVisible(escolher);
    if (!escolher) {
        // The badge's employee travels as an extra value, the combo is out of the row.
        ui.edFuncionario->setTagField(QString());
        // The hidden combo must not count as required, or the check in Ok would ask for a value
        // the user cannot enter. This and the extra field are set up before setIndice loads the
        // row.
        ui.edFuncionario->setFieldNotNull(false);
        ftCrachas->setFields({QStringLiteral("CRA_FUNC")});
    }
    if (cracha > 0) {
        ftCrachas->setIndice(cracha);
        // The employee stored with the badge replaces whatever the caller passed, and the heading
        // below shows that employee's name.
        funcionario = ftCrachas->GetFieldValue(QStringLiteral("CRA_FUNC")).toInt();
    } else {
        ftCrachas->setIndice(0);
        if (funcionario > 0)
            ftCrachas->SetFieldValue(QStringLiteral("CRA_FUNC"), QString::number(funcionario));
    }
    if (escolher) {
        setTituloVista(QStringLiteral("Novo Crachá"));
        carregarFuncionarios();
    } else {
        setTituloVista(conn->scalar(QStringLiteral("SELECT rtrim(func_nome) FROM dbo.funcionarios WHERE func_ind = $1"),
                                    {funcionario})
                           .toString());
    }
    ui.edNumero->setFocus();
}

// The text is still in the notation used before the click, so it is parsed with the opposite of
// the new state. Checking turns 255 into FF, and unchecking turns FF into 255. Text that does not
// parse is cleared.
void TfrmCrachaNovo::hexadecimalAlterado()
{
    if (ui.edNumero->text().trimmed().isEmpty())
        return;
    // Checking turns the decimal text into hexadecimal digits, unchecking the reverse.
    const bool hexa = ui.cbHexadecimal->isChecked();
    qint64 n = 0;
    if (!LerNumeroCracha(ui.edNumero->text(), !hexa, n))
        ui.edNumero->setText(QString());
    else
        ui.edNumero->setText(hexa ? QString::number(n, 16).toUpper() : QString::number(n));
}

void TfrmCrachaNovo::WButtonsDialog1Ok(bool& validate)
{
    validate = false;
    PgConnection* conn = m_sessao.Conexao();
    if (!conn)
        return;
    // The extra field is filled when the employee was known on opening. A 0 there means the choice
    // is in the combo.
    const int extra = ftCrachas->GetFieldValue(QStringLiteral("CRA_FUNC")).toInt();
    const int funcionario = extra != 0 ? extra : ui.edFuncionario->GetValueAsInteger();
    // Stays 0 while the box is empty. The code below stores numero as the badge number, so
    // ShowErrorFocus is relied on not to return after a failed parse.
    qint64 numero = 0;
    if (!ui.edNumero->text().trimmed().isEmpty() &&
        !LerNumeroCracha(ui.edNumero->text(), ui.cbHexadecimal->isChecked(), numero)) {
        bool hexa = false;
        // Parsing as unsigned tells a number that is too large from text that is not hexadecimal.
        // FFFFFFFFFFFFFFFF fits 64 unsigned bits but not the signed value, so it gets the limit
        // message, while XYZ only empties the box before the required fields are checked.
        ui.edNumero->text().trimmed().toULongLong(&hexa, 16);
        if (ui.cbHexadecimal->isChecked() && hexa)
            ShowErrorFocus(QStringLiteral("O número hexadecimal do crachá vai no máximo até 7FFFFFFFFFFFFFFF."),
                           ui.edNumero);
        else if (ui.cbHexadecimal->isChecked())
            ui.edNumero->setText(QString());  // hexadecimal digits that do not convert
        else
            ShowErrorFocus(QStringLiteral("O número do crachá deve ser um número inteiro de até 19 dígitos."),
                           ui.edNumero);
    }
    CheckRequiredFields(this, 0);
    // An empty end date passes as open, and an end equal to the start is accepted.
    if (ui.edDataFinal->date().isValid() && ui.edDataFinal->date() < ui.edDataInicial->date())
        ShowErrorFocus(QStringLiteral("A data de término do crachá é anterior à data de início."), ui.edDataFinal);
    // The integer value is what is stored and compared, whatever the notation.
    ui.edNumero->setText(QString::number(numero));
    // Of the other employees' badges with this number, the one with the latest start date is named
    // in the question. The employee's own badges are left out, so saving an existing badge again
    // does not ask about itself.
    PgResult r =
        conn->exec(QStringLiteral("SELECT rtrim(func_nome), cra_datainicial FROM dbo.crachas "
                                  "INNER JOIN dbo.funcionarios ON func_ind = cra_func "
                                  "WHERE cra_numero = $1 AND cra_func <> $2 ORDER BY cra_datainicial DESC LIMIT 1"),
                   {numero, funcionario});
    if (!r.isEmpty()) {
        const QString pergunta =
            QStringLiteral("O funcionário %1 está utilizando o crachá %2 desde %3.\rAssociar o crachá mesmo assim?")
                .arg(r.value(0, 0).toString().trimmed(), QString::number(numero),
                     r.value(0, 1).toDate().toString(QStringLiteral("dd/MM/yyyy")));
        if (!ShowQuestion(pergunta)) {
            // The box was switched to decimal for the save. Answering no restores the hexadecimal
            // digits the user typed, then leaves with validate still false.
            if (ui.cbHexadecimal->isChecked())
                ui.edNumero->setText(QString::number(numero, 16).toUpper());
            Abort();
        }
    }
    ftCrachas->Save();
    validate = true;
    m_sessao.Notificador().Alterado(QStringLiteral("dbo.crachas"), ftCrachas->Indice());
    if (AoSalvar)
        AoSalvar();
}

void TfrmCrachaNovo::done(int r)
{
    // isHidden tells whether Abrir hid the box itself, while isVisible would also depend on the
    // dialog being on screen. The choice is stored only when the user could make it, whatever the
    // result code.
    if (!ui.cbExibirApenasSem->isHidden())
        if (TWRegistry* reg = m_sessao.Configuracoes())
            OpApenasSemCracha.Gravar(*reg, ui.cbExibirApenasSem->isChecked());
    TfrmDialogoVista_Parent::done(r);
}
