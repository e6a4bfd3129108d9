#include "TWPreview.h"

#include "WDialogs.h"
#include "WErrors.h"
#include "WFileDialogs.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrintDialog>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <QTimer>
#include <QWheelEvent>

namespace {

const QColor Background(0xB1, 0xC9, 0xF5);
constexpr int StepH = 52, StepV = 43;

QString reportFilter() { return QStringLiteral("Relatório Horvane (*.hrp)"); }
QString pdfFilter() { return QStringLiteral("Arquivo PDF (*.pdf)"); }

}  // namespace

TWPreview::TWPreview(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TWPreview"));
    setWindowTitle(QStringLiteral("Visualização de Impressão"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    buildUi();
    resize(900, 700);
    refresh();
}

TWPreview::~TWPreview() = default;

void TWPreview::buildUi()
{
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    m_toolbar = new QToolBar(this);
    lay->addWidget(m_toolbar);

    auto add = [this](const char* name, const QString& caption, const QString& hint, auto slot) {
        QAction* a = m_toolbar->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(hint);
        // boxes a command opens belong to the preview, which stays on top
        connect(a, &QAction::triggered, this, [this, slot] {
            const DonoMensagens dono(this);
            slot();
        });
        return a;
    };
    add("ZoomFit", QStringLiteral("Página"), QStringLiteral("Ajustar à Página"), [this] {
        SetZoom(Zoom::FitPage);
    })->setCheckable(true);
    add("ZoomToWidth", QStringLiteral("Largura"), QStringLiteral("Ajustar à Largura"), [this] {
        SetZoom(Zoom::FitWidth);
    })->setCheckable(true);
    add("Zoom100", QStringLiteral("100%"), QStringLiteral("100%"), [this] {
        SetZoom(Zoom::Percent, 100);
    })->setCheckable(true);
    m_toolbar->addSeparator();
    add("firstPage", QStringLiteral("|<"), QStringLiteral("Primeira Página"), [this] { FirstPage(); });
    add("previouspage", QStringLiteral("<"), QStringLiteral("Página Anterior"), [this] { PreviousPage(); });
    add("nextPage", QStringLiteral(">"), QStringLiteral("Próxima Página"), [this] { NextPage(); });
    add("lastPage", QStringLiteral(">|"), QStringLiteral("Última Página"), [this] { LastPageGo(); });
    m_toolbar->addWidget(new QLabel(QStringLiteral(" Ir para pág "), this));
    m_edPagina = new QLineEdit(this);
    m_edPagina->setObjectName(QStringLiteral("edPagina"));
    m_edPagina->setToolTip(QStringLiteral("Ir para pág"));
    m_edPagina->setMaximumWidth(50);
    m_edPagina->setValidator(new QIntValidator(0, 999999, m_edPagina));
    connect(m_edPagina, &QLineEdit::returnPressed, this, [this] { GoToTypedPage(m_edPagina->text()); });
    m_toolbar->addWidget(m_edPagina);
    m_toolbar->addSeparator();
    add("PrintSetup", QStringLiteral("Configurar"), QStringLiteral("Configurar Impressão"), [this] { printSetup(); });
    add("Print", QStringLiteral("Imprimir"), QStringLiteral("Imprimir"), [this] { printReport(); });
    add("LoadReport", QStringLiteral("Abrir"), QStringLiteral("Abrir Relatório"), [this] { loadReport(); });
    add("SaveReport", QStringLiteral("Salvar"), QStringLiteral("Salvar Relatório"), [this] { saveReport(); });
    add("cancelbutton", QStringLiteral("Cancelar"), QStringLiteral("Cancelar Processamento do Relatório"), [this] {
        emit CancelRequested();
    })->setVisible(false);
    add("dxBarButton12", QStringLiteral("Fechar"), QStringLiteral("Fechar"), [this] { close(); });

    auto* middle = new QHBoxLayout;
    middle->setSpacing(0);
    lay->addLayout(middle, 1);
    m_thumbs = new QListWidget(this);
    m_thumbs->setObjectName(QStringLiteral("ThumbGrid"));
    m_thumbs->setFixedWidth(189);
    m_thumbs->setViewMode(QListView::ListMode);
    m_thumbs->setIconSize(QSize(150, 212));
    m_thumbs->setSpacing(4);
    QPalette tp = m_thumbs->palette();
    tp.setColor(QPalette::Base, Background);
    m_thumbs->setPalette(tp);
    connect(m_thumbs->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { fillThumbnails(); });
    connect(m_thumbs, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_syncing && row >= 0)
            GoToPage(row + 1);
    });
    middle->addWidget(m_thumbs);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("QRPreview"));
    m_scroll->setAlignment(Qt::AlignCenter);
    QPalette sp = m_scroll->palette();
    sp.setColor(QPalette::Window, Background);
    m_scroll->setPalette(sp);
    m_scroll->setBackgroundRole(QPalette::Window);
    m_pageView = new QLabel;
    m_pageView->setObjectName(QStringLiteral("pageView"));
    m_scroll->setWidget(m_pageView);
    m_scroll->horizontalScrollBar()->setSingleStep(StepH);
    m_scroll->verticalScrollBar()->setSingleStep(StepV);
    middle->addWidget(m_scroll, 1);

    m_status = new QStatusBar(this);
    m_status->setSizeGripEnabled(false);
    m_panelProgress = new QLabel(this);
    m_panelProgress->setMinimumWidth(40);
    m_panelProgress->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_panelPage = new QLabel(this);
    m_panelPage->setMinimumWidth(120);
    m_panelTitle = new QLabel(this);
    m_panelTitle->setTextFormat(Qt::PlainText);
    m_panelTitle->setMinimumWidth(50);
    m_status->addWidget(m_panelProgress);
    m_status->addWidget(m_panelPage);
    m_status->addWidget(m_panelTitle, 1);
    lay->addWidget(m_status);

    // The window sees the keys first.
    for (QWidget* w : {static_cast<QWidget*>(m_scroll), m_scroll->viewport(), static_cast<QWidget*>(m_thumbs),
                       static_cast<QWidget*>(m_pageView), static_cast<QWidget*>(m_toolbar)})
        w->installEventFilter(this);
}

