#include "desktop/WindowPlace.h"

#include "desktop/UserSettings.h"

#include <QSplitter>
#include <QWidget>

namespace {

const QString GeometryKey = QStringLiteral("MainWindow/geometry");
const QString SplitterKey = QStringLiteral("MainWindow/splitter");

} // namespace

namespace WindowPlace {

bool restore(QWidget &window, QSplitter &splitter)
{
    const UserSettings settings;
    // What cannot be read leaves the splitter at its designed place.
    splitter.restoreState(settings.value(SplitterKey).toByteArray());
    const QByteArray geometry = settings.value(GeometryKey).toByteArray();
    // Qt puts a place that lies off every screen there is now back on one.
    return !geometry.isEmpty() && window.restoreGeometry(geometry);
}

void remember(const QWidget &window, const QSplitter &splitter)
{
    UserSettings settings;
    settings.setValue(GeometryKey, window.saveGeometry());
    settings.setValue(SplitterKey, splitter.saveState());
}

} // namespace WindowPlace
