/*
 * Steps a QStackedWidget through its pages from a bar of four buttons. Next asks OnValidatePage,
 * has SetPage switch the page and set the button states, and then notes the page it left in
 * m_history, from which Previous takes its targets. Finish can run Next repeatedly before it calls
 * OnFinished and ends the window. Without a notebook these steps do nothing. The clicks go through
 * GuardedCall, while a direct caller receives the handlers' exceptions itself.
 */
#include "TWWizard.h"

#include "TWButtonsDialog.h"
#include "WDialogs.h"

#include <QDialog>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>

namespace {
const QString kAvancar = QStringLiteral("Avançar >");
const QString kConcluir = QStringLiteral("Concluir");
constexpr int kMarginLeft = 40, kMarginRight = 9;
}  // namespace

TWWizard::TWWizard(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("WWizard1"));
    setMinimumHeight(45);
    m_prev = new QPushButton(QStringLiteral("< Recuar"), this);
    m_prev->setObjectName(QStringLiteral("btRecuar"));
    m_prev->setEnabled(false);
    m_next = new QPushButton(kAvancar, this);
    m_next->setObjectName(QStringLiteral("btAvancar"));
    m_next->setDefault(true);
    m_finish = new QPushButton(kConcluir, this);
    m_finish->setObjectName(QStringLiteral("btConcluir"));
    m_cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    m_cancel->setObjectName(QStringLiteral("btCancelar"));
    // Push buttons in a QDialog are auto-default, so a focused one would take over the Enter key;
    // switched off here, Enter stays with m_next.
    for (QPushButton* b : {m_prev, m_finish, m_cancel})
        b->setAutoDefault(false);
    for (QPushButton* b : {m_prev, m_next, m_finish, m_cancel})
        captionWidth(b);
    connect(m_prev, &QPushButton::clicked, this, [this] { GuardedCall([this] { Previous(); }); });
    connect(m_next, &QPushButton::clicked, this, [this] { GuardedCall([this] { Next(); }); });
    connect(m_finish, &QPushButton::clicked, this, [this] { GuardedCall([this] { Finish(); }); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { GuardedCall([this] { Cancel(); }); });
}

void TWWizard::setNotebook(QStackedWidget* notebook) { m_notebook = notebook; }

int TWWizard::Page() const { return m_notebook ? m_notebook->currentIndex() : -1; }

bool TWWizard::NextEnabled() const { return m_next->isEnabled(); }
void TWWizard::setNextEnabled(bool v) { m_next->setEnabled(v); }
bool TWWizard::PreviousEnabled() const { return m_prev->isEnabled(); }
void TWWizard::setPreviousEnabled(bool v) { m_prev->setEnabled(v); }
bool TWWizard::FinishEnabled() const { return m_finish->isEnabled(); }
void TWWizard::setFinishEnabled(bool v) { m_finish->setEnabled(v); }

QString TWWizard::CaptionAvancar() const { return m_next->text(); }
QString TWWizard::CaptionFinish() const { return m_finish->text(); }
QString TWWizard::CaptionCancel() const { return m_cancel->text(); }

// Sizes the button to its caption plus 24 pixels. layoutButtons reads this width, so the caption
// setters call this first.
void TWWizard::captionWidth(QPushButton* b) { b->resize(b->fontMetrics().horizontalAdvance(b->text()) + 24, 25); }

void TWWizard::setCaptionAvancar(const QString& caption)
{
    m_next->setText(caption.isEmpty() ? kAvancar : caption);
    captionWidth(m_next);
    layoutButtons();
}

void TWWizard::setCaptionFinish(const QString& caption)
{
    m_finish->setText(caption.isEmpty() ? kConcluir : caption);
    captionWidth(m_finish);
    layoutButtons();
}

void TWWizard::setCaptionCancel(const QString& caption)
{
    m_cancel->setText(caption);
    captionWidth(m_cancel);
    layoutButtons();
}