QAction* TWPreview::action(const QString& name) const { return findChild<QAction*>(name); }

void TWPreview::SetReport(WReport report)
{
    m_source.reset();
    m_full.reset();
    m_report = std::move(report);
    m_generating = false;
    if (!m_report.title.isEmpty())
        setWindowTitle(QStringLiteral("Visualização do Relatório : ") + m_report.title);
    m_page = 1;
    rebuildThumbnails();
    refresh();
}

void TWPreview::SetSource(std::shared_ptr<WReportSource> source)
{
    m_report = WReport();
    m_report.title = source->title();
    m_report.orientation = source->orientation();
    m_source = std::move(source);
    m_full.reset();
    m_generating = false;
    if (!m_report.title.isEmpty())
        setWindowTitle(QStringLiteral("Visualização do Relatório : ") + m_report.title);
    m_page = 1;
    m_thumbs->clear();
    rebuildThumbnails();
    refresh();
}

const WReport& TWPreview::Report() const
{
    if (!m_source)
        return m_report;
    if (!m_full) {
        m_full = std::make_unique<WReport>(m_report);
        WReportCollector pages(*m_full);
        m_source->write(pages);
    }
    return *m_full;
}

QImage TWPreview::pageImage(int index, double scale) const
{
    if (!m_source)
        return m_report.renderPage(index, scale);
    WReport one;
    one.orientation = m_report.orientation;
    one.pages.append(m_source->page(index));
    return one.renderPage(0, scale);
}

QIcon TWPreview::blankThumbnail() const
{
    WReport none;
    none.orientation = m_report.orientation;
    return QIcon(QPixmap::fromImage(none.renderPage(-1, thumbScale())));
}

double TWPreview::thumbScale() const
{
    return std::max(0.05, (m_thumbs->width() - 4 - 20 - 20) / m_report.pageSize().width());
}

void TWPreview::BeginGeneration(const QString& title)
{
    m_source.reset();
    m_full.reset();
    m_report = WReport();
    m_report.title = title;
    m_generating = true;
    m_lastProgress = 0;
    m_progressText.clear();
    setWindowTitle(QStringLiteral("Visualização do Relatório : ") + title);
    action(QStringLiteral("cancelbutton"))->setVisible(true);
    m_page = 1;
    rebuildThumbnails();
    refresh();
}

