/*
 * Lets the user set where each field of a punch line begins and how long it is, and tries that
 * layout at once on sample lines. The spin edits hold the layout: Layout collects their values,
 * and AtualizarCampos carries them to the extracts, the verification text and the sample table, so
 * it must run after a change of value, line or samples. ftConfigPonto keeps the layout as the
 * group's row in ConfigPonto; a configuration file can also supply or receive it.
 * ExecutarConfigMarcacoes finds the row and runs the window.
 */
#include "TfrmConfigMarcacoes.h"
#include "ui_TfrmConfigMarcacoes.h"

#include "ImportarMarcacoes.h"
#include "PgConnection.h"
#include "TWButtonsDialog.h"
#include "TWEdit.h"
#include "TWFileDialogs.h"
#include "TWFormTable.h"
#include "TWLabel.h"
#include "TWRegistry.h"
#include "TWSpinEdit.h"
#include "WDialogs.h"
#include "WErrors.h"
#include "WFileDialogs.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>

namespace {

// Registry sections and value names: changing a text loses the folder remembered under it. Sample
// files have one folder, and reading and saving configuration files share the other.
const QString kSecaoApontamento = QStringLiteral("Apontamento");
const QString kUltimaPasta = QStringLiteral("Ultima pasta importacao");
const QString kSecaoOpcoes = QStringLiteral("Opcoes");
const QString kPastaConfig = QStringLiteral("Pasta arquivo config marcacoes");
constexpr int kMaxPosicao = 100;  // the spin edits' maximum (set in the form)

// Values set by the window count as the user's: the save-only-changed binding writes them.
struct ChangedMarker : TWDataControl {
    // Protected access requires naming the member through the derived struct; the pointer it
    // yields belongs to the base class, so it can be applied to any TWDataControl without a cast.
    static void mark(TWDataControl* c) { (c->*(&ChangedMarker::markChangedByUser))(); }
};

// "Desc|*.ext|Desc|*.*" as Qt's name filters.
QStringList filtrosQt(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Parts are taken in pairs, description then pattern; a last part without a partner is
    // dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString desc = parts[i];
        const QString pattern = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
        // Qt reads the patterns from the parentheses, so "Arquivos INI" with "*.ini" becomes
        // "Arquivos INI (*.ini)", while a description that already has them is kept as it is.
        if (!desc.contains(QLatin1Char('(')))
            desc += QStringLiteral(" (") + pattern + QLatin1Char(')');
        out << desc;
    }
    return out;
}

