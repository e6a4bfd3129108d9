#pragma once
// "Importação Horvane 3": connects to a database of the previous version and copies its registers
// and hour-bank balances into this database (ImportacaoHorvane3.h does the work).
#include "BaseWindows.h"
#include "ui_TfrmImportacaoHorvane3.h"

#include <functional>
#include <memory>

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
    Ui::frmImportacaoHorvane3 ui;

public:
    QLineEdit* const& edServidor = ui.edServidor;
    QLineEdit* const& edLogin = ui.edLogin;
    QLineEdit* const& edSenha = ui.edSenha;
    TListCombo* const& edDatabase = ui.edDatabase;
    QCheckBox* const& cbImportarCadastros = ui.cbImportarCadastros;
    QCheckBox* const& cbImportarBcoHoras = ui.cbImportarBcoHoras;
    TWComboDate* const& edBancoDataSaldo = ui.edBancoDataSaldo;
    QPushButton* const& btImportar = ui.btImportar;
    QLabel* const& lbImportar = ui.lbImportar;
    QProgressBar* const& pbImportar = ui.pbImportar;

private:
    std::unique_ptr<TFonteVersaoAnterior> conectar(bool comBanco);
    void atualizarControles();

    TWSessao& m_sessao;
    QString m_pastaLog;
    int m_grupo = 0;
};
