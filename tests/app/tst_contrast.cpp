// The window read as drawn, pixel by pixel, in a light and in dark palettes:
// the frames and the tree's lines and tints stand 3:1 apart from what
// surrounds them, the text 4.5:1 from its background. In-process with the
// palettes as the desktops give them; under Xvfb with the real platform
// themes (ORVANTA_PLATFORM_SCHEME names the scheme the theme was asked for).
#include "tests/support/PixelContrast.h"
#include "tests/support/WindowTesting.h"
#include "widgets/FlatLook.h"
#include "window/Binding.h"
#include "window/CatalogueView.h"
#include "window/FindField.h"
#include "window/MainWindow.h"

#include <QApplication>
#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// The pixel of the area that stands furthest apart from the colour: the
// core of a glyph, a dot of a dotted line.
double mostApart(const QImage &image, const QRect &area, const QColor &from)
{
    double most = 1;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            most = std::max(most, contrast(image.pixelColor(x, y), from));
    }
    return most;
}

// A box as drawn: its fill near its right end, where a short text leaves it
// bare, and the text's pixel furthest from the fill, inside the frame.
struct BoxReading
{
    QColor fill;
    double text;
};
BoxReading readBox(QWidget *box)
{
    const QImage image = box->grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    const QColor fill = image.pixelColor(QPoint(box->width() - 4, box->height() / 2) * ratio);
    return {fill, mostApart(image, QRect(QPoint(2, 2) * ratio, image.size() - QSize(4, 4) * ratio),
                            fill)};
}

// Every role set, as the two dark schemes of the issue give them: GTK's
// Adwaita dark through Qt's GTK platform theme, qt6ct's "darker".
QPalette schemePalette(const std::array<QRgb, 14> &roles)
{
    QPalette p;
    const QPalette::ColorRole order[] = {
        QPalette::WindowText, QPalette::Button,         QPalette::Light,
        QPalette::Midlight,   QPalette::Dark,           QPalette::Mid,
        QPalette::Text,       QPalette::BrightText,     QPalette::ButtonText,
        QPalette::Base,       QPalette::Window,         QPalette::Shadow,
        QPalette::Highlight,  QPalette::HighlightedText};
    for (size_t i = 0; i < roles.size(); ++i)
        p.setColor(QPalette::All, order[i], QColor::fromRgb(roles[i]));
    // The placeholder in the text colour at half strength, as both themes
    // give it.
    QColor placeholder = p.color(QPalette::Text);
    placeholder.setAlpha(128);
    p.setColor(QPalette::All, QPalette::PlaceholderText, placeholder);
    // As the application does with a platform theme's palette.
    QApplication::style()->polish(p);
    return p;
}

const std::array<QRgb, 14> AdwaitaDark{0xf0f0f0, 0x323232, 0x4b4b4b, 0x2a2a2a, 0x212121,
                                       0x262626, 0xf0f0f0, 0x4b4b4b, 0xf0f0f0, 0x242424,
                                       0x323232, 0x191919, 0x308cc6, 0xf0f0f0};
const std::array<QRgb, 14> Darker{0xffffff, 0x424245, 0x979797, 0x5e5c5b, 0x302f2e,
                                  0x4a4947, 0xffffff, 0xffffff, 0xffffff, 0x3d3d3d,
                                  0x222020, 0xe7e4e0, 0x12608a, 0xf9f9f9};

// Windows set to dark apps, as Qt 6.4's Windows platform gives it when asked
// to follow (read off it under Wine); Windows' own colours reach it only
// through a library Debian's MinGW lacks. Its inactive selection is the
// window's colour, its text the text colour, as for every Windows palette
// whose window and base differ.
const std::array<QRgb, 14> WindowsDark{0xffffff, 0x3c3c3c, 0x787878, 0x5a5a5a, 0x1e1e1e,
                                       0x282828, 0xffffff, 0x99bbff, 0xffffff, 0x2d2d2d,
                                       0x1e1e1e, 0x000000, 0x0055ff, 0xffffff};
