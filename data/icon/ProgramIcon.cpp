#include "data/icon/ProgramIcon.h"

#include <QFile>
#include <QImage>
#include <QPixmap>

namespace {

// One rendering: its pixels as the build made them, copied as they are.
QImage rendering(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    QFile file(QStringLiteral(":/icon/%1.argb").arg(size));
    if (!file.open(QIODevice::ReadOnly) || file.size() != image.sizeInBytes() ||
        file.read(reinterpret_cast<char *>(image.bits()), image.sizeInBytes()) !=
            image.sizeInBytes())
        return {};
    return image;
}

QIcon renderedIcon()
{
    QIcon icon;
    for (const int size : {ORVANTA_ICON_SIZES})
        icon.addPixmap(QPixmap::fromImage(rendering(size)));
    return icon;
}

} // namespace

QIcon programIcon()
{
    // Made once for every window that shows it; the copies share it.
    static const QIcon icon = renderedIcon();
    return icon;
}
