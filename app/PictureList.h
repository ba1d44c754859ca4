#pragma once

#include <QIcon>
#include <QObject>
#include <QPixmap>

#include <vector>

// The tree's four 16 x 16 pictures, by image index: 0 the selected node's
// triangle, 1 the root's monitor, 2 an affiliate's house, 3 a program's tray.
class PictureList : public QObject
{
    Q_OBJECT
public:
    static constexpr int Size = 16;

    explicit PictureList(QObject *parent = nullptr);

    int count() const { return static_cast<int>(m_pictures.size()); }
    const QPixmap &picture(int index) const { return m_pictures[static_cast<size_t>(index)]; }

    // One icon per picture for the tree: picture k while a node is not
    // selected, picture 0 while it is, whatever its kind.
    std::vector<QIcon> nodeIcons() const;

private:
    std::vector<QPixmap> m_pictures;
};
