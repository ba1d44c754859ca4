#include "FlatLook.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QPalette>
#include <QStyleFactory>
#include <QWidget>

namespace {

// The system colour roles the look is defined in.
const QColor ButtonFace(0xf0, 0xf0, 0xf0);
const QColor Highlight(0x00, 0x78, 0xd7);
const QColor HighlightText(0xff, 0xff, 0xff);
const QColor MenuText(0x00, 0x00, 0x00);
const QColor InactiveCaption(0xbf, 0xcd, 0xdb);

// How much of the highlight shows in a selected menu item or a hovered
// button: a light tint, so the menu text stays readable on it.
constexpr int SelectTintPercent = 30;
// The menu's icon column, left of every item's text.
constexpr int IconWidth = 24;

QColor tint(const QColor &over, const QColor &base, int percent)
{
    auto mix = [&](int a, int b) { return (a * percent + b * (100 - percent)) / 100; };
    return QColor(mix(over.red(), base.red()), mix(over.green(), base.green()),
                  mix(over.blue(), base.blue()));
}

} // namespace

FlatLook::FlatLook(QWidget *window) : QObject(window)
{
    window->setStyleSheet(styleSheet());
}

void FlatLook::applyToApplication()
{
    // The windows are designed in these fonts; where they are missing, the
    // closest metric-compatible faces keep the captions within their labels.
    const QStringList fallbacks{QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Arial"),
                                QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                                QStringLiteral("Nimbus Sans")};
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), fallbacks);
    QFont::insertSubstitutions(QStringLiteral("Microsoft Sans Serif"), fallbacks.mid(1));

    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette palette(ButtonFace, ButtonFace);
    palette.setColor(QPalette::Highlight, Highlight);
    palette.setColor(QPalette::HighlightedText, HighlightText);
    palette.setColor(QPalette::WindowText, MenuText);
    palette.setColor(QPalette::ButtonText, MenuText);
    palette.setColor(QPalette::Text, MenuText);
    QApplication::setPalette(palette);
}

QFont FlatLook::designFont()
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QString FlatLook::styleSheet()
{
    const QColor button = QApplication::palette().color(QPalette::Button);
    const QColor highlight = QApplication::palette().color(QPalette::Highlight);
    const QString select = tint(highlight, button, SelectTintPercent).name();
    const QString pressed = tint(highlight, button, 2 * SelectTintPercent).name();

    return QStringLiteral(R"(
QMenu {
    background: palette(button);
    border: 1px solid palette(dark);
    color: palette(window-text);
    font-family: "Microsoft Sans Serif";
    font-size: 11px;
    padding: 1px;
}
QMenu::item {
    background: transparent;
    border: 1px solid transparent;
    padding: 3px 20px 3px %1px;
}
QMenu::item:selected {
    background: %2;
    border: 1px solid palette(highlight);
    color: palette(window-text);
}
QMenu::item:disabled {
    color: %3;
}
QMenu::separator {
    height: 1px;
    background: palette(mid);
    margin: 3px 1px 3px %4px;
}
QFrame[%5="true"] {
    border: 1px solid palette(mid);
}
QLineEdit, QPlainTextEdit, QTreeView {
    border: 1px solid palette(mid);
    background: palette(base);
}
QLineEdit:focus, QPlainTextEdit:focus {
    border-color: palette(highlight);
}
QLineEdit:disabled {
    background: palette(button);
}
QPushButton {
    border: 1px solid palette(dark);
    background: palette(button);
    padding: 2px 8px;
}
QPushButton:hover, QPushButton:focus {
    border-color: palette(highlight);
}
QPushButton:hover {
    background: %2;
}
QPushButton:pressed {
    background: %6;
}
)")
        .arg(IconWidth + 6)
        .arg(select, InactiveCaption.name())
        .arg(IconWidth)
        .arg(QLatin1String(PanelProperty))
        .arg(pressed);
}
