#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QStringList>

// The windows' flat look: the application's style, Fusion with the popup
// menus, panels, edit boxes, memos, the tree and the buttons drawn flat in
// the system palette's colour roles as it draws them (so a palette changed
// while the program runs shows at once), their edges whole device pixels at
// any screen scale. Set once for the whole application.
namespace FlatLook {

// Once, before the first window: the style and the windows' font. The
// palette stays the system's.
void applyToApplication();
// The same in two steps, for a start-up with work to do before its first
// window: the style at once (the boxes it may show have it), the windows'
// font, which needs the font database loaded, once the window is near.
void applyStyle();
void applyFont();

// The font the windows are designed in, and the popup menus' font: the
// design's face where the system has it, else the closest metric-compatible
// one it has, so that the captions stay within their labels.
QFont designFont();
QFont menuFont();

// The design's face first, then its stand-ins, closest first.
QStringList designFaces();

// The property that marks a frame as a panel, drawn with a flat border.
constexpr const char *PanelProperty = "flatPanel";

// The colour of a selected menu item and of a hovered button: a light
// tint of the highlight over the button face, so the text stays
// readable on it; `strong` for a pressed button.
QColor selectTint(const QPalette &palette, bool strong = false);

} // namespace FlatLook
