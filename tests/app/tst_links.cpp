// Opening a URL box's text: which texts reach the browser, as what address,
// and what the user is told about the others; then "Open link" and
// Ctrl+Return in the affiliate pane's two URL boxes, used as a user would.
#include "catalogue/Catalogue.h"
#include "desktop/LinkOpener.h"
#include "store/Table.h"
#include "tests/support/WindowTesting.h"
#include "widgets/FlatLook.h"
#include "window/Binding.h"
#include "window/CatalogueView.h"
#include "window/MainWindow.h"

#include <QImage>
#include <QMenu>
#include <QScopeGuard>
#include <QSettings>
#include <QtTest>

#include <optional>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

// Checks LinkOpener twice over: directly, by handing it texts and comparing the address or refusal
// it gives back, and through the main window, by clicking, typing and pressing keys in the
// affiliate pane. A browser hook stands in for the real browser and records what would have
// opened, while recorded message boxes show what the user was told. The hook is set through a
// static function and so outlives the test that set it; cleanup() clears it between tests. The
// Windows test sets no hook, because it needs the real opener.
class TestLinks : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function and each data row, also when one failed. The
    // hooks capture locals of the test by reference, so one left in place would write to variables
    // that no longer exist.
    void cleanup() { LinkOpener::setBrowserHook({}); }
    void opens_data();
    void opens();
    void aBrowserThatDoesNotStartIsReported();
    void windowsOpenerThatFindsNoBrowserIsReported();
    void openFromTheBox_data();
    void openFromTheBox();
    void onlyTheUrlBoxesOpenLinks();
    void shortcutInItsColumn();
};

// The first rows open and have an empty refusal; the later ones are refused and have an empty
// address. opens() takes its branch from the address alone, so a row must fill exactly one of the
// two.
void TestLinks::opens_data()
{
    QTest::addColumn<QString>("text");
    // The address as the browser gets it, or empty when nothing opens.
    QTest::addColumn<QByteArray>("opened");
    QTest::addColumn<QString>("refusal");

    QTest::newRow("https") << "https://www.example.com/members/login"
                           << QByteArray("https://www.example.com/members/login") << "";
    QTest::newRow("http, an encoded blank")
        << "http://example.com/?ref=12&q=a%20b" << QByteArray("http://example.com/?ref=12&q=a%20b")
        << "";
    QTest::newRow("no scheme: https")
        << "www.example.com/login" << QByteArray("https://www.example.com/login") << "";
    // Scheme and host come back in small letters, but the path keeps its capitals: "/Path" may
    // differ from "/path" on the server.
    QTest::newRow("capital scheme and host")
        << "HTTPS://WWW.Example.COM/Path" << QByteArray("https://www.example.com/Path") << "";
    // By URL grammar "example.com:" could itself be a scheme, since dots are allowed in one. The
    // row pins that it is read as a host with a port and gets https in front.
    QTest::newRow("host with port, no scheme")
        << "example.com:8080/admin" << QByteArray("https://example.com:8080/admin") << "";
    QTest::newRow("host with port alone")
        << "localhost:3000" << QByteArray("https://localhost:3000") << "";
    QTest::newRow("port with scheme")
        << "http://example.com:8080" << QByteArray("http://example.com:8080") << "";
    // The UTF-8 bytes are split over two literals because the "c" of "cher" is a hex digit and
    // would be read as part of the \xbc escape. The host is expected in its ASCII form, the path
    // percent-encoded.
    QTest::newRow("international host: as the browser is given it")
        << QString::fromUtf8("b\xc3\xbc"
                             "cher.example/k\xc3\xb6ln")
        << QByteArray("https://xn--bcher-kva.example/k%C3%B6ln") << "";
    QTest::newRow("blanks around: trimmed") << " \thttps://example.com/ \n"
                                            << QByteArray("https://example.com/") << "";

    QTest::newRow("javascript") << "javascript:alert(1)" << QByteArray()
                                << "Only http and https addresses are opened, not \"javascript:\" "
                                   "ones";
    // The scheme is matched whatever its case, and the message names it in small letters.
    QTest::newRow("javascript, capitals")
        << "JavaScript:alert(document.cookie)" << QByteArray()
        << "Only http and https addresses are opened, not \"javascript:\" ones";
    QTest::newRow("file") << "file:///etc/passwd" << QByteArray()
                          << "Only http and https addresses are opened, not \"file:\" ones";
    QTest::newRow("ftp") << "ftp://ftp.example.com/" << QByteArray()
                         << "Only http and https addresses are opened, not \"ftp:\" ones";
    QTest::newRow("data") << "data:text/html,<script>alert(1)</script>" << QByteArray()
                          << "Only http and https addresses are opened, not \"data:\" ones";
    QTest::newRow("mailto") << "mailto:partners@example.com" << QByteArray()
                            << "Only http and https addresses are opened, not \"mailto:\" ones";
    QTest::newRow("blank inside") << "www.example.com/members login" << QByteArray()
                                  << "\"www.example.com/members login\" is not a web address: it "
                                     "has blanks in it";
    // Trimming comes before the check for blanks: the quoted text has lost its outer blanks, and
    // the two inner ones are what refuses it.
    QTest::newRow("words") << " affiliate login page " << QByteArray()
                           << "\"affiliate login page\" is not a web address: it has blanks in it";
    QTest::newRow("empty") << "" << QByteArray() << "There is no address to open";
    QTest::newRow("blanks only") << " \t " << QByteArray() << "There is no address to open";
    QTest::newRow("scheme without host")
        << "https://" << QByteArray() << "\"https://\" is not a web address";
    // Without the slashes "example.com" is a path and the host is empty, so an allowed scheme is
    // not enough.
    QTest::newRow("scheme without slashes")
        << "https:example.com" << QByteArray() << "\"https:example.com\" is not a web address";
    // Ports end at 65535. The refusal is the general one, not the one about schemes, so the text
    // still counts as host and port.
    QTest::newRow("port out of range")
        << "example.com:99999" << QByteArray() << "\"example.com:99999\" is not a web address";
    QTest::newRow("not a host") << "exa<mple>.com" << QByteArray()
                                << "\"exa<mple>.com\" is not a web address";
}