// The save dialog of the exchange file; the open-dialog hook of the tests answers it too.
QString dialogoSalvar(QWidget* parent, const TWFileDialogRequest& req)
{
    // Setting a hook returns the one before it, so the current hook is read by swapping in an
    // empty one and putting it back at once, before it is called or the real dialog opens.
    TWFileDialogHook hook = SetFileDialogHook({});
    SetFileDialogHook(hook);
    if (hook)
        return hook(req);
    QFileDialog dlg(parent, req.title, FileDialogFolder(req.initialDir));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setNameFilters(filtrosQt(req.filter));
    // A name typed without an extension gets this one: with "INI", "layout" is saved as
    // "layout.ini".
    dlg.setDefaultSuffix(req.defaultExt.toLower());
    // QFileDialog asks before overwriting unless told not to
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    RememberFileDialogFolder(dlg.selectedFiles().first());
    return dlg.selectedFiles().first();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// What the import reads from each sample line; rows are parsed only when shown.
class TAmostrasModel : public QAbstractTableModel {
public:
    // Dia to Minuto must stay together and in this order: data() subtracts Dia from the column to
    // index its format and field arrays. Colunas is the count and must stay last.
    enum Coluna { Numero, Cracha, Pis, Dia, Mes, Ano, Hora, Minuto, Verificacao, Colunas };

    // The window is both the parent that deletes the model and the source of the sample lines; the
    // model itself keeps only a copy of the layout.
    explicit TAmostrasModel(TfrmConfigMarcacoes* w) : QAbstractTableModel(w), m_w(w) {}

    void atualizar(const TLayoutMarcacao& layout)
    {
        // A full reset, because the samples may have been replaced as well as the layout. It also
        // clears the view's current index, which AtualizarCampos sets again afterwards.
        beginResetModel();
        m_layout = layout;
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_w->Amostras().size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : Colunas; }

    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        static const char* const titulos[Colunas] = {"Linha", "Crachá", "PIS",    "Dia",        "Mês",
                                                     "Ano",   "Hora",   "Minuto", "Verificação"};
        return QString::fromUtf8(titulos[section]);
    }

    QVariant data(const QModelIndex& idx, int role) const override
    {
        // CarregarArquivo replaces the samples before the model is reset, so for a moment the view
        // may still ask for a row beyond a shorter new list.
        if (!idx.isValid() || idx.row() >= m_w->Amostras().size())
            return {};
        const QString& linha = m_w->Amostras()[idx.row()];
        const bool ignorada = LinhaIgnorada(linha);
        const QStringList problemas = ignorada ? QStringList() : m_w->Verificacao(linha);
        if (role == Qt::BackgroundRole && !problemas.isEmpty())
            return QColor(255, 225, 225);
        // The current line is marked by the font; the reset in AtualizarCampos is what makes the
        // view redraw both the old and the new one.
        if (role == Qt::FontRole && idx.row() == m_w->LinhaAtual()) {
            QFont f;
            f.setBold(true);
            return f;
        }
        // the verification may be longer than its column
        if (role == Qt::ToolTipRole && idx.column() == Verificacao)
            return PlainToolTip(data(idx, Qt::DisplayRole).toString());
        if (role != Qt::DisplayRole)
            return {};
        if (idx.column() == Numero)
            return idx.row() + 1;
        if (ignorada)
            return idx.column() == Verificacao ? QStringLiteral("Linha ignorada (vazia ou comentário)") : QVariant();
        if (idx.column() == Verificacao)
            return problemas.isEmpty() ? QStringLiteral("OK") : problemas.join(QStringLiteral(" / "));
        TMarcacao m;
        TImportacaoMarcacoes(false, m_layout).LerLinha(linha, m);
        switch (idx.column()) {
        case Cracha:
            // -1 is the reader's value for no badge, shown as an empty cell rather than as a
            // number.
            return m.Cracha == -1 ? QVariant() : QVariant(QString::number(m.Cracha));
        case Pis:
            return m.Pis;
        default:
            break;
        }
        // The columns up to Pis and the verification have returned by now, so the index runs from
        // 0 to 4: for Hora it is 6 - 3 = 3, which gives "hh".
        if (m.Tipo == TMarcacao::Punch) {
            static const char* const formatos[] = {"dd", "MM", "yyyy", "hh", "mm"};
            return m.DataHora.toString(QString::fromLatin1(formatos[idx.column() - Dia]));
        }
        // not a date-time: each number as read, empty when it is none
        const TCampoMarcacao* campos[] = {&m_layout.Dia, &m_layout.Mes, &m_layout.Ano, &m_layout.Hora,
                                          &m_layout.Minuto};
        qint64 v = TImportacaoMarcacoes::ComoInteiro(TImportacaoMarcacoes::Cortar(linha, *campos[idx.column() - Dia]));
        // A two-digit year is taken as 2000 onwards: 24 shows as 2024 and 99 as 2099, while 1999
        // stays as read.
        if (idx.column() == Ano && v >= 0 && v <= 99)
            v += 2000;
        if (v < 0)
            return {};
        // Padded with zeros like a valid date-time, so day 7 shows as "07" and year 2024 with its
        // four digits; a wrong value such as month 13 stays visible as 13.
        return QStringLiteral("%1").arg(v, idx.column() == Ano ? 4 : 2, 10, QLatin1Char('0'));
    }

private:
    TfrmConfigMarcacoes* m_w;
    TLayoutMarcacao m_layout;
};

// ---------------------------------------------------------------------------------------------

