#include "window/PictureList.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QPolygonF>

namespace {

// Draws its picture with the painter it is given, scaled to the rectangle:
// into the screen's own pixels when a view paints it, and into a pixmap of
// the device size when one is asked for.
class DrawnIconEngine : public QIconEngine
{
public:
    DrawnIconEngine(PictureList::Drawing normal, PictureList::Drawing selected)
        : m_normal(normal), m_selected(selected)
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->translate(rect.topLeft());
        painter->scale(rect.width() / qreal(PictureList::Size),
                       rect.height() / qreal(PictureList::Size));
        (mode == QIcon::Selected && m_selected ? m_selected : m_normal)(*painter);
        painter->restore();
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // Qt 6.4's QIcon asks for `size` in device pixels; Qt 6.8's asks in the
    // icon's own points, with the scale beside it, and takes the pixmap's
    // ratio from the pixels it gets back: a pixmap of `size` pixels would be
    // enlarged on the screen, blurred.
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override
    {
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
        const QSize pixels = size * scale;
#else
        const QSize pixels = size;
#endif
        QPixmap pixmap(pixels);
        pixmap.fill(Qt::transparent);
        {
            QPainter painter(&pixmap);
            paint(&painter, QRect(QPoint(0, 0), pixels), mode, state);
        }
        pixmap.setDevicePixelRatio(scale);
        return pixmap;
    }

    QIconEngine *clone() const override
    {
        return new DrawnIconEngine(m_normal, m_selected);
    }

private:
    PictureList::Drawing m_normal;
    PictureList::Drawing m_selected;
};

const QColor Outline(0x40, 0x40, 0x40);

// A box with a one-unit outline: edges on the grid lines, so they fall on
// whole pixels at 100% and 200%.
void box(QPainter &p, const QRectF &outer, const QColor &inside)
{
    p.fillRect(outer, Outline);
    p.fillRect(outer.adjusted(1, 1, -1, -1), inside);
}

void polygon(QPainter &p, const QPolygonF &shape, const QColor &fill)
{
    p.setBrush(fill);
    p.drawPolygon(shape);
}

// A triangle pointing right: grey above its middle, black below.
void triangle(QPainter &p)
{
    const QPolygonF shape({{5, 2}, {12, 8}, {5, 14}});
    polygon(p, shape, Qt::black);
    p.setClipRect(QRectF(0, 0, PictureList::Size, 8));
    polygon(p, shape, QColor(0x80, 0x80, 0x80));
}

void monitor(QPainter &p)
{
    box(p, QRectF(1, 1, 14, 11), QColor(0xc0, 0xc0, 0xc0));
    p.fillRect(QRectF(3, 3, 10, 7), QColor(0x10, 0x50, 0xd0));
    // The stand and its foot.
    polygon(p, QPolygonF({{7, 12}, {9, 12}, {12, 15}, {4, 15}}), QColor(0x60, 0x60, 0x60));
}

void house(QPainter &p)
{
    box(p, QRectF(3, 8, 11, 7), QColor(0xf4, 0xe8, 0xc8));
    polygon(p, QPolygonF({{0, 9}, {8, 1}, {16, 9}}), Outline);
    polygon(p, QPolygonF({{2.4, 8}, {8, 2.4}, {13.6, 8}}), QColor(0x20, 0xa0, 0x30));
    p.fillRect(QRectF(7, 10, 3, 4), QColor(0x80, 0x50, 0x20));
}

void tray(QPainter &p)
{
    // A grey tray, wider at its rim, on a blue base.
    polygon(p, QPolygonF({{0, 5}, {16, 5}, {14, 11}, {2, 11}}), Outline);
    polygon(p, QPolygonF({{1.4, 6}, {14.6, 6}, {13.3, 10}, {2.7, 10}}), QColor(0xb0, 0xb0, 0xb0));
    box(p, QRectF(1, 10, 14, 5), QColor(0x20, 0x60, 0xe0));
}

// In NodeKind's order.
constexpr PictureList::Drawing Drawings[] = {triangle, monitor, house, tray};

} // namespace

PictureList::PictureList(QObject *parent) : QObject(parent)
{
    for (Drawing drawing : Drawings)
        m_pictures.push_back(drawn(drawing));
}

QIcon PictureList::drawn(Drawing normal, Drawing selected)
{
    return QIcon(new DrawnIconEngine(normal, selected));
}

std::vector<QIcon> PictureList::nodeIcons() const
{
    std::vector<QIcon> icons;
    for (Drawing drawing : Drawings)
        icons.push_back(drawn(drawing, Drawings[0]));
    return icons;
}
