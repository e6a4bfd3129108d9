#pragma once
// "Importação de Planilha" (employees) and "Importação de Banco de Horas" (balances): a sheet read
// into the grid, then imported in one transaction on Ok; a failure keeps the window open.
#include "BaseWindows.h"
#include "ImportacaoPlanilha.h"
#include "ui_TfrmImportacaoPlanilha.h"
#include "ui_TfrmImportacaoPlanilhaBancoHoras.h"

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
    Ui::frmImportacaoPlanilha ui;

public:
    QLineEdit* const& edArquivo = ui.edArquivo;
    QToolButton* const& btArquivo = ui.btArquivo;
    QLabel* const& lbEmpresaNome = ui.lbEmpresaNome;
    QSpinBox* const& cbApartir = ui.cbApartir;
    QCheckBox* const& cbHexadecimal = ui.cbHexadecimal;
    QCheckBox* const& cbIgnorarRepetidos = ui.cbIgnorarRepetidos;
    QCheckBox* const& cbGerarRegistros = ui.cbGerarRegistros;
    QLabel* const& lbBaixarModelo = ui.lbBaixarModelo;
    QProgressBar* const& pbProgresso = ui.pbProgresso;
    TWStringGrid* const& sgPlanilha = ui.sgPlanilha;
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
    Ui::frmImportacaoPlanilhaBancoHoras ui;

public:
    QLineEdit* const& edArquivo = ui.edArquivo;
    QToolButton* const& btArquivo = ui.btArquivo;
    QLabel* const& lbEmpresaNome = ui.lbEmpresaNome;
    QSpinBox* const& cbApartir = ui.cbApartir;
    QDateEdit* const& edData = ui.edData;
    QLineEdit* const& edDescricao = ui.edDescricao;
    QLabel* const& lbBaixarModelo = ui.lbBaixarModelo;
    QProgressBar* const& pbProgresso = ui.pbProgresso;
    TWStringGrid* const& sgPlanilha = ui.sgPlanilha;
};
