/*
 * Binds the controls of one window to a single ConfigVariaveis row and carries the same settings
 * to and from an ini file. The caller gets the row's key from ChaveConfig and hands it to
 * SetIndice, which goes through the form table; Ok saves through that same table and then closes.
 * Both file buttons share one remembered folder and end in SaveLoadFormIni, which works on the
 * controls, so an imported layout reaches the database only through a later Ok.
 */
#include "TfrmConfigVariaveis.h"
#include "ui_TfrmConfigVariaveis.h"

#include "PgConnection.h"
#include "TWDataControl.h"
#include "TWCheckBox.h"
#include "TWComboBox.h"
#include "TWEdit.h"
#include "TWSpinEdit.h"
#include "TWFileDialogs.h"
#include "TWFormTable.h"
#include "TWIniFile.h"
#include "TWOpcao.h"
#include "TWSessao.h"
#include "WDialogs.h"
#include "WErrors.h"
#include "WFiles.h"
#include "WFileDialogs.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

#include <utility>

namespace {

const TWOpcaoTexto OpPastaConfig{"Opcoes", "Pasta arquivo config variaveis", ""};
const QString kFiltro = QStringLiteral("Arquivos Ini|*.ini|Todos os Arquivos|*.*");

// The save dialog of the exchange file; the file-dialog hook of the tests answers it too.
QString dialogoSalvar(QWidget* parent, const TWFileDialogRequest& req)
{
    // The current hook is read by swapping in an empty one and is put straight back; without the
    // second call the next dialog would find no hook.
    TWFileDialogHook hook = SetFileDialogHook({});
    SetFileDialogHook(hook);
    if (hook)
        return hook(req);
    QFileDialog dlg(parent, req.title, FileDialogFolder(req.initialDir), QtDialogFilter(req.filter));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    // Added only when the typed name has no extension: "layout" becomes "layout.ini", while
    // "layout.txt" stays.
    dlg.setDefaultSuffix(req.defaultExt);
    // QFileDialog asks before overwriting
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    RememberFileDialogFolder(dlg.selectedFiles().first());
    return dlg.selectedFiles().first();
}

// True when the text holds a character below 32 (tab, line feed and carriage return among them) or
// 127. A blank is 32 and passes, and so does an empty text.
bool temControle(const QString& s)
{
    for (const QChar c : s)
        if (c.unicode() < 32 || c.unicode() == 127)
            return true;
    return false;
}

}  // namespace

TfrmConfigVariaveis::TfrmConfigVariaveis(TWSessao& sessao, QWidget* parent) : TWForm(parent), m_sessao(sessao)
{
    ui.setupUi(clientArea());
    TWBindAssociateLabels(this);
    setObjectName(QStringLiteral("frmConfigVariaveis"));
    setWindowTitle(QStringLiteral("Configuração Variáveis"));
    resize(600, 440);

    ftConfigVariaveis = new TWFormTable(this);
    ftConfigVariaveis->setObjectName(QStringLiteral("ftConfigVariaveis"));
    ftConfigVariaveis->setConnection(sessao.Conexao());
    ftConfigVariaveis->setTable(QStringLiteral("ConfigVariaveis"));
    ftConfigVariaveis->setTagField(QStringLiteral("LVA_IND"));
    ftConfigVariaveis->setFields({QStringLiteral("LVA_GRUPO")});
    // a new row shows the column defaults
    ftConfigVariaveis->OnBeforeNew = [this] {
        ui.HORASFORMATODECIMAL->setChecked(true);
        ui.GERARDECIMALHORASFALTAS->setChecked(true);
        ui.CASASDECIMAIS->setPosition(2);
    };
    // The group is read from the session when the save runs, for new and existing rows alike.
    ftConfigVariaveis->OnBeforeSave = [this] {
        ftConfigVariaveis->SetFieldValue(QStringLiteral("LVA_GRUPO"), QString::number(m_sessao.GrupoAtivo()));
    };

    // Zeros fill only a right-aligned field (a left-aligned one is padded with blanks behind it):
    // the box is open only while its field is right-aligned, whatever set the alignment (a pick,
    // the row read, the exchange file).
    const std::pair<TWComboBox*, TWCheckBox*> zeros[] = {{ui.edAliEmp, ui.cbZerEmp},
                                                         {ui.edAliReg, ui.cbZerReg},
                                                         {ui.edAliEve, ui.cbZerEve},
                                                         {ui.edAliValor, ui.cbZerValor},
                                                         {ui.edAliHoras, ui.cbZerHoras}};
    for (const auto& par : zeros) {
        TWComboBox* alinhamento = par.first;
        TWCheckBox* caixa = par.second;
        caixa->setToolTip(QStringLiteral("Zeros à esquerda valem apenas para campos alinhados à direita."));
        // The position of "D" among the stored values leads to the caption shown for it: with "D"
        // at index 1, the box opens only while the text equals items()[1]. With no "D" in the list
        // the index is -1 and the box stays closed.
        auto atualizar = [alinhamento, caixa] {
            const qsizetype direito = alinhamento->itemsValues().indexOf(QStringLiteral("D"));
            caixa->setEnabled(direito >= 0 && alinhamento->text() == alinhamento->items().value(direito));
        };
        // textChanged also fires when code sets the text, unlike textEdited, so a loaded row
        // updates the box as a pick does.
        connect(alinhamento, &QLineEdit::textChanged, caixa, atualizar);
        // The text set up before the connect sent no signal to this handler, so the first state is
        // computed here.
        atualizar();
    }

    // The handlers can raise WError, as SalvarArquivo does, and Qt does not support exceptions
    // leaving a slot; hence the GuardedCall around each.
    connect(ui.btOk, &QPushButton::clicked, this, [this] { GuardedCall([this] { btOkClick(); }); });
    connect(ui.btCancelar, &QPushButton::clicked, this, &QWidget::close);
    connect(ui.btSalvarArquivo, &QPushButton::clicked, this,
            [this] { GuardedCall([this] { btSalvarArquivoClick(); }); });
    connect(ui.btAbrirArquivo, &QPushButton::clicked, this, [this] { GuardedCall([this] { btAbrirArquivoClick(); }); });
}