// What opens goes to the browser once and nothing is shown; what does not
// never reaches the browser and its reason is shown in the "Error" box.
void TestLinks::opens()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, opened);
    QFETCH(QString, refusal);

    const LinkOpener::Target target = LinkOpener::targetOf(text);
    // A default QUrl encodes to an empty array, so this one comparison serves the refused rows
    // too.
    QCOMPARE(target.url.toEncoded(), opened);
    QCOMPARE(target.refusal, refusal);

    MessageRecorder recorder;
    QList<QByteArray> browser;
    LinkOpener::setBrowserHook([&](const QUrl &url) {
        browser << url.toEncoded();
        return true;
    });
    QCOMPARE(LinkOpener::open(text), !opened.isEmpty());
    if (opened.isEmpty()) {
        // Whole lists are compared, here and below, so that a second call or a second message
        // fails the test as well.
        QCOMPARE(browser, QList<QByteArray>());
        QCOMPARE(recorder.messages, QStringList(QStringLiteral("Error|") + refusal));
    } else {
        QCOMPARE(browser, QList<QByteArray>({opened}));
        QCOMPARE(recorder.messages, QStringList());
    }
}

void TestLinks::aBrowserThatDoesNotStartIsReported()
{
    MessageRecorder recorder;
    // A hook that returns false plays a browser that fails to start. The message must name the
    // completed address, with https, not the text as typed.
    LinkOpener::setBrowserHook([](const QUrl &) { return false; });
    QVERIFY(!LinkOpener::open(QStringLiteral("example.com/login")));
    QCOMPARE(recorder.messages,
             QStringList(QStringLiteral(
                 "Error|The browser could not be started for https://example.com/login")));
}

