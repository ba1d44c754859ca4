// Other programs' CSV files as they come: their encodings found from the
// bytes, their records and delimiters, their header rows and columns.
#include "exchange/ColumnMapping.h"
#include "exchange/CsvReader.h"
#include "exchange/ExchangeError.h"
#include "exchange/TextEncoding.h"

#include <QtTest>

using ColumnMapping::Field;
using TextEncoding::Encoding;

// Follows the path of a foreign file through its stages, each tested alone: bytes to an encoding
// and text, text to a delimiter and records, records to a guess whether the first is a header, and
// header names to fields. The stages are free functions fed with literals, so no state passes
// between tests. Expected values are given to each stage directly, so a mistake in one does not
// hide behind another.
class TestCsvReading : public QObject
{
    Q_OBJECT

private slots:
    void encodings_data();
    void encodings();
    void notText_data();
    void notText();
    void records_data();
    void records();
    void recordLines();
    void unterminatedQuote_data();
    void unterminatedQuote();
    void headerGuess_data();
    void headerGuess();
    void headerFamilies_data();
    void headerFamilies();
};

void TestCsvReading::encodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Encoding>("encoding");
    QTest::addColumn<QString>("text");

    // The mark decides the encoding and is dropped from the text; otherwise it would stick to the
    // first column's name.
    QTest::newRow("UTF-8 with a mark")
        << QByteArray("\xEF\xBB\xBFname\nCaf\xC3\xA9") << Encoding::Utf8 << u"name\nCafé"_qs;
    // The literal is split before the 5, because a hex escape takes in every hex digit that
    // follows it.
    QTest::newRow("UTF-8 without a mark") << QByteArray("name\n\xE2\x82\xAC"
                                                        "5")
                                          << Encoding::Utf8 << u"name\n€5"_qs;
    // The length is given because the literal holds NUL bytes: 2 for the mark and 2 for each of
    // the 4 characters make 10.
    QTest::newRow("UTF-16 LE with a mark and tabs")
        << QByteArray("\xFF\xFEn\0a\0\t\0\xAC\x20", 10) << Encoding::Utf16LE << u"na\t€"_qs;
    QTest::newRow("UTF-16 BE with a mark and tabs")
        << QByteArray("\xFE\xFF\0n\0a\0\t\x20\xAC", 10) << Encoding::Utf16BE << u"na\t€"_qs;
    // Bytes that are not valid UTF-8 and have no mark: \xE9 would have to be followed by
    // continuation bytes, and a semicolon is none.
    QTest::newRow("Windows-1252 with euro and e acute")
        << QByteArray("Caf\xE9;\x80"
                      "5;\x93q\x94")
        << Encoding::Windows1252 << u"Café;€5;“q”"_qs;
    // Plain ASCII reads the same in both single-byte readings; it is reported as UTF-8.
    QTest::newRow("plain ASCII") << QByteArray("a,b") << Encoding::Utf8 << u"a,b"_qs;
}

void TestCsvReading::encodings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Encoding, encoding);
    QFETCH(QString, text);

    QCOMPARE(TextEncoding::detect(bytes), encoding);
    QCOMPARE(TextEncoding::decode(bytes, encoding), text);
}

void TestCsvReading::notText_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("NUL among ASCII") << QByteArray("name\0x", 6);
    QTest::newRow("a picture's start") << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16);
}

void TestCsvReading::notText()
{
    QFETCH(QByteArray, bytes);
    QVERIFY_THROWS_EXCEPTION(ExchangeError, TextEncoding::detect(bytes));
    // Decoding makes the check itself, so a caller who names an encoding without detecting it
    // first is refused as well.
    QVERIFY_THROWS_EXCEPTION(ExchangeError, TextEncoding::decode(bytes, Encoding::Windows1252));
}

void TestCsvReading::records_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("delimiter");
    QTest::addColumn<QList<QStringList>>("records");

    QTest::newRow("comma") << u"a,b,c\n1,2,3\n"_qs << QChar(u',')
                           << QList<QStringList>{{"a", "b", "c"}, {"1", "2", "3"}};
    // Each line holds one semicolon and one comma, so the count alone does not decide; the
    // semicolon wins and the commas stay in their cells.
    QTest::newRow("semicolon") << u"a;b,x\r\n1;2,5"_qs << QChar(u';')
                               << QList<QStringList>{{"a", "b,x"}, {"1", "2,5"}};
    // The blank line between the two records gives no record, not one with an empty cell.
    QTest::newRow("tab") << u"a\tb\n\n1\t2"_qs << QChar(u'\t')
                         << QList<QStringList>{{"a", "b"}, {"1", "2"}};
    QTest::newRow("quoted delimiter") << u"name,notes\n\"Shop, A\",x"_qs << QChar(u',')
                                      << QList<QStringList>{{"name", "notes"}, {"Shop, A", "x"}};
    // Inside quotes, two quotes stand for one; a cell that is nothing but two quotes is empty.
    QTest::newRow("doubled quote") << u"n,q\n\"say \"\"hi\"\"\",\"\""_qs << QChar(u',')
                                   << QList<QStringList>{{"n", "q"}, {"say \"hi\"", ""}};
    QTest::newRow("quoted line break") << u"n,q\r\n\"a\r\nb\",c\r\n"_qs << QChar(u',')
                                       << QList<QStringList>{{"n", "q"}, {"a\r\nb", "c"}};
    // A quote opens a quoted cell only at the cell's start; later in a plain cell it is an
    // ordinary character.
    QTest::newRow("quote inside a plain cell")
        << u"a,b\"c\n1,2\""_qs << QChar(u',') << QList<QStringList>{{"a", "b\"c"}, {"1", "2\""}};
    // After the closing quote the cell goes on as plain text up to the delimiter, so a later quote
    // is kept: "ab"cd"e gives abcd"e, and ""z gives z.
    QTest::newRow("plain text after the closing quote")
        << u"n,q\n\"ab\"cd\"e,x\r\ny,\"\"z"_qs << QChar(u',')
        << QList<QStringList>{{"n", "q"}, {"abcd\"e", "x"}, {"y", "z"}};
    // A delimiter at the end of a line still opens a cell, so "a,," has three cells.
    QTest::newRow("empty cells") << u"a,,\n,b,"_qs << QChar(u',')
                                 << QList<QStringList>{{"a", "", ""}, {"", "b", ""}};
}