QPalette windowsDark()
{
    QPalette p = schemePalette(WindowsDark);
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Window));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Text));
    return p;
}

enum class Scheme { System, AdwaitaDark, Darker, WindowsDark };

// The sample catalogue: ShopA with PlanA1 under it, then ShopB.
const QByteArray TreeFile("My Affilates\r\n\tShopA\r\n\t\tPlanA1\r\n\tShopB\r\n");
const QByteArray RecordFile("-1\r\n1\r\n1\r\n2\r\n");

} // namespace

Q_DECLARE_METATYPE(Scheme)

class TestContrast : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void readable_data();
    void readable();

private:
    // The frame of this box as its parent draws it, against its fill inside
    // and the parent's background outside: 3:1 from either.
    void frameStandsApart(QWidget *box, const char *what);

    QPalette m_system;
    std::unique_ptr<WindowFixture> m_windows;
};

void TestContrast::initTestCase()
{
    FlatLook::applyToApplication();
    m_system = QApplication::palette();
}

void TestContrast::init()
{
    m_windows = std::make_unique<WindowFixture>();
    ProgramFolder &folder = m_windows->folder();
    folder.write(QStringLiteral("myitems.dat"), TreeFile);
    folder.write(QStringLiteral("settings.dat"), RecordFile);
    folder.addRows(QStringLiteral("affilates"), {QStringLiteral("ShopA"), QStringLiteral("ShopB")});
    folder.addRows(QStringLiteral("program"), {QStringLiteral("PlanA1")});
}

void TestContrast::cleanup()
{
    m_windows.reset();
    QApplication::setPalette(m_system);
}

void TestContrast::readable_data()
{
    QTest::addColumn<Scheme>("scheme");
    QTest::addColumn<bool>("dark");
    const QByteArray platform = qgetenv("ORVANTA_PLATFORM_SCHEME");
    if (!platform.isEmpty()) {
        QTest::newRow(platform.constData()) << Scheme::System << (platform == "dark");
        return;
    }
    QTest::newRow("light: the style's own") << Scheme::System << false;
    QTest::newRow("dark: Adwaita dark") << Scheme::AdwaitaDark << true;
    QTest::newRow("dark: qt6ct darker") << Scheme::Darker << true;
    QTest::newRow("dark: Windows") << Scheme::WindowsDark << true;
}

void TestContrast::frameStandsApart(QWidget *box, const char *what)
{
    QWidget *parent = box->parentWidget();
    const QImage image = parent->grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    const QRect at = box->geometry();
    auto pixel = [&](int x, int y) { return image.pixelColor(QPoint(x, y) * ratio); };
    const int y = at.center().y();
    const QColor frame = pixel(at.left(), y);
    const QColor inside = pixel(at.left() + 2, y);
    const QColor outside = pixel(at.left() - 2, y);
    QVERIFY2(
        contrast(frame, inside) >= 3 && contrast(frame, outside) >= 3,
        qPrintable(QStringLiteral("%1: frame %2, inside %3, outside %4")
                       .arg(QLatin1String(what), frame.name(), inside.name(), outside.name())));
}

