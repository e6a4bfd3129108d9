/*
 * Runs the update check and, when it finds entries, offers them in a modal window. VerifyUpgrade
 * fills a check object on its own stack, runs it and lends it to the window, which lists its
 * entries and starts the updater through it. What counts for the caller is the window's started
 * flag, not the dialog result, so a refusal, a failed start and a check with nothing to offer all
 * come back as false.
 */
#include "TfrmVerifyUpgrade.h"
#include "ui_TfrmVerifyUpgrade.h"

#include "SqlScripts.h"
#include "TWRegistry.h"
#include "WDialogs.h"
#include "WVerifyUpgrade.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

// One entry a row: the file name in bold, below it the date and the description.
class EntryDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        // The fixed 45 pixels match the offsets in paint: the name in the top 20, the date and
        // description below, and the dotted separator on the last pixel row.
        return {option.rect.width(), 45};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QString entry = index.data().toString();
        const QRect r = option.rect;
        p->save();
        // Filling the whole row white means a selected entry looks like the others.
        p->fillRect(r, Qt::white);
        p->setPen(Qt::black);
        QFont bold = option.font;
        bold.setBold(true);
        const int ascent = QFontMetrics(option.font).ascent();
        p->setFont(bold);
        // drawText with a point takes the baseline, so the ascent is added to place the top of the
        // text one pixel below the row's edge.
        p->drawText(r.left() + 3, r.top() + 1 + QFontMetrics(bold).ascent(), TWVerifyAppUpgrade::EntryField(entry, 1));
        p->setFont(option.font);
        const QString date = TWVerifyAppUpgrade::EntryField(entry, 2);
        p->drawText(r.left() + 3, r.top() + 20 + ascent, date);
        // The description starts at 110 unless the date is wider in this font.
        const int left = std::max(110, 3 + QFontMetrics(option.font).horizontalAdvance(date) + 8);
        // A date 90 pixels wide gives 3 + 90 + 8 = 101, so the description stays at 110; one 120
        // wide pushes it to 131. In a row 380 wide the first case leaves 380 - 110 - 3 = 267
        // pixels, and longer text is cut with an ellipsis.
        const QRect description(r.left() + left, r.top() + 20, r.width() - left - 3, r.height() - 21);
        p->drawText(description, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                    QFontMetrics(option.font)
                        .elidedText(TWVerifyAppUpgrade::EntryField(entry, 3), Qt::ElideRight, description.width()));
        p->setPen(QPen(QColor(229, 229, 229), 1, Qt::DotLine));
        p->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        p->restore();
    }
};

}  // namespace

TfrmVerifyUpgrade::TfrmVerifyUpgrade(const TWVerifyAppUpgrade& check, TUpdateStarter starter, QWidget* parent)
    : QDialog(parent), m_check(check), m_starter(std::move(starter))
{
    ui.setupUi(this);
    setObjectName(QStringLiteral("frmVerifyUpgrade"));
    setWindowTitle(QStringLiteral("Atualização"));
    // CustomizeWindowHint drops the default title bar buttons, so only the title, system menu and
    // close button named here remain.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(392, 502);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    QPalette grey = ui.pnOpcoes->palette();
    grey.setColor(QPalette::Window, QColor(234, 234, 234));
    ui.pnOpcoes->setPalette(grey);
    for (QLabel* l : {ui.lbTitulo, ui.lbOpcoes}) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    for (TLinkLabel* l : {ui.btAtualizarDepois, ui.btDesabilitarPermanente}) {
        l->setNormalColor(QColor(0, 70, 160));
        l->setHoverColor(QColor(0, 40, 110));
    }
    // The view does not take ownership of a delegate; passing the list as its parent is what
    // deletes it.
    ui.SG->setItemDelegate(new EntryDelegate(ui.SG));
    ui.SG->setFrameShape(QFrame::NoFrame);
    ui.SG->setStyleSheet(QStringLiteral(
        "QListWidget { border-top: 1px solid rgb(229,229,229); border-bottom: 1px solid rgb(229,229,229); }"));
    ui.SG->addItems(m_check.Entries());

    connect(ui.btAtualizar, &QPushButton::clicked, this, &TfrmVerifyUpgrade::StartUpdate);
    connect(ui.btAtualizarDepois, &TLinkLabel::clicked, this, &QDialog::reject);
    connect(ui.btDesabilitarPermanente, &TLinkLabel::clicked, this, &TfrmVerifyUpgrade::DisableAutoCheck);

    // This comes after setFixedSize because rect() must already have the final size for the window
    // to be centred.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfrmVerifyUpgrade::StartUpdate()
{
    QString error;
    // A starter given by the caller replaces the check's own StartUpdate entirely, and both report
    // failure through error.
    const bool started = m_starter ? m_starter(m_check, &error) : m_check.StartUpdate(&error);
    if (!started) {
        // The program goes on starting; the download list (if written) waits for the next check.
        ShowError(error, false);
        reject();
        return;
    }
    // Set only after a successful start, since VerifyUpgrade reads this flag through UpdateStarted
    // and ignores what exec returned.
    m_started = true;
    accept();
}

void TfrmVerifyUpgrade::DisableAutoCheck()
{
    // Closes as a rejection, so start-up goes on just as with the "later" link.
    m_check.DisableAutoCheck();
    reject();
}

bool VerifyUpgrade(const TWRegistry& registry, const QString& filesList, const QString& appName,
                   const QString& addressSuporte, const QString& appExecutavel, const TUpdateStarter& starter,
                   const QString& programFolder, bool report)
{
    // The window keeps only a reference to this object, so it must outlive w; both are locals here
    // and w is destroyed first.
    TWVerifyAppUpgrade check;
    check.ReadSettings(registry);
    check.WRegistry = &registry;
    check.FilesList = filesList;
    check.AppName = appName;
    check.AddressSuporte = addressSuporte;
    check.AppExecutavel = appExecutavel;
    check.ProgramFolder = programFolder;
    // The lambda limits the life of the busy cursor object to the check itself, so it is gone
    // before a message or the window opens.
    const TWVerifyAppUpgrade::Result result = [&check] {
        TBusyCursor busy;
        return check.CheckForUpdates();
    }();
    if (result == TWVerifyAppUpgrade::Result::NotFetched) {
        if (report)
            ShowError(QStringLiteral("Não foi possível verificar as atualizações: %1.").arg(check.LastError()), false);
        return false;
    }
    if (result == TWVerifyAppUpgrade::Result::NothingNew) {
        if (report)
            ShowMessageFocus(QStringLiteral("Nenhuma atualização disponível: o programa está atualizado."));
        return false;
    }
    // Reached only when the result is neither NotFetched nor NothingNew.
    TfrmVerifyUpgrade w(check, starter);
    w.exec();
    return w.UpdateStarted();
}

bool VerificarAtualizacoesPrograma(const TWRegistry& registry, bool report)
{
    // The empty starter selects the check's own StartUpdate.
    return VerifyUpgrade(registry, QStringLiteral("arquivos.txt"), QStringLiteral("Horvane4"),
                         QStringLiteral("relayqk594vn"), QStringLiteral("tavrino4"), {}, {}, report);
}
