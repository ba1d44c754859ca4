#include "widgets/FlatLook.h"

#include "widgets/Contrast.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFrame>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>
#include <qdrawutil.h>

namespace {

// How much of the highlight shows in a selected menu item or a hovered
// button; twice as much in a pressed one.
constexpr int SelectTintPercent = 30;
// The menu's icon column, left of every item's text, and the room around an
// item's text.
constexpr int IconWidth = 24;
constexpr int TextLeft = IconWidth + 6;
constexpr int TextRight = 20;
// Between an item's text and its shortcut: the menu makes the shortcut
// column no wider than the widest shortcut.
constexpr int ShortcutGap = 12;
constexpr int ItemPadding = 3;
constexpr int ItemBorder = 1;
constexpr int SeparatorMargin = 3;

QColor tint(const QColor &over, const QColor &base, int percent)
{
    auto mix = [&](int a, int b) { return (a * percent + b * (100 - percent)) / 100; };
    return QColor(mix(over.red(), base.red()), mix(over.green(), base.green()),
                  mix(over.blue(), base.blue()));
}

// A one-line frame around the rectangle. qDrawPlainRect rounds the line to
// whole device pixels, so at 150% each edge is one sharp line where a
// style sheet's border smears over two.
void frame(QPainter *p, const QRect &rect, const QColor &colour)
{
    qDrawPlainRect(p, rect, colour, 1);
}

// A frame's line in this role, apart enough from the fill inside it and
// from the window around it to be seen, in a dark palette as in a light one.
QColor edge(const QPalette &palette, QPalette::ColorRole role, const QColor &inside)
{
    return Contrast::apart(palette.color(role), {inside, palette.color(QPalette::Window)},
                           Contrast::Lines);
}

// Fusion, with the frames and buttons drawn flat in the palette's roles.
class FlatStyle : public QProxyStyle
{
public:
    FlatStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        const QPalette &palette = option->palette;
        const bool focused = option->state & State_HasFocus;
        switch (element) {
        case PE_PanelLineEdit:
            // A box that takes no typing shows the button face, its text
            // still in the text colour.
            painter->fillRect(option->rect, lineEditFill(*option));
            if (const auto *box = qstyleoption_cast<const QStyleOptionFrame *>(option);
                box && box->lineWidth > 0)
                drawPrimitive(PE_FrameLineEdit, option, painter, widget);
            return;
        case PE_FrameLineEdit:
            frame(painter, option->rect,
                  edge(palette, focused ? QPalette::Highlight : QPalette::Mid,
                       lineEditFill(*option)));
            return;
        case PE_Frame:
            // The tree's and the memos' frames; a memo shows its focus.
            frame(painter, option->rect,
                  edge(palette,
                       focused && qobject_cast<const QPlainTextEdit *>(widget) ? QPalette::Highlight
                                                                               : QPalette::Mid,
                       palette.color(QPalette::Base)));
            return;
        case PE_PanelButtonCommand: {
            const bool hovered = option->state & State_MouseOver;
            const bool pressed = option->state & (State_Sunken | State_On);
            painter->fillRect(option->rect, pressed   ? FlatLook::selectTint(palette, true)
                                            : hovered ? FlatLook::selectTint(palette)
                                                      : palette.color(QPalette::Button));
            frame(painter, option->rect,
                  edge(palette, hovered || focused ? QPalette::Highlight : QPalette::Dark,
                       palette.color(QPalette::Button)));
            return;
        }
        case PE_FrameFocusRect:
            // A button shows its focus in its edge.
            if (qobject_cast<const QPushButton *>(widget))
                return;
            break;
        case PE_FrameMenu:
            frame(painter, option->rect,
                  edge(palette, QPalette::Dark, palette.color(QPalette::Button)));
            return;
        case PE_PanelMenu:
            painter->fillRect(option->rect, palette.button());
            return;
        default:
            break;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        switch (element) {
        case CE_ShapedFrame: {
            // Panels, and the bevels framing the panes' boxes: one flat line,
            // which the style's sunken pair of light and dark lines would
            // lose in a dark palette.
            const auto *shape = qstyleoption_cast<const QStyleOptionFrame *>(option);
            if ((widget && widget->property(FlatLook::PanelProperty).toBool()) ||
                (shape && shape->frameShape == QFrame::Box)) {
                frame(
                    painter, option->rect,
                    edge(option->palette, QPalette::Mid, option->palette.color(QPalette::Window)));
                return;
            }
            break;
        }
        case CE_MenuItem:
            if (const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option)) {
                drawMenuItem(*item, painter);
                return;
            }
            break;
        case CE_MenuEmptyArea:
            painter->fillRect(option->rect, option->palette.button());
            return;
        default:
            break;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override
    {
        if (type == CT_MenuItem) {
            if (const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option)) {
                if (item->menuItemType == QStyleOptionMenuItem::Separator)
                    return QSize(size.width(), 2 * SeparatorMargin + 1);
                const int height =
                    QFontMetrics(item->font).height() + 2 * (ItemPadding + ItemBorder);
                const int gap = item->text.contains(QLatin1Char('\t')) ? ShortcutGap : 0;
                return QSize(size.width() + gap + TextLeft + TextRight + 2 * ItemBorder, height);
            }
        }
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }

