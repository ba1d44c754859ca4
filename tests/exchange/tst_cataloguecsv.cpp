// The program's own export's cells: what a spreadsheet would run as a
// formula is written as text, and reads back exactly.
#include "exchange/CatalogueCsv.h"

#include <QtTest>

// Checks the guard that the export puts on single cells, in both directions, and the test for the
// export's own header. A cell is guarded when a formula character comes first, or first after
// leading apostrophes; the guard is one more apostrophe. Quoting for CSV is a separate matter and
// plays no part here.
class TestCatalogueCsv : public QObject
{
    Q_OBJECT

private slots:
    void cellsComeBackExactly_data();
    void cellsComeBackExactly();
    void ownHeader();
};

void TestCatalogueCsv::cellsComeBackExactly_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("written");

    QTest::newRow("plain") << "ShopA"
                           << "ShopA";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("equals") << "=HYPERLINK(\"x\")"
                            << "'=HYPERLINK(\"x\")";
    QTest::newRow("plus") << "+1"
                          << "'+1";
    QTest::newRow("minus") << "-2"
                           << "'-2";
    QTest::newRow("at") << "@SUM(A1)"
                        << "'@SUM(A1)";
    QTest::newRow("tab") << "\tx"
                         << "'\tx";
    QTest::newRow("carriage return") << "\rx"
                                     << "'\rx";
    QTest::newRow("formula inside") << "a=b"
                                    << "a=b";
    // No formula character follows, so nothing is added, and reading must leave this apostrophe
    // alone too.
    QTest::newRow("apostrophe alone") << "'quoted"
                                      << "'quoted";
    // A value that already looks guarded needs a guard of its own: '=1 is written as ''=1, and
    // taking one apostrophe off gives '=1 again. Written unchanged, it would come back as =1.
    QTest::newRow("apostrophe, formula") << "'=1"
                                         << "''=1";
    QTest::newRow("apostrophes, formula") << "''-x"
                                          << "'''-x";
    QTest::newRow("apostrophes alone") << "''"
                                       << "''";
}

void TestCatalogueCsv::cellsComeBackExactly()
{
    QFETCH(QString, value);
    QFETCH(QString, written);

    QCOMPARE(CatalogueCsv::guardedCell(value), written);
    // Starts from the expected text and not from guardedCell's result, so two matching mistakes
    // cannot cancel out.
    QCOMPARE(CatalogueCsv::unguardedCell(written), value);
}

void TestCatalogueCsv::ownHeader()
{
    QVERIFY(CatalogueCsv::isOwnHeader(CatalogueCsv::Header));
    QStringList reordered = CatalogueCsv::Header;
    // The same names in another order are not the export's header, so the order counts.
    reordered.swapItemsAt(0, 1);
    QVERIFY(!CatalogueCsv::isOwnHeader(reordered));
    QVERIFY(!CatalogueCsv::isOwnHeader({QStringLiteral("name"), QStringLiteral("url")}));
}

QTEST_GUILESS_MAIN(TestCatalogueCsv)
#include "tst_cataloguecsv.moc"
