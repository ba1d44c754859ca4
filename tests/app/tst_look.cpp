// The windows' look in the system's colours and on any screen scale: the
// colour roles the controls end up with under a light and a dark palette, and
// the frames' edges drawn as one line of whole device pixels.
#include "dialogs/AddAffiliateDialog.h"
#include "tests/support/PixelContrast.h"
#include "tests/support/WindowTesting.h"
#include "widgets/FlatLook.h"
#include "window/CatalogueView.h"
#include "window/MainWindow.h"
#include "window/PasswordEdit.h"

#include <QAction>
#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolTip>
#include <QtTest>

#include <memory>

namespace {

// A dark scheme as a desktop gives one: every role set.
QPalette darkPalette()
{
    QPalette p;
    const auto set = [&p](QPalette::ColorRole role, QColor colour) {
        p.setColor(QPalette::All, role, colour);
    };
    set(QPalette::Window, QColor(0x2a, 0x2e, 0x32));
    set(QPalette::WindowText, QColor(0xfc, 0xfc, 0xfc));
    set(QPalette::Base, QColor(0x1b, 0x1e, 0x20));
    set(QPalette::AlternateBase, QColor(0x23, 0x26, 0x29));
    set(QPalette::Text, QColor(0xfc, 0xfc, 0xfc));
    set(QPalette::Button, QColor(0x31, 0x36, 0x3b));
    set(QPalette::ButtonText, QColor(0xfc, 0xfc, 0xfc));
    set(QPalette::Highlight, QColor(0x3d, 0xae, 0xe9));
    set(QPalette::HighlightedText, QColor(0xfc, 0xfc, 0xfc));
    set(QPalette::Light, QColor(0x40, 0x46, 0x4c));
    set(QPalette::Midlight, QColor(0x3a, 0x40, 0x45));
    set(QPalette::Mid, QColor(0x60, 0x66, 0x6c));
    set(QPalette::Dark, QColor(0x80, 0x86, 0x8c));
    set(QPalette::Shadow, QColor(0x10, 0x10, 0x10));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x6e, 0x71, 0x75));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x6e, 0x71, 0x75));
    return p;
}

// The pixels from the edge inwards, at `along` (a fraction of the side),
// until the first of the inside colour: the edge's line, as drawn.
QList<QRgb> edgeLine(const QImage &image, Qt::Edge edge, double along, QRgb inside)
{
    QList<QRgb> line;
    const int w = image.width(), h = image.height();
    for (int step = 0; step < std::min(w, h) / 2; ++step) {
        QPoint at;
        switch (edge) {
        case Qt::TopEdge:
            at = QPoint(int(w * along), step);
            break;
        case Qt::BottomEdge:
            at = QPoint(int(w * along), h - 1 - step);
            break;
        case Qt::LeftEdge:
            at = QPoint(step, int(h * along));
            break;
        case Qt::RightEdge:
            at = QPoint(w - 1 - step, int(h * along));
            break;
        }
        const QRgb colour = image.pixel(at);
        if (colour == inside)
            return line;
        line << colour;
    }
    return line;
}

enum Palette { Light, Dark };

} // namespace

Q_DECLARE_METATYPE(Palette)

class TestLook : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void colourRoles_data();
    void colourRoles();
    void followsAPaletteChange();
    void framesAreOneLine_data();
    void framesAreOneLine();
    void eyeAtTheScreensRatio_data();
    void eyeAtTheScreensRatio();
    void fontsOfWindowsAndDesktopBoxes_data();
    void fontsOfWindowsAndDesktopBoxes();
    void designFontIsAFaceTheSystemHas();

private:
    QPalette m_system;
    QFont m_desktopMessageFont;
    QFont m_desktopTipFont;
    std::unique_ptr<WindowFixture> m_windows;
};

void TestLook::initTestCase()
{
    m_desktopMessageFont = QApplication::font("QMessageBox");
    m_desktopTipFont = QToolTip::font();
    FlatLook::applyToApplication();
    m_system = QApplication::palette();
}

void TestLook::init()
{
    m_windows = std::make_unique<WindowFixture>();
}

void TestLook::cleanup()
{
    m_windows.reset();
    QApplication::setPalette(m_system);
}

void TestLook::colourRoles_data()
{
    QTest::addColumn<Palette>("scheme");
    QTest::newRow("light") << Light;
    QTest::newRow("dark") << Dark;
}

