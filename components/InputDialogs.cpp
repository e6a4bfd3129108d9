#include "InputDialogs.h"

#include "TWButtonsDialog.h"
#include "TWComboBox.h"
#include "WDialogs.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

void frame(QDialog* d, QVBoxLayout*& body, TWButtonsDialog*& bar)
{
    d->setWindowTitle(ApplicationTitle());
    d->resize(396, 209);
    d->setAutoFillBackground(true);
    QPalette pal = d->palette();
    pal.setColor(QPalette::Window, Qt::white);
    d->setPalette(pal);
    auto* lay = new QVBoxLayout(d);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    auto* client = new QWidget(d);
    body = new QVBoxLayout(client);
    body->setContentsMargins(29, 16, 29, 12);
    lay->addWidget(client, 1);
    bar = new TWButtonsDialog(d);
    bar->setColor(QColor(247, 247, 247));
    bar->setButtonsMarginRight(8);
    lay->addWidget(bar);
}

QLabel* messageLabel(QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QStringLiteral("lbMensagem"));
    l->setWordWrap(true);
    l->setTextFormat(Qt::PlainText);
    l->setMinimumSize(337, 41);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

void centre(QWidget* w)
{
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect g = s->availableGeometry();
        w->move(g.x() + (g.width() - w->width()) / 2, g.y() + (g.height() - w->height()) / 2);
    }
}

}  // namespace

TfrmInputBox::TfrmInputBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmInputBox"));
    QVBoxLayout* body;
    frame(this, body, WButtonsDialog1);
    lbMensagem = messageLabel(this);
    body->addWidget(lbMensagem);
    edTexto = new TWEdit(this);
    edTexto->setObjectName(QStringLiteral("edTexto"));
    body->addWidget(edTexto);
    body->addStretch(1);
    connect(edTexto, &TWEdit::OnUserChange, this, &TfrmInputBox::edTextoUserChange);
    // A paste changes the text without a user-change event; the Ok state follows it too.
    connect(edTexto, &QLineEdit::textChanged, this, &TfrmInputBox::edTextoUserChange);
}

void TfrmInputBox::edTextoUserChange() { WButtonsDialog1->setOkEnabled(!(Required && edTexto->text().isEmpty())); }

void TfrmInputBox::reject()
{
    GuardedCall([this] { WButtonsDialog1->clickCancel(); });
}

void TfrmInputBox::showEvent(QShowEvent* e)
{
    if (!e->spontaneous()) {
        centre(this);
        edTextoUserChange();
        edTexto->focusSelectAll();
    }
    QDialog::showEvent(e);
}

TfrmInputComboBox::TfrmInputComboBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmInputComboBox"));
    QVBoxLayout* body;
    frame(this, body, WButtonsDialog1);
    lbTitulo = new QLabel(this);
    lbTitulo->setObjectName(QStringLiteral("lbTitulo"));
    lbTitulo->setTextFormat(Qt::PlainText);
    body->addWidget(lbTitulo);
    lbMensagem = messageLabel(this);
    body->addWidget(lbMensagem);
    edTexto = new TWComboBox(this);
    edTexto->setObjectName(QStringLiteral("edTexto"));
    body->addWidget(edTexto);
    body->addStretch(1);
    connect(edTexto, &QLineEdit::textChanged, this, &TfrmInputComboBox::edTextoChange);
    connect(edTexto, &TWComboBox::OnUserChange, this, &TfrmInputComboBox::edTextoChange);
}

void TfrmInputComboBox::edTextoChange() { WButtonsDialog1->setOkEnabled(!(Required && edTexto->text().isEmpty())); }

void TfrmInputComboBox::reject()
{
    GuardedCall([this] { WButtonsDialog1->clickCancel(); });
}

void TfrmInputComboBox::showEvent(QShowEvent* e)
{
    if (!e->spontaneous()) {
        centre(this);
        edTextoChange();
        edTexto->setFocus();
    }
    QDialog::showEvent(e);
}

QString ShowInputBox(const QString& caption, const QString& message, const QString& defaultText,
                     TWEdit::TChar characters, bool required)
{
    TfrmInputBox d(DonoDasMensagens());
    d.setWindowTitle(caption);
    d.lbMensagem->setText(NormalizeLineBreaks(message));
    d.edTexto->setCharacters(characters);
    d.edTexto->setText(defaultText);
    d.Required = required;
    if (d.exec() != QDialog::Accepted)
        return {};
    return d.edTexto->text().trimmed();
}

QString ShowInputComboBox(const QString& caption, const QString& title, const QString& message,
                          const QStringList& items, const QStringList& itemValues, const QStringList& workItems,
                          const QString& value, bool required, std::function<void(TWComboBox*)> onNewItem)
{
    TfrmInputComboBox d(DonoDasMensagens());
    d.setWindowTitle(caption);
    d.lbTitulo->setText(title);
    d.lbMensagem->setText(NormalizeLineBreaks(message));
    d.edTexto->setItems(items);
    d.edTexto->setItemsValues(itemValues);
    d.edTexto->setItemsWork(workItems);
    d.edTexto->setValue(value);
    d.Required = required;
    if (onNewItem)
        QObject::connect(d.edTexto, &TWComboBox::OnNewItem, &d, [&d, onNewItem] { onNewItem(d.edTexto); });
    if (d.exec() != QDialog::Accepted)
        return {};
    return d.edTexto->value();
}
