#include "TWButtonsDialog.h"

#include "WDialogs.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>

TWButtonsDialog::TWButtonsDialog(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("WButtonsDialog1"));
    setFixedHeight(39);
    setAutoFillBackground(false);
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(0, 8, m_marginRight, 8);
    m_layout->setSpacing(3);
    m_layout->addStretch(1);

    m_ok = new QPushButton(QStringLiteral("Ok"), this);
    m_ok->setObjectName(QStringLiteral("btOk"));
    m_ok->setFixedWidth(42);
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    m_cancel->setObjectName(QStringLiteral("btCancel"));
    m_cancel->setFixedWidth(58);
    m_cancel->setAutoDefault(false);
    m_layout->addWidget(m_ok);
    m_layout->addWidget(m_cancel);

    connect(m_ok, &QPushButton::clicked, this, [this] { GuardedCall([this] { clickOk(); }); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { GuardedCall([this] { clickCancel(); }); });
}

bool TWButtonsDialog::OkVisible() const { return !m_ok->isHidden(); }
void TWButtonsDialog::setOkVisible(bool v) { m_ok->setVisible(v); }
bool TWButtonsDialog::OkEnabled() const { return m_ok->isEnabled(); }
void TWButtonsDialog::setOkEnabled(bool v) { m_ok->setEnabled(v); }
QString TWButtonsDialog::CaptionOk() const { return m_ok->text(); }
QString TWButtonsDialog::CaptionCancel() const { return m_cancel->text(); }

void TWButtonsDialog::setColorLine(const QColor& c)
{
    m_colorLine = c;
    update();
}

void TWButtonsDialog::setColor(const QColor& c)
{
    m_color = c;
    update();
}

int TWButtonsDialog::buttonWidthFor(const QString& caption) const
{
    const QWidget* w = window();
    return w->fontMetrics().horizontalAdvance(caption + QStringLiteral("XXXX"));
}

void TWButtonsDialog::setCaptionOk(const QString& caption)
{
    m_ok->setText(caption);
    m_ok->setFixedWidth(buttonWidthFor(caption));
}

void TWButtonsDialog::setCaptionCancel(const QString& caption)
{
    m_cancel->setText(caption);
    m_cancel->setFixedWidth(buttonWidthFor(caption));
}

void TWButtonsDialog::setButtonsMarginRight(int margin)
{
    m_marginRight = margin;
    QMargins m = m_layout->contentsMargins();
    m.setRight(margin);
    m_layout->setContentsMargins(m);
}

QPushButton* TWButtonsDialog::addButton(const QString& caption, const QString& objectName)
{
    auto* b = new QPushButton(caption, this);
    if (!objectName.isEmpty())
        b->setObjectName(objectName);
    b->setAutoDefault(false);
    b->setFixedWidth(buttonWidthFor(caption));
    // Left end: 15 pixels before the first extra button, 3 between the others.
    if (m_extraCount == 0)
        m_layout->insertSpacing(0, 15);
    m_layout->insertWidget(1 + m_extraCount, b);
    ++m_extraCount;
    return b;
}

void TWButtonsDialog::endWindow(QWidget* window, bool accepted)
{
    if (!window)
        return;
    if (auto* d = qobject_cast<QDialog*>(window)) {
        const bool modal = d->isModal() || d->windowModality() != Qt::NonModal;
        if (!modal && d->property("freeOnClose").toBool())
            d->setAttribute(Qt::WA_DeleteOnClose, true);
        d->done(accepted ? QDialog::Accepted : QDialog::Rejected);
        return;
    }
    window->close();
}

void TWButtonsDialog::clickOk()
{
    if (!m_ok->isEnabled() || m_ok->isHidden())
        return;
    bool validate = true;
    if (OnOk)
        OnOk(validate);
    if (!validate)
        return;
    emit okDone();
    if (m_autoClose)
        endWindow(window(), true);
}

void TWButtonsDialog::clickCancel()
{
    if (OnCancel)
        OnCancel();
    endWindow(window(), false);
}

void TWButtonsDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), m_color);
    p.setPen(m_colorLine);
    p.drawLine(0, 0, width() - 1, 0);
}
