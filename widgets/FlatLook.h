#pragma once

#include <QFont>
#include <QObject>
#include <QString>

class QWidget;

// The windows' flat look (the role of the XPMenu component): Fusion with a
// palette of system colour roles for the application, and on each window a
// style sheet that draws its popup menus, panels, edit boxes, memos and
// buttons flat in those roles.
class FlatLook : public QObject
{
    Q_OBJECT
public:
    // Styles the window it belongs to, its popup menus included.
    explicit FlatLook(QWidget *window);

    // Once, before the first window: style, palette and font fallbacks.
    static void applyToApplication();

    // The font the windows are designed in.
    static QFont designFont();

    // The property that marks a frame as a panel, drawn with a flat border.
    static constexpr const char *PanelProperty = "flatPanel";

private:
    static QString styleSheet();
};
