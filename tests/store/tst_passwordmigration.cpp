/*
 * Runs encryptPlainPasswords() on small SQLite data files and checks what it returns, which
 * passwords it seals and that it leaves the rest alone. ProgramFolder supplies each file and
 * changes it with plain SQL, as a writer that knows nothing of the codec would. The helpers read
 * the file back over connections of their own: rawValues() gives snapshots to compare before and
 * after a run, schemaNames() shows whether the index exists. Row ids matter throughout, because a
 * sealed password opens only for the id it was sealed with.
 */
#include "store/PasswordCodec.h"
#include "store/PasswordMigration.h"
#include "store/StoreError.h"
#include "tests/support/ProgramFolder.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>

namespace {

using Column = std::vector<std::optional<QString>>;

QString dataFile(const ProgramFolder &folder)
{
    return folder.file(QStringLiteral("affilates.dat"));
}

// Every value of every column of a table but `except`, as the engine holds it
// (type and bytes), row by row.
QStringList rawValues(const ProgramFolder &folder, const QString &table, const QString &except = {})
{
    // A new name for each call keeps this connection apart from others open in the process.
    const QString connection = QUuid::createUuid().toString();
    QStringList out;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(dataFile(folder));
        if (!db.open())
            qFatal("cannot open the data file");
        QSqlQuery q(db);
        QStringList parts;
        // The columns come from the file itself, so one added to the table later is compared too.
        q.exec(QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(table));
        while (q.next()) {
            const QString column = q.value(0).toString();
            // With the default empty name no column is left out.
            if (column != except)
                parts
                    << QStringLiteral("'%1=' || typeof(\"%1\") || ':' || hex(\"%1\")").arg(column);
        }
        // A column notes holding 'ab' reads as notes=text:6162. NULL reads as notes=null: because
        // hex(NULL) is an empty string, so one NULL does not turn the whole joined row into NULL.
        // The order by id makes two snapshots comparable as lists.
        q.exec(QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY id")
                   .arg(parts.join(QStringLiteral(" || ' ' || ")), table));
        while (q.next())
            out << q.value(0).toString();
    }
    // The database handle and the query have to be gone before this call, or Qt warns that the
    // connection is still in use; the inner block ends their lives in time.
    QSqlDatabase::removeDatabase(connection);
    return out;
}

// The names of the file's tables and indexes.
QStringList schemaNames(const ProgramFolder &folder)
{
    const QString connection = QUuid::createUuid().toString();
    QStringList names;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(dataFile(folder));
        if (!db.open())
            qFatal("cannot open the data file");
        QSqlQuery q(QStringLiteral("SELECT name FROM sqlite_master"), db);
        while (q.next())
            names << q.value(0).toString();
    }
    QSqlDatabase::removeDatabase(connection);
    return names;
}

} // namespace

class TestPasswordMigration : public QObject
{
    Q_OBJECT
private slots:
    void encryptsPlainTextOnly();
    void allOrNothing();
    void noPlainTextLeftInTheFile();
    void plainTextWrittenLaterIsFound();

private:
    const PasswordCodec m_codec{SecretKey::generate()};
};

