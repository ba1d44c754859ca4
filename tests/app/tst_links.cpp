// Opening a URL box's text: which texts reach the browser, as what address,
// and what the user is told about the others.
#include "LinkOpener.h"
#include "WindowTesting.h"

#include <QtTest>

class TestLinks : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { LinkOpener::setBrowserHook({}); }
    void opens_data();
    void opens();
    void aBrowserThatDoesNotStartIsReported();
};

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
    QTest::newRow("capital scheme and host")
        << "HTTPS://WWW.Example.COM/Path" << QByteArray("https://www.example.com/Path") << "";
    QTest::newRow("host with port, no scheme")
        << "example.com:8080/admin" << QByteArray("https://example.com:8080/admin") << "";
    QTest::newRow("host with port alone")
        << "localhost:3000" << QByteArray("https://localhost:3000") << "";
    QTest::newRow("port with scheme")
        << "http://example.com:8080" << QByteArray("http://example.com:8080") << "";
    QTest::newRow("international host: as the browser is given it")
        << QString::fromUtf8("b\xc3\xbc"
                             "cher.example/k\xc3\xb6ln")
        << QByteArray("https://xn--bcher-kva.example/k%C3%B6ln") << "";
    QTest::newRow("blanks around: trimmed") << " \thttps://example.com/ \n"
                                            << QByteArray("https://example.com/") << "";

    QTest::newRow("javascript") << "javascript:alert(1)" << QByteArray()
                                << "Only http and https addresses are opened, not \"javascript:\" "
                                   "ones";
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
    QTest::newRow("words") << " affiliate login page " << QByteArray()
                           << "\"affiliate login page\" is not a web address: it has blanks in it";
    QTest::newRow("empty") << "" << QByteArray() << "There is no address to open";
    QTest::newRow("blanks only") << " \t " << QByteArray() << "There is no address to open";
    QTest::newRow("scheme without host")
        << "https://" << QByteArray() << "\"https://\" is not a web address";
    QTest::newRow("scheme without slashes")
        << "https:example.com" << QByteArray() << "\"https:example.com\" is not a web address";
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
    LinkOpener::setBrowserHook([](const QUrl &) { return false; });
    QVERIFY(!LinkOpener::open(QStringLiteral("example.com/login")));
    QCOMPARE(recorder.messages,
             QStringList(QStringLiteral(
                 "Error|The browser could not be started for https://example.com/login")));
}

QTEST_MAIN(TestLinks)
#include "tst_links.moc"
