#pragma once

#include <QIcon>
#include <QString>

// How the desktop knows the program: the name of its desktop entry (without
// ".desktop"), which is also its icon's and its AppStream component's.
inline const QString DesktopId = QStringLiteral(ORVANTA_DESKTOP_ID);

// The program's own icon, at every size it is rendered in: the windows' icon.
QIcon programIcon();
