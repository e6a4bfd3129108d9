#include "TfrmImportacaoMarcacoes.h"
#include "ui_TfrmImportacaoMarcacoes.h"

#include "BaseWindows.h"
#include "PgConnection.h"
#include "TWComboDate.h"
#include "TWComboFile.h"
#include "TWEdit.h"
#include "TWFormState.h"
#include "TWLog.h"
#include "TWRegistry.h"
#include "TWSessao.h"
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

namespace {

const QString kSecao = QStringLiteral("Apontamento");
const QString kAfd = QStringLiteral("Arquivo do tipo Afd");
const QString kUltimoArquivo = QStringLiteral("Ultimo arquivo de importacao");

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

TfrmImportacaoMarcacoes::TfrmImportacaoMarcacoes(TWSessao& sessao, TImportacaoOpcoes opcoes, QWidget* parent)
    : QWidget(parent, Qt::Window), m_sessao(sessao), m_opcoes(std::move(opcoes)), m_grupo(sessao.GrupoAtivo())
{
    ui.setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    WFormState1 = new TWFormState(this);
    if (TWRegistry* registry = m_sessao.Configuracoes())
        WFormState1->setWRegistry(registry);
    new TWFormFocusMainForm(this);

    // the headings grow with the desktop's font: the form holds no absolute size
    for (QLabel* l :
         {ui.lbTituloArquivo, ui.lbTituloFiltro, ui.lbTituloVerificacao, ui.lbTituloImportacao, ui.lbTituloConclusao}) {
        QFont f = l->font();
        f.setPointSize(f.pointSize() + 3);
        l->setFont(f);
    }
    for (QPlainTextEdit* m : {ui.edResultadoImportacao, ui.edResultadoConclusao}) {
        QFont f(QStringLiteral("Monospace"));
        f.setStyleHint(QFont::TypeWriter);
        m->setFont(f);
    }
    // The line being read is up to 200 characters: it must not widen the window for good.
    ui.lbLinha->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    ui.WWizard1->setNotebook(ui.Notebook);
    ui.WWizard1->setGotoEndOnFinish(false);
    ui.edResultado->setItemDelegate(new TLinhaDelegate(ui.edResultado));

    for (QRadioButton* rb : {ui.rbTudo, ui.rbCracha, ui.rbPis})
        connect(rb, &QRadioButton::toggled, this, [this] { ui.edNumero->setVisible(!ui.rbTudo->isChecked()); });
    connect(ui.menuAssociar, &QAction::triggered, this, [this] {
        GuardedCall([this] {
            const qint64 c = crachaSelecionado();
            if (c > 0 && m_opcoes.AssociarFuncionario)
                m_opcoes.AssociarFuncionario(c);
        });
    });
    connect(ui.edResultado, &QListWidget::currentRowChanged, this,
            [this] { ui.menuAssociar->setEnabled(crachaSelecionado() > 0); });
    ui.menuAssociar->setEnabled(false);
    connect(ui.acCopiar, &QAction::triggered, this, [this] { GuardedCall([this] { copiarLinha(); }); });

    ui.WWizard1->OnValidatePage = [this](int& atual, int& proxima) { validarPagina(atual, proxima); };
    ui.WWizard1->OnPageChanged = [this](int p) { paginaMudou(p); };
    ui.WWizard1->OnCancel = [this] { cancelar(); };
    ui.WWizard1->setFinishEnabled(false);

    connect(ui.lbAbrirArquivo, &QLabel::linkActivated, this, [this] {
        GuardedCall([this] { QDesktopServices::openUrl(QUrl::fromLocalFile(ui.edArquivo->fileName())); });
    });
    connect(ui.lbConfiguracao, &QLabel::linkActivated, this, [this] { GuardedCall([this] { configurar(); }); });
    connect(ui.lbVerificarNovamente, &QLabel::linkActivated, this, [this] {
        GuardedCall([this] {
            if (!m_ocupado && !VerificarArquivo() && !m_importado)
                ui.WWizard1->GotoPage(3);
        });
    });
    connect(ui.edArquivo, &QLineEdit::textChanged, this, [this] { atualizarAbrirArquivo(); });

    // opening
    if (!m_opcoes.PastaDados.isEmpty()) {
        QDir().mkpath(m_opcoes.PastaDados);
        ui.edArquivo->setInitialDir(m_opcoes.PastaDados);
    }
    QString ultima, usuario;
    if (PgConnection* conn = m_sessao.Conexao()) {
        const PgResult r = conn->exec(
            QStringLiteral(
                "SELECT c.CFG_ULTIMA_IMPORTACAO, c.CFG_ULTIMA_IMPORTACAO_USUARIO, u.USU_NOME FROM Config c "
                "LEFT JOIN Usuarios u ON u.USU_IND = c.CFG_ULTIMA_IMPORTACAO_USUARIO WHERE c.CFG_GRUPO = $1"),
            {m_grupo});
        if (!r.isEmpty() && !r.value(0, 0).isNull()) {
            ultima = r.value(0, 0).toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm"));
            if (r.value(0, 1).toInt() != 0)
                usuario = r.value(0, 2).toString().trimmed();
        }
    }
    ui.lbUltimaImportacao->setText(ultima);
    ui.lbUsuario->setText(usuario);
    ui.pnUltimaImportacao->setVisible(!ultima.isEmpty());
    if (TWRegistry* registry = m_sessao.Configuracoes()) {
        ui.cbIsAfd->setChecked(registry->ReadValue(kSecao, kAfd, QStringLiteral("0")).toInt() == 1);
        ui.edArquivo->setFileName(registry->ReadValue(kSecao, kUltimoArquivo));
    }
    atualizarAbrirArquivo();
    ui.edInicio->setDate(m_sessao.DataAp1());
    ui.edTermino->setDate(m_sessao.DataAp2());
    ui.WWizard1->SetPage(0);
    connect(ui.Notebook, &QStackedWidget::currentChanged, this, &TfrmImportacaoMarcacoes::paginaAlterada);
}

TfrmImportacaoMarcacoes::~TfrmImportacaoMarcacoes() = default;

void TfrmImportacaoMarcacoes::atualizarAbrirArquivo()
{
    const QString f = ui.edArquivo->fileName().trimmed();
    ui.lbAbrirArquivo->setVisible(!f.isEmpty() && QFileInfo(f).isFile());
}

TParametrosImportacao TfrmImportacaoMarcacoes::parametros() const
{
    TParametrosImportacao p;
    p.Conn = m_sessao.Conexao();
    p.Grupo = m_grupo;
    p.Afd = ui.cbIsAfd->isChecked();
    p.Arquivo = ui.edArquivo->fileName().trimmed();
    p.Inicio = ui.edInicio->date();
    p.Termino = ui.edTermino->date();
    p.PeriodoInicio = m_sessao.DataAp1();
    p.PeriodoFim = m_sessao.DataAp2();
    p.FiltroNumero = ui.rbCracha->isChecked() ? TParametrosImportacao::Cracha
                     : ui.rbPis->isChecked()  ? TParametrosImportacao::Pis
                                              : TParametrosImportacao::Tudo;
    p.Numero = ui.edNumero->text();
    return p;
}

void TfrmImportacaoMarcacoes::configurar()
{
    if (ui.cbIsAfd->isChecked()) {
        ShowMessageFocus(QStringLiteral("Não é necessário configurar quando o arquivo é do tipo AFD"));
        return;
    }
    const QString f = ui.edArquivo->fileName().trimmed();
    abrirConfiguracao(QFileInfo(f).isFile() ? f : QString());
}

bool TfrmImportacaoMarcacoes::abrirConfiguracao(const QString& arquivo)
{
    return m_sessao.Abrir(QStringLiteral("AbrirConfigMarcacoes"), {{QStringLiteral("arquivo"), arquivo}}).Ok;
}

qint64 TfrmImportacaoMarcacoes::crachaSelecionado() const
{
    QListWidgetItem* it = ui.edResultado->currentItem();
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
    QListWidgetItem* it = ui.edResultado->currentItem();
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
    if (bar == ui.pbVerificacao)
        ui.lbLinha->setText(linha.left(200));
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
    ui.edResultado->clear();
    m_referenciasInvalidas = false;
    m_layoutIncorreto = false;
    m_recusa.clear();
    m_avisos = false;
    m_foraPeriodo = {};
    ui.edResultado->setVisible(false);
    ui.WWizard1->setPreviousEnabled(false);
    ui.WWizard1->setNextEnabled(false);
    m_ocupado = true;
    m_cancelar = false;
    bool parado = false;
    auto fim = qScopeGuard([&] {
        ui.lbVerificarNovamente->setVisible(true);
        ui.WWizard1->setNextEnabled(true);
        m_ocupado = false;
        ui.WWizard1->setPreviousEnabled(true);
        ui.lbLinha->setVisible(false);
        ui.pbVerificacao->setVisible(false);
        if (parado)
            QTimer::singleShot(0, this, &QWidget::close);
    });

    TParametrosImportacao p = parametros();
    ui.lbLinha->setVisible(true);
    ui.pbVerificacao->setRange(0, 1000);
    ui.pbVerificacao->setValue(0);
    ui.pbVerificacao->setVisible(true);
    m_bomba.invalidate();
    p.Progresso = [this](qint64 pos, qint64 size, const QString& linha) {
        return passo(QStringLiteral("Cancelar a verificação?"), ui.pbVerificacao, pos, size, linha);
    };
    const TResultadoVerificacao r = ::VerificarArquivo(p);
    parado = r.Interrompida;
    for (qsizetype i = 0; i < r.Mensagens.size(); ++i) {
        auto* item = new QListWidgetItem(r.Mensagens[i], ui.edResultado);
        item->setData(kLinhaRole, i < r.Linhas.size() ? r.Linhas[i] : 0);
    }
    m_layoutIncorreto = r.LayoutIncorreto;
    m_recusa = r.Recusa;
    m_referenciasInvalidas = r.ReferenciasInvalidas || !r.Recusa.isEmpty();
    m_avisos = r.Avisos > 0;
    m_foraPeriodo = r.ForaPeriodo;
    if (!parado)
        ui.edResultado->setVisible(!r.Mensagens.isEmpty() || m_layoutIncorreto);
    return !parado && r.Problemas();
}

QString TfrmImportacaoMarcacoes::TextoVerificacao(int linha) const
{
    const QListWidgetItem* it = ui.edResultado->item(linha);
    return it ? textoComLinha(it->text(), it->data(kLinhaRole).toLongLong()) : QString();
}

void TfrmImportacaoMarcacoes::RegistrarResultado(const QString& linha)
{
    ui.edResultadoImportacao->appendPlainText(linha);
}

void TfrmImportacaoMarcacoes::MostrarConclusao(const TResultadoImportacao& r)
{
    ui.edResultadoConclusao->setPlainText(Conclusao(r).join(QLatin1Char('\n')));
}

void TfrmImportacaoMarcacoes::ImportarArquivo()
{
    m_importado = false;
    ui.edResultadoImportacao->clear();
    m_ocupado = true;
    m_cancelar = false;
    ui.WWizard1->setPreviousEnabled(false);
    ui.WWizard1->setNextEnabled(false);
    ui.pbImportacao->setRange(0, 1000);
    ui.pbImportacao->setValue(0);
    ui.pbImportacao->setVisible(true);
    auto fim = qScopeGuard([&] {
        m_ocupado = false;
        ui.pbImportacao->setVisible(false);
    });
    TParametrosImportacao p = parametros();
    m_bomba.invalidate();
    p.Progresso = [this](qint64 pos, qint64 size, const QString& linha) {
        return passo(QStringLiteral("Cancelar a importação?"), ui.pbImportacao, pos, size, linha);
    };
    // the run's log is also kept in a file, with its summary (a stopped run keeps what it logged)
    std::unique_ptr<TWLog> log;
    QString erroLog;
    m_arquivoLog.clear();
    if (!m_opcoes.PastaLogs.isEmpty()) {
        log = std::make_unique<TWLog>();
        log->setDirectory(m_opcoes.PastaLogs);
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
    ui.WWizard1->setCaptionCancel(QStringLiteral("Fechar"));
    m_importado = true;
    // the punches are filed: the main window shows them (and the new totals) while the summary is open
    m_sessao.Notificador().Alterado(QStringLiteral("dbo.marcacoes"));
    m_sessao.Notificador().Alterado(QStringLiteral("dbo.aponta"));
    MostrarConclusao(r);
    ui.lbArquivoLog->setText(
        m_arquivoLog.isEmpty()
            ? QString()
            : QStringLiteral("Log da importação gravado em %1").arg(QDir::toNativeSeparators(m_arquivoLog)));
    ui.WWizard1->GotoPage(4);
    ui.WWizard1->setFinishEnabled(true);
    ui.WWizard1->setPreviousEnabled(false);
    if (!erroLog.isEmpty())
        ShowError(erroLog, false);
}

void TfrmImportacaoMarcacoes::validarPagina(int& atual, int& proxima)
{
    if (atual == 0) {
        const QString f = ui.edArquivo->fileName().trimmed();
        if (f.isEmpty() || !QFileInfo(f).isFile())
            ShowError(QStringLiteral("O Arquivo ") + f + QStringLiteral(" não existe"));
        if (TWRegistry* registry = m_sessao.Configuracoes())
            registry->WriteValue(kSecao, kUltimoArquivo, f);
        // a plain AFD read with the group's layout would be read wrong, or not at all
        if (!ui.cbIsAfd->isChecked() && ArquivoPareceAfd(f) &&
            ShowQuestion(
                QStringLiteral("O arquivo selecionado é um AFD, mas a opção \"O arquivo selecionado é um AFD\" "
                               "não está marcada.\r\rMarcar a opção agora?"),
                QStringLiteral("Aviso")))
            ui.cbIsAfd->setChecked(true);
        ui.menuAssociar->setVisible(!ui.cbIsAfd->isChecked());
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
        const QString f = ui.edArquivo->fileName().trimmed();
        if (!abrirConfiguracao(f) || VerificarArquivo())
            Abort();
        return;
    }
    if (m_referenciasInvalidas &&
        !ShowQuestion(QStringLiteral("Existem marcações inválidas (PIS ou crachás) que não estão associados a nenhum "
                                     "funcionário.\r\rContinuar com a importação?"),
                      QStringLiteral("Aviso")))
        Abort();
    // what the dates leave out is not imported: the clerk may rather open their period first
    if (m_foraPeriodo.Quantidade > 0 &&
        !ShowQuestion(TextoForaPeriodo(m_foraPeriodo) + QStringLiteral(": não serão importadas.\r\r") +
                          ComoTrazerForaPeriodo.left(1).toUpper() + ComoTrazerForaPeriodo.mid(1) +
                          QStringLiteral(".\r\rContinuar com a importação?"),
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
        if (!VerificarArquivo() && !m_importado && ui.Notebook->currentIndex() == 2)
            ui.WWizard1->GotoPage(3);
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
    if (TWRegistry* registry = m_sessao.Configuracoes())
        registry->WriteValue(kSecao, kAfd, ui.cbIsAfd->isChecked() ? 1 : 0);
    e->accept();
}
