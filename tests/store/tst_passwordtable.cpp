// The affiliates' table with its "password" column sealed: plain text above
// the table, ciphertext in the file, and locked values kept as they are.
#include "store/KeyFile.h"
#include "store/PasswordCodec.h"
#include "store/PasswordColumn.h"
#include "store/PasswordMigration.h"
#include "tests/store/StoreTesting.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const QString Affilates = QStringLiteral("affilates");
const QString Password = QStringLiteral("password");
const QString MainUrl = QStringLiteral("mainurl");

using Codec = std::shared_ptr<const PasswordCodec>;

Codec newCodec()
{
    return std::make_shared<const PasswordCodec>(SecretKey::generate());
}

std::unique_ptr<Table> sealedTable(const ProgramFolder &folder, Codec codec)
{
    auto table = std::make_unique<Table>();
    table->setDataFile(folder.file(QStringLiteral("affilates.dat")));
    table->setTableName(Affilates);
    table->setSealedColumn(Password, std::move(codec));
    table->open();
    return table;
}

ColumnValue stored(const ProgramFolder &folder, const QString &column, int row)
{
    return folder.column(Affilates, column).at(static_cast<std::size_t>(row));
}

qint64 keyOf(const ProgramFolder &folder, int row)
{
    return stored(folder, QStringLiteral("id"), row)->toLongLong();
}

// Sets the stored password of one row, as another program or computer left it.
void storePassword(const ProgramFolder &folder, const QString &name, const QString &value)
{
    folder.exec(
        QStringLiteral("UPDATE affilates SET password = '%1' WHERE name = '%2'").arg(value, name));
}

} // namespace

class TestPasswordTable : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void roundTrip_data();
    void roundTrip();
    void nullAndEmptyStay_data();
    void nullAndEmptyStay();
    void unchangedPasswordKeepsItsBytes();
    void editWrittenAfterAnotherRowShowed();
    void lockedValue_data();
    void lockedValue();
    void refusedNewRowLeavesNothingHalfWritten();
    void halfACharacterIsRefused_data();
    void halfACharacterIsRefused();
    void codecComesToAnOpenTable_data();
    void codecComesToAnOpenTable();
    void passwordColumn_migratesAndOpens();
    void passwordColumn_withoutKeyLocksEverything();
    void passwordColumn_refusedEncryptionLocksEverything();

private:
    QTemporaryDir m_home;
};

// The PasswordColumn cases find the key as start-up does: no credential store,
// and a user folder of this test's own for the key file.
void TestPasswordTable::initTestCase()
{
    QVERIFY(m_home.isValid());
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    qputenv("ORVANTA_USER_FOLDER",
            QFile::encodeName(m_home.filePath(QStringLiteral("data/Orvanta"))));
    QVERIFY(KeyFile::folder().startsWith(m_home.path()));
}

void TestPasswordTable::roundTrip_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("plain");

    const QString longest(100, QLatin1Char('x'));
    for (const char *how : {"existing row", "appended row", "typed into an empty table"}) {
        QTest::addRow("%s, one character", how) << how << QStringLiteral("k");
        QTest::addRow("%s, non-ASCII", how) << how << QStringLiteral("pässwörd €✓ 密码");
        QTest::addRow("%s, column width", how) << how << longest;
        QTest::addRow("%s, byte-order mark first", how) << how << QStringLiteral("\uFEFF\uFEFFpw1");
    }
}

