// CSV as the writer puts it on a device: each cell quoted only where it must
// be, quotes doubled, every line ended by CR LF, the text in UTF-8, byte for
// byte.
#include "exchange/CsvWriter.h"

#include <QBuffer>
#include <QtTest>

class TestCsvWriter : public QObject
{
    Q_OBJECT

private slots:
    void cellBytes_data();
    void cellBytes();
    void rowsAndByteOrderMark();
    void failedWriteIsKept();
};

void TestCsvWriter::cellBytes_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QByteArray>("line");

    QTest::newRow("plain") << "ShopA" << QByteArray("ShopA,x\r\n");
    QTest::newRow("blanks kept") << " a b " << QByteArray(" a b ,x\r\n");
    QTest::newRow("comma") << "a,b" << QByteArray("\"a,b\",x\r\n");
    QTest::newRow("quote") << "say \"hi\"" << QByteArray("\"say \"\"hi\"\"\",x\r\n");
    QTest::newRow("quote alone") << "\"" << QByteArray("\"\"\"\",x\r\n");
    QTest::newRow("CR") << "a\rb" << QByteArray("\"a\rb\",x\r\n");
    QTest::newRow("LF") << "a\nb" << QByteArray("\"a\nb\",x\r\n");
    QTest::newRow("CRLF inside") << "line 1\r\nline 2" << QByteArray("\"line 1\r\nline 2\",x\r\n");
    QTest::newRow("empty") << "" << QByteArray(",x\r\n");
    QTest::newRow("non-ASCII") << QString::fromUtf8("Café Ωmega 東京 🙂")
                               << QByteArray("Caf\xC3\xA9 \xCE\xA9mega \xE6\x9D\xB1\xE4\xBA\xAC "
                                             "\xF0\x9F\x99\x82,x\r\n");
    QTest::newRow("tab") << "a\tb" << QByteArray("a\tb,x\r\n");
    // The writer leaves formula starts to the caller's guard: it only quotes.
    QTest::newRow("formula start") << "=1+2" << QByteArray("=1+2,x\r\n");
    QTest::newRow("formula start with a comma")
        << "=SUM(A1,B1)" << QByteArray("\"=SUM(A1,B1)\",x\r\n");
    QTest::newRow("apostrophe") << "'=1" << QByteArray("'=1,x\r\n");
}

void TestCsvWriter::cellBytes()
{
    QFETCH(QString, cell);
    QFETCH(QByteArray, line);

    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    CsvWriter csv(buffer);
    csv.writeRow({cell, QStringLiteral("x")});
    QVERIFY(!csv.failed());
    QCOMPARE(buffer.data(), line);
}

void TestCsvWriter::rowsAndByteOrderMark()
{
    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    CsvWriter csv(buffer);
    csv.writeByteOrderMark();
    csv.writeRow({QStringLiteral("kind"), QStringLiteral("name")});
    csv.writeRow({QStringLiteral("affiliate"), QStringLiteral("a\nb")});
    csv.writeRow({QString(), QString()});
    csv.writeRow({QStringLiteral("one")});
    QVERIFY(!csv.failed());
    QCOMPARE(buffer.data(),
             QByteArray("\xEF\xBB\xBFkind,name\r\naffiliate,\"a\nb\"\r\n,\r\none\r\n"));
}

// A device that takes nothing: the failure is reported and stays, and
// nothing more is tried.
void TestCsvWriter::failedWriteIsKept()
{
    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    CsvWriter csv(buffer);
    QTest::ignoreMessage(QtWarningMsg, "QIODevice::write (QBuffer): ReadOnly device");
    csv.writeRow({QStringLiteral("a")});
    QVERIFY(csv.failed());
    csv.writeRow({QStringLiteral("b")});
    QVERIFY(csv.failed());
    QCOMPARE(buffer.data(), QByteArray());
}

QTEST_GUILESS_MAIN(TestCsvWriter)
#include "tst_csvwriter.moc"