TfrmConfigMarcacoes::TfrmConfigMarcacoes(PgConnection& conn, int grupo, const TWRegistry* registry, QWidget* parent)
    : TfrmDialogoVista_Parent(parent), m_conn(conn), m_grupo(grupo), m_registry(registry)
{
    ui.setupUi(clientArea());
    TWBindAssociateLabels(this);
    setObjectName(QStringLiteral("frmConfigMarcacoes"));
    setWindowTitle(QStringLiteral("Marcações"));
    setTituloVista(QStringLiteral("Configuração Importação de Marcações"));
    resize(720, 680);

    // the sample line and what each field cuts from it in one fixed font, the system's where Lucida Console is missing
    QFont mono(QStringLiteral("Lucida Console"));
    mono.setStyleHint(QFont::TypeWriter);
    if (!QFontDatabase::hasFamily(mono.family()))
        mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    for (QLineEdit* e : {static_cast<QLineEdit*>(ui.edLinha), ui.edCraExe, ui.edPisExe, ui.edDiaExe, ui.edMesExe,
                         ui.edAnoExe, ui.edHorExe, ui.edMinExe})
        e->setFont(mono);

    pmLinha = new QMenu(this);
    pmLinha->setObjectName(QStringLiteral("pmLinha"));
    pmLinha->addActions({ui.menuCra, ui.menuPis, ui.menuDia, ui.menuMes, ui.menuAno, ui.menuHor, ui.menuMin});
    connect(pmLinha, &QMenu::triggered, this, [this](QAction* a) { GuardedCall([this, a] { pmLinhaClick(a); }); });
    connect(ui.edLinha, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { pmLinha->popup(ui.edLinha->mapToGlobal(p)); });

    // Changes by the user refresh the window from here; the methods that set values by code call
    // AtualizarCampos themselves once all the values are in.
    for (TWSpinEdit* s : {ui.edCraP, ui.edCraT, ui.edPisP, ui.edPisT, ui.edDiaP, ui.edDiaT, ui.edMesP, ui.edMesT,
                          ui.edAnoP, ui.edAnoT, ui.edHorP, ui.edHorT, ui.edMinP, ui.edMinT})
        connect(s, &TWSpinEdit::OnUserChange, this, [this] { GuardedCall([this] { AtualizarCampos(); }); });

    m_modelo = new TAmostrasModel(this);
    ui.sgAmostras->setModel(m_modelo);
    // fixed widths: sizing to the contents would read every sample line on each change
    {
        const QFontMetrics fm = ui.sgAmostras->fontMetrics();
        const char* const largura[] = {"000000", "0000000000", "000000000000", "Minuto",
                                       "Minuto", "00000",      "Minuto",       "Minuto"};
        // The widths follow the first eight columns of Coluna; the ninth, the verification, gets
        // none here.
        for (int i = 0; i < 8; ++i)
            ui.sgAmostras->setColumnWidth(i, fm.horizontalAdvance(QString::fromLatin1(largura[i])) + 16);
    }
    ui.sgAmostras->verticalHeader()->setDefaultSectionSize(ui.sgAmostras->fontMetrics().height() + 4);
    // Listens to clicks and not to changes of the current index: MostrarLinha and AtualizarCampos
    // set that index by code, which must not come back as a choice of line.
    connect(ui.sgAmostras, &QTableView::clicked, this, [this](const QModelIndex& i) {
        if (i.isValid())
            setLinhaAtual(i.row());
    });

    ftConfigPonto = new TWFormTable(this);
    ftConfigPonto->setObjectName(QStringLiteral("ftConfigPonto"));
    ftConfigPonto->setConnection(&m_conn);
    ftConfigPonto->setTable(QStringLiteral("ConfigPonto"));
    ftConfigPonto->setTagField(QStringLiteral("CFGP_IND"));
    ftConfigPonto->setFields({QStringLiteral("CFGP_GRUPO")});
    ftConfigPonto->setSaveOnlyChanged(true);
    // The group is put into the row at each save, so a group's first layout is stored under the
    // group the window was opened for.
    ftConfigPonto->OnBeforeSave = [this] {
        ftConfigPonto->SetFieldValue(QStringLiteral("CFGP_GRUPO"), QString::number(m_grupo));
    };
    // The table fills the spin edits on reading, so the extracts and the verification must be
    // worked out again from the loaded layout.
    ftConfigPonto->OnAfterReadTable = [this] { AtualizarCampos(); };
    buttons()->OnOk = [this](bool&) {
        try {
            ftConfigPonto->Save();
        } catch (const PgError& e) {
            // one row per group: another workstation saved the group's first layout meanwhile
            if (e.sqlState() != QLatin1String("23505"))
                throw;
            // SQLSTATE 23505 is PostgreSQL's unique violation; other database errors have been
            // passed on unchanged above.
            throw WError(QStringLiteral("A configuração de importação deste grupo acabou de ser gravada em outra "
                                        "estação. Feche esta janela e abra-a de novo para alterá-la."));
        }
    };

    connect(ui.edLinha, &TWEdit::OnPressUp, this, [this] { mover(-1); });
    connect(ui.edLinha, &TWEdit::OnPressDown, this, [this] { mover(1); });
    connect(ui.edLinha, &QLineEdit::selectionChanged, this, [this] { MostrarSelecao(); });
    // Needed beside selectionChanged: moving the caret with nothing selected changes the start
    // position but no selection.
    connect(ui.edLinha, &QLineEdit::cursorPositionChanged, this, [this] { MostrarSelecao(); });
    connect(ui.WLabel1, &TWLabel::OnClick, this, [this] { GuardedCall([this] { WLabel1Click(); }); });
    connect(ui.btLer, &TWLabel::OnClick, this, [this] { GuardedCall([this] { btLerClick(); }); });
    connect(ui.btSalvar, &TWLabel::OnClick, this, [this] { GuardedCall([this] { btSalvarClick(); }); });

    AtualizarCampos();
}

