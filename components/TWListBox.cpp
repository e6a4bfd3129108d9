#include "TWListBox.h"

#include "TWControlUtils.h"

#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// Items painted flat: the selection colour behind a selected item, the text 2 pixels in, no focus frame.
class FlatItemDelegate : public QStyledItemDelegate {
public:
    FlatItemDelegate(TWListBox* list) : QStyledItemDelegate(list), m_list(list) {}
    void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const override
    {
        const bool selected = opt.state & QStyle::State_Selected;
        if (const TDrawItemEvent& draw = m_list->onDrawItem()) {
            draw(p, opt.rect, index.row(), selected);
            return;
        }
        const QColor back =
            (selected && m_list->drawSelection()) ? m_list->colorSelection() : m_list->palette().color(QPalette::Base);
        p->fillRect(opt.rect, back);
        p->setPen(m_list->palette().color(QPalette::Text));
        p->setFont(m_list->font());
        p->drawText(opt.rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                    index.data(Qt::DisplayRole).toString());
    }
    QSize sizeHint(const QStyleOptionViewItem& opt, const QModelIndex& index) const override
    {
        return {QStyledItemDelegate::sizeHint(opt, index).width(), m_list->itemHeight()};
    }

private:
    TWListBox* m_list;
};

}  // namespace

TWListBox::TWListBox(QWidget* parent) : QListWidget(parent), m_colorSelection(ColorFromBgr(16043961))
{
    setItemDelegate(new FlatItemDelegate(this));
    setUniformItemSizes(true);
}

QStringList TWListBox::items() const
{
    QStringList out;
    for (int i = 0; i < count(); ++i)
        out << item(i)->text();
    return out;
}

void TWListBox::setItems(const QStringList& items)
{
    clear();
    addItems(items);
}

void TWListBox::setColorSelection(const QColor& c)
{
    m_colorSelection = c;
    viewport()->update();
}

void TWListBox::setDrawSelection(bool on)
{
    m_drawSelection = on;
    viewport()->update();
}

void TWListBox::setOnDrawItem(TDrawItemEvent fn)
{
    m_drawItem = std::move(fn);
    viewport()->update();
}

void TWListBox::setItemHeight(int h)
{
    m_itemHeight = h;
    doItemsLayout();
}

TWCheckListBox::TWCheckListBox(QWidget* parent) : QListWidget(parent) {}

void TWCheckListBox::AddItem(const QString& display, const QString& value, const QString& work)
{
    auto* it = new QListWidgetItem(display, this);
    it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
    it->setCheckState(Qt::Unchecked);
    m_values << value;
    if (!work.isEmpty())
        m_work << work;
}

bool TWCheckListBox::isChecked(int index) const
{
    const QListWidgetItem* it = item(index);
    return it && it->checkState() == Qt::Checked;
}

void TWCheckListBox::setChecked(int index, bool on)
{
    if (QListWidgetItem* it = item(index)) {
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
}

QString TWCheckListBox::CheckedIndexes() const
{
    QString out;
    for (int i = 0; i < count(); ++i)
        if (isChecked(i))
            out += QString::number(i) + u';';
    return out;
}

void TWCheckListBox::SetCheckedIndexes(const QString& text)
{
    if (text == QLatin1String("***")) {
        for (int i = 0; i < count(); ++i)
            setChecked(i, true);
        return;
    }
    for (int i = 0; i < count(); ++i)
        setChecked(i, false);
    if (text.isEmpty())
        return;
    for (const QString& f : text.split(u';')) {
        bool ok = false;
        const int n = f.trimmed().toInt(&ok);
        if (ok)
            setChecked(n, true);
    }
}

QVariant TWCheckListBox::fieldValue() const
{
    const QString t = CheckedIndexes();
    return t.isEmpty() ? QVariant() : QVariant(t);
}