// Every control takes its colours from the palette the system gives, by
// role, and its text stays readable on its background.
void TestLook::colourRoles()
{
    QFETCH(Palette, scheme);
    const QPalette palette = scheme == Dark ? darkPalette() : m_system;
    QApplication::setPalette(palette);
    m_windows->openWindows();
    MainWindow &f = *m_windows->mainWindow();

    // Light stays light, dark is dark.
    QCOMPARE(luminance(f.palette().color(QPalette::Window)) < 0.2, scheme == Dark);

    struct Use
    {
        QWidget *widget;
        QPalette::ColorRole background;
        QPalette::ColorRole text;
    };
    const Use uses[] = {
        {&f, QPalette::Window, QPalette::WindowText},
        {control<QLabel>(f, "Label1"), QPalette::Window, QPalette::WindowText},
        {control<QLabel>(f, "Label9"), QPalette::Window, QPalette::WindowText},
        {control<QLabel>(f, "Label10"), QPalette::Window, QPalette::WindowText},
        {control<BoundLineEdit>(f, "DBEdit2"), QPalette::Base, QPalette::Text},
        {control<BoundLineEdit>(f, "DBEdit5"), QPalette::Base, QPalette::Text},
        {control<BoundTextEdit>(f, "DBMemo2")->viewport(), QPalette::Base, QPalette::Text},
        {treeOf(f)->viewport(), QPalette::Base, QPalette::Text},
        {control<QPushButton>(f, "Button2"), QPalette::Button, QPalette::ButtonText},
        {m_windows->addAffiliateDialog(), QPalette::Window, QPalette::WindowText},
        {m_windows->addAffiliateDialog()->nameLabel, QPalette::Window, QPalette::WindowText},
        {m_windows->addAffiliateDialog()->nameEdit, QPalette::Base, QPalette::Text},
        {m_windows->addAffiliateDialog()->okButton, QPalette::Button, QPalette::ButtonText},
    };
    for (const Use &use : uses) {
        const QString name = use.widget->objectName() + QLatin1Char(' ') +
                             QLatin1String(use.widget->metaObject()->className());
        const QPalette &own = use.widget->palette();
        QCOMPARE(use.widget->backgroundRole(), use.background);
        QCOMPARE(own.color(use.background), palette.color(use.background));
        QCOMPARE(own.color(use.text), palette.color(use.text));
        QVERIFY2(contrast(own.color(use.text), own.color(use.background)) >= 4.5, qPrintable(name));
    }

    // As drawn: an edit box is its base inside a frame that stands apart
    // from the base and from the window around it.
    const QImage box = control<BoundLineEdit>(f, "DBEdit2")->grab().toImage();
    const QColor boxFrame = box.pixelColor(box.width() / 2, 0);
    QVERIFY(contrast(boxFrame, palette.color(QPalette::Base)) >= 3);
    QVERIFY(contrast(boxFrame, palette.color(QPalette::Window)) >= 3);
    QCOMPARE(box.pixel(box.width() / 2, box.height() / 2), palette.color(QPalette::Base).rgba());
    // The popup menu: its selected item the highlight's tint over the button
    // face, inside a line of the highlight, under the window text.
    const QColor select = FlatLook::selectTint(palette);
    QVERIFY(contrast(palette.color(QPalette::WindowText), select) >= 4.5);
    QMenu &menu = *control<QMenu>(f, "PopupMenu1");
    menu.setActiveAction(control<QAction>(f, "Addaffilateprogram1"));
    const QImage shown = menu.grab().toImage();
    const QRect item = menu.actionGeometry(control<QAction>(f, "Addaffilateprogram1"));
    QCOMPARE(shown.pixel(item.left() + 2, item.center().y()), select.rgba());
    QCOMPARE(shown.pixel(item.left(), item.center().y()),
             palette.color(QPalette::Highlight).rgba());
    const QRect other = menu.actionGeometry(control<QAction>(f, "Addaffilate1"));
    QCOMPARE(shown.pixel(other.left() + 2, other.center().y()),
             palette.color(QPalette::Button).rgba());
    QVERIFY(contrast(shown.pixelColor(0, 0), palette.color(QPalette::Button)) >= 3);
}

// A scheme chosen while the program runs shows at once: the look keeps no
// colour of its own but draws with the palette the windows have then (Qt
// hands the system's new palette to every window).
void TestLook::followsAPaletteChange()
{
    m_windows->openWindows();
    const QPalette dark = darkPalette();
    for (QWidget *window : {static_cast<QWidget *>(m_windows->mainWindow()),
                            static_cast<QWidget *>(m_windows->addAffiliateDialog())})
        window->setPalette(dark);
    for (QWidget *box :
         {static_cast<QWidget *>(control<BoundLineEdit>(*m_windows->mainWindow(), "DBEdit2")),
          static_cast<QWidget *>(m_windows->addAffiliateDialog()->nameEdit)}) {
        const QImage image = box->grab().toImage();
        const QColor frame = image.pixelColor(image.width() / 2, 0);
        QVERIFY(contrast(frame, dark.color(QPalette::Base)) >= 3);
        QVERIFY(contrast(frame, dark.color(QPalette::Window)) >= 3);
        QVERIFY(luminance(frame) < 0.5);
        QCOMPARE(image.pixel(image.width() / 2, image.height() / 2),
                 dark.color(QPalette::Base).rgba());
    }
}