TfrmConfigMarcacoes::~TfrmConfigMarcacoes() = default;

// Each field is a start and a length, in that order. The start counts from 1, and a zero in either
// leaves the field's extract empty. Values come straight from the spin edits, so changes not yet
// saved are included.
TLayoutMarcacao TfrmConfigMarcacoes::Layout() const
{
    TLayoutMarcacao l;
    l.Cracha = {ui.edCraP->position(), ui.edCraT->position()};
    l.Pis = {ui.edPisP->position(), ui.edPisT->position()};
    l.Dia = {ui.edDiaP->position(), ui.edDiaT->position()};
    l.Mes = {ui.edMesP->position(), ui.edMesT->position()};
    l.Ano = {ui.edAnoP->position(), ui.edAnoT->position()};
    l.Hora = {ui.edHorP->position(), ui.edHorT->position()};
    l.Minuto = {ui.edMinP->position(), ui.edMinT->position()};
    return l;
}

// An empty list means the line is good or is one the import skips. A badge or a PIS is enough to
// identify the employee: the first message appears only when both are missing. A line can give
// both messages.
QStringList TfrmConfigMarcacoes::Verificacao(const QString& linha) const
{
    if (LinhaIgnorada(linha))
        return {};
    TMarcacao m;
    TImportacaoMarcacoes(false, Layout()).LerLinha(linha, m);
    QStringList out;
    if (m.Cracha == -1 && m.Pis.isEmpty())
        out << ImportacaoTextos::CrachaOuPisIncorreto;
    if (m.Tipo == TMarcacao::Invalid)
        out << ImportacaoTextos::MarcacaoIncorreta;
    return out;
}

void TfrmConfigMarcacoes::SetIndice(int chave) { ftConfigPonto->setIndice(chave); }

