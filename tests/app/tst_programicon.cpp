// The program's icon: every rendered size, decoded once however many windows
// show it, and without loading an image plugin that the program does not use.
#include "data/icon/ProgramIcon.h"

#include <QFile>
#include <QImageReader>
#include <QtTest>

class TestProgramIcon : public QObject
{
    Q_OBJECT

private slots:
    void loadsNoImagePlugin();
    void everySizeAsRendered();
    void decodedOnce();
};

// The renderings are PNGs, which Qt reads without a plugin: asking every
// plugin first would load Qt SVG and libjpeg into every start.
void TestProgramIcon::loadsNoImagePlugin()
{
#ifdef Q_OS_LINUX
    const QIcon icon = programIcon();
    QVERIFY(!icon.isNull());
    QWidget window;
    window.setWindowIcon(icon);
    QFile maps(QStringLiteral("/proc/self/maps"));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    QVERIFY2(!mapped.contains("/imageformats/"), mapped.constData());
#else
    QSKIP("the loaded libraries are read from /proc");
#endif
}

void TestProgramIcon::everySizeAsRendered()
{
    const QIcon icon = programIcon();
    const QList<int> sizes{16, 22, 24, 32, 48, 64, 128, 256};
    QList<QSize> expected;
    for (int size : sizes)
        expected << QSize(size, size);
    QCOMPARE(icon.availableSizes(), expected);
    for (int size : sizes) {
        // The PNG that the icon theme gets, rendered in the same run.
        const QImage rendered(QStringLiteral(ORVANTA_ICON_RENDERED_PATH "/%1.png").arg(size));
        QVERIFY(!rendered.isNull());
        QCOMPARE(icon.pixmap(QSize(size, size), 1.0).toImage().convertToFormat(rendered.format()),
                 rendered);
    }
}

void TestProgramIcon::decodedOnce()
{
    QCOMPARE(programIcon().cacheKey(), programIcon().cacheKey());
}

QTEST_MAIN(TestProgramIcon)
#include "tst_programicon.moc"
