#include "window/WholeTextTip.h"

#include <QHelpEvent>
#include <QLineEdit>
#include <QToolTip>

namespace {

class TipFilter final : public QObject
{
public:
    explicit TipFilter(QLineEdit *box) : QObject(box), m_box(box) { box->installEventFilter(this); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Asked at the moment the tooltip is wanted, so it follows the text
        // typed and how far the box is scrolled.
        if (event->type() != QEvent::ToolTip || !m_box->toolTip().isEmpty())
            return false;
        const auto *help = static_cast<QHelpEvent *>(event);
        if (WholeTextTip::isCut(*m_box))
            QToolTip::showText(help->globalPos(), m_box->text(), m_box);
        else
            QToolTip::hideText();
        return true;
    }

private:
    QLineEdit *m_box;
};

} // namespace

namespace WholeTextTip {

void attach(QLineEdit *box)
{
    new TipFilter(box);
}

bool isCut(QLineEdit &box)
{
    // The box's two ends, as places in its text: the text shows whole when
    // its left end is at the start and its right end beyond the last
    // character.
    const int middle = box.height() / 2;
    return box.cursorPositionAt(QPoint(0, middle)) > 0 ||
           box.cursorPositionAt(QPoint(box.width() - 1, middle)) < box.text().size();
}

} // namespace WholeTextTip