void TfrmConfigMarcacoes::CarregarArquivo(const QString& fileName)
{
    // the import's own reader: the same encoding, line ends and line limit
    TArquivoMarcacoes arq(fileName);
    QStringList linhas;
    QString l;
    // The limit is tested first, so no line is read beyond MaxAmostras.
    while (linhas.size() < MaxAmostras && arq.LerLinha(l))
        linhas << l;
    // Replaced only after the whole read, so an exception while reading leaves the former samples
    // and current line in place.
    m_amostras = linhas;
    m_atual = m_amostras.isEmpty() ? -1 : 0;
    // MostrarLinha returns early when the file has no lines, so this is what empties the box then.
    // It also drops the caret and selection that would otherwise be carried over from the former
    // file.
    ui.edLinha->clear();
    MostrarLinha();
    AtualizarCampos();
    // Comes last because putting the new line in the box can move the caret, and MostrarSelecao
    // would then write numbers over the dashes.
    ui.lbIni->setText(QStringLiteral("-"));
    ui.lbTam->setText(QStringLiteral("-"));
}

void TfrmConfigMarcacoes::setLinhaAtual(int linha)
{
    // Covers the ends of the list: Up on the first line asks for -1 and Down on the last asks for
    // the size, and both do nothing. Without samples m_atual is -1, and a step to 0 is refused
    // too.
    if (linha < 0 || linha >= m_amostras.size() || linha == m_atual)
        return;
    m_atual = linha;
    MostrarLinha();
    AtualizarCampos();
}

void TfrmConfigMarcacoes::mover(int passo) { setLinhaAtual(m_atual + passo); }

void TfrmConfigMarcacoes::MostrarLinha()
{
    if (m_atual < 0 || m_atual >= m_amostras.size())
        return;
    // the caret and the selection stay where they were, so one field can be checked line by line
    const int cursor = ui.edLinha->cursorPosition();
    // Caret and selection have to be read before setText, which resets them.
    const int inicio = ui.edLinha->selectionStart();
    const int tamanho = int(ui.edLinha->selectedText().size());
    ui.edLinha->setText(m_amostras[m_atual]);
    if (inicio >= 0 && tamanho > 0) {
        // A caret at the start means the selection was made from right to left. A negative length
        // keeps it so: start 5 and length 3 become setSelection(8, -3), which selects the same
        // characters with the caret back at 5.
        if (cursor == inicio)
            ui.edLinha->setSelection(inicio + tamanho, -tamanho);
        else
            ui.edLinha->setSelection(inicio, tamanho);
    } else {
        ui.edLinha->setCursorPosition(cursor);
    }
    if (ui.sgAmostras->currentIndex().row() != m_atual)
        ui.sgAmostras->setCurrentIndex(m_modelo->index(m_atual, 0));
}

void TfrmConfigMarcacoes::MostrarSelecao()
{
    const int inicio = ui.edLinha->hasSelectedText() ? ui.edLinha->selectionStart() : ui.edLinha->cursorPosition();
    // The box counts from 0 and the layout from 1: a caret before the first character shows as
    // position 1.
    ui.lbIni->setText(QString::number(inicio + 1));
    ui.lbTam->setText(QString::number(ui.edLinha->selectedText().size()));
}

void TfrmConfigMarcacoes::AtualizarCampos()
{
    const QString atual = m_atual >= 0 && m_atual < m_amostras.size() ? m_amostras[m_atual] : QString();
    const std::pair<QLineEdit*, std::pair<TWSpinEdit*, TWSpinEdit*>> campos[] = {
        {ui.edCraExe, {ui.edCraP, ui.edCraT}}, {ui.edPisExe, {ui.edPisP, ui.edPisT}},
        {ui.edDiaExe, {ui.edDiaP, ui.edDiaT}}, {ui.edMesExe, {ui.edMesP, ui.edMesT}},
        {ui.edAnoExe, {ui.edAnoP, ui.edAnoT}}, {ui.edHorExe, {ui.edHorP, ui.edHorT}},
        {ui.edMinExe, {ui.edMinP, ui.edMinT}}};
    for (const auto& [exe, spins] : campos) {
        const int p = spins.first->position(), t = spins.second->position();
        // Start 11 and length 4 cut the characters at indexes 10 to 13. mid gives a shorter or
        // empty text when the line ends earlier, so a field past the end shows as blank.
        exe->setText(p != 0 && t != 0 ? atual.mid(p - 1, t) : QString());
    }
    ui.lbVerificacao->setText(atual.isEmpty() ? QString() : Verificacao(atual).join(QLatin1Char('\n')));
    m_modelo->atualizar(Layout());
    // The model's reset above has cleared the current index, so it is set back to the sample on
    // show.
    if (m_atual >= 0)
        ui.sgAmostras->setCurrentIndex(m_modelo->index(m_atual, 0));
}