// What the table writes it reads back, through a new start too; the file holds
// only the sealed form, which opens for that row alone.
void TestPasswordTable::roundTrip()
{
    QFETCH(QString, how);
    QFETCH(QString, plain);
    ProgramFolder folder;
    if (how == QLatin1String("existing row"))
        folder.addRows(Affilates, {QStringLiteral("Other"), QStringLiteral("ShopA")});
    const Codec codec = newCodec();
    auto table = sealedTable(folder, codec);
    if (how == QLatin1String("existing row")) {
        table->moveToRow(2);
    } else if (how == QLatin1String("appended row")) {
        table->appendRow(QStringLiteral("ShopA"));
    }
    table->setValue(Password, plain);
    QCOMPARE(table->value(Password), ColumnValue(plain));
    table->postIfChanged();
    QCOMPARE(table->value(Password), ColumnValue(plain));
    QVERIFY(!table->isLocked(Password));

    const int row = table->rowCount() - 1;
    const QString sealed = stored(folder, Password, row).value_or(QString());
    QVERIFY(PasswordCodec::isCiphertext(sealed));
    QCOMPARE(codec->decrypt(sealed, keyOf(folder, row)), std::optional<QString>(plain));
    QCOMPARE(codec->decrypt(sealed, keyOf(folder, row) + 1), std::nullopt);

    table->refresh();
    QCOMPARE(table->value(Password), ColumnValue(plain));
    table.reset();
    auto again = sealedTable(folder, codec);
    again->moveToRow(row + 1);
    QCOMPARE(again->value(Password), ColumnValue(plain));

    // The same text written once more is sealed afresh.
    again->setValue(Password, plain + QLatin1Char('!'));
    again->postIfChanged();
    again->setValue(Password, plain);
    again->postIfChanged();
    QVERIFY(stored(folder, Password, row) != ColumnValue(sealed));
    QCOMPARE(again->value(Password), ColumnValue(plain));
}

void TestPasswordTable::nullAndEmptyStay_data()
{
    QTest::addColumn<QString>("before"); // "<null>" for null
    QTest::addColumn<QString>("typed");  // "<null>": the password is not set, another column is
    QTest::addColumn<QString>("after");

    QTest::newRow("null, other column written") << "<null>"
                                                << "<null>"
                                                << "<null>";
    QTest::newRow("empty, other column written") << ""
                                                 << "<null>"
                                                 << "";
    QTest::newRow("null set to empty") << "<null>"
                                       << ""
                                       << "<null>";
    QTest::newRow("a password cleared") << "s3cret"
                                        << ""
                                        << "";
}

void TestPasswordTable::nullAndEmptyStay()
{
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(QString, after);
    ProgramFolder folder;
    folder.addRows(Affilates, {QStringLiteral("ShopA")});
    const Codec codec = newCodec();
    if (before == QLatin1String("s3cret"))
        storePassword(folder, QStringLiteral("ShopA"), codec->encrypt(before, keyOf(folder, 0)));
    else if (before.isEmpty())
        storePassword(folder, QStringLiteral("ShopA"), before);
    auto table = sealedTable(folder, codec);
    QVERIFY(!table->isLocked(Password));
    QCOMPARE(shown(table->value(Password)), before);

    table->setValue(MainUrl, QStringLiteral("http://a.example"));
    if (typed != QLatin1String("<null>"))
        table->setValue(Password, typed);
    table->postIfChanged();

    QCOMPARE(shown(stored(folder, Password, 0)), after);
    QCOMPARE(shown(table->value(Password)), after);
    QCOMPARE(stored(folder, MainUrl, 0), ColumnValue(QStringLiteral("http://a.example")));
}

// "Changed" means the text the user sees: the same password set again, or
// another column written, leaves the sealed bytes as they were.
void TestPasswordTable::unchangedPasswordKeepsItsBytes()
{
    ProgramFolder folder;
    folder.addRows(Affilates, {QStringLiteral("ShopA")});
    const Codec codec = newCodec();
    storePassword(folder, QStringLiteral("ShopA"),
                  codec->encrypt(QStringLiteral("pw"), keyOf(folder, 0)));
    const ColumnValue sealed = stored(folder, Password, 0);
    folder.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON affilates "
                               "BEGIN SELECT RAISE(ABORT, 'nothing to write'); END"));
    auto table = sealedTable(folder, codec);

    table->setValue(Password, QStringLiteral("pw"));
    table->postIfChanged(); // judged unchanged: no write, so the trigger stays silent
    QCOMPARE(table->state(), Table::State::Browse);

    folder.exec(QStringLiteral("DROP TRIGGER refuse"));
    table->setValue(MainUrl, QStringLiteral("http://a.example"));
    table->postIfChanged();
    QCOMPARE(stored(folder, Password, 0), sealed);
    QCOMPARE(stored(folder, MainUrl, 0), ColumnValue(QStringLiteral("http://a.example")));
}

