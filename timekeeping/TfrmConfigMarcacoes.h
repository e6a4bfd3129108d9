#pragma once
// The layout window of the group's punch files: sample lines of a real file, the start and
// length of each field set against them (by hand or from the selection), what the import reads
// from each sample line, the exchange file "Ponto Eletronico", and the group's ConfigPonto row
// saved on Ok. The preview goes through the import's own reader and parser.

#include "BaseWindows.h"
#include "TImportacaoMarcacoes.h"
#include "ui_TfrmConfigMarcacoes.h"

#include <QStringList>

class PgConnection;
class QMenu;
class TWFormTable;
class TWRegistry;
class TAmostrasModel;

class TfrmConfigMarcacoes : public TfrmDialogoVista_Parent {
    Q_OBJECT
public:
    // registry: where the folders of the file dialogs are kept (none = nothing kept).
    TfrmConfigMarcacoes(PgConnection& conn, int grupo, const TWRegistry* registry, QWidget* parent = nullptr);
    ~TfrmConfigMarcacoes() override;

    // The first lines of a punch file kept as samples: enough to set a layout, and a whole
    // month's file is never held.
    static constexpr int MaxAmostras = 10000;

private:
    Ui::frmConfigMarcacoes ui;

public:
    // The form's controls by their names, for the launcher and the tests.
    TWEdit* const& edLinha = ui.edLinha;  // read-only: the samples are the file's own lines
    QLabel* const& lbIni = ui.lbIni;
    QLabel* const& lbTam = ui.lbTam;
    TWSpinEdit* const& edCraP = ui.edCraP;
    TWSpinEdit* const& edCraT = ui.edCraT;
    TWSpinEdit* const& edPisP = ui.edPisP;
    TWSpinEdit* const& edPisT = ui.edPisT;
    TWSpinEdit* const& edDiaP = ui.edDiaP;
    TWSpinEdit* const& edDiaT = ui.edDiaT;
    TWSpinEdit* const& edMesP = ui.edMesP;
    TWSpinEdit* const& edMesT = ui.edMesT;
    TWSpinEdit* const& edAnoP = ui.edAnoP;
    TWSpinEdit* const& edAnoT = ui.edAnoT;
    TWSpinEdit* const& edHorP = ui.edHorP;
    TWSpinEdit* const& edHorT = ui.edHorT;
    TWSpinEdit* const& edMinP = ui.edMinP;
    TWSpinEdit* const& edMinT = ui.edMinT;
    QLineEdit* const& edCraExe = ui.edCraExe;
    QLineEdit* const& edPisExe = ui.edPisExe;
    QLineEdit* const& edDiaExe = ui.edDiaExe;
    QLineEdit* const& edMesExe = ui.edMesExe;
    QLineEdit* const& edAnoExe = ui.edAnoExe;
    QLineEdit* const& edHorExe = ui.edHorExe;
    QLineEdit* const& edMinExe = ui.edMinExe;
    TWEdit* const& edNumeroRep = ui.edNumeroRep;
    TWLabel* const& WLabel1 = ui.WLabel1;   // "Ler Arquivo de Marcações"
    TWLabel* const& btLer = ui.btLer;       // "Ler Configuração"
    TWLabel* const& btSalvar = ui.btSalvar;  // "Salvar Configuração"
    // The pop-up menu of edLinha holds the form's actions menuCra ... menuMin.
    QMenu* pmLinha;
    QAction* const& menuCra = ui.menuCra;
    QAction* const& menuPis = ui.menuPis;
    QAction* const& menuDia = ui.menuDia;
    QAction* const& menuMes = ui.menuMes;
    QAction* const& menuAno = ui.menuAno;
    QAction* const& menuHor = ui.menuHor;
    QAction* const& menuMin = ui.menuMin;
    // What the import reads from each sample line, and what it says about the current one.
    QTableView* const& sgAmostras = ui.sgAmostras;
    QLabel* const& lbVerificacao = ui.lbVerificacao;
    TWFormTable* ftConfigPonto;

    // Loads a text file as the sample lines; the first becomes current. Raises WError when the
    // file cannot be read (the samples stay as they were).
    void CarregarArquivo(const QString& fileName);
    void AtualizarCampos();
    void MostrarLinha();
    void MostrarSelecao();
    void LerArquivoConfiguracao(const QString& fileName);
    void SalvarArquivoConfiguracao(const QString& fileName);

    // The pop-up items: the selection of edLinha becomes the field's start and length.
    void pmLinhaClick(QAction* item);
    // Link labels: each asks for its file first; a cancelled dialog changes nothing.
    void WLabel1Click();
    void btLerClick();
    void btSalvarClick();

    // The layout as the spin edits hold it now.
    TLayoutMarcacao Layout() const;
    const QStringList& Amostras() const { return m_amostras; }
    int LinhaAtual() const { return m_atual; }  // -1 = no samples
    void setLinhaAtual(int linha);
    // The import's first-line messages for this sample line in the current layout; empty when it
    // reads (or when the line is one the import skips).
    QStringList Verificacao(const QString& linha) const;

private:
    void mover(int passo);
    void campoAlterado();

    PgConnection& m_conn;
    int m_grupo;
    const TWRegistry* m_registry;
    QStringList m_amostras;
    int m_atual = -1;
    TAmostrasModel* m_modelo;
};

// Opens the layout window on the group's ConfigPonto row (a new row when the group has none),
// with the punch file's lines as samples when a file is given. True when the user confirmed
// with Ok (the row is then saved). The caller checks the right.
bool ExecutarConfigMarcacoes(PgConnection& conn, int grupo, const TWRegistry* registry, const QString& arquivo = {},
                             QWidget* parent = nullptr);
