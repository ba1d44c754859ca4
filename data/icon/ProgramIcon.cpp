#include "ProgramIcon.h"

#include <QImageReader>
#include <QPixmap>

namespace {

// The renderings, read as the PNGs they are: a reader that is told the format
// and not to guess does not load every image plugin to ask it first.
QIcon decodedIcon()
{
    QIcon icon;
    for (const int size : {ORVANTA_ICON_SIZES}) {
        QImageReader reader(QStringLiteral(":/icon/%1.png").arg(size), "png");
        reader.setAutoDetectImageFormat(false);
        icon.addPixmap(QPixmap::fromImage(reader.read()));
    }
    return icon;
}

} // namespace

QIcon programIcon()
{
    // Decoded once for every window that shows it; the copies share it.
    static const QIcon icon = decodedIcon();
    return icon;
}
