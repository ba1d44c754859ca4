#include "widgets/AnchoredLayout.h"

#include <QWidget>
#include <QWidgetItem>

#include <utility>

namespace {

// One axis of a designed place: where it starts and how long it is, once the
// container has grown by this much along that axis.
std::pair<int, int> along(int start, int length, int grown, bool nearEdge, bool farEdge)
{
    if (nearEdge && farEdge)
        return {start, length + grown};
    if (farEdge)
        return {start + grown, length};
    if (nearEdge)
        return {start, length};
    return {start + grown / 2, length};
}

} // namespace

AnchoredLayout::AnchoredLayout(QWidget *container, QSize designedSize)
    : QLayout(container), m_designedSize(designedSize)
{
    setContentsMargins(0, 0, 0, 0);
    // Widgets keep their designed sizes whatever their size policies say,
    // and the container's own smallest size is its window's to set.
    setSizeConstraint(SetNoConstraint);
}

AnchoredLayout::~AnchoredLayout()
{
    for (const Placed &placed : std::as_const(m_placed))
        delete placed.item;
}

void AnchoredLayout::anchor(QWidget *widget, Anchors anchors)
{
    const QRect designed = widget->geometry();
    addChildWidget(widget);
    m_placed.append({new QWidgetItem(widget), designed, anchors});
    invalidate();
}

void AnchoredLayout::addItem(QLayoutItem *item)
{
    // A widget added the generic way stays where it was placed.
    m_placed.append({item, item->geometry(), TopLeft});
}

int AnchoredLayout::count() const
{
    return static_cast<int>(m_placed.size());
}

QLayoutItem *AnchoredLayout::itemAt(int index) const
{
    return index >= 0 && index < m_placed.size() ? m_placed[index].item : nullptr;
}

QLayoutItem *AnchoredLayout::takeAt(int index)
{
    if (index < 0 || index >= m_placed.size())
        return nullptr;
    return m_placed.takeAt(index).item;
}

QSize AnchoredLayout::sizeHint() const
{
    return m_designedSize;
}

QSize AnchoredLayout::minimumSize() const
{
    return m_designedSize;
}

void AnchoredLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    // Designed places are in the container's own coordinates, frame
    // included, as a widget's geometry is.
    const QSize size = parentWidget() ? parentWidget()->size() : rect.size();
    const int wider = qMax(0, size.width() - m_designedSize.width());
    const int taller = qMax(0, size.height() - m_designedSize.height());
    for (const Placed &placed : std::as_const(m_placed)) {
        const QRect &d = placed.designed;
        const auto [x, width] = along(d.x(), d.width(), wider, placed.anchors.testFlag(Left),
                                      placed.anchors.testFlag(Right));
        const auto [y, height] = along(d.y(), d.height(), taller, placed.anchors.testFlag(Top),
                                       placed.anchors.testFlag(Bottom));
        const QRect place(x, y, width, height);
        if (QWidget *widget = placed.item->widget())
            widget->setGeometry(place);
        else
            placed.item->setGeometry(place);
    }
}
