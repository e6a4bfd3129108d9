/*
 * Runs a modal progress window for long work done on the UI thread. TWProgress moves the bar of
 * the form held by currentForm() directly, but parks the subtitle and detail values in the form's
 * pending fields, which refresh() shows on each tick of a one-second timer. Stepping and finishing
 * also let events through, which is how the ticks and a press on Cancel get in. The form pointer
 * and the cancelled flag are shared by the whole program, so opening a window closes the one
 * before, and closing a window raises the flag until ShowForm lowers it.
 */
#include "TWProgress.h"

#include "WDialogs.h"
#include "WErrors.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Shared by all TWProgress objects. The QPointer becomes null once Qt deletes the form, so read it
// again after events have run instead of keeping a raw pointer.
QPointer<TfrmProgressoForm>& currentForm()
{
    static QPointer<TfrmProgressoForm> form;
    return form;
}

bool& cancelledFlag()
{
    static bool cancelled = false;
    return cancelled;
}

QLabel* boldLabel(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextFormat(Qt::PlainText);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// Lets events through. Without a visible window, user input stays queued: nothing else may start.
void processPending()
{
    // A run with a total of 0 or 1 has a form that is never shown, so it takes the second branch:
    // timers and repaints go on, while clicks and keys wait in the queue.
    TfrmProgressoForm* f = currentForm();
    if (f && f->isVisible())
        QCoreApplication::processEvents();
    else
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Reads back the "h:nn" made by timeText: "1:05" gives 65. Text without exactly one colon gives 0.
int minutesOf(const QString& hm)
{
    const QStringList parts = hm.split(QLatin1Char(':'));
    if (parts.size() != 2)
        return 0;
    return parts[0].toInt() * 60 + parts[1].toInt();
}

}  // namespace

// ---------------------------------------------------------------- TfrmProgressoForm

TfrmProgressoForm::TfrmProgressoForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmProgressoForm"));
    setAttribute(Qt::WA_DeleteOnClose, true);
    setWindowModality(Qt::ApplicationModal);
    resize(526, 402);

    auto* lay = new QVBoxLayout(this);
    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("pnTopo"));
    top->setAutoFillBackground(true);
    QPalette pal = top->palette();
    pal.setColor(QPalette::Window, Qt::white);
    top->setPalette(pal);
    auto* tl = new QVBoxLayout(top);
    lbTitulo = boldLabel(top, "lbTitulo");
    QFont tf = lbTitulo->font();
    tf.setPointSize(tf.pointSize() + 3);
    lbTitulo->setFont(tf);
    lbTitulo->setWordWrap(true);
    tl->addWidget(lbTitulo);
    lay->addWidget(top);

    lbSubTitulo = boldLabel(this, "lbSubTitulo");
    lbSubTitulo->setTextFormat(Qt::PlainText);
    // An explicit minimum lets the label become narrower than its text, so a long subtitle does
    // not widen the window; refresh() then elides it to the width the label really has.
    lbSubTitulo->setMinimumWidth(1);
    lay->addWidget(lbSubTitulo);

    m_detailsBox = new QWidget(this);
    auto* grid = new QGridLayout(m_detailsBox);
    grid->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 4; ++i) {
        lbTitDetalhe[i] = new QLabel(m_detailsBox);
        lbTitDetalhe[i]->setObjectName(QStringLiteral("lbTitDetalhe%1").arg(i + 1));
        lbTitDetalhe[i]->setTextFormat(Qt::PlainText);
        lbDetalhe[i] = boldLabel(m_detailsBox, QStringLiteral("lbDetalhe%1").arg(i + 1).toLatin1().constData());
        grid->addWidget(lbTitDetalhe[i], i, 0);
        grid->addWidget(lbDetalhe[i], i, 1);
    }
    grid->setColumnStretch(1, 1);
    lay->addWidget(m_detailsBox);

    auto* times = new QGridLayout;
    const char* captions[] = {
        "Tempo Estimado Total:", "Tempo Decorrido:", "Tempo Restante:", "Total de Registros:", "Registros Restantes:"};
    lbTempoTotal = boldLabel(this, "lbTempoTotal");
    lbTempoDecorrido = boldLabel(this, "lbTempoDecorrido");
    lbTempoRestante = boldLabel(this, "lbTempoRestante");
    lbTotalRegistros = boldLabel(this, "lbTotalRegistros");
    lbRegistrosRestantes = boldLabel(this, "lbRegistrosRestantes");
    QLabel* values[] = {lbTempoTotal, lbTempoDecorrido, lbTempoRestante, lbTotalRegistros, lbRegistrosRestantes};
    for (int i = 0; i < 5; ++i) {
        times->addWidget(new QLabel(QString::fromUtf8(captions[i]), this), i, 0);
        times->addWidget(values[i], i, 1);
    }
    times->setColumnStretch(1, 1);
    lay->addLayout(times);

    PB = new QProgressBar(this);
    PB->setObjectName(QStringLiteral("PB"));
    PB->setTextVisible(false);
    lay->addWidget(PB);
    lay->addStretch(1);

    auto* bl = new QHBoxLayout;
    bl->addStretch(1);
    btCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btCancelar->setObjectName(QStringLiteral("btCancelar"));
    // Buttons in a QDialog are auto-default, so without this Enter could press Cancel.
    btCancelar->setAutoDefault(false);
    bl->addWidget(btCancelar);
    lay->addLayout(bl);
    connect(btCancelar, &QPushButton::clicked, this, [this] { close(); });

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] { GuardedCall([this] { Timer1Timer(); }); });
}