void TWPreview::AddPage(const WReportPage& page)
{
    m_report.pages << page;
    action(QStringLiteral("cancelbutton"))->setVisible(false);
    rebuildThumbnails();
    refresh();
}

void TWPreview::SetProgress(int percent)
{
    if (percent <= 0 || percent >= 100) {
        m_progressText.clear();
        m_lastProgress = percent <= 0 ? 0 : 100;
    } else if (percent - m_lastProgress >= 5) {
        m_progressText = QString::number(percent) + QLatin1Char('%');
        m_lastProgress = percent;
    }
    updateStatus();
}

void TWPreview::EndGeneration()
{
    m_generating = false;
    m_progressText.clear();
    action(QStringLiteral("cancelbutton"))->setVisible(false);
    rebuildThumbnails();
    refresh();
}

int TWPreview::LastPage() const { return m_generating ? std::max(1, PageCount() - 1) : std::max(1, PageCount()); }

void TWPreview::GoToPage(int page)
{
    const int limit = m_generating ? PageCount() - 1 : PageCount();
    if (page < 1 || page > std::max(1, limit))
        return;
    m_page = page;
    if (page - 1 < m_thumbs->count()) {
        m_syncing = true;
        m_thumbs->setCurrentRow(page - 1);
        m_syncing = false;
    }
    refresh();
}

void TWPreview::GoToTypedPage(const QString& text)
{
    bool ok = false;
    int n = text.trimmed().toInt(&ok);
    if (!ok || n <= 0 || n > PageCount())
        n = 1;
    GoToPage(n);
}

void TWPreview::SetZoom(Zoom mode, int percent)
{
    m_zoomMode = mode;
    m_percent = percent;
    action(QStringLiteral("ZoomFit"))->setChecked(mode == Zoom::FitPage);
    action(QStringLiteral("ZoomToWidth"))->setChecked(mode == Zoom::FitWidth);
    action(QStringLiteral("Zoom100"))->setChecked(mode == Zoom::Percent && percent == 100);
    refresh();
}

void TWPreview::refresh()
{
    const QSizeF page = m_report.pageSize();
    const QSize area = m_scroll->viewport()->size() - QSize(20, 20);
    switch (m_zoomMode) {
    case Zoom::FitPage:
        m_scale = std::max(0.05, std::min(area.width() / page.width(), area.height() / page.height()));
        break;
    case Zoom::FitWidth:
        m_scale = std::max(0.05, area.width() / page.width());
        break;
    case Zoom::Percent:
        m_scale = m_percent / 100.0;
        break;
    }
    if (PageCount() > 0 && m_page <= PageCount()) {
        m_pageView->setPixmap(QPixmap::fromImage(pageImage(m_page - 1, m_scale)));
    } else {
        m_pageView->clear();
    }
    m_pageView->adjustSize();
    updateStatus();
    updateCommands();
}

void TWPreview::rebuildThumbnails()
{
    const int rows = m_generating ? std::max(0, PageCount() - 1) : PageCount();
    m_syncing = true;
    while (m_thumbs->count() > rows)
        delete m_thumbs->takeItem(m_thumbs->count() - 1);
    // pages laid out on demand: one blank icon for all, the ones in sight drawn as they show
    QIcon blank;
    if (m_source && m_thumbs->count() < rows) {
        blank = blankThumbnail();
    }
    for (int i = m_thumbs->count(); i < rows; ++i) {
        auto* item = new QListWidgetItem(m_source ? blank : QIcon(QPixmap::fromImage(pageImage(i, thumbScale()))),
                                         QString::number(i + 1), m_thumbs);
        item->setTextAlignment(Qt::AlignHCenter);
    }
    if (m_page - 1 < m_thumbs->count())
        m_thumbs->setCurrentRow(m_page - 1);
    m_syncing = false;
    if (m_source)
        QTimer::singleShot(0, this, [this] { fillThumbnails(); });
}