// The table reads one row's columns at a time; an edit left open on its row
// while another row showed is still written with its own row's password.
void TestPasswordTable::editWrittenAfterAnotherRowShowed()
{
    ProgramFolder folder;
    folder.addRows(Affilates, {QStringLiteral("ShopA"), QStringLiteral("ShopB")});
    const Codec codec = newCodec();
    storePassword(folder, QStringLiteral("ShopA"),
                  codec->encrypt(QStringLiteral("pwA"), keyOf(folder, 0)));
    storePassword(folder, QStringLiteral("ShopB"),
                  codec->encrypt(QStringLiteral("pwB"), keyOf(folder, 1)));
    const ColumnValue sealedA = stored(folder, Password, 0);
    const ColumnValue sealedB = stored(folder, Password, 1);
    auto table = sealedTable(folder, codec);

    table->setValue(MainUrl, QStringLiteral("http://a.example"));
    table->moveToRow(2);
    QCOMPARE(table->value(Password), ColumnValue(QStringLiteral("pwB")));
    table->postIfChanged(); // writes the edit of ShopA
    table->first();
    QCOMPARE(stored(folder, MainUrl, 0), ColumnValue(QStringLiteral("http://a.example")));
    QCOMPARE(stored(folder, Password, 0), sealedA);
    QCOMPARE(stored(folder, Password, 1), sealedB);
    QCOMPARE(table->value(Password), ColumnValue(QStringLiteral("pwA")));
}

void TestPasswordTable::lockedValue_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("sealed with another key") << QStringLiteral("other key");
    QTest::newRow("copied from another row") << QStringLiteral("moved");
    QTest::newRow("damaged") << QStringLiteral("damaged");
    QTest::newRow("plain text left in the file") << QStringLiteral("plain");
    QTest::newRow("no key on this computer") << QStringLiteral("no key");
    QTest::newRow("no key, no password yet") << QStringLiteral("no key, null");
}

// A value that does not open reads as locked and null, takes no new text, and
// keeps its stored bytes while the row's other columns are written.
void TestPasswordTable::lockedValue()
{
    QFETCH(QString, damage);
    ProgramFolder folder;
    folder.addRows(Affilates, {QStringLiteral("ShopA"), QStringLiteral("ShopB")});
    Codec codec = newCodec();
    const QString sealedForA = codec->encrypt(QStringLiteral("pw-a"), keyOf(folder, 0));
    storePassword(folder, QStringLiteral("ShopA"), sealedForA);
    if (damage == QLatin1String("other key")) {
        storePassword(folder, QStringLiteral("ShopB"),
                      newCodec()->encrypt(QStringLiteral("pw-b"), keyOf(folder, 1)));
    } else if (damage == QLatin1String("moved")) {
        storePassword(folder, QStringLiteral("ShopB"), sealedForA);
    } else if (damage == QLatin1String("damaged")) {
        QString broken = codec->encrypt(QStringLiteral("pw-b"), keyOf(folder, 1));
        broken[10] = broken[10] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
        storePassword(folder, QStringLiteral("ShopB"), broken);
    } else if (damage == QLatin1String("plain")) {
        storePassword(folder, QStringLiteral("ShopB"), QStringLiteral("pw-b"));
    } else {
        if (damage == QLatin1String("no key"))
            storePassword(folder, QStringLiteral("ShopB"),
                          codec->encrypt(QStringLiteral("pw-b"), keyOf(folder, 1)));
        codec.reset();
    }
    const ColumnValue before = stored(folder, Password, 1);
    auto table = sealedTable(folder, codec);
    table->moveToRow(2);

    QVERIFY(table->isLocked(Password));
    QCOMPARE(table->value(Password), ColumnValue());
    table->setValue(Password, QStringLiteral("typed over"));
    QVERIFY(table->isLocked(Password));
    QCOMPARE(table->value(Password), ColumnValue());
    table->setValue(MainUrl, QStringLiteral("http://b.example"));
    table->setValue(QStringLiteral("notes"), QStringLiteral("still editable"));
    table->refresh();

    QCOMPARE(stored(folder, Password, 1), before);
    QCOMPARE(stored(folder, MainUrl, 1), ColumnValue(QStringLiteral("http://b.example")));
    QCOMPARE(stored(folder, QStringLiteral("notes"), 1),
             ColumnValue(QStringLiteral("still editable")));
    QVERIFY(table->isLocked(Password));
    // The row that does open is not touched by its neighbour's lock.
    table->moveToRow(1);
    QCOMPARE(table->isLocked(Password), !codec);
    QCOMPARE(table->value(Password), codec ? ColumnValue(QStringLiteral("pw-a")) : ColumnValue());
    // Without a key a new row takes no password either: there is nothing to seal it with.
    table->insert();
    QCOMPARE(table->isLocked(Password), !codec);
}

