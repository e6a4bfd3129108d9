/*
 * Edits a holiday that falls either on a fixed day and month or on one full date, for the whole
 * group or for one department. It builds on TfrmCadastroEdicao, wrapping the table's read and new
 * callbacks so that the radio buttons, panels and department combo follow the row. Ok in the base
 * class calls the Salvar here, which checks the input and saves. For a new holiday of a department
 * it also saves a copy for each department below, all in one transaction.
 */
#include "TfrmFeriadoEdicao.h"

#include "ArvoreDepartamentos.h"
#include "PgConnection.h"
#include "TWComboBox.h"
#include "TWComboDate.h"
#include "TWDateNames.h"
#include "TWEdit.h"
#include "TWFormTable.h"
#include "TWSessao.h"
#include "TWSpinEdit.h"
#include "WDialogs.h"
#include "ui_TfrmFeriadoEdicao.h"

#include <QApplication>
#include <QDate>

#include <optional>

namespace {

const QString ColunaEmpresa = QStringLiteral("FER_EMPRESA");
const QString ColunaData = QStringLiteral("FER_DATA");
const QString ColunaMes = QStringLiteral("FER_MES");
const QString ColunaDia = QStringLiteral("FER_DIA");

TWCadastroDescriptor descritor(std::function<void()> alterados)
{
    TWCadastroDescriptor d;
    d.Name = QStringLiteral("frmFeriadoEdicao");
    d.Caption = QStringLiteral("Feriados");
    d.Table = QStringLiteral("dbo.feriados");
    d.KeyField = QStringLiteral("FER_IND");
    d.GroupField = QStringLiteral("FER_GRUPO");
    d.HeadingField = QStringLiteral("FER_DESCRICAO");
    d.NewHeading = QStringLiteral("Novo Feriado");
    d.Form = FormularioCadastro<Ui::frmFeriadoEdicao>();
    d.AfterSave = std::move(alterados);
    return d;
}

// Restores the cursor on leaving the scope, also when a save in the loop throws.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// Unbinds a control for one save: the other kind's columns keep what they held.
struct Desligar {
    TWDataControl* control;
    QString coluna;
    explicit Desligar(TWDataControl* c) : control(c), coluna(c->tagField()) { control->setTagField(QString()); }
    ~Desligar() { control->setTagField(coluna); }
};

}  // namespace

TfrmFeriadoEdicao::TfrmFeriadoEdicao(TWSessao& sessao, std::function<void()> feriadosAlterados, QWidget* parent)
    : TfrmCadastroEdicao(sessao, descritor(std::move(feriadosAlterados)), parent)
{
    edDescricao = findChild<TWEdit*>(QStringLiteral("edDescricao"));
    rbDataFixa = findChild<QRadioButton*>(QStringLiteral("rbDataFixa"));
    rbDataMovel = findChild<QRadioButton*>(QStringLiteral("rbDataMovel"));
    pnDataFixa = findChild<QWidget*>(QStringLiteral("pnDataFixa"));
    pnDataMovel = findChild<QWidget*>(QStringLiteral("pnDataMovel"));
    edMes = findChild<TWComboBox*>(QStringLiteral("edMes"));
    edDia = findChild<TWSpinEdit*>(QStringLiteral("edDia"));
    edData = findChild<TWComboDate*>(QStringLiteral("edData"));
    edEmpresa = findChild<TWComboBox*>(QStringLiteral("edEmpresa"));
    resize(470, 330);

    QStringList meses, valores;
    // Names and values are filled in step, so the combo yields the month number 1 to 12 and not
    // the name.
    for (int m = 1; m <= 12; ++m) {
        QString nome = MonthLongName(m);
        nome[0] = nome[0].toUpper();
        meses << nome;
        valores << QString::number(m);
    }
    edMes->setItems(meses);
    edMes->setItemsValues(valores);

    // The departments indented by level under an empty first item (the whole group).
    if (PgConnection* conn = m_sessao.Conexao()) {
        CarregarComboDepartamentos(*conn, m_sessao.GrupoAtivo(), edEmpresa);
        QStringList itens = edEmpresa->items();
        // The level comes from the combo's work list: level 2 is indented by 8 spaces. The size
        // test stops at the shorter of the two lists.
        const QStringList niveis = edEmpresa->itemsWork();
        for (int i = 0; i < itens.size() && i < niveis.size(); ++i)
            itens[i] = QString(niveis[i].toInt() * 4, QLatin1Char(' ')) + itens[i];
        // The three lists must each get the empty first entry, or captions, values and levels
        // would be shifted against each other.
        edEmpresa->setItems(QStringList{QString()} + itens);
        edEmpresa->setItemsValues(QStringList{QString()} + edEmpresa->itemsValues());
        edEmpresa->setItemsWork(QStringList{QString()} + niveis);
    }

    // The department travels as an extra field, like the group, which is named again here because
    // the base constructor had set it alone.
    ftCadastro->setFields({Descriptor().GroupField, ColunaEmpresa});
    // The base's handler is kept and called first, otherwise the heading would no longer follow
    // the row.
    const auto lerBase = ftCadastro->OnAfterReadTable;
    // A valid full date marks the row as movable, otherwise it counts as fixed. The department
    // combo is set by hand from the extra field.
    ftCadastro->OnAfterReadTable = [this, lerBase] {
        lerBase();
        (edData->date().isValid() ? rbDataMovel : rbDataFixa)->setChecked(true);
        edEmpresa->setValue(ftCadastro->GetFieldValue(ColunaEmpresa));
        AtualizarPaineis();
    };
    const auto novoBase = ftCadastro->OnBeforeNew;
    ftCadastro->OnBeforeNew = [this, novoBase] {
        novoBase();
        rbDataFixa->setChecked(true);
        AtualizarPaineis();
    };
    // One connection is enough, as toggled fires both when the button is checked and when it is
    // unchecked.
    connect(rbDataFixa, &QRadioButton::toggled, this, [this] { AtualizarPaineis(); });
    AtualizarPaineis();
}

