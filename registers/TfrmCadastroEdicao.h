#pragma once
// The edit dialog of one row of a small register (job title, payroll event, reason, holiday), driven
// by a descriptor: the dialog's name and caption, the table with its key and group columns, the
// column the heading shows, the heading of a new row, the form that holds the bound controls and
// what else runs after a save. The base reads the row, writes the active group into the group column
// before every save, checks the required controls, saves and announces the table to the session's
// notifier (the open lists of the table reload):
//     TWCadastroDescriptor d;
//     d.Name = "frmCargoEdicao"; d.Caption = "Cargo"; d.Table = "dbo.cargos"; d.KeyField = "CAR_IND";
//     d.GroupField = "CAR_GRUPO"; d.HeadingField = "CAR_DESCRICAO"; d.NewHeading = "Novo Cargo";
//     d.Form = FormularioCadastro<Ui::frmCargoEdicao>();
//     auto* w = new TfrmCadastroEdicao(sessao, d); w->SetIndice(key); w->show();

#include "BaseWindows.h"

#include <QString>

#include <functional>
#include <memory>

class TWFormTable;
class TWSessao;

// Puts a form's controls into the dialog's client area; what it returns lives as long as the dialog.
using TWFormularioCadastro = std::function<std::shared_ptr<void>(QWidget* client)>;

template <class UiForm> TWFormularioCadastro FormularioCadastro()
{
    return [](QWidget* client) {
        auto ui = std::make_shared<UiForm>();
        ui->setupUi(client);
        return std::shared_ptr<void>(ui);
    };
}

struct TWCadastroDescriptor {
    QString Name;     // the window's name ("frmCargoEdicao")
    QString Caption;  // "Cargo"
    QString Table, KeyField, GroupField;
    QString HeadingField;  // the column the heading shows once a row is read
    QString NewHeading;    // the heading of a new row ("Novo Cargo")
    TWFormularioCadastro Form;
    std::function<void()> AfterSave;
};

class TfrmCadastroEdicao : public TfrmDialogoVista_Parent {
    Q_OBJECT
public:
    TfrmCadastroEdicao(TWSessao& sessao, TWCadastroDescriptor descriptor, QWidget* parent = nullptr);

    const TWCadastroDescriptor& Descriptor() const { return m_d; }
    // Reads the row (0 = a new row).
    void SetIndice(int key);
    int Indice() const;

    // Ok: saves the row; a required control left empty says so and keeps the dialog open.
    void WButtonsDialog1Ok(bool& validate);

protected:
    TWFormTable* ftCadastro;

    // Saves the row; a derived dialog adds what it writes besides (the holiday's copies).
    virtual void Salvar();
    TWSessao& m_sessao;

private:
    TWCadastroDescriptor m_d;
    std::shared_ptr<void> m_form;
};
