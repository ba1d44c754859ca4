// Windows' dark mode on the real Windows platform (under Wine): the
// application made as the program makes it draws its windows dark when
// Windows is set to dark apps as it starts, and follows the setting when it
// changes while the program runs, as Windows tells its windows
// (WM_SETTINGCHANGE with "ImmersiveColorSet").
#include "desktop/SystemScheme.h"
#include "tests/support/PixelContrast.h"
#include "tests/support/WindowTesting.h"
#include "widgets/FlatLook.h"
#include "window/CatalogueView.h"
#include "window/MainWindow.h"

#include <QApplication>
#include <QSettings>
#include <QtTest>

#include <memory>

#include <windows.h>

namespace {

const QString Personalize = QStringLiteral(
    R"(HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize)");
const QString AppsUseLightTheme = QStringLiteral("AppsUseLightTheme");

// Windows' "apps" setting, as its Settings app writes it (a DWORD).
void setLightApps(bool light)
{
    QSettings personalize(Personalize, QSettings::NativeFormat);
    personalize.setValue(AppsUseLightTheme, light ? 1 : 0);
    personalize.sync();
}

// Whether the tree's empty part, under its last row, is drawn dark.
bool treeDrawnDark(CatalogueView &tree)
{
    const QImage image = tree.viewport()->grab().toImage();
    const QColor base = image.pixelColor(image.width() / 2, image.height() - 4);
    return luminance(base) < 0.2;
}

} // namespace

class TestWindowsScheme : public QObject
{
    Q_OBJECT

private slots:
    void darkAtStart();
    void followsTheSettingWhileRunning();
    void cleanupTestCase();

private:
    // The setting changed, and Windows' message about it sent to the main
    // window.
    void change(bool light);

    WindowFixture m_windows;
};

void TestWindowsScheme::darkAtStart()
{
    FlatLook::applyToApplication();
    m_windows.folder().write(QStringLiteral("myitems.dat"),
                             QByteArray("My Affilates\r\n\tShopA\r\n"));
    m_windows.folder().write(QStringLiteral("settings.dat"), QByteArray("-1\r\n1\r\n"));
    m_windows.folder().addRows(QStringLiteral("affilates"), {QStringLiteral("ShopA")});
    m_windows.openExpanded();
    MainWindow &f = *m_windows.mainWindow();
    QVERIFY2(luminance(f.palette().color(QPalette::Window)) < 0.2,
             qPrintable(f.palette().color(QPalette::Window).name()));
    QVERIFY(treeDrawnDark(*treeOf(f)));
    // The palette's text readable on its base.
    const QPalette &p = treeOf(f)->palette();
    QVERIFY(contrast(p.color(QPalette::Text), p.color(QPalette::Base)) >= 4.5);
}

void TestWindowsScheme::change(bool light)
{
    setLightApps(light);
    const auto hwnd = reinterpret_cast<HWND>(m_windows.mainWindow()->winId());
    SendMessageW(hwnd, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"ImmersiveColorSet"));
}

void TestWindowsScheme::followsTheSettingWhileRunning()
{
    MainWindow &f = *m_windows.mainWindow();
    change(true);
    QTRY_VERIFY2(luminance(QApplication::palette().color(QPalette::Window)) > 0.5,
                 qPrintable(QApplication::palette().color(QPalette::Window).name()));
    QTRY_VERIFY(!treeDrawnDark(*treeOf(f)));
    change(false);
    QTRY_VERIFY2(luminance(QApplication::palette().color(QPalette::Window)) < 0.2,
                 qPrintable(QApplication::palette().color(QPalette::Window).name()));
    QTRY_VERIFY(treeDrawnDark(*treeOf(f)));
    QCOMPARE(m_windows.messages(), QStringList());
}

void TestWindowsScheme::cleanupTestCase()
{
    m_windows.closeWindows();
    QSettings(Personalize, QSettings::NativeFormat).remove(AppsUseLightTheme);
}

// The setting is read as the platform starts: made dark before the
// application, which is made as the program makes it.
int main(int argc, char **argv)
{
    setLightApps(false);
    const auto app = makeApplication(argc, argv);
    TestWindowsScheme test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowsscheme.moc"
