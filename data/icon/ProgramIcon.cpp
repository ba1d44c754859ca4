#include "ProgramIcon.h"

QIcon programIcon()
{
    QIcon icon;
    for (const int size : {ORVANTA_ICON_SIZES})
        icon.addFile(QStringLiteral(":/icon/%1.png").arg(size), QSize(size, size));
    return icon;
}
