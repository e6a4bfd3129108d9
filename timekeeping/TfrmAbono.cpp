/*
 * Gathers what the user enters to excuse hours and hands it to Justificar or AbonarPeriodo. The
 * caller first supplies the employees and, for TfrmAbono, the days; the Ok handler then checks the
 * fields, makes the call and announces the change to the session's notifier. Both dialogs take
 * their reason list from CarregarComboMotivos, and both keep the validate flag false until the
 * call has returned.
 */
#include "TfrmAbono.h"
#include "ui_TfrmAbono.h"
#include "ui_TfrmAbonoTudo.h"

#include "Justificativas.h"
#include "PgConnection.h"
#include "TWButtonsDialog.h"
#include "TWCheckBox.h"
#include "TWComboBox.h"
#include "TWHour.h"
#include "TWRegistry.h"
#include "TWSessao.h"
#include "WDialogs.h"
#include "WFileDialogs.h"

#include <QFileInfo>
#include <QListWidget>
#include <QToolButton>

namespace {
const QString PastaAnexos = QStringLiteral("Pasta arquivos anexados");
}

void CarregarComboMotivos(TWSessao& sessao, TWComboBox* combo)
{
    combo->clearItems();
    // Set before the connection check, so a reason can still be typed when there is no connection
    // and the list stays empty.
    combo->setAcceptValuesNotInCombo(true);
    PgConnection* conn = sessao.Conexao();
    if (!conn)
        return;
    // DISTINCT works on the trimmed text, so "Atestado" and "Atestado " give one entry. A null
    // mot_ativo counts as active, and blank descriptions are left out.
    const PgResult r = conn->exec(QStringLiteral("SELECT DISTINCT btrim(mot_descricao) FROM dbo.motivos "
                                                 "WHERE mot_grupo = $1 AND coalesce(mot_ativo, 1) = 1 "
                                                 "AND nullif(btrim(mot_descricao), '') IS NOT NULL ORDER BY 1"),
                                  {sessao.GrupoAtivo()});
    for (int i = 0; i < r.rowCount(); ++i)
        combo->AddItem(r.value(i, 0).toString());
}

TfrmAbono::TfrmAbono(TWSessao& sessao, QWidget* parent) : TfrmDialogoVista_Parent(parent), m_sessao(sessao)
{
    ui.setupUi(clientArea());
    setObjectName(QStringLiteral("frmAbono"));
    setWindowTitle(QStringLiteral("Justificativa"));
    setTituloVista(QStringLiteral("Justificativa"));
    resize(440, 300);
    // "0:00" is also what the Ok handler treats as a missing time, so an untouched edValor is
    // refused unless the whole discount is excused.
    for (TWHour* h : {ui.edValor, ui.edValorNoturno, ui.edExtraN})
        h->setHour(QStringLiteral("0:00"));
    CarregarComboMotivos(m_sessao, ui.edDescricao);
    // Ticking the box only disables the day hours; their text stays and is still copied into the
    // justification, next to the Tudo flag. The night fields remain editable.
    connect(ui.edAbonarTudo, &QCheckBox::toggled, this, [this](bool on) {
        ui.edValor->setEnabled(!on);
        ui.lbValor->setEnabled(!on);
    });
    connect(ui.btAnexar, &QToolButton::clicked, this, [this] { btAnexarClick(); });
    buttons()->OnOk = [this](bool& validate) { WButtonsDialog1Ok(validate); };
}

void TfrmAbono::SetFuncionarios(const QList<int>& funcionarios, const QString& legenda)
{
    m_funcionarios = funcionarios;
    setTituloVista(legenda);
}

void TfrmAbono::SetDias(const QList<QDate>& dias, const QString& legenda)
{
    m_dias = dias;
    ui.lbNDiasSelecionados->setText(legenda);
}

// The full path is kept for the justification, while the label shows just the file name.
void TfrmAbono::SetArquivo(const QString& path)
{
    m_arquivo = path;
    ui.lbArquivo->setText(QFileInfo(path).fileName());
}

