#pragma once

#include <QFont>
#include <QObject>

class QWidget;

// The windows' flat look (the role of the XPMenu component): the
// application's style, Fusion with the popup menus, panels, edit boxes,
// memos, the tree and the buttons drawn flat in the system palette's colour
// roles as it draws them (so a palette changed while the program runs shows
// at once), their edges whole device pixels at any screen scale. One object
// sits on each window, as the component does on each form.
class FlatLook : public QObject
{
    Q_OBJECT
public:
    explicit FlatLook(QWidget *window);

    // Once, before the first window: the style and font fallbacks. The
    // palette stays the system's.
    static void applyToApplication();

    // The font the windows are designed in, and the popup menus' font.
    static QFont designFont();
    static QFont menuFont();

    // The property that marks a frame as a panel, drawn with a flat border.
    static constexpr const char *PanelProperty = "flatPanel";

    // The colour of a selected menu item and of a hovered button: a light
    // tint of the highlight over the button face, so the text stays
    // readable on it; `strong` for a pressed button.
    static QColor selectTint(const QPalette &palette, bool strong = false);
};
