#pragma once
// "Configuração Variáveis": the payroll file layout of the active group (one row of ConfigVariaveis
// per group): where each field starts, its size, alignment and zero filling, the fixed texts, the
// hour and date formats and the absence-date lines. The layout can be written to an exchange file
// and read from one, to move it between installations. Modeless; frees itself when closed.

#include "BaseWindows.h"
#include "TUiForm.h"

namespace Ui {
class frmConfigVariaveis;
}  // namespace Ui

class PgConnection;
class TWFormTable;
class TWSessao;

class TfrmConfigVariaveis : public TWForm {
    Q_OBJECT
public:
    explicit TfrmConfigVariaveis(TWSessao& sessao, QWidget* parent = nullptr);

    // The group's layout row (the one the export reads); 0 = none yet.
    static int ChaveConfig(PgConnection& conn, int grupo);
    // Reads the row; 0 prepares a new one (written on Ok).
    void SetIndice(int key);

    // Saves the changed settings and closes.
    void btOkClick();
    void btSalvarArquivoClick();
    void btAbrirArquivoClick();
    // The exchange file: every setting of the window by control name. Reading marks what it set
    // as changed, so that Ok saves it; a file whose texts hold control characters is refused whole.
    void SalvarArquivo(const QString& fileName);
    void AbrirArquivo(const QString& fileName);

private:
    TWFormTable* ftConfigVariaveis;
    TUiForm<Ui::frmConfigVariaveis> m_uiForm;
    Ui::frmConfigVariaveis& ui = *m_uiForm;
    TWSessao& m_sessao;
};
