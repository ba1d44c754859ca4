#pragma once

#include <QLayout>
#include <QList>
#include <QRect>
#include <QSize>

// Places each widget where its window's design puts it, and lets the
// container grow beyond the designed size: a widget keeps its distance to
// each edge it is anchored to. Anchored left and right, it grows in width;
// right only, it moves with the right edge; neither, it keeps its place
// relative to the middle. The same holds for top and bottom. At the designed
// size every widget has exactly its designed geometry; the designed size is
// the container's smallest.
class AnchoredLayout : public QLayout
{
    Q_OBJECT
public:
    enum Edge { Left = 0x1, Top = 0x2, Right = 0x4, Bottom = 0x8 };
    Q_DECLARE_FLAGS(Anchors, Edge)

    static constexpr Anchors TopLeft{Left | Top};
    static constexpr Anchors TopWide{Left | Top | Right};
    static constexpr Anchors BottomRight{Right | Bottom};
    static constexpr Anchors AllSides{Left | Top | Right | Bottom};

    // The container's size as its widgets were placed for, its geometry left
    // alone.
    AnchoredLayout(QWidget *container, QSize designedSize);
    ~AnchoredLayout() override;

    // The widget, a child of the container, keeps the geometry it has now
    // as its designed one.
    void anchor(QWidget *widget, Anchors anchors);

    // QLayout
    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    struct Placed
    {
        QLayoutItem *item;
        QRect designed;
        Anchors anchors;
    };

    QSize m_designedSize;
    QList<Placed> m_placed;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(AnchoredLayout::Anchors)
