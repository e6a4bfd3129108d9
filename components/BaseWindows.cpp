#include "BaseWindows.h"

#include "TWButtonsDialog.h"
#include "TWFormState.h"
#include "WDialogs.h"

#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QShowEvent>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

QFrame* lineOf(QWidget* parent, const QColor& color)
{
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, color);
    line->setPalette(pal);
    return line;
}

void setBackground(QWidget* w, const QColor& color)
{
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, color);
    w->setPalette(pal);
}

// Paints a vertical gradient behind its children.
class TGradientPanel : public QWidget {
public:
    TGradientPanel(const QColor& top, const QColor& bottom, QWidget* parent)
        : QWidget(parent), m_top(top), m_bottom(bottom)
    {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, m_top);
        g.setColorAt(1, m_bottom);
        p.fillRect(rect(), g);
    }

private:
    QColor m_top, m_bottom;
};

}  // namespace

// ---------------------------------------------------------------- TWFormFocusMainForm

TWFormFocusMainForm::TWFormFocusMainForm(QWidget* window) : QObject(window), m_window(window)
{
    setObjectName(QStringLiteral("WFormFocusMainForm1"));
    window->installEventFilter(this);
}

bool TWFormFocusMainForm::eventFilter(QObject* watched, QEvent* event)
{
    // The window is already hidden when it closes; it is left out of the count either way.
    if (watched == m_window && event->type() == QEvent::Hide && !event->spontaneous())
        FocusMainFormIfLast(m_window);
    return false;
}

// ---------------------------------------------------------------- TWGradientLabel

TWGradientLabel::TWGradientLabel(QWidget* parent) : QLabel(parent)
{
    setWordWrap(true);
    setTextFormat(Qt::PlainText);  // titles carry names
    setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    setMargin(6);
}

void TWGradientLabel::setColors(const QColor& top, const QColor& bottom, const QColor& border)
{
    m_top = top;
    m_bottom = bottom;
    m_border = border;
    update();
}

void TWGradientLabel::paintEvent(QPaintEvent* e)
{
    {
        QPainter p(this);
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, m_top);
        g.setColorAt(1, m_bottom);
        p.fillRect(rect(), g);
        p.setPen(m_border);
        p.drawRect(0, 0, width() - 1, height() - 1);
    }
    QLabel::paintEvent(e);
}

// ---------------------------------------------------------------- border style

void SetFormBorderStyle(QWidget* window, TFormBorderStyle style)
{
    window->setProperty("formBorderStyle", static_cast<int>(style));
}

bool IsSizeableForm(const QWidget* window)
{
    const QVariant v = window->property("formBorderStyle");
    if (v.isValid()) {
        const auto style = static_cast<TFormBorderStyle>(v.toInt());
        if (style != TFormBorderStyle::bsSizeable && style != TFormBorderStyle::bsSizeToolWin)
            return false;
    }
    return window->minimumSize() != window->maximumSize();
}

// ---------------------------------------------------------------- TWForm

TWForm::TWForm(QWidget* parent) : QWidget(parent, Qt::Window)
{
    resize(472, 245);
    setBackground(this, Qt::white);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("clientArea"));
    lay->addWidget(m_client);
    new TWFormFocusMainForm(this);
}

// ---------------------------------------------------------------- TfrmTemplateJanelas

TfrmTemplateJanelas::TfrmTemplateJanelas(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmTemplateJanelas"));
    setAttribute(Qt::WA_DeleteOnClose, true);  // list windows always free themselves
    resize(742, 525);
    SetFormBorderStyle(this, TFormBorderStyle::bsSizeable);
    setBackground(this, QColor(177, 201, 245));

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(lineOf(this, QColor(140, 175, 240)));
    lbTitulo = new TWGradientLabel(this);
    lbTitulo->setObjectName(QStringLiteral("lbTitulo"));
    lbTitulo->setFixedHeight(60);
    QFont f = lbTitulo->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 4);
    lbTitulo->setFont(f);
    lay->addWidget(lbTitulo);
    lay->addWidget(lineOf(this, QColor(140, 175, 240)));
    dxBarManager1Bar1 = new QToolBar(this);
    dxBarManager1Bar1->setObjectName(QStringLiteral("dxBarManager1Bar1"));
    dxBarManager1Bar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    dxBarManager1Bar1->setMovable(false);
    SetReadableDisabledText(dxBarManager1Bar1);
    lay->addWidget(dxBarManager1Bar1);
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    lay->addWidget(Panel1, 1);

    WFormState1 = new TWFormState(this);
    WFormState1->setSaveForm(true);
    WFormFocusMainForm1 = new TWFormFocusMainForm(this);
}

