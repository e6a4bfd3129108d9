#pragma once
// "Importação de Planilha" (employees) and "Importação de Banco de Horas" (balances): a sheet read
// into the grid, then imported in one transaction on Ok; a failure keeps the window open.
#include "BaseWindows.h"
#include "ImportacaoPlanilha.h"
#include "TUiForm.h"

class QSpinBox;

namespace Ui {
class frmImportacaoPlanilha;
class frmImportacaoPlanilhaBancoHoras;
}  // namespace Ui

class TWSessao;

class TfrmImportacaoPlanilha : public TfrmDialogoVista_Parent {
    Q_OBJECT
public:
    explicit TfrmImportacaoPlanilha(TWSessao& sessao, QWidget* parent = nullptr);
    // Reads the sheet into the grid and remembers the file; errors are shown.
    bool CarregarArquivo(const QString& file);
    // The import of Ok; false (message shown) when it failed.
    bool Importar();
    // "Baixar Planilha Modelo": the template fetched into the documents folder and opened (or where it
    // was saved shown); false (message shown) when it could not be fetched.
    bool BaixarModelo();
    TResultadoPlanilha Resultado;

private:
    void gravarOpcoes();
    TWSessao& m_sessao;
    TUiForm<Ui::frmImportacaoPlanilha> m_uiForm;
    Ui::frmImportacaoPlanilha& ui = *m_uiForm;
    QSpinBox* edFaixa[8] = {};
};

class TfrmImportacaoPlanilhaBancoHoras : public TfrmDialogoVista_Parent {
    Q_OBJECT
public:
    explicit TfrmImportacaoPlanilhaBancoHoras(TWSessao& sessao, QWidget* parent = nullptr);
    bool CarregarArquivo(const QString& file);
    bool Importar();
    bool BaixarModelo();
    TResultadoPlanilha Resultado;

private:
    void gravarOpcoes();
    TWSessao& m_sessao;
    TUiForm<Ui::frmImportacaoPlanilhaBancoHoras> m_uiForm;
    Ui::frmImportacaoPlanilhaBancoHoras& ui = *m_uiForm;
};