// Each part that a dark palette made vanish or unreadable, read off the
// drawn window.
void TestContrast::readable()
{
    QFETCH(Scheme, scheme);
    QFETCH(bool, dark);
    if (scheme == Scheme::AdwaitaDark)
        QApplication::setPalette(schemePalette(AdwaitaDark));
    else if (scheme == Scheme::Darker)
        QApplication::setPalette(schemePalette(Darker));
    else if (scheme == Scheme::WindowsDark)
        QApplication::setPalette(windowsDark());
    m_windows->openExpanded();
    MainWindow &f = *m_windows->mainWindow();
    CatalogueView &tree = *treeOf(f);
    // The scheme asked for is the one in use.
    QCOMPARE(luminance(f.palette().color(QPalette::Window)) < 0.2, dark);

    clickNode(tree, QStringLiteral("ShopA"));
    QVERIFY(control<QFrame>(f, "Panel3")->isVisible());

    // The name box takes no typing, yet its name is drawn in the text colour.
    {
        const BoxReading name = readBox(control<BoundLineEdit>(f, "DBEdit1"));
        QVERIFY2(name.text >= 4.5, qPrintable(QString::number(name.text)));
    }

    // The boxes' and the tree's frames.
    frameStandsApart(control<BoundLineEdit>(f, "DBEdit1"), "name box");
    frameStandsApart(control<BoundLineEdit>(f, "DBEdit2"), "Main URL");
    frameStandsApart(control<BoundTextEdit>(f, "DBMemo1"), "Notes");
    frameStandsApart(&tree, "tree");
    frameStandsApart(control<QFrame>(f, "Bevel2"), "the pane's bevel");

    const QColor base = tree.palette().color(QPalette::Base);
    auto rowOf = [&](const QString &caption) {
        return tree.visualRect(tree.nodes().indexOf(nodeCalled(tree, caption)));
    };
    auto viewport = [&] { return tree.viewport()->grab().toImage(); };

    // The connecting line down from ShopA to ShopB, beside PlanA1.
    {
        const QRect plan = rowOf(QStringLiteral("PlanA1"));
        const int indent = tree.indentation();
        const int x = plan.left() - 2 * indent + indent / 2;
        const QImage image = viewport();
        const qreal ratio = image.devicePixelRatio();
        const double line = mostApart(
            image, QRect(QPoint(x, plan.top()) * ratio, QSize(1, plan.height()) * ratio), base);
        QVERIFY2(line >= 3, qPrintable(QString::number(line)));
    }

    // The selected node, with the focus in a box of its pane and in the tree:
    // its tint apart from the base, its caption readable on it.
    auto selectionReads = [&](const char *when, QColor &tint) {
        const QRect row = rowOf(QStringLiteral("ShopA"));
        const QImage image = viewport();
        const qreal ratio = image.devicePixelRatio();
        tint = image.pixelColor(QPoint(row.right() - 3, row.center().y()) * ratio);
        const double caption =
            mostApart(image, QRect(row.topLeft() * ratio, row.size() * ratio), tint);
        QVERIFY2(contrast(tint, base) >= 3 && caption >= 4.5,
                 qPrintable(QStringLiteral("%1: tint %2 on %3, caption %4")
                                .arg(QLatin1String(when), tint.name(), base.name())
                                .arg(caption)));
    };
    QColor unfocused, focused;
    QTest::mouseClick(control<BoundLineEdit>(f, "DBEdit2"), Qt::LeftButton);
    QTRY_VERIFY(!tree.hasFocus());
    selectionReads("focus in a box", unfocused);
    tree.setFocus();
    QTRY_VERIFY(tree.hasFocus());
    selectionReads("focus in the tree", focused);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(unfocused != focused);

    // The find field: its placeholder "Find", dimmer than text yet readable
    // (the focus elsewhere, so that no cursor shows), then its tint when
    // nothing matches.
    QTest::keyClick(&f, Qt::Key_F, Qt::ControlModifier);
    control<BoundLineEdit>(f, "DBEdit2")->setFocus();
    QTRY_VERIFY(!control<FindField>(f, "findField")->hasFocus());
    {
        const BoxReading placeholder = readBox(control<FindField>(f, "findField"));
        QVERIFY2(placeholder.text >= 4.5,
                 qPrintable(QStringLiteral("placeholder %1").arg(placeholder.text)));
    }
    control<FindField>(f, "findField")->setFocus();
    QTest::keyClicks(control<FindField>(f, "findField"), QStringLiteral("zzz"));
    {
        const BoxReading tinted = readBox(control<FindField>(f, "findField"));
        QVERIFY2(contrast(tinted.fill, base) >= 3 && tinted.text >= 4.5,
                 qPrintable(QStringLiteral("no-match tint %1 on %2, text %3")
                                .arg(tinted.fill.name(), base.name())
                                .arg(tinted.text)));
    }
    QCOMPARE(m_windows->messages(), QStringList());
}

QTEST_MAIN(TestContrast)
#include "tst_contrast.moc"