void TfrmTemplateJanelas::keyPressEvent(QKeyEvent* e)
{
    // Escape that no control used closes the window: these windows have no "Fechar" button.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        e->accept();
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

void SetReadableDisabledText(QWidget* bar)
{
    // The default grey of a command not available now is hard to read on the windows' blue.
    QPalette pal = bar->palette();
    for (QPalette::ColorRole role : {QPalette::ButtonText, QPalette::WindowText, QPalette::Text})
        pal.setColor(QPalette::Disabled, role, QColor(96, 110, 145));
    bar->setPalette(pal);
}

// ---------------------------------------------------------------- dialog bases

TWDialogBase::TWDialogBase(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    resize(505, 323);
    setBackground(this, Qt::white);
    setSizeGripEnabled(false);
    setProperty("freeOnClose", true);
    SetFormBorderStyle(this, TFormBorderStyle::bsSingle);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("clientArea"));
    lay->addWidget(m_client, 1);
    WButtonsDialog1 = new TWButtonsDialog(this);
    WButtonsDialog1->setColor(QColor(231, 231, 231));
    WButtonsDialog1->setButtonsMarginRight(10);
    lay->addWidget(WButtonsDialog1);
    WFormFocusMainForm1 = new TWFormFocusMainForm(this);
}

void TWDialogBase::setHeading(QWidget* heading) { static_cast<QVBoxLayout*>(layout())->insertWidget(0, heading); }

void TWDialogBase::reject()
{
    GuardedCall([this] { WButtonsDialog1->clickCancel(); });
}

void TWDialogBase::showEvent(QShowEvent* e)
{
    // Centred on the desktop the first time it shows, unless its state keeper places it.
    const auto* state = findChild<TWFormState*>(QString(), Qt::FindDirectChildrenOnly);
    const bool keeperPlaces = state && state->SaveForm() && state->WRegistry();
    if (!m_placed && !e->spontaneous() && !keeperPlaces) {
        m_placed = true;
        if (QScreen* s = QGuiApplication::primaryScreen()) {
            const QRect g = s->availableGeometry();
            move(g.x() + (g.width() - width()) / 2, g.y() + (g.height() - height()) / 2);
        }
    }
    QDialog::showEvent(e);
}

TfrmDialogoVista_Parent::TfrmDialogoVista_Parent(QWidget* parent) : TWDialogBase(parent)
{
    setObjectName(QStringLiteral("frmDialogoVista_Parent"));
    auto* heading = new QWidget(this);
    heading->setObjectName(QStringLiteral("pnTituloVista"));
    heading->setFixedHeight(77);
    setBackground(heading, Qt::white);
    auto* hl = new QVBoxLayout(heading);
    hl->setContentsMargins(12, 8, 12, 6);
    lbTituloVista = new QLabel(heading);
    lbTituloVista->setObjectName(QStringLiteral("lbTituloVista"));
    lbTituloVista->setWordWrap(true);
    lbTituloVista->setTextFormat(Qt::PlainText);
    lbTituloVista->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    QPalette pal = lbTituloVista->palette();
    pal.setColor(QPalette::WindowText, QColor(0, 0, 128));
    lbTituloVista->setPalette(pal);
    QFont f = lbTituloVista->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 3);
    lbTituloVista->setFont(f);
    hl->addWidget(lbTituloVista);
    setHeading(heading);
}

TfrmDialogo_Parent::TfrmDialogo_Parent(QWidget* parent) : TWDialogBase(parent)
{
    setObjectName(QStringLiteral("frmDialogo_Parent"));
    SetFormBorderStyle(this, TFormBorderStyle::bsDialog);
    pnTopo = new TGradientPanel(QColor(185, 207, 244), QColor(129, 172, 237), this);
    pnTopo->setObjectName(QStringLiteral("pnTopo"));
    pnTopo->setFixedHeight(80);
    auto* hl = new QVBoxLayout(pnTopo);
    hl->setContentsMargins(12, 8, 12, 8);
    lbTitulo = new QLabel(pnTopo);
    lbTitulo->setObjectName(QStringLiteral("lbTitulo"));
    lbTitulo->setWordWrap(true);
    lbTitulo->setTextFormat(Qt::PlainText);
    lbTitulo->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    QPalette pal = lbTitulo->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    lbTitulo->setPalette(pal);
    QFont f = lbTitulo->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 3);
    lbTitulo->setFont(f);
    hl->addWidget(lbTitulo);
    setHeading(pnTopo);
}