void TfrmFeriadoEdicao::AtualizarPaineis()
{
    pnDataFixa->setEnabled(rbDataFixa->isChecked());
    pnDataMovel->setEnabled(!rbDataFixa->isChecked());
}

void TfrmFeriadoEdicao::Salvar()
{
    PgConnection* conn = m_sessao.Conexao();
    if (!conn)
        return;
    const bool fixa = rbDataFixa->isChecked();
    // Only the chosen kind is checked. The day limit comes from the leap year 2000, so day 29
    // passes for month 2 while day 31 is refused for month 4. The month is tested first because
    // QDate needs a valid one.
    if (fixa) {
        const int mes = edMes->GetValueAsInteger();
        const int dia = edDia->position();
        if (mes < 1 || mes > 12)
            ShowErrorFocus(QStringLiteral("Informe o mês do feriado."), edMes);
        // 29 of February exists in leap years.
        if (dia < 1 || dia > QDate(2000, mes, 1).daysInMonth())
            ShowErrorFocus(QStringLiteral("O dia %1 não existe em %2.").arg(dia).arg(edMes->text().trimmed()), edDia);
    } else if (!edData->date().isValid()) {
        ShowErrorFocus(QStringLiteral("Informe a data do feriado."), edData);
    }
    // Has to be read before the save, which gives a new row its key.
    const bool novo = Indice() == 0;
    const QString empresa = edEmpresa->value().trimmed();
    // Declared ahead of the transaction, so the controls get their columns back last, on success
    // and on an exception alike.
    std::optional<Desligar> d1, d2;
    if (fixa)
        d1.emplace(edData);
    else {
        d1.emplace(edMes);
        d2.emplace(edDia);
    }
    ftCadastro->SetFieldValue(ColunaEmpresa, empresa);

    // The holiday and its copies for the departments below, all or none.
    std::optional<PgTransaction> t;
    // Within a caller's transaction the saves join it and the commit is left to the caller.
    if (!conn->inTransaction())
        t.emplace(*conn);
    // A failed save leaves the dialog on a new row again: the rolled-back key is no row.
    struct Desfazer {
        TWFormTable* ft;
        bool ativo;
        ~Desfazer()
        {
            if (ativo)
                ft->SetIndiceNoRead(0);
        }
    } desfazer{ftCadastro, novo};
    ftCadastro->Save();
    // Copies are made only when the holiday is created for a department. Later edits change this
    // row alone, and a holiday of the whole group needs no copies.
    if (novo && !empresa.isEmpty()) {
        const int chave = Indice();
        const PgResult abaixo =
            conn->exec(QStringLiteral("SELECT d.emp_ind FROM dbo.empresas d JOIN dbo.empresas e ON e.emp_ind = $1 "
                                      "WHERE starts_with(rtrim(d.emp_cod), rtrim(e.emp_cod) || '.') "
                                      "ORDER BY d.emp_cod"),
                       {empresa.toInt()});
        WaitCursor wait;
        for (int r = 0; r < abaixo.rowCount(); ++r) {
            // Key 0 without a read makes the next Save insert a row from what the controls still
            // hold, with only the department changed.
            ftCadastro->SetIndiceNoRead(0);
            ftCadastro->SetFieldValue(ColunaEmpresa, abaixo.value(r, 0).toString());
            ftCadastro->Save();
        }
        // Back to the first row's key and department, so that the base announces the holiday the
        // user entered and not the last copy.
        ftCadastro->SetIndiceNoRead(chave);
        ftCadastro->SetFieldValue(ColunaEmpresa, empresa);
    }
    if (t)
        t->commit();
    // Cleared only after the commit, so a commit that throws also puts a new holiday's key back to
    // 0.
    desfazer.ativo = false;
}