// If a group has several rows, the lowest lva_ind wins, so repeated calls agree on one row. No row
// gives a null scalar and therefore 0, the value SetIndice takes for a new layout.
int TfrmConfigVariaveis::ChaveConfig(PgConnection& conn, int grupo)
{
    const PgValue v = conn.scalar(
        QStringLiteral("SELECT lva_ind FROM dbo.configvariaveis WHERE lva_grupo = $1 ORDER BY lva_ind LIMIT 1"),
        {grupo});
    return v.isNull() ? 0 : v.toInt();
}

void TfrmConfigVariaveis::SetIndice(int key) { ftConfigVariaveis->setIndice(key); }

void TfrmConfigVariaveis::btOkClick()
{
    // An exception from Save skips close, so the window stays open with the entries in it.
    ftConfigVariaveis->Save();
    close();
}

void TfrmConfigVariaveis::btSalvarArquivoClick()
{
    TWRegistry* reg = m_sessao.Configuracoes();
    TWFileDialogRequest req;
    req.title = QStringLiteral("Exportar Arquivo");
    req.filter = kFiltro;
    req.defaultExt = QStringLiteral("ini");
    if (reg)
        req.initialDir = OpPastaConfig.Ler(*reg);
    const QString f = dialogoSalvar(this, req);
    if (f.isEmpty())
        return;
    // Kept before the file is written, so the folder is remembered even if SalvarArquivo then
    // fails. Picking C:/dados/folha.ini stores "C:/dados/".
    if (reg)
        OpPastaConfig.Gravar(*reg, QFileInfo(f).absolutePath() + u'/');
    SalvarArquivo(f);
}

void TfrmConfigVariaveis::btAbrirArquivoClick()
{
    TWRegistry* reg = m_sessao.Configuracoes();
    TWFileDialogRequest req;
    req.title = QStringLiteral("Importar Arquivo");
    req.filter = kFiltro;
    req.defaultExt = QStringLiteral("ini");
    if (reg)
        req.initialDir = OpPastaConfig.Ler(*reg);
    const QString f = TWRunFileDialog(this, req);
    if (f.isEmpty())
        return;
    if (reg)
        OpPastaConfig.Gravar(*reg, QFileInfo(f).absolutePath() + u'/');
    AbrirArquivo(f);
}

void TfrmConfigVariaveis::SalvarArquivo(const QString& fileName)
{
    // the file holds this layout alone, not what an older file of that name held
    if (QFileInfo::exists(fileName) && !QFile::remove(fileName))
        throw WError(
            QStringLiteral("Não foi possível substituir o arquivo %1.").arg(QDir::toNativeSeparators(fileName)));
    SaveLoadFormIni(this, fileName, true);
}

// Works in two passes: every text is checked first and the controls are loaded only afterwards, so
// a bad value in the last one leaves the window as it was. This depends on ShowError not returning
// in the two refusals.
void TfrmConfigVariaveis::AbrirArquivo(const QString& fileName)
{
    if (!QFileInfo(fileName).isFile())
        ShowError(QStringLiteral("O arquivo %1 não existe.").arg(QDir::toNativeSeparators(fileName)));
    // a tab or line break in a text would break the payroll lines apart
    const TWIniFile ini(fileName);
    for (TWDataControl* c : TWDataControls(this)) {
        auto* e = qobject_cast<TWEdit*>(c->controlObject());
        if (!e || c->iniSection().isEmpty())
            continue;
        // The key falls back to the control's name; it has to match the key under which
        // SaveLoadFormIni stores the value, or the check would look at the wrong entry.
        const QString key = c->iniKey().isEmpty() ? e->objectName() : c->iniKey();
        if (temControle(ini.ReadString(c->iniSection(), key)))
            ShowError(QStringLiteral("O arquivo %1 não foi lido: o valor de %2 contém caracteres de controle.")
                          .arg(QDir::toNativeSeparators(fileName), key));
    }
    SaveLoadFormIni(this, fileName, false);
}
