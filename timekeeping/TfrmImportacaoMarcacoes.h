#pragma once
// The punch-import wizard: file, filter, check, import, summary. Modeless; frees itself when
// closed. It takes the connection, the group and the open period from its caller.

#include "ImportarMarcacoes.h"
#include "TUiForm.h"

#include <QDate>
#include <QElapsedTimer>
#include <QWidget>

#include <functional>

class QProgressBar;

namespace Ui {
class frmImportacaoMarcacoes;
}  // namespace Ui

class PgConnection;
class TWFormState;
class TWRegistry;
class TWSessao;

// What the import window takes besides the session (its connection, active group, open period and
// settings store, section "Apontamento").
struct TImportacaoOpcoes {
    QString PastaDados;  // where the file box starts; created when missing
    QString PastaLogs;   // where the log of each import is also written; "" = not written
    // Opens the new-badge window for the main window's current employee with this badge number.
    std::function<void(qint64 cracha)> AssociarFuncionario;
};

class TfrmImportacaoMarcacoes : public QWidget {
    Q_OBJECT
public:
    explicit TfrmImportacaoMarcacoes(TWSessao& sessao, TImportacaoOpcoes opcoes = {}, QWidget* parent = nullptr);
    ~TfrmImportacaoMarcacoes() override;

    // Check pass; true when something is wrong.
    bool VerificarArquivo();
    void ImportarArquivo();
    void RegistrarResultado(const QString& linha);
    void MostrarConclusao(const TResultadoImportacao& r);
    // A line of the check list as shown: its message after the file line it was first met on.
    QString TextoVerificacao(int linha) const;
    // The file of the last import's log ("" when none was written).
    QString ArquivoLog() const { return m_arquivoLog; }

    bool Ocupado() const { return m_ocupado; }
    bool Importado() const { return m_importado; }

signals:
    // The wizard went to another page (the summary follows the import pass).
    void paginaAlterada(int pagina);

private:
    TUiForm<Ui::frmImportacaoMarcacoes> m_uiForm;
    Ui::frmImportacaoMarcacoes& ui = *m_uiForm;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    // The layout window with the file as samples ("" = none); true when the user confirmed.
    bool abrirConfiguracao(const QString& arquivo);
    void validarPagina(int& atual, int& proxima);
    void paginaMudou(int pagina);
    void cancelar();
    void configurar();
    void atualizarAbrirArquivo();
    void copiarLinha();
    // The badge after the first ":" of the selected check line; 0 when it is no positive number.
    qint64 crachaSelecionado() const;
    TParametrosImportacao parametros() const;
    // Keeps the window responsive (about every 50 ms) and asks about a pending cancel; false = stop.
    bool passo(const QString& pergunta, QProgressBar* bar, qint64 pos, qint64 size, const QString& linha);

    TWSessao& m_sessao;
    TImportacaoOpcoes m_opcoes;
    // The group whose layout and last import this window shows: the one active when it opened.
    int m_grupo = 0;
    bool m_ocupado = false;
    bool m_cancelar = false;
    bool m_importado = false;
    bool m_referenciasInvalidas = false;
    bool m_layoutIncorreto = false;
    QString m_recusa;
    bool m_avisos = false;       // the check found structure warnings only
    TForaPeriodo m_foraPeriodo;  // punches the check found outside the open period
    QString m_arquivoLog;
    QElapsedTimer m_bomba;
    TWFormState* WFormState1;
};
