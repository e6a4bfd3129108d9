#pragma once
// The layout window of the group's punch files: sample lines of a real file, the start and
// length of each field set against them (by hand or from the selection), what the import reads
// from each sample line, the exchange file "Ponto Eletronico", and the group's ConfigPonto row
// saved on Ok. The preview goes through the import's own reader and parser.

#include "BaseWindows.h"
#include "TImportacaoMarcacoes.h"
#include "TUiForm.h"

#include <QStringList>

namespace Ui {
class frmConfigMarcacoes;
}  // namespace Ui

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
    TUiForm<Ui::frmConfigMarcacoes> m_uiForm;
    Ui::frmConfigMarcacoes& ui = *m_uiForm;
    // The pop-up menu of edLinha holds the form's actions menuCra ... menuMin.
    QMenu* pmLinha;
    // What the import reads from each sample line, and what it says about the current one.
    TWFormTable* ftConfigPonto;

public:
    // Reads the group's layout row (0 = a new one, written on Ok).
    void SetIndice(int chave);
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
