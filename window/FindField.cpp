#include "window/FindField.h"

#include "widgets/Contrast.h"

#include "tree/CaptionSearch.h"
#include "tree/CatalogueModel.h"
#include "window/CatalogueView.h"

#include <QKeyEvent>
#include <QStyle>

namespace {

// As high as the panes' boxes, this far inside the tree's frame.
constexpr int Height = 21;
constexpr int Margin = 2;

} // namespace

FindField::FindField(CatalogueView *tree) : QLineEdit(tree), m_tree(tree), m_rows(tree->viewport())
{
    hide();
    setPlaceholderText(QStringLiteral("Find"));
    setAccessibleName(QStringLiteral("Find in the tree"));
    markInPalette();
    connect(this, &QLineEdit::textEdited, this, &FindField::findTyped);
    tree->installEventFilter(this);
    m_rows->installEventFilter(this);
}

// The mark: red halfway to the base colour, made to stand apart from the
// tree's base around it, with the text readable on it, in a light and in a
// dark palette alike.
void FindField::markInPalette()
{
    const QColor base = palette().color(QPalette::Base);
    const QColor red(0xe0, 0x00, 0x00);
    const Contrast::TintedText mark = Contrast::tintWithText(
        QColor::fromRgbF((red.redF() + base.redF()) / 2, (red.greenF() + base.greenF()) / 2,
                         (red.blueF() + base.blueF()) / 2),
        base, palette().color(QPalette::Text));
    setStyleSheet(QStringLiteral("FindField[noMatch=\"true\"] { background: %1; color: %2; }")
                      .arg(mark.tint.name(), mark.text.name()));
}

void FindField::changeEvent(QEvent *event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::ApplicationPaletteChange)
        markInPalette();
}

void FindField::open()
{
    m_from = m_tree->nodes().indexOf(m_tree->selected());
    m_tree->setRoomBelow(Height + 2 * Margin);
    place();
    show();
    raise();
    setFocus(Qt::ShortcutFocusReason);
    selectAll();
}

// Below the rows, as wide as they are: clear of a scroll bar beside them.
void FindField::place()
{
    const QRect rows = m_rows->geometry();
    setGeometry(rows.left() + Margin, rows.bottom() + 1 + Margin, rows.width() - 2 * Margin,
                Height);
}

void FindField::dismiss()
{
    hide();
    m_tree->setRoomBelow(0);
}

void FindField::keyPressEvent(QKeyEvent *event)
{
    const bool back = event->modifiers() & Qt::ShiftModifier;
    switch (event->key()) {
    case Qt::Key_Escape:
        m_tree->setFocus(Qt::OtherFocusReason);
        dismiss();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F3:
        step(back ? Step::Previous : Step::Next);
        break;
    default:
        QLineEdit::keyPressEvent(event);
        return;
    }
    event->accept();
}

bool FindField::eventFilter(QObject *watched, QEvent *event)
{
    if (isHidden())
        return false;
    if (watched == m_tree && event->type() == QEvent::FocusIn &&
        static_cast<QFocusEvent *>(event)->reason() == Qt::MouseFocusReason)
        dismiss();
    else if (watched == m_rows && event->type() == QEvent::Resize)
        place();
    return false;
}

void FindField::findTyped()
{
    if (text().isEmpty()) {
        markNoMatch(false);
        return;
    }
    showFound(CaptionSearch::next(m_tree->nodes(), CatalogueModel::nodeOf(m_from), text()));
}

void FindField::step(Step direction)
{
    if (text().isEmpty())
        return;
    const CatalogueModel &nodes = m_tree->nodes();
    const CatalogueNode *current = m_tree->selected();
    CatalogueNode *found = direction == Step::Next
                               ? CaptionSearch::next(nodes, current, text())
                               : CaptionSearch::previous(nodes, current, text());
    // Typing on searches from the match before this one: a longer text then
    // keeps this match as long as it still matches.
    if (found)
        m_from = nodes.indexOf(CaptionSearch::previous(nodes, found, text()));
    showFound(found);
}

void FindField::showFound(CatalogueNode *node)
{
    markNoMatch(!node);
    if (!node)
        return;
    // The tree expands its path and brings it into sight.
    m_tree->setSelected(node);
    emit found();
}

void FindField::markNoMatch(bool noMatch)
{
    if (noMatch == m_noMatch)
        return;
    m_noMatch = noMatch;
    // The style sheet reads the property when the field is polished.
    style()->unpolish(this);
    style()->polish(this);
}