// A new row's password is sealed once the row has its key, in the same
// transaction: refused there, the file holds no row without its password.
void TestPasswordTable::refusedNewRowLeavesNothingHalfWritten()
{
    ProgramFolder folder;
    folder.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON affilates "
                               "BEGIN SELECT RAISE(ABORT, 'password refused'); END"));
    auto table = sealedTable(folder, newCodec());
    table->setValue(Password, QStringLiteral("pw"));
    QCOMPARE(errorOf([&] { table->postIfChanged(); }), QStringLiteral("password refused"));
    QCOMPARE(folder.rowCount(Affilates), 0);
    QCOMPARE(table->rowCount(), 0);
    QCOMPARE(table->state(), Table::State::Insert);
    QCOMPARE(table->value(Password), ColumnValue(QStringLiteral("pw")));

    folder.exec(QStringLiteral("DROP TRIGGER refuse"));
    table->postIfChanged();
    QCOMPARE(folder.rowCount(Affilates), 1);
    QVERIFY(PasswordCodec::isCiphertext(stored(folder, Password, 0).value_or(QString())));
    QCOMPARE(table->value(Password), ColumnValue(QStringLiteral("pw")));
}

void TestPasswordTable::halfACharacterIsRefused_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("typed");
    QTest::newRow("password, a lone high surrogate")
        << Password << QStringLiteral("pw") + QChar(0xD83D) + QStringLiteral("1");
    QTest::newRow("password, a lone low surrogate at the end")
        << Password << QStringLiteral("pw") + QChar(0xDED2);
    QTest::newRow("another column") << MainUrl << QChar(0xD83D) + QStringLiteral("x");
}

// Half of a character would come back as U+FFFD, a password no longer the one
// typed: the write is refused with a message that says why, nothing reaches
// the file, and the edit stays as typed, to be corrected and saved.
void TestPasswordTable::halfACharacterIsRefused()
{
    QFETCH(QString, column);
    QFETCH(QString, typed);
    ProgramFolder folder;
    folder.addRows(Affilates, {QStringLiteral("ShopA")});
    auto table = sealedTable(folder, newCodec());
    table->moveToRow(1);
    const auto before = folder.snapshot();

    table->setValue(column, typed);
    try {
        table->postIfChanged();
        QFAIL("written");
    } catch (const StoreError &e) {
        QCOMPARE(QString::fromUtf8(e.what()),
                 QStringLiteral("The %1 cannot be saved: it holds half of a character (a lone "
                                "surrogate). Correct it and save again.")
                     .arg(column));
    }
    QVERIFY(folder.snapshot() == before);
    QCOMPARE(table->state(), Table::State::Edit);
    QCOMPARE(table->value(column), ColumnValue(typed));

    table->setValue(column, QStringLiteral("corrected"));
    table->postIfChanged();
    QCOMPARE(table->value(column), ColumnValue(QStringLiteral("corrected")));
}

void TestPasswordTable::codecComesToAnOpenTable_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("editing");
    QTest::newRow("sealed password, browsing") << 1 << false;
    QTest::newRow("sealed password, its row in an edit") << 1 << true;
    QTest::newRow("plain password sealed meanwhile, browsing") << 2 << false;
    QTest::newRow("plain password sealed meanwhile, its row in an edit") << 2 << true;
}