void TestLinks::windowsOpenerThatFindsNoBrowserIsReported()
{
#ifndef Q_OS_WIN
    QSKIP("Windows' own opener");
#else
    // Under Wine alone: on Windows itself a browser would open.
    if (!GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version"))
        QSKIP("run under Wine, where the prefix's opener can be given no browser");
    // Wine's opener tries the browsers named here, the machine's own
    // xdg-open among them when none are.
    QSettings wine(QStringLiteral("HKEY_CURRENT_USER\\Software\\Wine\\WineBrowser"),
                   QSettings::NativeFormat);
    wine.setValue(QStringLiteral("Browsers"), QStringLiteral("no-such-browser"));
    // A failed check returns from the function at once, so the removal hangs on a guard; otherwise
    // the value would stay in the registry after the run.
    const auto restore = qScopeGuard([&wine] { wine.remove(QStringLiteral("Browsers")); });

    MessageRecorder recorder;
    // The opener itself starts: it is the failure it reports that tells.
    QVERIFY(LinkOpener::open(QStringLiteral("example.com/login")));
    // open() has already returned true, and the failure is reported later, so the messages are
    // polled for up to 20 seconds while events are processed.
    QTRY_COMPARE_WITH_TIMEOUT(
        recorder.messages,
        QStringList(
            QStringLiteral("Error|The browser could not be started for https://example.com/login")),
        20000);
#endif
}

void TestLinks::openFromTheBox_data()
{
    QTest::addColumn<QString>("boxName");
    QTest::addColumn<QString>("how"); // "menu" for "Open link", else a key
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("opened");
    QTest::addColumn<QString>("refusal");

    // Two boxes, three ways and two texts make twelve rows. Ctrl+Return and Ctrl+Enter are
    // separate because Qt has different key codes for the main key and the keypad's.
    for (const char *boxName : {"DBEdit2", "DBEdit3"}) {
        for (const char *how : {"menu", "Ctrl+Return", "Ctrl+Enter"}) {
            QTest::addRow("%s, %s, no scheme", boxName, how)
                << boxName << how << "www.example.com/login"
                << QByteArray("https://www.example.com/login") << "";
            QTest::addRow("%s, %s, javascript", boxName, how)
                << boxName << how << "javascript:alert(1)" << QByteArray()
                << "Only http and https addresses are opened, not \"javascript:\" ones";
        }
    }
    // An empty "typed" leaves the box alone, so the address expected here must equal the
    // membersurl that openFromTheBox() inserts.
    QTest::newRow("the stored value, nothing typed")
        << "DBEdit3"
        << "menu"
        << "" << QByteArray("http://members.example/in") << "";
}

// The box's text as it shows, typed and not yet saved, is opened (or its
// refusal shown in the "Error" box) and nothing is written by it.
void TestLinks::openFromTheBox()
{
    QFETCH(QString, boxName);
    QFETCH(QString, how);
    QFETCH(QString, typed);
    QFETCH(QByteArray, opened);
    QFETCH(QString, refusal);

    WindowFixture window;
    // The tree's file and the table's row must both name ShopA, and both are written before the
    // window opens.
    window.folder().write(QStringLiteral("myitems.dat"), "My Affilates\r\n\tShopA\r\n");
    window.folder().write(QStringLiteral("settings.dat"), "-1\r\n1\r\n");
    window.folder().exec(
        QStringLiteral("INSERT INTO affilates (name, mainurl, membersurl) VALUES "
                       "('ShopA', 'http://main.example', 'http://members.example/in')"));
    window.openExpanded();
    QList<QByteArray> browser;
    LinkOpener::setBrowserHook([&](const QUrl &url) {
        browser << url.toEncoded();
        return true;
    });
    clickNode(*treeOf(*window.mainWindow()), QStringLiteral("ShopA"));
    auto *box = window.mainWindow()->findChild<BoundLineEdit *>(boxName);
    QVERIFY(box && box->isVisible());
    QTest::mouseClick(box, Qt::LeftButton);
    if (!typed.isEmpty()) {
        // Selecting all first makes the typed text replace the stored address rather than go into
        // the middle of it.
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, typed);
    }
    // Taken after the typing, so that the later comparison shows that opening a link neither saves
    // nor cancels the edit under way.
    const Table::State editing = window.mainWindow()->catalogue().affiliates().state();

    if (how == QLatin1String("menu"))
        chooseMenuItem(openContextMenu(box), QStringLiteral("Open link"));
    else
        QTest::keySequence(box, QKeySequence(how));

    QCOMPARE(browser, opened.isEmpty() ? QList<QByteArray>() : QList<QByteArray>{opened});
    QCOMPARE(window.messages(),
             refusal.isEmpty() ? QStringList() : QStringList(QStringLiteral("Error|") + refusal));
    QCOMPARE(window.mainWindow()->catalogue().affiliates().state(), editing);
    QCOMPARE(window.folder().column(QStringLiteral("affilates"), box->column()).at(0),
             boxName == QLatin1String("DBEdit2") ? "http://main.example"
                                                 : "http://members.example/in");
}

// The other boxes neither have the item nor open anything on Ctrl+Return.
void TestLinks::onlyTheUrlBoxesOpenLinks()
{
    WindowFixture window;
    window.folder().write(QStringLiteral("myitems.dat"), "My Affilates\r\n\tShopA\r\n");
    window.folder().write(QStringLiteral("settings.dat"), "-1\r\n1\r\n");
    // The user name is a text that would open as an address, so a count of zero can't be put down
    // to unsuitable text alone.
    window.folder().exec(QStringLiteral(
        "INSERT INTO affilates (name, username, password) VALUES ('ShopA', 'example.com', NULL)"));
    window.openExpanded();
    int opened = 0;
    LinkOpener::setBrowserHook([&](const QUrl &) {
        ++opened;
        return true;
    });
    clickNode(*treeOf(*window.mainWindow()), QStringLiteral("ShopA"));
    MainWindow &f = *window.mainWindow();
    for (BoundLineEdit *box :
         {control<BoundLineEdit>(f, "DBEdit4"), control<BoundLineEdit>(f, "DBEdit5")}) {
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::keyClick(box, Qt::Key_Return, Qt::ControlModifier);
        QMenu *menu = openContextMenu(box);
        QVERIFY(menu);
        QVERIFY(!menuItem(*menu, QStringLiteral("Open link")));
        menu->close();
    }
    QCOMPARE(opened, 0);
    // No message either: a refusal would mean that the shortcut had reached the opener after all.
    QCOMPARE(window.messages(), QStringList());
}