void TfrmProgressoForm::layoutDetails()
{
    // Also called when a caption changes on an open form, because the column width depends on the
    // longest of the four.
    int widest = 0;
    for (QLabel* l : lbTitDetalhe)
        widest = std::max(widest, fontMetrics().horizontalAdvance(l->text()));
    auto* grid = static_cast<QGridLayout*>(m_detailsBox->layout());
    grid->setColumnMinimumWidth(0, widest + 50);
}

void TfrmProgressoForm::Timer1Timer() { refresh(started.elapsed()); }

// Works out the times from the bar: the estimate is linear, so 10000 ms at position 25 of 100
// gives 10000 * 100 / 25 = 40000 ms.
void TfrmProgressoForm::refresh(qint64 elapsed)
{
    // An empty pending text means "nothing new": the label keeps what it shows. The same holds for
    // the details below, so they cannot be blanked this way.
    if (!pendingSubTitle.isEmpty())
        lbSubTitulo->setText(
            fontMetrics().elidedText(pendingSubTitle, Qt::ElideMiddle, std::max(50, lbSubTitulo->width())));
    for (int i = 0; i < 4; ++i)
        if (!pendingDetail[i].isEmpty())
            lbDetalhe[i]->setText(pendingDetail[i]);
    // At position 0 there is nothing to divide by, and the estimate keeps its last value.
    if (PB->value() > 0)
        estimateMs = elapsed * PB->maximum() / PB->value();
    // Runs estimated at three seconds or less leave the three time labels as they are.
    if (estimateMs != 0 && estimateMs > 3000) {
        lbTempoTotal->setText(TWProgress::timeText(estimateMs));
        lbTempoDecorrido->setText(TWProgress::timeText(elapsed));
        // Subtracts the minutes as shown, so the three labels add up. With a total of 300000 ms
        // (0:05) and 119999 ms elapsed (0:01), this shows 0:04, where the milliseconds would give
        // 0:03.
        const int left = std::max(0, minutesOf(lbTempoTotal->text()) - minutesOf(lbTempoDecorrido->text()));
        lbTempoRestante->setText(TWProgress::timeText(qint64(left) * 60000));
    }
    lbRegistrosRestantes->setText(QString::number(PB->maximum() - PB->value()));
    if (PB->maximum() > 0)
        if (QWidget* main = MainForm())
            main->setWindowTitle(appTitle + QStringLiteral(" - ") +
                                 TWProgress::percentText(PB->value(), PB->maximum()));
}

// Both done() and closeEvent() come here, and QDialog's own close event ends in done() as well;
// m_closed makes the work happen once.
void TfrmProgressoForm::closing()
{
    if (m_closed)
        return;
    m_closed = true;
    Timer1->stop();
    if (QWidget* main = MainForm())
        main->setWindowTitle(appTitle);
    cancelledFlag() = true;
    // Dropped at once, because the deletion comes later: a Step in between must find no form.
    if (currentForm() == this)
        currentForm() = nullptr;
    deleteLater();  // also when it was never shown
}

void TfrmProgressoForm::done(int r)
{
    closing();
    QDialog::done(r);
}

void TfrmProgressoForm::closeEvent(QCloseEvent* e)
{
    closing();
    QDialog::closeEvent(e);
}

// ---------------------------------------------------------------- TWProgress

TWProgress::TWProgress(QObject* parent) : QObject(parent) {}

// Closes whichever window is current, as the form belongs to the program and not to one
// TWProgress.
TWProgress::~TWProgress() { Finish(); }

// Kept twice: m_subTitle serves a form opened later, the pending copy one that is already open.
void TWProgress::setSubTitle(const QString& text)
{
    m_subTitle = text;
    if (TfrmProgressoForm* f = currentForm())
        f->pendingSubTitle = text;
}