namespace {
// Builds caption|pattern pairs separated by bars. With the types pdf and jpg, the first pair gets
// "*.pdf;*.jpg" and the image pair gets "*.jpg".
QString FiltroAnexos()
{
    // every kind the justification opens later first: a certificate is often a photograph
    QStringList todos, imagens;
    for (const QString& t : TiposAnexoPermitidos()) {
        todos << QStringLiteral("*.") + t;
        if (QStringList{"jpg", "jpeg", "png", "gif", "bmp", "tif", "tiff"}.contains(t))
            imagens << QStringLiteral("*.") + t;
    }
    return QStringLiteral("Documentos e imagens|%1|Arquivos PDF|*.pdf|Imagens|%2|Todos os Arquivos|*.*")
        .arg(todos.join(u';'), imagens.join(u';'));
}
}  // namespace

void TfrmAbono::btAnexarClick()
{
    TWRegistry* reg = m_sessao.Configuracoes();
    const QString pasta = reg ? reg->ReadValue(QStringLiteral("Opcoes"), PastaAnexos) : QString();
    QString arquivo;
    // Cancelling leaves both the current attachment and the remembered folder as they were.
    if (!OpenFileDialog(pasta, QStringLiteral("Anexar Arquivo"), QString(), arquivo, FiltroAnexos(), this))
        return;
    SetArquivo(arquivo);
    // absolutePath drops the file name and the slash is put back: "/docs/a.pdf" is remembered as
    // "/docs/".
    if (reg)
        reg->WriteValue(QStringLiteral("Opcoes"), PastaAnexos, QFileInfo(arquivo).absolutePath() + QLatin1Char('/'));
}

void TfrmAbono::WButtonsDialog1Ok(bool& validate)
{
    // Stays false on every way out by exception, so it turns true only after Justificar has
    // returned.
    validate = false;
    TJustificativa j;
    j.Tudo = ui.edAbonarTudo->isChecked();
    j.Valor = ui.edValor->hour();
    j.ValorNoturno = ui.edValorNoturno->hour();
    j.ExtraNoturna = ui.edExtraN->hour();
    j.Descricao = ui.edDescricao->text().trimmed();
    j.Arquivo = m_arquivo;
    // Only the day hours are compulsory, and only when the whole discount is not excused; the
    // night values may stay at zero.
    if (!j.Tudo && (j.Valor.isEmpty() || j.Valor == QLatin1String("0:00")))
        ShowErrorFocus(QStringLiteral("Informe o tempo a ser justificado"), ui.edValor);
    if (j.Descricao.isEmpty())
        ShowErrorFocus(QStringLiteral("Informe o motivo da justificativa"), ui.edDescricao);
    Justificar(m_sessao, m_funcionarios, m_dias, j);
    validate = true;
    m_sessao.Notificador().Alterado(QStringLiteral("dbo.justificativas"));
}

TfrmAbonoTudo::TfrmAbonoTudo(TWSessao& sessao, QWidget* parent) : TfrmDialogoVista_Parent(parent), m_sessao(sessao)
{
    ui.setupUi(clientArea());
    setObjectName(QStringLiteral("frmAbonoTudo"));
    setWindowTitle(QStringLiteral("Abono"));
    setTituloVista(QStringLiteral("Abono"));
    resize(440, 360);
    CarregarComboMotivos(m_sessao, ui.edDescricao);
    buttons()->OnOk = [this](bool& validate) { WButtonsDialog1Ok(validate); };
}

void TfrmAbonoTudo::CarregarFuncionarios(const QList<int>& funcionarios, const QStringList& nomes)
{
    // The keys are what AbonarPeriodo receives; the names are for display. Clearing the list first
    // lets a second call replace the employees instead of adding to them.
    m_funcionarios = funcionarios;
    ui.sgFuncionarios->clear();
    ui.sgFuncionarios->addItems(nomes);
}

void TfrmAbonoTudo::WButtonsDialog1Ok(bool& validate)
{
    validate = false;
    const QString descricao = ui.edDescricao->text().trimmed();
    if (descricao.isEmpty())
        ShowErrorFocus(QStringLiteral("Informe a descrição do abono"), ui.edDescricao);
    // No days or hours are passed, only the employees and the reason.
    AbonarPeriodo(m_sessao, m_funcionarios, descricao);
    validate = true;
    m_sessao.Notificador().Alterado(QStringLiteral("dbo.justificativas"));
}
