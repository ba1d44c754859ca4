#include "PictureList.h"

#include <QPainter>
#include <QPolygon>

#include <functional>

namespace {

QPixmap draw(const std::function<void(QPainter &)> &paint)
{
    QPixmap pixmap(PictureList::Size, PictureList::Size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    paint(p);
    return pixmap;
}

// A triangle pointing right: grey above its middle, black below.
void triangle(QPainter &p)
{
    const QPolygon shape({{5, 2}, {12, 8}, {5, 14}});
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawPolygon(shape);
    p.setClipRect(0, 0, PictureList::Size, 8);
    p.setBrush(QColor(0x80, 0x80, 0x80));
    p.drawPolygon(shape);
}

void monitor(QPainter &p)
{
    p.setPen(QColor(0x40, 0x40, 0x40));
    p.setBrush(QColor(0xc0, 0xc0, 0xc0));
    p.drawRect(1, 1, 13, 10);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x10, 0x50, 0xd0));
    p.drawRect(3, 3, 10, 7);
    p.setBrush(QColor(0x60, 0x60, 0x60));
    p.drawRect(7, 12, 2, 1);
    p.drawRect(4, 13, 8, 2);
}

void house(QPainter &p)
{
    p.setPen(QColor(0x40, 0x40, 0x40));
    p.setBrush(QColor(0xf4, 0xe8, 0xc8));
    p.drawRect(3, 8, 10, 6);
    p.setBrush(QColor(0x20, 0xa0, 0x30));
    p.drawPolygon(QPolygon({{0, 8}, {8, 1}, {15, 8}}));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x80, 0x50, 0x20));
    p.drawRect(7, 10, 3, 4);
}

void tray(QPainter &p)
{
    p.setPen(QColor(0x40, 0x40, 0x40));
    p.setBrush(QColor(0xb0, 0xb0, 0xb0));
    p.drawPolygon(QPolygon({{1, 6}, {4, 9}, {11, 9}, {14, 6}, {14, 10}, {1, 10}}));
    p.setBrush(QColor(0x20, 0x60, 0xe0));
    p.drawRect(1, 10, 13, 4);
}

} // namespace

PictureList::PictureList(QObject *parent)
    : QObject(parent), m_pictures{draw(triangle), draw(monitor), draw(house), draw(tray)}
{
}

std::vector<QIcon> PictureList::nodeIcons() const
{
    std::vector<QIcon> icons;
    for (const QPixmap &picture : m_pictures) {
        QIcon icon;
        icon.addPixmap(picture, QIcon::Normal);
        icon.addPixmap(m_pictures.front(), QIcon::Selected);
        icons.push_back(icon);
    }
    return icons;
}