    int pixelMetric(PixelMetric metric, const QStyleOption *option,
                    const QWidget *widget) const override
    {
        switch (metric) {
        case PM_DefaultFrameWidth:
        case PM_MenuPanelWidth:
        case PM_MenuHMargin:
        case PM_MenuVMargin:
            return 1;
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }

    void polish(QWidget *widget) override
    {
        QProxyStyle::polish(widget);
        if (qobject_cast<QMenu *>(widget))
            widget->setFont(FlatLook::menuFont());
    }

    // The application's palette, the system's: a box's placeholder text
    // ("Find", a locked password's notice), drawn half strength, stays
    // dimmer than the text but readable on the base.
    void polish(QPalette &palette) override
    {
        QProxyStyle::polish(palette);
        for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            const QColor base = palette.color(group, QPalette::Base);
            const QColor shown =
                Contrast::over(palette.color(group, QPalette::PlaceholderText), base);
            palette.setColor(group, QPalette::PlaceholderText, Contrast::readableAs(shown, base));
        }
    }

private:
    static QColor lineEditFill(const QStyleOption &option)
    {
        const bool typing = (option.state & State_Enabled) && !(option.state & State_ReadOnly);
        return option.palette.color(typing ? QPalette::Base : QPalette::Button);
    }

    // A menu item: its text right of the icon column; selected, on the
    // highlight's tint inside a line of the highlight; a separator, a line
    // of the mid role right of the icon column.
    static void drawMenuItem(const QStyleOptionMenuItem &item, QPainter *painter)
    {
        const QPalette &palette = item.palette;
        const QRect &rect = item.rect;
        painter->fillRect(rect, palette.button());
        if (item.menuItemType == QStyleOptionMenuItem::Separator) {
            painter->fillRect(QRect(rect.left() + IconWidth, rect.top() + SeparatorMargin,
                                    rect.width() - IconWidth - 1, 1),
                              palette.mid());
            return;
        }
        const bool enabled = item.state & State_Enabled;
        if (enabled && (item.state & State_Selected)) {
            painter->fillRect(rect, FlatLook::selectTint(palette));
            frame(painter, rect, palette.color(QPalette::Highlight));
        }
        painter->setPen(
            palette.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        painter->setFont(item.font);
        const QRect text = rect.adjusted(ItemBorder + TextLeft, 0, -(ItemBorder + TextRight), 0);
        const qsizetype tab = item.text.indexOf(QLatin1Char('\t'));
        const int flags = Qt::AlignVCenter | Qt::TextShowMnemonic | Qt::TextSingleLine;
        painter->drawText(text, flags | Qt::AlignLeft, item.text.left(tab));
        if (tab >= 0)
            painter->drawText(text, flags | Qt::AlignRight, item.text.mid(tab + 1));
    }
};

// The first of the faces that the system has, else the first: a font
// asked for by a family the system lacks makes the font database look for
// fallbacks before it tries the substitutes, which at start-up costs as much
// as laying out a window.
QString installedFace(const QStringList &faces)
{
    const QStringList installed = QFontDatabase::families();
    for (const QString &face : faces) {
        if (installed.contains(face, Qt::CaseInsensitive))
            return face;
    }
    return faces.first();
}

} // namespace

void FlatLook::applyToApplication()
{
    applyStyle();
    applyFont();
}

void FlatLook::applyStyle()
{
    QApplication::setStyle(new FlatStyle);
}

void FlatLook::applyFont()
{
    // The design font is the application's, so that a control laid out
    // before it takes its window's font (an edit box is, as it is made)
    // finds that font already loaded instead of loading the desktop's. The
    // message boxes and tool tips keep the desktop's font (set after the
    // style, which sets the fonts by kind of control afresh).
    const QFont messageFont = QApplication::font("QMessageBox");
    const QFont tipFont = QApplication::font("QTipLabel");
    QApplication::setFont(designFont());
    QApplication::setFont(messageFont, "QMessageBox");
    QApplication::setFont(tipFont, "QTipLabel");
}

QFont FlatLook::designFont()
{
    QFont font(installedFace(designFaces()));
    font.setPixelSize(11);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QFont FlatLook::menuFont()
{
    QFont font(installedFace(designFaces().mid(1)));
    font.setPixelSize(11);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QStringList FlatLook::designFaces()
{
    return {QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
            QStringLiteral("Arial"),         QStringLiteral("Liberation Sans"),
            QStringLiteral("Arimo"),         QStringLiteral("Nimbus Sans")};
}

QColor FlatLook::selectTint(const QPalette &palette, bool strong)
{
    return tint(palette.color(QPalette::Highlight), palette.color(QPalette::Button),
                strong ? 2 * SelectTintPercent : SelectTintPercent);
}