void TestCsvReading::records()
{
    QFETCH(QString, text);
    QFETCH(QChar, delimiter);
    QFETCH(QList<QStringList>, records);

    QCOMPARE(CsvReader::detectDelimiter(text), delimiter);
    QList<QStringList> read;
    for (const CsvRecord &record : CsvReader::read(text, delimiter))
        read << record.cells;
    QCOMPARE(read, records);
}

// A quoted line break makes the next record start a line later.
void TestCsvReading::recordLines()
{
    const auto records =
        CsvReader::read(u"name,notes\r\n\"A\",\"one\r\ntwo\r\nthree\"\r\n\r\nB,x\rC,y\n"_qs, u',');
    QList<int> lines;
    for (const CsvRecord &record : records)
        lines << record.line;
    QCOMPARE(lines, (QList<int>{1, 2, 6, 7}));
}

void TestCsvReading::unterminatedQuote_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");

    QTest::newRow("on the last line")
        << u"a,b\n1,2\n\"3,4\n5,6"_qs << "The quote that opens on line 3 is never closed.";
    QTest::newRow("after a quoted break")
        << u"a,b\n\"x\ny\",2\n\"3"_qs << "The quote that opens on line 4 is never closed.";
}

void TestCsvReading::unterminatedQuote()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    try {
        CsvReader::read(text, u',');
        QFAIL("read");
    } catch (const ExchangeError &error) {
        QCOMPARE(QString::fromUtf8(error.what()), message);
    }
}

void TestCsvReading::headerGuess_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("header");

    QTest::newRow("known names") << u"Title,Username\nShopA,ann"_qs << true;
    // Known names are enough by themselves, with no row below to compare them with.
    QTest::newRow("known names alone") << u"name,url,username,password,note\n"_qs << true;
    // Neither name is known, but the rows below hold addresses where the first row has none.
    QTest::newRow("unknown names over addresses")
        << u"Shop,Site\nShopA,https://a.example\nShopB,https://b.example"_qs << true;
    // The first row holds an address like the one below it, so it is data.
    QTest::newRow("rows alone") << u"ShopA,https://a.example\nShopB,https://b.example"_qs << false;
    // Nothing sets the first row apart, and in doubt it counts as data, so that no entry is lost
    // as a header.
    QTest::newRow("names alone") << u"ShopA,ann\nShopB,bob"_qs << false;
    QTest::newRow("empty") << QString() << false;
}

void TestCsvReading::headerGuess()
{
    QFETCH(QString, text);
    QFETCH(bool, header);
    QCOMPARE(ColumnMapping::hasHeader(CsvReader::read(text, u',')), header);
}

// The result has one field for each column, in the same order, so a cell can be matched to its
// field by position.
void TestCsvReading::headerFamilies_data()
{
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QList<Field>>("fields");

    QTest::newRow("own export") << QStringList{"kind",     "affiliate", "name",
                                               "url",      "login_url", "username",
                                               "password", "notes",     "codes"}
                                << QList<Field>{Field::Kind,     Field::Affiliate, Field::Name,
                                                Field::Url,      Field::LoginUrl,  Field::Username,
                                                Field::Password, Field::Notes,     Field::Codes};
    QTest::newRow("browser") << QStringList{"name", "url", "username", "password", "note"}
                             << QList<Field>{Field::Name, Field::Url, Field::Username,
                                             Field::Password, Field::Notes};
    // Columns without a use are marked as ignored instead of being left out; otherwise the fields
    // after them would shift to the wrong cells.
    QTest::newRow("password manager, folders")
        << QStringList{"folder",         "favorite",       "type",      "name",
                       "notes",          "fields",         "reprompt",  "login_uri",
                       "login_username", "login_password", "login_totp"}
        << QList<Field>{Field::Group,    Field::Ignored,  Field::Ignored, Field::Name,
                        Field::Notes,    Field::Ignored,  Field::Ignored, Field::Url,
                        Field::Username, Field::Password, Field::Ignored};
    QTest::newRow("password manager, groups")
        << QStringList{"Group", "Title", "Username", "Password", "URL", "Notes"}
        << QList<Field>{Field::Group,    Field::Name, Field::Username,
                        Field::Password, Field::Url,  Field::Notes};
    // Other names for known fields, and " NAME ", which shows that case and surrounding spaces do
    // not matter.
    QTest::newRow("grouping, website, extra")
        << QStringList{"grouping", "website", "extra", " NAME "}
        << QList<Field>{Field::Group, Field::Url, Field::Notes, Field::Name};
}

void TestCsvReading::headerFamilies()
{
    QFETCH(QStringList, header);
    QFETCH(QList<Field>, fields);
    QCOMPARE(ColumnMapping::fieldsOf(header), fields);
}

QTEST_APPLESS_MAIN(TestCsvReading)
#include "tst_csvreading.moc"