void TWPreview::fillThumbnails()
{
    if (!m_source || m_thumbs->count() == 0)
        return;
    const QRect area = m_thumbs->viewport()->rect();
    const QModelIndex top = m_thumbs->indexAt(area.topLeft() + QPoint(4, 4));
    const QModelIndex bottom = m_thumbs->indexAt(QPoint(area.left() + 4, area.bottom() - 4));
    const int first = top.isValid() ? top.row() : 0;
    const int last = bottom.isValid() ? bottom.row() : std::min(m_thumbs->count() - 1, first + 4);
    QIcon blank;
    for (int i = 0; i < m_thumbs->count(); ++i) {
        QListWidgetItem* item = m_thumbs->item(i);
        const bool near = i >= first - 2 && i <= last + 2;
        const bool drawn = item->data(Qt::UserRole).toBool();
        if (near && !drawn) {
            item->setIcon(QIcon(QPixmap::fromImage(pageImage(i, thumbScale()))));
            item->setData(Qt::UserRole, true);
        } else if (!near && drawn) {
            // thumbnails out of sight give their image back
            if (blank.isNull())
                blank = blankThumbnail();
            item->setIcon(blank);
            item->setData(Qt::UserRole, false);
        }
    }
}

void TWPreview::updateCommands()
{
    const bool done = !m_generating;
    for (const char* n : {"PrintSetup", "Print", "LoadReport", "firstPage", "previouspage", "nextPage", "lastPage"})
        action(QString::fromLatin1(n))->setEnabled(done);
    action(QStringLiteral("SaveReport"))->setEnabled(done && !m_loaded);
    action(QStringLiteral("SaveReport"))->setVisible(!m_loaded);
    m_edPagina->setEnabled(done);
}

QString TWPreview::PageText() const
{
    return QStringLiteral("Página %1 de %2").arg(PageCount() == 0 ? 0 : m_page).arg(PageCount());
}

QString TWPreview::ProgressText() const { return m_progressText; }

QString TWPreview::TitleText() const { return m_report.title; }

void TWPreview::updateStatus()
{
    m_panelProgress->setText(m_progressText);
    m_panelPage->setText(PageText());
    m_panelTitle->setText(TitleText());
}

TWPreview::SaveFormat TWPreview::SaveFormatFor(QString& fileName, int filterIndex)
{
    const QString ext = QFileInfo(fileName).suffix().toLower();
    if (ext == QLatin1String("pdf"))
        return SaveFormat::Pdf;
    if (ext == QLatin1String(ReportExtension))
        return SaveFormat::Report;
    if (ext.isEmpty()) {
        if (filterIndex == 0) {
            fileName += QStringLiteral(".pdf");
            return SaveFormat::Pdf;
        }
        fileName += QLatin1Char('.') + QLatin1String(ReportExtension);
        return SaveFormat::Report;
    }
    // Any other extension: the report file under the name given.
    return SaveFormat::Report;
}

void TWPreview::SaveTo(const QString& name, int filterIndex)
{
    QString fileName = name;
    const SaveFormat format = SaveFormatFor(fileName, filterIndex);
    if (m_source && format == SaveFormat::Pdf) {
        WReportPdfWriter pdf(fileName, m_report.title, m_report.orientation);
        m_source->write(pdf);
        pdf.finish();
    } else if (m_source) {
        // the report file holds its page count up front: the pages are gathered first
        WReport all = m_report;
        WReportCollector pages(all);
        m_source->write(pages);
        all.saveToFile(fileName);
    } else if (format == SaveFormat::Pdf) {
        m_report.savePdf(fileName);
    } else {
        m_report.saveToFile(fileName);
    }
}

void TWPreview::LoadFrom(const QString& fileName)
{
    WReport r = WReport::loadFromFile(fileName);
    r.title = QFileInfo(fileName).fileName();
    m_loaded = true;
    m_source.reset();
    m_full.reset();
    m_report = std::move(r);
    m_generating = false;
    m_page = 1;
    m_thumbs->clear();
    rebuildThumbnails();
    refresh();
}