// The key comes while the table is open: until then the column is locked and
// takes no typing; then it opens on the current row, without a move. The
// edit's other columns stay as typed, and its password as the file holds it
// now: the plain text sealed meanwhile is not written back in the clear.
void TestPasswordTable::codecComesToAnOpenTable()
{
    QFETCH(int, row);
    QFETCH(bool, editing);
    ProgramFolder folder;
    folder.addRows(Affilates, {QStringLiteral("ShopA"), QStringLiteral("ShopB")});
    const Codec codec = newCodec();
    storePassword(folder, QStringLiteral("ShopA"),
                  codec->encrypt(QStringLiteral("pw-a"), keyOf(folder, 0)));
    storePassword(folder, QStringLiteral("ShopB"), QStringLiteral("plain-b"));
    const QString plain = row == 1 ? QStringLiteral("pw-a") : QStringLiteral("plain-b");
    Table table;
    table.setDataFile(folder.file(QStringLiteral("affilates.dat")));
    table.setTableName(Affilates);
    table.awaitSealedCodec(Password);
    table.open();
    table.moveToRow(row);

    QVERIFY(table.codecPending());
    QVERIFY(table.isLocked(Password));
    QCOMPARE(table.whyNoCodec(), QString());
    QCOMPARE(table.value(Password), ColumnValue());
    if (editing) {
        table.setValue(MainUrl, QStringLiteral("http://typed.example"));
        table.setValue(Password, QStringLiteral("refused"));
        QCOMPARE(table.value(Password), ColumnValue());
    }

    QCOMPARE(encryptPlainPasswords(folder.file(QStringLiteral("affilates.dat")), *codec), 1);
    const ColumnValue sealed = stored(folder, Password, row - 1);
    QSignalSpy reread(&table, &Table::columnReread);
    QSignalSpy moved(&table, &Table::rowChanged);
    table.setSealedColumn(Password, codec);

    QCOMPARE(reread.size(), 1);
    QCOMPARE(reread.front().front().toString(), Password);
    QCOMPARE(moved.size(), 0);
    QVERIFY(!table.codecPending());
    QVERIFY(!table.isLocked(Password));
    QCOMPARE(table.value(Password), ColumnValue(plain));
    QCOMPARE(table.state(), editing ? Table::State::Edit : Table::State::Browse);
    if (!editing)
        return;
    QCOMPARE(table.value(MainUrl), ColumnValue(QStringLiteral("http://typed.example")));
    table.postIfChanged();
    QCOMPARE(stored(folder, MainUrl, row - 1), ColumnValue(QStringLiteral("http://typed.example")));
    QCOMPARE(stored(folder, Password, row - 1), sealed);
    QVERIFY(PasswordCodec::isCiphertext(sealed.value_or(QString())));

    // The column takes typing now, like any other.
    table.setValue(Password, QStringLiteral("typed later"));
    table.postIfChanged();
    QCOMPARE(codec->decrypt(stored(folder, Password, row - 1).value_or(QString()),
                            keyOf(folder, row - 1)),
             std::optional<QString>(QStringLiteral("typed later")));
}

