#include "WindowPlace.h"

#include <QSettings>
#include <QWidget>

namespace {

const QString GeometryKey = QStringLiteral("MainWindow/geometry");

// The user's settings file, Orvanta/Orvanta.ini in the user's settings
// folder, a file on every platform.
class UserSettings : public QSettings
{
public:
    UserSettings()
        : QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Orvanta"),
                    QStringLiteral("Orvanta"))
    {
    }
};

} // namespace

namespace WindowPlace {

bool restore(QWidget &window)
{
    const QByteArray geometry = UserSettings().value(GeometryKey).toByteArray();
    // Qt puts a place that lies off every screen there is now back on one.
    return !geometry.isEmpty() && window.restoreGeometry(geometry);
}

void remember(const QWidget &window)
{
    UserSettings().setValue(GeometryKey, window.saveGeometry());
}

} // namespace WindowPlace