void TestLook::framesAreOneLine_data()
{
    QTest::addColumn<QString>("control");
    for (const char *name : {"Panel2", "DBEdit2", "DBMemo1", "TreeView1", "Button2"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// At every screen scale (the suite runs this at 100%, 150% and 200%) each
// edge of a frame is one line of whole device pixels, of one colour, no
// thicker than the scale rounded, the inside starting right after it: at
// 150% no second, paler line beside it.
void TestLook::framesAreOneLine()
{
    QFETCH(QString, control);
    m_windows->openWindows();
    auto *widget = m_windows->mainWindow()->findChild<QWidget *>(control);
    QVERIFY(widget);
    const QPalette &palette = widget->palette();
    const bool button = qobject_cast<QPushButton *>(widget);
    const QRgb inside = palette
                            .color(button                                       ? QPalette::Button
                                   : control.startsWith(QLatin1String("Panel")) ? QPalette::Window
                                                                                : QPalette::Base)
                            .rgba();
    const qreal ratio = widget->devicePixelRatioF();
    const QImage grabbed = widget->grab().toImage();
    QCOMPARE(grabbed.size(), widget->size() * ratio);
    // At 150% an odd size ends half-way into the grab's last row or column
    // of pixels, which the widget only half covers: what is there is the
    // grab's own filling (Qt 6.8) or the frame drawn on (Qt 6.4), and in a
    // window the widget beside takes that pixel. The frame is in the whole
    // pixels before it.
    const QImage image =
        grabbed.copy(0, 0, int(widget->width() * ratio), int(widget->height() * ratio));
    // One colour all round, apart from the inside.
    const QRgb edge = image.pixel(image.width() / 10, 0);
    QVERIFY(contrast(QColor::fromRgba(edge), QColor::fromRgba(inside)) >= 3);
    const int thickness = qRound(ratio);
    for (const Qt::Edge side : {Qt::TopEdge, Qt::BottomEdge, Qt::LeftEdge, Qt::RightEdge}) {
        // Near a corner, clear of a button's caption.
        const QList<QRgb> line = edgeLine(image, side, 0.1, inside);
        QVERIFY2(!line.isEmpty() && line.size() <= thickness &&
                     line == QList<QRgb>(line.size(), edge),
                 qPrintable(QStringLiteral("edge %1: %2 pixels").arg(int(side)).arg(line.size())));
    }
}

void TestLook::eyeAtTheScreensRatio_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("150%") << 1.5;
    QTest::newRow("200%") << 2.0;
}

// The eye is drawn in the screen's own pixels too, open and struck through.
void TestLook::eyeAtTheScreensRatio()
{
    QFETCH(qreal, ratio);
    PasswordEdit box;
    QAction *eye = box.revealAction();
    for (const bool shown : {false, true}) {
        eye->setChecked(shown);
        const QPixmap pixmap = eye->icon().pixmap(QSize(16, 16), ratio);
        QCOMPARE(pixmap.size(), QSize(16, 16) * ratio);
        QCOMPARE(pixmap.devicePixelRatio(), ratio);
        const QImage small = eye->icon().pixmap(QSize(16, 16), 1.0).toImage();
        QVERIFY2(small.scaled(pixmap.size()) != pixmap.toImage(), "enlarged from 16 x 16 pixels");
    }
}

void TestLook::fontsOfWindowsAndDesktopBoxes_data()
{
    QTest::addColumn<QString>("control");
    for (const char *name : {"Label1", "DBEdit1", "DBEdit5", "DBMemo1", "TreeView1", "Button2"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// The windows' controls are in the design font, an edit box made on its own
// too; message boxes and tool tips stay in the desktop's font.
void TestLook::fontsOfWindowsAndDesktopBoxes()
{
    QFETCH(QString, control);
    const QFont design = FlatLook::designFont();
    m_windows->openWindows();
    auto *widget = m_windows->mainWindow()->findChild<QWidget *>(control);
    QVERIFY(widget);
    QCOMPARE(widget->font(), design);
    QCOMPARE(QLineEdit().font(), design);

    QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), QStringLiteral("text"),
                    QMessageBox::Ok, m_windows->mainWindow());
    box.ensurePolished(); // as it is before it shows
    QCOMPARE(box.font(), m_desktopMessageFont);
    for (const QLabel *text : box.findChildren<QLabel *>())
        QCOMPARE(text->font(), m_desktopMessageFont);
    QVERIFY(box.font() != design);
    QCOMPARE(QToolTip::font(), m_desktopTipFont);
}

// The font names the face that draws it: the design's, or the first stand-in
// the system has (here, where "MS Sans Serif" is missing, a metric-compatible
// one), so that no lookup of fallbacks happens at start-up.
void TestLook::designFontIsAFaceTheSystemHas()
{
    const QStringList installed = QFontDatabase::families();
    for (const auto &[font, faces] :
         {std::pair(FlatLook::designFont(), FlatLook::designFaces()),
          std::pair(FlatLook::menuFont(), FlatLook::designFaces().mid(1))}) {
        const auto first = std::find_if(faces.begin(), faces.end(), [&](const QString &face) {
            return installed.contains(face, Qt::CaseInsensitive);
        });
        QVERIFY2(first != faces.end(), "none of the design's faces is installed");
        QCOMPARE(font.family(), *first);
        QCOMPARE(QFontInfo(font).family(), *first);
        QCOMPARE(font.pixelSize(), 11);
    }
}

QTEST_MAIN(TestLook)
#include "tst_look.moc"
