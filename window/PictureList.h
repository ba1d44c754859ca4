#pragma once

#include <QIcon>
#include <QObject>

#include <vector>

class QPainter;

// The tree's four pictures, in NodeKind's order: 0 the selected node's triangle,
// 1 the root's monitor, 2 an affiliate's house, 3 a program's tray. Each is
// drawn as shapes on a 16 x 16 grid, at the size and device pixel ratio it is
// shown at, so it is as sharp as the text on any screen scale.
class PictureList : public QObject
{
    Q_OBJECT
public:
    static constexpr int Size = 16;
    // Draws one picture on the 16 x 16 grid.
    using Drawing = void (*)(QPainter &);

    explicit PictureList(QObject *parent = nullptr);

    int count() const { return static_cast<int>(m_pictures.size()); }
    const QIcon &picture(int index) const { return m_pictures[static_cast<size_t>(index)]; }

    // One icon per picture for the tree: picture k while a node is not
    // selected, picture 0 while it is, whatever its kind.
    std::vector<QIcon> nodeIcons() const;

    // An icon drawn on the 16 x 16 grid at whatever size it is asked for:
    // `normal`, or `selected` (when given) in the selected mode.
    static QIcon drawn(Drawing normal, Drawing selected = nullptr);

private:
    std::vector<QIcon> m_pictures;
};