void TfrmConfigMarcacoes::pmLinhaClick(QAction* item)
{
    const std::pair<QAction*, std::pair<TWSpinEdit*, TWSpinEdit*>> itens[] = {
        {ui.menuCra, {ui.edCraP, ui.edCraT}}, {ui.menuPis, {ui.edPisP, ui.edPisT}},
        {ui.menuDia, {ui.edDiaP, ui.edDiaT}}, {ui.menuMes, {ui.edMesP, ui.edMesT}},
        {ui.menuAno, {ui.edAnoP, ui.edAnoT}}, {ui.menuHor, {ui.edHorP, ui.edHorT}},
        {ui.menuMin, {ui.edMinP, ui.edMinT}}};
    for (const auto& [a, spins] : itens) {
        if (a != item)
            continue;
        // The same start as MostrarSelecao shows, so the field gets the numbers the user sees
        // under the line.
        const int inicio =
            (ui.edLinha->hasSelectedText() ? ui.edLinha->selectionStart() : ui.edLinha->cursorPosition()) + 1;
        // With nothing selected the length is 0, and the field then cuts nothing from the line.
        const int tamanho = int(ui.edLinha->selectedText().size());
        // the spin edits would silently cut a larger value to 100: a wrong layout saved as right
        if (inicio > kMaxPosicao || tamanho > kMaxPosicao)
            ShowError(QStringLiteral("A seleção começa na posição %1 e tem %2 caracteres. Um campo deve começar até a "
                                     "posição %3 e ter no máximo %3 caracteres.")
                          .arg(inicio)
                          .arg(tamanho)
                          .arg(kMaxPosicao));
        spins.first->setPosition(inicio);
        spins.second->setPosition(tamanho);
        ChangedMarker::mark(spins.first);
        ChangedMarker::mark(spins.second);
        AtualizarCampos();
        return;
    }
}

void TfrmConfigMarcacoes::LerArquivoConfiguracao(const QString& fileName)
{
    // The free function of the same name fills this copy, not the window. PIS is not in the list
    // below, so its position and length on the window stay as they are.
    TLayoutMarcacao l = Layout();
    ::LerArquivoConfiguracao(fileName, l);
    const std::pair<const TCampoMarcacao*, std::pair<TWSpinEdit*, TWSpinEdit*>> campos[] = {
        {&l.Cracha, {ui.edCraP, ui.edCraT}}, {&l.Dia, {ui.edDiaP, ui.edDiaT}},  {&l.Mes, {ui.edMesP, ui.edMesT}},
        {&l.Ano, {ui.edAnoP, ui.edAnoT}},    {&l.Hora, {ui.edHorP, ui.edHorT}}, {&l.Minuto, {ui.edMinP, ui.edMinT}}};
    // a value the spin edits cannot hold would be cut silently: the file is refused whole
    for (const auto& [campo, spins] : campos)
        for (int v : {campo->Inicio, campo->Tamanho})
            if (v < 0 || v > kMaxPosicao)
                throw WError(QStringLiteral("O arquivo de configuração %1 traz a posição ou o tamanho %2, fora do "
                                            "intervalo de 0 a %3. Nada foi alterado.")
                                 .arg(fileName)
                                 .arg(v)
                                 .arg(kMaxPosicao));
    // A second pass, after every value has been checked: a minute position of 120 refuses the file
    // before even a valid day has been set.
    for (const auto& [campo, spins] : campos) {
        spins.first->setPosition(campo->Inicio);
        spins.second->setPosition(campo->Tamanho);
        ChangedMarker::mark(spins.first);
        ChangedMarker::mark(spins.second);
    }
    AtualizarCampos();
}

// Writes the layout as it stands on the window, saved to the database or not. The leading :: picks
// the free function, which this one-argument member would otherwise hide.
void TfrmConfigMarcacoes::SalvarArquivoConfiguracao(const QString& fileName)
{
    ::SalvarArquivoConfiguracao(fileName, Layout());
}

