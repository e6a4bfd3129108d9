#pragma once
// The employee's register ("Registro Eletrônico"): the Registro row (address, personal data,
// documents, remarks, photo) and the history lists of job and salary changes, work accidents,
// vacations and leaves, each edited in a dialog of its own. The row is created by the first save
// or the first photo, never twice.
#include "BaseWindows.h"
#include "TUiForm.h"

#include <QString>

#include <functional>

namespace Ui {
class frmRegistro;
}  // namespace Ui

class TWFormTable;
class TWSessao;

class TfrmRegistro : public TfrmDialogoVista_Parent {
    Q_OBJECT
public:
    // Files larger than this are refused as photos.
    static constexpr qint64 TamanhoMaximoFoto = 10 * 1024 * 1024;

    // The history dialogs open through their launchers with the row key (0 = new) and the employee; the
    // lists reload when their tables are announced; a photo change is announced as "dbo.registro".
    explicit TfrmRegistro(TWSessao& sessao, QWidget* parent = nullptr);

    // The photo file to store; empty when cancelled. Unset: a file dialog in the last folder used.
    std::function<QString()> EscolherFoto;

    void Abrir(int funcionario);
    int Funcionario() const { return m_funcionario; }

    void CarregarAlteracoes();
    void CarregarAcidentes();
    void CarregarFerias();
    void CarregarAfastamentos();

    void WButtonsDialog1Ok(bool& validate);
    // Checks that the file is an image, then stores it (as JPEG) as the employee's photo; false with
    // "Não há suporte para o tipo de arquivo" when it is not.
    bool ArmazenarFoto(const QString& arquivo);
    void AssociarFoto();
    void ApagarFoto();
    // A drop of files on the header: only exactly one local file is taken.
    bool ReceberArquivos(const QList<QUrl>& urls);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    TWFormTable* ftRegistro = nullptr;
    void abrirHistorico(const char* lancador, int chave);
    TUiForm<Ui::frmRegistro> m_uiForm;
    Ui::frmRegistro& ui = *m_uiForm;
    void carregarCabecalho();
    void carregarFoto();
    int garantirRegistro();
    TWSessao& m_sessao;
    int m_funcionario = 0;
    QString m_nome;
};