void TWPreview::saveReport()
{
    QFileDialog dlg(this, QStringLiteral("Salvar Relatório"));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    const QStringList filters{pdfFilter(), reportFilter()};
    dlg.setNameFilters(filters);
    // The report's title as the name (without the characters no file name may hold), not "*".
    QString nome = m_report.title.trimmed();
    static const QRegularExpression proibidos(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
    nome.replace(proibidos, QStringLiteral("_"));
    dlg.setDirectory(FileDialogFolder());
    dlg.selectFile((nome.isEmpty() ? QStringLiteral("Relatorio") : nome) + QStringLiteral(".pdf"));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return;
    RememberFileDialogFolder(dlg.selectedFiles().first());
    const int filtro = filters.indexOf(dlg.selectedNameFilter());
    QString arquivo = dlg.selectedFiles().first();
    GuardedCall([&] {
        SaveTo(arquivo, filtro);
        SaveFormatFor(arquivo, filtro);  // the name as written, with its extension
        ShowMessageFocus(QStringLiteral("Relatório salvo em ") + QDir::toNativeSeparators(arquivo));
    });
}

void TWPreview::loadReport()
{
    const QString fileName =
        QFileDialog::getOpenFileName(this, QStringLiteral("Abrir Relatório"), FileDialogFolder(), reportFilter());
    if (fileName.isEmpty())
        return;
    RememberFileDialogFolder(fileName);
    GuardedCall([&] { LoadFrom(fileName); });
}

void TWPreview::printReport()
{
    if (m_generating || PageCount() == 0)
        return;
    QPrintDialog dlg(&m_printer, this);
    dlg.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dlg.setMinMax(1, PageCount());
    if (dlg.exec() != QDialog::Accepted)
        return;
    int from = 0, to = 0;
    if (m_printer.printRange() == QPrinter::PageRange) {
        from = m_printer.fromPage();
        to = m_printer.toPage();
    } else if (m_printer.printRange() == QPrinter::CurrentPage) {
        from = to = m_page;
    }
    if (m_source) {
        WReportPrinterWriter w(m_printer, m_report.orientation, from, to);
        m_source->write(w);
        w.finish();
    } else {
        m_report.print(m_printer, from, to);
    }
}

void TWPreview::printSetup()
{
    // The printer chosen here is the one Print uses.
    QPrintDialog dlg(&m_printer, this);
    dlg.setWindowTitle(QStringLiteral("Configurar Impressão"));
    dlg.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dlg.setMinMax(1, std::max(1, PageCount()));
    dlg.exec();
}

void TWPreview::scrollStep(bool down)
{
    QScrollBar* bar = m_scroll->verticalScrollBar();
    if (down) {
        if (bar->value() >= bar->maximum()) {
            if (m_page < LastPage()) {
                NextPage();
                bar->setValue(bar->minimum());
            }
        } else {
            bar->setValue(bar->value() + StepV);
        }
    } else {
        if (bar->value() <= bar->minimum()) {
            if (m_page > 1) {
                PreviousPage();
                bar->setValue(bar->maximum());
            }
        } else {
            bar->setValue(bar->value() - StepV);
        }
    }
}

bool TWPreview::handleKey(QKeyEvent* e)
{
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    switch (e->key()) {
    case Qt::Key_Escape:
        close();
        return true;
    case Qt::Key_PageUp:
        ctrl ? FirstPage() : PreviousPage();
        return true;
    case Qt::Key_PageDown:
        ctrl ? LastPageGo() : NextPage();
        return true;
    case Qt::Key_End:
        LastPageGo();
        return true;
    case Qt::Key_Home:
        FirstPage();
        return true;
    case Qt::Key_Up:
        scrollStep(false);
        return true;
    case Qt::Key_Down:
        scrollStep(true);
        return true;
    default:
        return false;
    }
}

void TWPreview::keyPressEvent(QKeyEvent* e)
{
    if (!handleKey(e))
        QDialog::keyPressEvent(e);
}

bool TWPreview::eventFilter(QObject* obj, QEvent* e)
{
    if (e->type() == QEvent::KeyPress)
        return handleKey(static_cast<QKeyEvent*>(e));
    // The fitted zooms follow the page area's size.
    if (e->type() == QEvent::Resize && obj == m_scroll->viewport() && m_zoomMode != Zoom::Percent)
        QTimer::singleShot(0, this, [this] { refresh(); });
    if (e->type() == QEvent::Wheel && (obj == m_scroll->viewport() || obj == m_pageView)) {
        const int dy = static_cast<QWheelEvent*>(e)->angleDelta().y();
        if (dy != 0)
            scrollStep(dy < 0);
        return true;
    }
    return QDialog::eventFilter(obj, e);
}

void TWPreview::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    if (m_zoomMode != Zoom::Percent)
        refresh();
}

void TWPreview::closeEvent(QCloseEvent* e)
{
    if (m_generating) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

void TWPreview::reject()
{
    // Esc and the window's close button go through here too.
    if (m_generating)
        return;
    QDialog::reject();
}