QString TWProgress::CaptionTitleDetail(int i) const { return (i >= 1 && i <= 4) ? m_captions[i - 1] : QString(); }

void TWProgress::setCaptionTitleDetail(int i, const QString& caption)
{
    if (i < 1 || i > 4)
        return;
    m_captions[i - 1] = caption;
    if (TfrmProgressoForm* f = currentForm()) {
        // Unlike the values, captions are shown at once, since the column must be measured again
        // with them.
        f->lbTitDetalhe[i - 1]->setText(caption);
        f->layoutDetails();
    }
}

void TWProgress::setDetail(int i, const QString& value)
{
    if (i < 1 || i > 4)
        return;
    if (TfrmProgressoForm* f = currentForm())
        f->pendingDetail[i - 1] = value;
}

// Stores subtitle and captions first because ShowForm reads them. Missing captions become empty
// and those after the fourth are ignored.
void TWProgress::Start(const QString& title, int total, const QStringList& detailCaptions, const QString& subTitle)
{
    setSubTitle(subTitle);
    for (int i = 0; i < 4; ++i)
        m_captions[i] = i < detailCaptions.size() ? detailCaptions[i] : QString();
    ShowForm(title, total);
}

void TWProgress::ShowForm(const QString& title, int total)
{
    // Must come before appTitle is read below: closing the old form puts the main window's plain
    // title back, which would otherwise be saved with a percentage in it.
    if (TfrmProgressoForm* old = currentForm())
        old->done(QDialog::Rejected);
    auto* f = new TfrmProgressoForm(MainForm());
    currentForm() = f;
    f->lbTitulo->setText(title);
    f->pendingSubTitle = m_subTitle;
    for (int i = 0; i < 4; ++i)
        f->lbTitDetalhe[i]->setText(m_captions[i]);
    f->layoutDetails();
    f->appTitle = MainForm() ? MainForm()->windowTitle() : QString();
    f->setWindowTitle(f->appTitle.isEmpty() ? ApplicationTitle() : f->appTitle);
    if (total > 1) {
        if (QWidget* main = MainForm(); main && main->isVisible())
            f->move(main->frameGeometry().center() - QPoint(f->width() / 2, f->height() / 2));
        f->show();
    }
    // Lowered after the old form has closed, which raised it, and before events run, so that an
    // early Cancel is kept.
    cancelledFlag() = false;
    f->PB->setRange(0, std::max(0, total));
    f->PB->setValue(0);
    f->lbTotalRegistros->setText(QString::number(total));
    f->started.start();
    processPending();
    // The events just handled may have closed the form, so f is compared before it is used.
    if (currentForm() == f)
        f->Timer1->start();
}

void TWProgress::Step()
{
    if (TfrmProgressoForm* f = currentForm())
        f->PB->setValue(std::min(f->PB->maximum(), f->PB->value() + 1));
    processPending();
}

void TWProgress::StepDetails(const QStringList& values)
{
    TfrmProgressoForm* f = currentForm();
    // After Cancel there is no form: nothing is counted, but events still flow.
    if (!f) {
        processPending();
        return;
    }
    f->PB->setValue(std::min(f->PB->maximum(), f->PB->value() + 1));
    if (values.size() > 4)
        throw WError(QStringLiteral("Apenas 4 campos de detalhe permitidos"));
    // With fewer than four values, the remaining lines keep their pending text.
    for (int i = 0; i < values.size(); ++i)
        f->pendingDetail[i] = values[i];
    processPending();
}

void TWProgress::Finish()
{
    if (TfrmProgressoForm* f = currentForm())
        f->done(QDialog::Rejected);
    processPending();
}

bool TWProgress::Cancelled() { return cancelledFlag(); }

TfrmProgressoForm* TWProgress::form() { return currentForm(); }

// The returned function captures nothing, so it may outlive this object.
std::function<bool()> TWProgress::cancelHook() const
{
    return [] {
        processPending();
        return cancelledFlag();
    };
}

// 1 of 3 gives "33,33%"; a maximum of 0 or less gives an empty text.
QString TWProgress::percentText(int position, int maximum)
{
    if (maximum <= 0)
        return {};
    const double pct = double(position) / double(maximum) * 100.0;
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(pct, 'f', 2) + QLatin1Char('%');
}

// Seconds are cut off: 5400000 ms is 90 minutes, "1:30". 90000000 ms is 25 hours and wraps to
// "1:00".
QString TWProgress::timeText(qint64 ms)
{
    const qint64 minutes = ms / 60000;
    const qint64 hours = (minutes / 60) % 24;
    return QStringLiteral("%1:%2").arg(hours).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}
