#include "TfrmImportacaoMarcacoes.h"

#include "BaseWindows.h"
#include "PgConnection.h"
#include "TWComboDate.h"
#include "TWComboFile.h"
#include "TWEdit.h"
#include "TWFormState.h"
#include "TWLog.h"
#include "TWRegistry.h"
#include "TWWizard.h"
#include "WDialogs.h"
#include "WErrors.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString kSecao = QStringLiteral("Apontamento");
const QString kAfd = QStringLiteral("Arquivo do tipo Afd");
const QString kUltimoArquivo = QStringLiteral("Ultimo arquivo de importacao");

QLabel* cabecalho(const QString& texto, QWidget* parent)
{
    auto* l = new QLabel(texto, parent);
    QFont f = l->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 3);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: navy"));
    return l;
}

QLabel* link(const QString& name, const QString& texto, QWidget* parent)
{
    auto* l = new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(texto.toHtmlEscaped()), parent);
    l->setObjectName(name);
    l->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    return l;
}

QWidget* pagina(QStackedWidget* nb, const QString& name, const QString& titulo)
{
    auto* p = new QWidget(nb);
    p->setObjectName(name);
    auto* lay = new QVBoxLayout(p);
    lay->addWidget(cabecalho(titulo, p));
    nb->addWidget(p);
    return p;
}

// The file line a check message was first met on is kept apart from its text (the pop-up menu
// reads the text) and shown in front of it.
constexpr int kLinhaRole = Qt::UserRole + 1;

QString textoComLinha(const QString& texto, qint64 linha)
{
    return linha > 0 ? QStringLiteral("Linha %1: %2").arg(linha).arg(texto) : texto;
}

class TLinhaDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->text = textoComLinha(option->text, index.data(kLinhaRole).toLongLong());
    }
};

}  // namespace

