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

#include <algorithm>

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

// ---------------------------------------------------------------- placement

namespace {

// A window whose keeper puts it where it was left (or over the main window).
bool keeperPlaces(const QWidget* w)
{
    const auto* state = w->findChild<TWFormState*>(QString(), Qt::FindDirectChildrenOnly);
    return state && state->SaveForm() && state->WRegistry();
}

}  // namespace

QRect KeptInside(const QRect& frame, const QRect& area)
{
    QRect r = frame;
    if (r.width() > area.width())
        r.setWidth(area.width());
    if (r.height() > area.height())
        r.setHeight(area.height());
    r.moveLeft(std::clamp(r.left(), area.left(), area.right() - r.width() + 1));
    r.moveTop(std::clamp(r.top(), area.top(), area.bottom() - r.height() + 1));
    return r;
}

QScreen* ScreenOfPlace(const QRect& frame)
{
    QScreen* best = nullptr;
    qint64 most = 0;
    for (QScreen* s : QGuiApplication::screens()) {
        const QRect part = frame.intersected(s->geometry());
        const qint64 area = qint64(part.width()) * part.height();
        if (!part.isEmpty() && area > most) {
            most = area;
            best = s;
        }
    }
    return best;
}

void PlaceOverMainWindow(QWidget* window)
{
    if (!window)
        return;
    const QWidget* main = MainForm();
    const bool overMain = main && main != window && main->isVisible() && !main->isMinimized();
    // the middle of a rectangle as x + width / 2, so a window centred on the screen starts at
    // screen width / 2 - window width / 2
    auto middle = [](const QRect& r) { return QPoint(r.x() + r.width() / 2, r.y() + r.height() / 2); };
    QScreen* screen = nullptr;
    QPoint centre;
    if (overMain) {
        centre = middle(main->frameGeometry());
        screen = QGuiApplication::screenAt(centre);
    }
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    if (!overMain)
        centre = middle(area);
    QRect frame = window->frameGeometry();
    frame.moveTopLeft(centre - QPoint(frame.width() / 2, frame.height() / 2));
    frame = KeptInside(frame, area);
    // move() places the frame's corner; resize() the client area
    const QSize extra = window->frameGeometry().size() - window->size();
    if (frame.size() != window->frameGeometry().size() && window->minimumSize() != window->maximumSize())
        window->resize(frame.size() - extra);
    window->move(frame.topLeft());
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

void TWForm::showEvent(QShowEvent* e)
{
    if (!m_placed && !e->spontaneous() && isWindow() && !keeperPlaces(this)) {
        m_placed = true;
        PlaceOverMainWindow(this);
    }
    QWidget::showEvent(e);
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
    new TWFormFocusMainForm(this);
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
    new TWFormFocusMainForm(this);
}

void TWDialogBase::setHeading(QWidget* heading) { static_cast<QVBoxLayout*>(layout())->insertWidget(0, heading); }

void TWDialogBase::reject()
{
    GuardedCall([this] { WButtonsDialog1->clickCancel(); });
}

void TWDialogBase::showEvent(QShowEvent* e)
{
    // Over the main window the first time it shows, unless its state keeper places it.
    if (!m_placed && !e->spontaneous() && !keeperPlaces(this)) {
        m_placed = true;
        PlaceOverMainWindow(this);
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

void TfrmDialogoVista_Parent::setTituloVista(const QString& texto) { lbTituloVista->setText(texto); }

TfrmDialogo_Parent::TfrmDialogo_Parent(QWidget* parent) : TWDialogBase(parent)
{
    setObjectName(QStringLiteral("frmDialogo_Parent"));
    SetFormBorderStyle(this, TFormBorderStyle::bsDialog);
    auto* pnTopo = new TGradientPanel(QColor(185, 207, 244), QColor(129, 172, 237), this);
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

void TfrmDialogo_Parent::setTitulo(const QString& texto) { lbTitulo->setText(texto); }