namespace {

// A menu row's columns of ink, as drawn: its widest gap between two drawn
// pixels, which parts the text from its shortcut, and its last drawn pixel.
struct RowInk
{
    int widestGap = 0;
    int right = -1;
};

// Scans the row column by column from the left. With ink in columns 10, 11 and 15 only, widestGap
// is 15 - 11 - 1 = 3 and right is 15.
RowInk inkOf(const QImage &menu, const QRect &row)
{
    // Clear of the menu's frame on every side.
    const QRect inside = row.adjusted(3, 2, -3, -2);
    const QColor background = menu.pixelColor(inside.topRight());
    RowInk ink;
    for (int x = inside.left(); x < inside.right(); ++x) {
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            // Lightness runs from 0 to 255; a difference of 60 or less, such as a faint smoothed
            // edge, counts as background.
            if (qAbs(menu.pixelColor(x, y).lightness() - background.lightness()) > 60) {
                // Skipped for the first inked column, or the margin left of the text would count
                // as a gap.
                if (ink.right >= 0)
                    ink.widestGap = qMax(ink.widestGap, x - ink.right - 1);
                ink.right = x;
                // One drawn pixel is enough to make the column inked.
                break;
            }
        }
    }
    return ink;
}

} // namespace

// "Open link" shows its shortcut as the box's own items show theirs: in the
// shortcut column, apart from the text, however wide the texts are.
void TestLinks::shortcutInItsColumn()
{
    // Drawn as the program draws its menus.
    FlatLook::applyToApplication();
    WindowFixture window;
    window.folder().write(QStringLiteral("myitems.dat"), "My Affilates\r\n\tShopA\r\n");
    window.folder().write(QStringLiteral("settings.dat"), "-1\r\n1\r\n");
    window.folder().exec(QStringLiteral(
        "INSERT INTO affilates (name, mainurl) VALUES ('ShopA', 'http://main.example')"));
    window.openExpanded();
    clickNode(*treeOf(*window.mainWindow()), QStringLiteral("ShopA"));
    QMenu *menu = openContextMenu(control<BoundLineEdit>(*window.mainWindow(), "DBEdit2"));
    QVERIFY(menu);
    QAction *open = menuItem(*menu, QStringLiteral("Open link"));
    QAction *own = nullptr; // the box's last item with a shortcut: "Select All"
    for (QAction *item : menu->actions()) {
        if (item->text().contains(QLatin1Char('\t')))
            own = item;
    }
    QVERIFY(open && own);
    const QImage drawn = menu->grab().toImage();
    const qreal ratio = drawn.devicePixelRatio();
    // actionGeometry() is in logical units but the grab is in device pixels: at a ratio of 1.5 a
    // row starting at y 20 is found at y 30 in the image.
    const auto inkAt = [&](QAction *item) {
        const QRect row = menu->actionGeometry(item);
        return inkOf(drawn, QRect((QPointF(row.topLeft()) * ratio).toPoint(),
                                  (QSizeF(row.size()) * ratio).toSize()));
    };
    const RowInk ownInk = inkAt(own);
    const RowInk ourInk = inkAt(open);
    const int twoSpaces =
        qCeil(2 * menu->fontMetrics().horizontalAdvance(QLatin1Char(' ')) * ratio);
    // Closed before the checks, since a failing one returns and would leave the popup open.
    menu->close();

    // The shortcuts differ in width, so ending at the same pixel, give or take one, means that
    // they are aligned on the right.
    QVERIFY2(
        qAbs(ourInk.right - ownInk.right) <= 1,
        qPrintable(
            QStringLiteral("ends at %1, the box's at %2").arg(ourInk.right).arg(ownInk.right)));
    // The gap between the words of "Open link" is a single space, so a gap wider than two must be
    // the one before the shortcut column.
    QVERIFY2(ourInk.widestGap > twoSpaces,
             qPrintable(QStringLiteral("%1 pixels apart").arg(ourInk.widestGap)));
}

// Creates the QApplication that the widgets need and runs the private slots as tests.
QTEST_MAIN(TestLinks)
#include "tst_links.moc"
