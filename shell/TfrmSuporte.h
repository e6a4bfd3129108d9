#pragma once
// The support window: a script typed, opened from or saved to a ".script" file, or generated from
// the database's data, run batch by batch at "GO" lines in one transaction after a confirmation that
// names the server and database; each run and its outcome goes to the run log.
#include "BaseWindows.h"
#include "TUiForm.h"

#include <QStringList>

namespace Ui {
class frmSuporte;
}  // namespace Ui

class TWSessao;

class TfrmSuporte : public TfrmDialogo_Parent {
    Q_OBJECT
public:
    // servidor and banco name the target in the confirmation and the log; pastaLog is the run log's folder.
    TfrmSuporte(TWSessao& sessao, const QString& servidor, const QString& banco, const QString& pastaLog,
                QWidget* parent = nullptr);

    // The tables of "Gerar Script Banco de Dados".
    static QStringList TabelasScript();
    // The header line of a script of TabelasScript that says the users' tables were left out.
    static void NotaUsuariosFora(QStringList& script);

    void acNovoExecute();
    void acAbrirExecute();
    void acSalvarExecute();
    void acGerarBancoExecute();
    // True when the script ran to its end and was committed.
    bool acExecutarExecute();
    void acScriptPersonalizadoExecute(bool on);
    void btGerarScriptClick();
    // Selects the next match of texto after the selection (upper case on both sides); false = none.
    bool Localizar(const QString& texto);

    // The file dialogs, replaceable by tests: a path, "" when cancelled.
    std::function<QString(const QString& pasta)> OnEscolherArquivoAbrir;
    std::function<QString(const QString& pasta)> OnEscolherArquivoSalvar;
    QString ArquivoLog;  // the run log file of the last run

private:
    TUiForm<Ui::frmSuporte> m_uiForm;
    Ui::frmSuporte& ui = *m_uiForm;
    void carregarArquivo(const QString& arquivo);
    void registrar(const QStringList& linhas);

    TWSessao& m_sessao;
    QString m_servidor, m_banco, m_pastaLog;
    bool m_funcionariosCarregados = false;
};