// Start-up's part. The first start makes the key, which comes from the event
// loop once the (absent) credential store has answered: the table opens
// meanwhile, and the plain text is sealed only once the key is there. The
// second start reads the key file before the table opens.
void TestPasswordTable::passwordColumn_migratesAndOpens()
{
    QDir(QFileInfo(KeyFile::folder()).path()).removeRecursively();
    ProgramFolder folder;
    folder.addRows(Affilates, {QStringLiteral("ShopA"), QStringLiteral("ShopB")});
    storePassword(folder, QStringLiteral("ShopA"), QStringLiteral("plain-a"));
    const QString dataFile = folder.file(QStringLiteral("affilates.dat"));

    for (int start = 1; start <= 2; ++start) {
        Table table;
        table.setDataFile(dataFile);
        table.setTableName(Affilates);
        PasswordColumn passwords(table);
        passwords.start(dataFile);
        table.open();
        QCOMPARE(table.codecPending(), start == 1);
        if (start == 1) {
            QCOMPARE(stored(folder, Password, 0), ColumnValue(QStringLiteral("plain-a")));
            QTRY_VERIFY(!table.codecPending());
        }
        QVERIFY(PasswordCodec::isCiphertext(stored(folder, Password, 0).value_or(QString())));
        QCOMPARE(table.value(Password), ColumnValue(QStringLiteral("plain-a")));
        QVERIFY(!table.isLocked(Password));
        QCOMPARE(table.whyNoCodec(), QString());
        table.moveToRow(2);
        QCOMPARE(table.value(Password), ColumnValue());
        QVERIFY(!table.isLocked(Password));
    }
    QCOMPARE(QDir(KeyFile::folder()).entryList(QDir::Files).size(), 1);
}

// A data file whose key is on another computer: nothing is migrated or
// overwritten, and every password is locked once the store has answered.
void TestPasswordTable::passwordColumn_withoutKeyLocksEverything()
{
    ProgramFolder folder;
    folder.addRows(Affilates, {QStringLiteral("ShopA")});
    storePassword(folder, QStringLiteral("ShopA"), QStringLiteral("plain-a"));
    folder.exec(QStringLiteral("CREATE TABLE orvanta_datakey (id INTEGER PRIMARY KEY, keyid TEXT "
                               "NOT NULL)"));
    folder.exec(QStringLiteral(
        "INSERT INTO orvanta_datakey (keyid) VALUES ('0123456789abcdef0123456789abcdef')"));
    const QString dataFile = folder.file(QStringLiteral("affilates.dat"));

    Table table;
    table.setDataFile(dataFile);
    table.setTableName(Affilates);
    PasswordColumn passwords(table);
    passwords.start(dataFile);
    table.open();
    QTRY_VERIFY(!table.codecPending());
    QVERIFY(table.isLocked(Password));
    QVERIFY2(table.whyNoCodec().contains(QStringLiteral("not on this computer")),
             qPrintable(table.whyNoCodec()));
    QCOMPARE(table.value(Password), ColumnValue());
    QCOMPARE(stored(folder, Password, 0), ColumnValue(QStringLiteral("plain-a")));
    QCOMPARE(table.value(QStringLiteral("name")), ColumnValue(QStringLiteral("ShopA")));
}

// The key is there but the file refuses to seal its plain text: the engine's
// text goes out for the error box, every password stays locked and says why,
// and the plain text stays as it was.
void TestPasswordTable::passwordColumn_refusedEncryptionLocksEverything()
{
    QDir(QFileInfo(KeyFile::folder()).path()).removeRecursively();
    ProgramFolder folder;
    folder.addRows(Affilates, {QStringLiteral("ShopA")});
    const QString dataFile = folder.file(QStringLiteral("affilates.dat"));
    {
        Table first;
        PasswordColumn makesTheKey(first);
        makesTheKey.start(dataFile);
        QTRY_VERIFY(!first.codecPending());
    }
    storePassword(folder, QStringLiteral("ShopA"), QStringLiteral("plain-a"));
    folder.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON affilates "
                               "BEGIN SELECT RAISE(ABORT, 'sealing refused'); END"));

    Table table;
    table.setDataFile(dataFile);
    table.setTableName(Affilates);
    PasswordColumn passwords(table);
    QSignalSpy failed(&passwords, &PasswordColumn::failed);
    passwords.start(dataFile);
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed.front().front().toString(), QStringLiteral("sealing refused"));
    table.open();
    QVERIFY(!table.codecPending());
    QVERIFY(table.isLocked(Password));
    QVERIFY2(table.whyNoCodec().contains(QStringLiteral("sealing refused")),
             qPrintable(table.whyNoCodec()));
    QCOMPARE(stored(folder, Password, 0), ColumnValue(QStringLiteral("plain-a")));
}

QTEST_GUILESS_MAIN(TestPasswordTable)
#include "tst_passwordtable.moc"