void TestPasswordMigration::encryptsPlainTextOnly()
{
    const ProgramFolder folder;
    folder.addRows(QStringLiteral("affilates"),
                   {QStringLiteral("Plain"), QStringLiteral("Null"), QStringLiteral("Empty"),
                    QStringLiteral("Encrypted"), QStringLiteral("Non-ASCII"),
                    QStringLiteral("Copied from another row"), QStringLiteral("Damaged")});
    folder.addRows(QStringLiteral("program"), {QStringLiteral("Program")});
    // Sealed for row 4 and stored below in rows 4 and 6, so in row 6 it has the right form but
    // does not open.
    const QString encrypted = m_codec.encrypt(QStringLiteral("kept"), 4);
    // A trailing space, a tab, a line break and non-ASCII letters would show a migration that
    // trims or converts the other columns.
    folder.exec(QStringLiteral("UPDATE affilates SET mainurl = 'http://a.example/ ', "
                               "membersurl = 'ünïcode', username = 'user\tname', "
                               "notes = 'line one\r\nline two'"));
    folder.exec(QStringLiteral("UPDATE affilates SET password = 'plain-one' WHERE id = 1"));
    folder.exec(QStringLiteral("UPDATE affilates SET password = '' WHERE id = 3"));
    folder.exec(
        QStringLiteral("UPDATE affilates SET password = '%1' WHERE id IN (4, 6)").arg(encrypted));
    folder.exec(QStringLiteral("UPDATE affilates SET password = 'pässwörd €' WHERE id = 5"));
    folder.exec(QStringLiteral("UPDATE affilates SET password = 'orv1:damaged' WHERE id = 7"));
    folder.exec(QStringLiteral("UPDATE program SET codes = '<a href=\"x\">b</a>'"));
    const QStringList othersBefore =
        rawValues(folder, QStringLiteral("affilates"), QStringLiteral("password"));
    const QStringList programBefore = rawValues(folder, QStringLiteral("program"));

    // Only rows 1 and 5 count: null, empty and prefixed values are not plain text to seal.
    QCOMPARE(encryptPlainPasswords(dataFile(folder), m_codec), 2);

    const Column passwords = folder.column(QStringLiteral("affilates"), QStringLiteral("password"));
    QCOMPARE(passwords.size(), std::size_t(7));
    // Checked first, so that a null ends the test here and is not dereferenced in the next line.
    QVERIFY(PasswordCodec::isCiphertext(passwords[0].value_or(QString())));
    QCOMPARE(m_codec.decrypt(*passwords[0], 1),
             std::optional<QString>(QStringLiteral("plain-one")));
    QCOMPARE(passwords[1], std::nullopt);
    QCOMPARE(passwords[2], std::optional<QString>(QLatin1String("")));
    QCOMPARE(passwords[3], std::optional<QString>(encrypted));
    QCOMPARE(m_codec.decrypt(*passwords[4], 5),
             std::optional<QString>(QStringLiteral("pässwörd €")));
    // Already in the stored form: left as it is, even though it opens on no row but 4.
    QCOMPARE(passwords[5], std::optional<QString>(encrypted));
    // Damaged, not plain: sealing it again would hide the damage behind a
    // password nobody typed, so it stays as it is and shows as locked.
    QCOMPARE(passwords[6], std::optional<QString>(QStringLiteral("orv1:damaged")));
    QCOMPARE(rawValues(folder, QStringLiteral("affilates"), QStringLiteral("password")),
             othersBefore);
    QCOMPARE(rawValues(folder, QStringLiteral("program")), programBefore);

    // A second start finds nothing left to do; an empty table holds none.
    const QStringList allAfter = rawValues(folder, QStringLiteral("affilates"));
    // The snapshot includes the password column, so sealing a value a second time would show up
    // through its new nonce.
    QCOMPARE(encryptPlainPasswords(dataFile(folder), m_codec), 0);
    QCOMPARE(rawValues(folder, QStringLiteral("affilates")), allAfter);
    // The temporary folder lives until the end of the full expression, so it outlasts the call
    // that uses its file.
    QCOMPARE(encryptPlainPasswords(dataFile(ProgramFolder()), m_codec), 0);
}

// One refused row leaves every password as it was: one transaction.
void TestPasswordMigration::allOrNothing()
{
    const ProgramFolder folder;
    folder.addRows(QStringLiteral("affilates"), {QStringLiteral("A"), QStringLiteral("B"),
                                                 QStringLiteral("C"), QStringLiteral("D")});
    folder.exec(QStringLiteral("UPDATE affilates SET password = 'pw-' || id"));
    // Made after the passwords are filled in, as it would abort that update as well. Rows 1 and 2
    // can be written before row 3 is refused, and then have to be rolled back.
    folder.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE OF password ON affilates "
                               "WHEN NEW.id = 3 BEGIN SELECT RAISE(ABORT, 'row 3 refused'); END"));
    const QStringList before = rawValues(folder, QStringLiteral("affilates"));

    QString error;
    try {
        encryptPlainPasswords(dataFile(folder), m_codec);
    } catch (const StoreError &e) {
        error = QString::fromUtf8(e.what());
    }
    // If nothing is thrown, error stays empty and this fails.
    QVERIFY2(error.contains(QStringLiteral("row 3 refused")), qPrintable(error));
    QCOMPARE(rawValues(folder, QStringLiteral("affilates")), before);
    // No journal or temporary copy is left beside the data file.
    QCOMPARE(folder.entries(), QStringList{QStringLiteral("affilates.dat")});
}