void TfrmConfigMarcacoes::WLabel1Click()
{
    TWFileDialogRequest req;
    req.title = QStringLiteral("Selecionar arquivo de marcações");
    req.filter = QStringLiteral("Arquivos Texto (*.txt)|*.txt|Todos os Arquivos (*.*)|*.*");
    req.defaultExt = QStringLiteral("TXT");
    // The registry may be null: the dialog then gets no starting folder, and none is stored
    // afterwards.
    if (m_registry)
        req.initialDir = m_registry->ReadValue(kSecaoApontamento, kUltimaPasta);
    const QString f = TWRunFileDialog(this, req);
    if (f.isEmpty())
        return;
    // Stored before the file is loaded, so the next dialog starts in this folder even when the
    // file turns out to be unreadable.
    if (m_registry)
        m_registry->WriteValue(kSecaoApontamento, kUltimaPasta, QFileInfo(f).absolutePath() + QLatin1Char('/'));
    CarregarArquivo(f);
    AtualizarCampos();
}

void TfrmConfigMarcacoes::btLerClick()
{
    TWFileDialogRequest req;
    req.title = QStringLiteral("Ler Arquivo de Configuração");
    req.filter = QStringLiteral("Arquivos INI (*.ini)|*.ini|Todos os Arquivos (*.*)|*.*");
    req.defaultExt = QStringLiteral("INI");
    if (m_registry)
        req.initialDir = m_registry->ReadValue(kSecaoOpcoes, kPastaConfig);
    const QString f = TWRunFileDialog(this, req);
    if (f.isEmpty())
        return;
    if (m_registry)
        m_registry->WriteValue(kSecaoOpcoes, kPastaConfig, QFileInfo(f).absolutePath() + QLatin1Char('/'));
    // Changes only the spin edits and marks them as changed; the database row waits for Ok.
    LerArquivoConfiguracao(f);
}

void TfrmConfigMarcacoes::btSalvarClick()
{
    TWFileDialogRequest req;
    req.title = QStringLiteral("Salvar Arquivo de Configuração");
    // These descriptions carry no parentheses, so filtrosQt adds the patterns to them.
    req.filter = QStringLiteral("Arquivos INI|*.ini|Arquivos TXT|*.txt|Todos os Arquivos|*.*");
    req.defaultExt = QStringLiteral("INI");
    if (m_registry)
        req.initialDir = m_registry->ReadValue(kSecaoOpcoes, kPastaConfig);
    const QString f = dialogoSalvar(this, req);
    if (f.isEmpty())
        return;
    if (m_registry)
        m_registry->WriteValue(kSecaoOpcoes, kPastaConfig, QFileInfo(f).absolutePath() + QLatin1Char('/'));
    SalvarArquivoConfiguracao(f);
}

// ---------------------------------------------------------------------------------------------

bool ExecutarConfigMarcacoes(PgConnection& conn, int grupo, const TWRegistry* registry, const QString& arquivo,
                             QWidget* parent)
{
    const PgResult r = conn.exec(
        QStringLiteral("SELECT CFGP_IND FROM ConfigPonto WHERE CFGP_GRUPO = $1 ORDER BY CFGP_IND LIMIT 1"), {grupo});
    // 0 when the group has no row yet; SetIndice passes it on to the form table as it is.
    const int chave = r.isEmpty() ? 0 : r.value(0, 0).toInt(0);
    TfrmConfigMarcacoes w(conn, grupo, registry, parent ? parent : MainForm());
    // Comes before the samples, so that their first check already uses the group's stored layout.
    w.SetIndice(chave);
    // a file that cannot be read is reported; the window opens without samples
    if (!arquivo.isEmpty())
        GuardedCall([&] {
            w.CarregarArquivo(arquivo);
            w.AtualizarCampos();
        });
    // The window is modal and lives on this stack frame; true is returned only when it was
    // accepted.
    return w.exec() == QDialog::Accepted;
}