void TWWizard::SetPage(int page)
{
    if (!m_notebook)
        return;
    m_notebook->setCurrentIndex(page);
    // Goes by the page number alone; Next and Previous adjust the state afterwards from m_history.
    m_prev->setEnabled(page > 0);
    // With Pages "0", "2", "5", page 2 has index 1, below 2, and keeps the button enabled, while
    // page 5 disables it. A page outside the list has index -1 and keeps it enabled, as Next then
    // leads to the first entry.
    if (!m_pages.isEmpty())
        m_next->setEnabled(m_pages.indexOf(QString::number(page)) < m_pages.size() - 1);
    else
        m_next->setEnabled(page < m_notebook->count() - 1);
    if (OnPageChanged)
        OnPageChanged(page);
}

void TWWizard::GotoPage(int page)
{
    if (!m_notebook)
        return;
    const int current = Page();
    // Skipping pages already noted keeps repeated jumps between the same pages from lengthening
    // the way back.
    if (current >= 0 && !m_history.contains(current))
        m_history.append(current);
    SetPage(page);
}

void TWWizard::Next()
{
    if (!m_notebook)
        return;
    const int current = Page();
    int cur = current;
    int next = current;
    if (m_pages.isEmpty()) {
        if (current < m_notebook->count() - 1)
            next = current + 1;
    } else {
        const int at = m_pages.indexOf(QString::number(current));
        if (at < 0)
            next = m_pages.first().toInt();
        else if (at < m_pages.size() - 1)
            next = m_pages[at + 1].toInt();
    }
    // Both arguments are references: the handler can redirect the step by changing next, or hold
    // the page by setting it to the current one. If it throws, neither the page nor the history
    // has changed yet.
    if (OnValidatePage)
        OnValidatePage(cur, next);
    SetPage(next);
    m_finish->setEnabled(Page() == m_notebook->count() - 1);
    // A held page leaves no entry, otherwise Previous would lead to the page already shown. Going
    // from 0 to 2 to 5 leaves 0, 2 in the history, so Previous shows 2 and then 0.
    if (Page() != current && current != -1)
        m_history.append(current);
    m_prev->setEnabled(!m_history.isEmpty());
}

void TWWizard::Previous()
{
    if (!m_notebook || m_history.isEmpty())
        return;
    SetPage(m_history.takeLast());
    // SetPage enables the button for a page above 0, which is wrong once no way back is left.
    if (m_history.isEmpty())
        m_prev->setEnabled(false);
}

void TWWizard::Finish()
{
    if (!m_notebook)
        return;
    // The walk ends when SetPage disables m_next on the last page. An exception from validation
    // leaves Finish here, before OnFinished and with the window still open.
    if (m_gotoEndOnFinish) {
        // Every remaining page is validated in order; a page that holds still ends the walk.
        while (m_next->isEnabled()) {
            const int before = Page();
            Next();
            if (Page() == before)
                break;
        }
    }
    QWidget* w = window();
    auto* d = qobject_cast<QDialog*>(w);
    // Determined before OnFinished runs, so the handler can already read FormIsModal.
    m_formIsModal = d && (d->isModal() || d->windowModality() != Qt::NonModal);
    if (OnFinished)
        OnFinished();
    TWButtonsDialog::endWindow(w, true);
}

void TWWizard::Cancel()
{
    if (!m_notebook)
        return;
    // Runs before endWindow, so a handler that throws keeps the window open; the same holds for
    // OnFinished.
    if (OnCancel)
        OnCancel();
    TWButtonsDialog::endWindow(window(), false);
}

void TWWizard::layoutButtons()
{
    const int top = height() / 2 - 12;
    int right = width() - 10;
    // Places the buttons from right to left, with right as the next free edge. In a bar 500 wide,
    // an 80 pixel m_cancel starts at 410, and m_finish then ends at 395.
    auto place = [&](QPushButton* b, int gapAfter) {
        b->setGeometry(right - b->width(), top, b->width(), 25);
        right -= b->width() + gapAfter;
    };
    place(m_cancel, 15);
    place(m_finish, 10);
    place(m_next, 5);
    place(m_prev, 0);
}

void TWWizard::resizeEvent(QResizeEvent*) { layoutButtons(); }

void TWWizard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(245, 245, 245));
    p.setPen(QColor(192, 192, 192));
    p.drawLine(kMarginLeft, 0, width() - kMarginRight, 0);
}