// The replaced text must not linger in the file's free space either.
void TestPasswordMigration::noPlainTextLeftInTheFile()
{
    const ProgramFolder folder;
    // Each secret contains a hyphen, which the base64 of a sealed value does not use, so
    // ciphertext cannot match one by chance.
    const QStringList secrets = {QStringLiteral("Zq7-first-secret"),
                                 QStringLiteral("Zq7-zweites-Geheimnis-ä"),
                                 QStringLiteral("Zq7-third-secret-€"), QStringLiteral("Zq7-4")};
    // Rows with their notes around the passwords, as a filled-in file has.
    for (int i = 0; i < secrets.size(); ++i) {
        folder.addRows(QStringLiteral("affilates"), {QStringLiteral("Row %1").arg(i)});
        // The first arg() fills %1 and %2 in one pass, the second fills %3. Rows are added one at
        // a time, so the row made in round i has the id i + 1.
        folder.exec(
            QStringLiteral("UPDATE affilates SET password = '%1', notes = '%2' WHERE id = %3")
                .arg(secrets[i], QString(200, QLatin1Char('n')))
                .arg(i + 1));
    }
    // Shows that the search finds the text while it is there; otherwise its absence afterwards
    // would prove nothing.
    for (const QString &secret : secrets)
        QVERIFY(folder.read(QStringLiteral("affilates.dat")).contains(secret.toUtf8()));

    QCOMPARE(encryptPlainPasswords(dataFile(folder), m_codec), 4);

    QCOMPARE(folder.entries(), QStringList{QStringLiteral("affilates.dat")});
    // Reads the file's raw bytes and not its rows, since a query does not show what is left in
    // free space.
    const QByteArray bytes = folder.read(QStringLiteral("affilates.dat"));
    for (const QString &secret : secrets)
        QVERIFY2(!bytes.contains(secret.toUtf8()), qPrintable(secret));
}

// A sealed file is known by an index of its plain passwords' rows, made at
// the first start that looks: the engine keeps it up to date for every writer,
// so plain text written later by other means is still found, and sealed.
void TestPasswordMigration::plainTextWrittenLaterIsFound()
{
    const ProgramFolder folder;
    folder.addRows(QStringLiteral("affilates"), {QStringLiteral("A"), QStringLiteral("B")});
    folder.exec(QStringLiteral("UPDATE affilates SET password = '%1' WHERE id = 1")
                    .arg(m_codec.encrypt(QStringLiteral("sealed-a"), 1)));
    // Reads the schema again on each call, so every check sees the file as it is then.
    const auto plainIndexes = [&folder] {
        return schemaNames(folder).count(QStringLiteral("orvanta_plain_passwords"));
    };
    QCOMPARE(plainIndexes(), 0);

    // Sealed already: nothing to do, and the index is made once.
    QCOMPARE(encryptPlainPasswords(dataFile(folder), m_codec), 0);
    QCOMPARE(plainIndexes(), 1);
    QCOMPARE(encryptPlainPasswords(dataFile(folder), m_codec), 0);
    QCOMPARE(plainIndexes(), 1);

    folder.exec(QStringLiteral("UPDATE affilates SET password = 'plain-b' WHERE id = 2"));
    folder.addRows(QStringLiteral("affilates"), {QStringLiteral("C")});
    folder.exec(QStringLiteral("UPDATE affilates SET password = 'plain-c' WHERE id = 3"));
    // Rows 2 and 3 are sealed; row 1 already was and is not counted.
    QCOMPARE(encryptPlainPasswords(dataFile(folder), m_codec), 2);
    const Column passwords = folder.column(QStringLiteral("affilates"), QStringLiteral("password"));
    QCOMPARE(m_codec.decrypt(passwords.at(0).value_or(QString()), 1),
             std::optional<QString>(QStringLiteral("sealed-a")));
    QCOMPARE(m_codec.decrypt(passwords.at(1).value_or(QString()), 2),
             std::optional<QString>(QStringLiteral("plain-b")));
    QCOMPARE(m_codec.decrypt(passwords.at(2).value_or(QString()), 3),
             std::optional<QString>(QStringLiteral("plain-c")));
    // Rows sealed in the run before no longer count as plain, so nothing is found again.
    QCOMPARE(encryptPlainPasswords(dataFile(folder), m_codec), 0);
}

// The class with Q_OBJECT is declared in this source file, so the moc output has to be included
// after it.
QTEST_GUILESS_MAIN(TestPasswordMigration)
#include "tst_passwordmigration.moc"
