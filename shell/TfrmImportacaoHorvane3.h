#pragma once
// "Importação Horvane 3": connects to a database of the previous version and copies its registers
// and hour-bank balances into this database (ImportacaoHorvane3.h does the work).
#include "BaseWindows.h"
#include "TUiForm.h"

#include <functional>
#include <memory>

namespace Ui {
class frmImportacaoHorvane3;
}  // namespace Ui

class TWSessao;
class TFonteVersaoAnterior;

class TfrmImportacaoHorvane3 : public TfrmDialogo_Parent {
    Q_OBJECT
public:
    // pastaLog is the run log's folder.
    TfrmImportacaoHorvane3(TWSessao& sessao, const QString& pastaLog, QWidget* parent = nullptr);
    ~TfrmImportacaoHorvane3() override;

    // Fills the database list from the server typed; raises on a failed connection.
    void CarregarBancos();
    // True when the import ran to its end and was committed.
    bool btImportarClick();

    // The source reader (SQL Server through FreeTDS unless a test gives another).
    std::function<std::unique_ptr<TFonteVersaoAnterior>()> NovaFonte;
    // Opens the run log file (the text editor unless a test gives another).
    std::function<bool(const QString& arquivo)> OnAbrirLog;
    QString ArquivoLog;  // the run log file of the last run that logged anything

protected:
    void done(int r) override;

private:
    TUiForm<Ui::frmImportacaoHorvane3> m_uiForm;
    Ui::frmImportacaoHorvane3& ui = *m_uiForm;
    std::unique_ptr<TFonteVersaoAnterior> conectar(bool comBanco);
    void atualizarControles();

    TWSessao& m_sessao;
    QString m_pastaLog;
    int m_grupo = 0;
};