TfrmImportacaoMarcacoes::TfrmImportacaoMarcacoes(const TImportacaoContexto& ctx, QWidget* parent)
    : QWidget(parent, Qt::Window), m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmImportacaoMarcacoes"));
    setWindowTitle(QStringLiteral("Importação de Marcações"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(560, 420);
    WFormState1 = new TWFormState(this);
    if (ctx.Registry)
        WFormState1->setWRegistry(ctx.Registry);
    new TWFormFocusMainForm(this);

    auto* root = new QVBoxLayout(this);
    Notebook = new QStackedWidget(this);
    Notebook->setObjectName(QStringLiteral("Notebook"));
    root->addWidget(Notebook, 1);
    WWizard1 = new TWWizard(this);
    root->addWidget(WWizard1);
    WWizard1->setNotebook(Notebook);
    WWizard1->setGotoEndOnFinish(false);

    // 0: file
    QWidget* p0 = pagina(Notebook, QStringLiteral("Arquivo"), QStringLiteral("Abrir Arquivo com as Marcações"));
    auto* l0 = static_cast<QVBoxLayout*>(p0->layout());
    l0->addWidget(new QLabel(QStringLiteral("Arquivo de Marcações"), p0));
    edArquivo = new TWComboFile(p0);
    edArquivo->setObjectName(QStringLiteral("edArquivo"));
    edArquivo->setDefaultExt(QStringLiteral("txt"));
    edArquivo->setFilter(QStringLiteral("Arquivos Texto (*.txt)|*.txt|Todos os Arquivos (*.*)|*.*"));
    l0->addWidget(edArquivo);
    lbAbrirArquivo = link(QStringLiteral("lbAbrirArquivo"), QStringLiteral("Abrir Arquivo"), p0);
    l0->addWidget(lbAbrirArquivo);
    lbConfiguracao = link(QStringLiteral("lbConfiguracao"), QStringLiteral("Configuração de Importação"), p0);
    l0->addWidget(lbConfiguracao);
    cbIsAfd = new QCheckBox(QStringLiteral("O arquivo selecionado é um AFD"), p0);
    cbIsAfd->setObjectName(QStringLiteral("cbIsAfd"));
    l0->addWidget(cbIsAfd);
    auto* gb = new QGroupBox(QStringLiteral("Última Importação"), p0);
    pnUltimaImportacao = gb;
    auto* gl = new QVBoxLayout(gb);
    lbUltimaImportacao = new QLabel(gb);
    lbUsuario = new QLabel(gb);
    lbUsuario->setTextFormat(Qt::PlainText);
    gl->addWidget(lbUltimaImportacao);
    gl->addWidget(lbUsuario);
    l0->addWidget(gb);
    l0->addStretch();

    // 1: filter
    QWidget* p1 = pagina(Notebook, QStringLiteral("Filtro"), QStringLiteral("Filtro de Importação"));
    auto* l1 = static_cast<QVBoxLayout*>(p1->layout());
    auto* gp = new QGroupBox(QStringLiteral("Período para importação"), p1);
    auto* gpl = new QVBoxLayout(gp);
    gpl->addWidget(new QLabel(QStringLiteral("Inicio"), gp));
    edInicio = new TWComboDate(gp);
    edInicio->setObjectName(QStringLiteral("edInicio"));
    gpl->addWidget(edInicio);
    gpl->addWidget(new QLabel(QStringLiteral("Término"), gp));
    edTermino = new TWComboDate(gp);
    edTermino->setObjectName(QStringLiteral("edTermino"));
    gpl->addWidget(edTermino);
    l1->addWidget(gp);
    auto* gn = new QGroupBox(QStringLiteral("Filtro de numeração"), p1);
    auto* gnl = new QVBoxLayout(gn);
    rbTudo = new QRadioButton(QStringLiteral("Importar Tudo"), gn);
    rbTudo->setObjectName(QStringLiteral("rbTudo"));
    rbCracha = new QRadioButton(QStringLiteral("Crachá"), gn);
    rbCracha->setObjectName(QStringLiteral("rbCracha"));
    rbPis = new QRadioButton(QStringLiteral("PIS"), gn);
    rbPis->setObjectName(QStringLiteral("rbPis"));
    rbTudo->setChecked(true);
    edNumero = new TWEdit(gn);
    edNumero->setObjectName(QStringLiteral("edNumero"));
    edNumero->setVisible(false);
    for (QWidget* w : {static_cast<QWidget*>(rbTudo), static_cast<QWidget*>(rbCracha), static_cast<QWidget*>(rbPis),
                       static_cast<QWidget*>(edNumero)})
        gnl->addWidget(w);
    l1->addWidget(gn);
    l1->addStretch();
    for (QRadioButton* rb : {rbTudo, rbCracha, rbPis})
        connect(rb, &QRadioButton::toggled, this, [this] { edNumero->setVisible(!rbTudo->isChecked()); });

    // 2: check
    QWidget* p2 = pagina(Notebook, QStringLiteral("Verificando"), QStringLiteral("Verificação do Arquivo"));
    auto* l2 = static_cast<QVBoxLayout*>(p2->layout());
    lbLinha = new QLabel(p2);
    lbLinha->setObjectName(QStringLiteral("lbLinha"));
    lbLinha->setTextFormat(Qt::PlainText);
    lbLinha->setVisible(false);
    l2->addWidget(lbLinha);
    pbVerificacao = new QProgressBar(p2);
    pbVerificacao->setVisible(false);
    l2->addWidget(pbVerificacao);
    l2->addWidget(new QLabel(QStringLiteral("Resultado da Verificação"), p2));
    edResultado = new QListWidget(p2);
    edResultado->setObjectName(QStringLiteral("edResultado"));
    edResultado->setContextMenuPolicy(Qt::ActionsContextMenu);
    edResultado->setItemDelegate(new TLinhaDelegate(edResultado));
    menuAssociar = new QAction(QStringLiteral("Associar Funcionário..."), edResultado);
    menuAssociar->setObjectName(QStringLiteral("menuAssociar"));
    connect(menuAssociar, &QAction::triggered, this, [this] {
        GuardedCall([this] {
            const qint64 c = crachaSelecionado();
            if (c > 0 && m_ctx.AssociarFuncionario)
                m_ctx.AssociarFuncionario(c);
        });
    });
    edResultado->addAction(menuAssociar);
    connect(edResultado, &QListWidget::currentRowChanged, this,
            [this] { menuAssociar->setEnabled(crachaSelecionado() > 0); });
    menuAssociar->setEnabled(false);
    auto* acCopiar = new QAction(QStringLiteral("Copiar"), edResultado);
    acCopiar->setShortcut(QKeySequence::Copy);
    acCopiar->setShortcutContext(Qt::WidgetShortcut);
    connect(acCopiar, &QAction::triggered, this, [this] { GuardedCall([this] { copiarLinha(); }); });
    edResultado->addAction(acCopiar);
    l2->addWidget(edResultado, 1);
    lbVerificarNovamente = link(QStringLiteral("lbVerificarNovamente"), QStringLiteral("Verificar Novamente"), p2);
    lbVerificarNovamente->setVisible(false);
    l2->addWidget(lbVerificarNovamente);

    // 3: import
    QWidget* p3 = pagina(Notebook, QStringLiteral("Importando"), QStringLiteral("Importação"));
    auto* l3 = static_cast<QVBoxLayout*>(p3->layout());
    pbImportacao = new QProgressBar(p3);
    pbImportacao->setVisible(false);
    l3->addWidget(pbImportacao);
    edResultadoImportacao = new QPlainTextEdit(p3);
    edResultadoImportacao->setObjectName(QStringLiteral("edResultadoImportacao"));
    edResultadoImportacao->setReadOnly(true);
    edResultadoImportacao->setLineWrapMode(QPlainTextEdit::NoWrap);
    l3->addWidget(edResultadoImportacao, 1);

    // 4: summary
    QWidget* p4 = pagina(Notebook, QStringLiteral("Conclusao"), QStringLiteral("Importação Concluída"));
    edResultadoConclusao = new QPlainTextEdit(p4);
    edResultadoConclusao->setObjectName(QStringLiteral("edResultadoConclusao"));
    edResultadoConclusao->setReadOnly(true);
    p4->layout()->addWidget(edResultadoConclusao);

    for (QPlainTextEdit* m : {edResultadoImportacao, edResultadoConclusao}) {
        QFont f(QStringLiteral("Monospace"));
        f.setStyleHint(QFont::TypeWriter);
        m->setFont(f);
    }

    WWizard1->OnValidatePage = [this](int& atual, int& proxima) { validarPagina(atual, proxima); };
    WWizard1->OnPageChanged = [this](int p) { paginaMudou(p); };
    WWizard1->OnCancel = [this] { cancelar(); };
    WWizard1->setFinishEnabled(false);

    connect(lbAbrirArquivo, &QLabel::linkActivated, this, [this] {
        GuardedCall([this] { QDesktopServices::openUrl(QUrl::fromLocalFile(edArquivo->fileName())); });
    });
    connect(lbConfiguracao, &QLabel::linkActivated, this, [this] { GuardedCall([this] { configurar(); }); });
    connect(lbVerificarNovamente, &QLabel::linkActivated, this, [this] {
        GuardedCall([this] {
            if (!m_ocupado && !VerificarArquivo() && !m_importado)
                WWizard1->GotoPage(3);
        });
    });
    connect(edArquivo, &QLineEdit::textChanged, this, [this] { atualizarAbrirArquivo(); });

    // opening
    if (!m_ctx.PastaDados.isEmpty()) {
        QDir().mkpath(m_ctx.PastaDados);
        edArquivo->setInitialDir(m_ctx.PastaDados);
    }
    QString ultima, usuario;
    if (m_ctx.Conn) {
        const PgResult r = m_ctx.Conn->exec(
            QStringLiteral("SELECT c.CFG_ULTIMA_IMPORTACAO, c.CFG_ULTIMA_IMPORTACAO_USUARIO, u.USU_NOME FROM Config c "
                           "LEFT JOIN Usuarios u ON u.USU_IND = c.CFG_ULTIMA_IMPORTACAO_USUARIO WHERE c.CFG_GRUPO = $1"),
            {m_ctx.Grupo});
        if (!r.isEmpty() && !r.value(0, 0).isNull()) {
            ultima = r.value(0, 0).toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm"));
            if (r.value(0, 1).toInt() != 0)
                usuario = r.value(0, 2).toString().trimmed();
        }
    }
    lbUltimaImportacao->setText(ultima);
    lbUsuario->setText(usuario);
    pnUltimaImportacao->setVisible(!ultima.isEmpty());
    if (m_ctx.Registry) {
        cbIsAfd->setChecked(m_ctx.Registry->ReadValue(kSecao, kAfd, QStringLiteral("0")).toInt() == 1);
        edArquivo->setFileName(m_ctx.Registry->ReadValue(kSecao, kUltimoArquivo));
    }
    atualizarAbrirArquivo();
    edInicio->setDate(m_ctx.DataAp1);
    edTermino->setDate(m_ctx.DataAp2);
    WWizard1->SetPage(0);
}

TfrmImportacaoMarcacoes::~TfrmImportacaoMarcacoes() = default;

void TfrmImportacaoMarcacoes::atualizarAbrirArquivo()
{
    const QString f = edArquivo->fileName().trimmed();
    lbAbrirArquivo->setVisible(!f.isEmpty() && QFileInfo(f).isFile());
}

TParametrosImportacao TfrmImportacaoMarcacoes::parametros() const
{
    TParametrosImportacao p;
    p.Conn = m_ctx.Conn;
    p.Grupo = m_ctx.Grupo;
    p.Afd = cbIsAfd->isChecked();
    p.Arquivo = edArquivo->fileName().trimmed();
    p.Inicio = edInicio->date();
    p.Termino = edTermino->date();
    p.FiltroNumero = rbCracha->isChecked() ? TParametrosImportacao::Cracha
                     : rbPis->isChecked()  ? TParametrosImportacao::Pis
                                           : TParametrosImportacao::Tudo;
    p.Numero = edNumero->text();
    return p;
}

void TfrmImportacaoMarcacoes::configurar()
{
    if (cbIsAfd->isChecked()) {
        ShowMessageFocus(QStringLiteral("Não é necessário configurar quando o arquivo é do tipo AFD"));
        return;
    }
    const QString f = edArquivo->fileName().trimmed();
    if (m_ctx.AbrirConfiguracao)
        m_ctx.AbrirConfiguracao(QFileInfo(f).isFile() ? f : QString());
}

qint64 TfrmImportacaoMarcacoes::crachaSelecionado() const
{
    QListWidgetItem* it = edResultado->currentItem();
    if (!it)
        return 0;
    const QString t = it->text();
    const qsizetype c = t.indexOf(QLatin1Char(':'));
    if (c < 0)
        return 0;
    const qint64 n = TImportacaoMarcacoes::ComoInteiro(t.mid(c + 1).trimmed());
    return n > 0 ? n : 0;
}

void TfrmImportacaoMarcacoes::copiarLinha()
{
    QListWidgetItem* it = edResultado->currentItem();
    if (!it)
        return;
    const QString t = it->text();
    const qsizetype c = t.indexOf(QLatin1Char(':'));
    QApplication::clipboard()->setText(c < 0 ? t : t.mid(c + 1).trimmed());
}

bool TfrmImportacaoMarcacoes::passo(const QString& pergunta, QProgressBar* bar, qint64 pos, qint64 size,
                                    const QString& linha)
{
    if (m_bomba.isValid() && m_bomba.elapsed() < 50 && !m_cancelar)
        return true;
    m_bomba.restart();
    bar->setValue(size > 0 ? int(pos * 1000 / size) : 1000);
    if (bar == pbVerificacao)
        lbLinha->setText(linha.left(200));
    QCoreApplication::processEvents();
    if (m_cancelar) {
        if (ShowQuestion(pergunta))
            return false;
        m_cancelar = false;
    }
    return true;
}

bool TfrmImportacaoMarcacoes::VerificarArquivo()
{
    edResultado->clear();
    m_referenciasInvalidas = false;
    m_layoutIncorreto = false;
    m_recusa.clear();
    m_avisos = false;
    edResultado->setVisible(false);
    WWizard1->setPreviousEnabled(false);
    WWizard1->setNextEnabled(false);
    m_ocupado = true;
    m_cancelar = false;
    bool parado = false;
    auto fim = qScopeGuard([&] {
        lbVerificarNovamente->setVisible(true);
        WWizard1->setNextEnabled(true);
        m_ocupado = false;
        WWizard1->setPreviousEnabled(true);
        lbLinha->setVisible(false);
        pbVerificacao->setVisible(false);
        if (parado)
            QTimer::singleShot(0, this, &QWidget::close);
    });

    TParametrosImportacao p = parametros();
    lbLinha->setVisible(true);
    pbVerificacao->setRange(0, 1000);
    pbVerificacao->setValue(0);
    pbVerificacao->setVisible(true);
    m_bomba.invalidate();
    p.Progresso = [this](qint64 pos, qint64 size, const QString& linha) {
        return passo(QStringLiteral("Cancelar a verificação?"), pbVerificacao, pos, size, linha);
    };
    const TResultadoVerificacao r = ::VerificarArquivo(p);
    parado = r.Interrompida;
    for (qsizetype i = 0; i < r.Mensagens.size(); ++i) {
        auto* item = new QListWidgetItem(r.Mensagens[i], edResultado);
        item->setData(kLinhaRole, i < r.Linhas.size() ? r.Linhas[i] : 0);
    }
    m_layoutIncorreto = r.LayoutIncorreto;
    m_recusa = r.Recusa;
    m_referenciasInvalidas = r.ReferenciasInvalidas || !r.Recusa.isEmpty();
    m_avisos = r.Avisos > 0;
    if (!parado)
        edResultado->setVisible(!r.Mensagens.isEmpty() || m_layoutIncorreto);
    return !parado && r.Problemas();
}

QString TfrmImportacaoMarcacoes::TextoVerificacao(int linha) const
{
    const QListWidgetItem* it = edResultado->item(linha);
    return it ? textoComLinha(it->text(), it->data(kLinhaRole).toLongLong()) : QString();
}

void TfrmImportacaoMarcacoes::RegistrarResultado(const QString& linha)
{
    edResultadoImportacao->appendPlainText(linha);
}

void TfrmImportacaoMarcacoes::MostrarConclusao(const TResultadoImportacao& r)
{
    edResultadoConclusao->setPlainText(Conclusao(r).join(QLatin1Char('\n')));
}

void TfrmImportacaoMarcacoes::ImportarArquivo()
{
    m_importado = false;
    edResultadoImportacao->clear();
    m_ocupado = true;
    m_cancelar = false;
    WWizard1->setPreviousEnabled(false);
    WWizard1->setNextEnabled(false);
    pbImportacao->setRange(0, 1000);
    pbImportacao->setValue(0);
    pbImportacao->setVisible(true);
    auto fim = qScopeGuard([&] {
        m_ocupado = false;
        pbImportacao->setVisible(false);
    });
    TParametrosImportacao p = parametros();
    m_bomba.invalidate();
    p.Progresso = [this](qint64 pos, qint64 size, const QString& linha) {
        return passo(QStringLiteral("Cancelar a importação?"), pbImportacao, pos, size, linha);
    };
    // the run's log is also kept in a file, with its summary (a stopped run keeps what it logged)
    std::unique_ptr<TWLog> log;
    QString erroLog;
    m_arquivoLog.clear();
    if (!m_ctx.PastaLogs.isEmpty()) {
        log = std::make_unique<TWLog>();
        log->setDirectory(m_ctx.PastaLogs);
        log->setPrefixoFile(QStringLiteral("Importacao "));
        log->setIncludeHour(false);
        log->SetSection(QStringLiteral("Importação de %1 em %2")
                            .arg(p.Arquivo, QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm"))));
    }
    const TResultadoImportacao r = ::ImportarArquivo(p, [this, &log](const QString& l) {
        RegistrarResultado(l);
        if (log)
            log->Add(l);
    });
    if (log) {
        if (!r.Interrompida) {
            log->Add(QString());
            for (const QString& l : Conclusao(r))
                log->Add(l);
        }
        m_arquivoLog = log->FileName();
        try {
            log->Save();
        } catch (const WError& e) {
            erroLog = e.message();  // reported once the summary shows: the punches are filed already
            m_arquivoLog.clear();
        }
    }
    if (r.Interrompida) {
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    WWizard1->setCaptionCancel(QStringLiteral("Fechar"));
    m_importado = true;
    MostrarConclusao(r);
    WWizard1->GotoPage(4);
    WWizard1->setFinishEnabled(true);
    WWizard1->setPreviousEnabled(false);
    if (!erroLog.isEmpty())
        ShowError(erroLog, false);
}

void TfrmImportacaoMarcacoes::validarPagina(int& atual, int& proxima)
{
    if (atual == 0) {
        const QString f = edArquivo->fileName().trimmed();
        if (f.isEmpty() || !QFileInfo(f).isFile())
            ShowError(QStringLiteral("O Arquivo ") + f + QStringLiteral(" não existe"));
        if (m_ctx.Registry)
            m_ctx.Registry->WriteValue(kSecao, kUltimoArquivo, f);
        // a plain AFD read with the group's layout would be read wrong, or not at all
        if (!cbIsAfd->isChecked() && ArquivoPareceAfd(f) &&
            ShowQuestion(QStringLiteral("O arquivo selecionado é um AFD, mas a opção \"O arquivo selecionado é um AFD\" "
                                        "não está marcada.\r\rMarcar a opção agora?"),
                         QStringLiteral("Aviso")))
            cbIsAfd->setChecked(true);
        menuAssociar->setVisible(!cbIsAfd->isChecked());
        return;
    }
    if (atual != 2 || m_importado)
        return;
    if (!m_recusa.isEmpty())
        ShowError(m_recusa);
    if (m_layoutIncorreto) {
        if (!ShowQuestion(QStringLiteral("O arquivo de importação não está devidamente configurado.\r\rAbrir a janela "
                                         "de configuração agora?"),
                          QStringLiteral("Aviso")))
            Abort();
        const QString f = edArquivo->fileName().trimmed();
        if (!m_ctx.AbrirConfiguracao || !m_ctx.AbrirConfiguracao(f) || VerificarArquivo())
            Abort();
        return;
    }
    if (m_referenciasInvalidas &&
        !ShowQuestion(QStringLiteral("Existem marcações inválidas (PIS ou crachás) que não estão associados a nenhum "
                                     "funcionário.\r\rContinuar com a importação?"),
                      QStringLiteral("Aviso")))
        Abort();
    if (!m_referenciasInvalidas && m_avisos &&
        !ShowQuestion(QStringLiteral("O arquivo parece danificado ou incompleto (veja os avisos da verificação). As "
                                     "marcações legíveis serão importadas.\r\rContinuar com a importação?"),
                      QStringLiteral("Aviso")))
        Abort();
}

void TfrmImportacaoMarcacoes::paginaMudou(int pagina)
{
    if (m_importado)
        return;
    if (pagina == 2) {
        if (!VerificarArquivo() && !m_importado && Notebook->currentIndex() == 2)
            WWizard1->GotoPage(3);
    } else if (pagina == 3) {
        ImportarArquivo();
    }
}

void TfrmImportacaoMarcacoes::cancelar()
{
    if (m_ocupado) {
        // a pass is running: stop it at the next line, after asking
        m_cancelar = true;
        throw WAbort();
    }
}

void TfrmImportacaoMarcacoes::closeEvent(QCloseEvent* e)
{
    if (m_ocupado) {
        m_cancelar = true;
        e->ignore();
        return;
    }
    if (m_ctx.Registry)
        m_ctx.Registry->WriteValue(kSecao, kAfd, cbIsAfd->isChecked() ? 1 : 0);
    e->accept();
}
