/*
 * Checks the stored form of a password from outside: the prefix, then the base64 of a 24-byte
 * nonce and the ciphertext, which opens only with the key and row key it was sealed with. Slots
 * ending in _data fill a table, and Qt Test runs the slot of the same name once for each row of
 * it. The two member codecs get newly generated keys in each run, so the test of values sealed
 * earlier builds its own codec from a fixed key. Damaged values are made by decoding a good one,
 * changing its bytes and encoding it again.
 */
#include "store/PasswordCodec.h"

#include <QTest>

#include <functional>
#include <optional>

namespace {

const QString prefix = QStringLiteral("orv1:");

// The stored value's body (nonce || ciphertext) changed by `change`.
QString tampered(const QString &stored, const std::function<void(QByteArray &)> &change)
{
    // Needs a value that starts with the prefix: sliced() requires at least that many characters,
    // and nothing here checks what they are.
    QByteArray body = QByteArray::fromBase64(stored.sliced(prefix.size()).toLatin1());
    change(body);
    // Encoded again, the changed body is valid base64, so a refusal comes from its bytes and not
    // from the encoding.
    return prefix + QString::fromLatin1(body.toBase64());
}

} // namespace

class TestPasswordCodec : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void sealedEarlierOpensAsTyped_data();
    void sealedEarlierOpensAsTyped();
    void refused_data();
    void refused();
    void everyFlippedBitRefused();
    void freshNonceEveryTime();
    void nullAndEmptyStayAsTheyAre();
    void plainTextIsNotCiphertext_data();
    void plainTextIsNotCiphertext();

private:
    // Qt Test calls the slots on one object, so a value sealed with m_codec in a _data slot meets
    // the same key in the test itself.
    const PasswordCodec m_codec{SecretKey::generate()};
    const PasswordCodec m_otherCodec{SecretKey::generate()};
};

void TestPasswordCodec::roundTrip_data()
{
    QTest::addColumn<QString>("plain");
    QTest::addColumn<qint64>("rowKey");
    QTest::newRow("empty") << QString(QLatin1String("")) << qint64(1);
    QTest::newRow("one character") << QStringLiteral("x") << qint64(1);
    QTest::newRow("column width") << QString(100, QLatin1Char('p')) << qint64(7);
    QTest::newRow("column width, two-byte characters") << QString(100, QChar(0x00FC)) << qint64(7);
    QTest::newRow("non-ASCII") << QStringLiteral("pässwörd €") << qint64(2);
    QTest::newRow("emoji") << QStringLiteral("key \U0001F511 \U0001F642") << qint64(3);
    QTest::newRow("white space only") << QStringLiteral(" \t ") << qint64(4);
    // Passed through as already sealed, this text would fail isCiphertext() in the test: four
    // base64 characters hold just 3 bytes.
    QTest::newRow("looks like the stored form") << QStringLiteral("orv1:AAAA") << qint64(5);
    // The cast comes before the shift, since 1 << 40 does not fit a 32-bit int.
    QTest::newRow("large row key") << QStringLiteral("secret") << (qint64(1) << 40);
    // A byte-order mark is a character like any other, at the start above all.
    QTest::newRow("byte-order mark first") << QStringLiteral("\uFEFFpw1") << qint64(6);
    QTest::newRow("byte-order mark alone") << QStringLiteral("\uFEFF") << qint64(6);
    QTest::newRow("two byte-order marks first") << QStringLiteral("\uFEFF\uFEFFx") << qint64(6);
    QTest::newRow("byte-order mark inside and last")
        << QStringLiteral("p\uFEFFw\uFEFF") << qint64(6);
    QTest::newRow("non-ASCII after a byte-order mark")
        << QStringLiteral("\uFEFF\u00e4\u20ac\U0001F511") << qint64(6);
}

void TestPasswordCodec::roundTrip()
{
    QFETCH(QString, plain);
    QFETCH(qint64, rowKey);
    const QString stored = m_codec.encrypt(plain, rowKey);
    if (plain.isEmpty()) {
        QCOMPARE(stored, plain);
    } else {
        QVERIFY(PasswordCodec::isCiphertext(stored));
        QVERIFY(stored.startsWith(prefix));
        // The text column gets plain ASCII.
        QCOMPARE(QString::fromLatin1(stored.toLatin1()), stored);
    }
    QCOMPARE(m_codec.decrypt(stored, rowKey), std::optional<QString>(plain));
}

void TestPasswordCodec::sealedEarlierOpensAsTyped_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    // Sealed by an earlier build for row 42, which read the first two back
    // without their leading byte-order mark: the mark was sealed all along.
    QTest::newRow("byte-order mark first")
        << QStringLiteral("orv1:ZozEquh8Lp7Sqpc3envzKPrYRbDfFMT5gkiHwC8D+IGClO0MOBEhhCblxzs4Sg==")
        << QStringLiteral("\uFEFFpw1");
    QTest::newRow("two byte-order marks first")
        << QStringLiteral("orv1:Cl5muGoX6HgFIBAmDq9FJZ2Q5ENrIJxY5UHamy6sCAML9qc2ZyfNt8K+wlIhu34=")
        << QStringLiteral("\uFEFF\uFEFFx");
    QTest::newRow("non-ASCII") << QStringLiteral("orv1:v/DRGznIor+TpVdj4zn1IZmglu/+kAw4dLj4dXOg1mc2"
                                                 "3WfMM6Q3THiSJ2+vV5I5KGzlpB/j")
                               << QStringLiteral("p\u00e4ssw\u00f6rd \u20ac");
}

// Values already in users' data files open to what was typed.
void TestPasswordCodec::sealedEarlierOpensAsTyped()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    // Encrypting again would not reproduce these values, as each call takes a new nonce, so the
    // test can only open them, with the key and row number they were sealed with.
    const PasswordCodec codec(*SecretKey::fromText("b3F9SW81XLT7ZPD9HSwwtTrftz18YHDkt0RvfkC7LIA="));
    QCOMPARE(codec.decrypt(stored, 42), std::optional<QString>(typed));
}

void TestPasswordCodec::refused_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<qint64>("rowKey");
    QTest::addColumn<bool>("otherKey");
    const QString stored = m_codec.encrypt(QStringLiteral("hunter2"), 10);
    // Without this check, a value that opens nowhere would let the refusals below pass for the
    // wrong reason.
    QVERIFY(m_codec.decrypt(stored, 10).has_value());
    QTest::newRow("moved to another row") << stored << qint64(11) << false;
    QTest::newRow("another key") << stored << qint64(10) << true;
    QTest::newRow("truncated") << tampered(stored, [](QByteArray &b) { b.chop(1); }) << qint64(10)
                               << false;
    // Keeps the first 24 and the last 16 bytes and cuts what lies between, leaving a body of 40
    // bytes with no text in it.
    QTest::newRow("nothing but nonce and tag")
        << tampered(stored, [](QByteArray &b) { b.remove(24, b.size() - 24 - 16); }) << qint64(10)
        << false;
    QTest::newRow("another version")
        << QStringLiteral("orv2:") + stored.sliced(prefix.size()) << qint64(10) << false;
    // A lenient decoder skips the asterisk and gets the intact body back, so the codec has to
    // decode strictly to refuse this.
    QTest::newRow("body not base64") << stored + QStringLiteral("*") << qint64(10) << false;
    QTest::newRow("plain text") << QStringLiteral("hunter2") << qint64(10) << false;
}

void TestPasswordCodec::refused()
{
    QFETCH(QString, stored);
    QFETCH(qint64, rowKey);
    QFETCH(bool, otherKey);
    QCOMPARE((otherKey ? m_otherCodec : m_codec).decrypt(stored, rowKey), std::nullopt);
}

void TestPasswordCodec::everyFlippedBitRefused()
{
    const QString stored = m_codec.encrypt(QStringLiteral("pässwörd €"), 3);
    const qsizetype bits =
        QByteArray::fromBase64(stored.sliced(prefix.size()).toLatin1()).size() * 8;
    for (qsizetype bit = 0; bit < bits; ++bit) {
        // Bit 10, for example, is in byte 10 / 8 = 1 with the mask 1 << 2 = 4, as % binds tighter
        // than <<. The loop covers the nonce and the tag as well as the text.
        const QString damaged = tampered(
            stored, [bit](QByteArray &b) { b[bit / 8] = char(b[bit / 8] ^ (1 << bit % 8)); });
        if (m_codec.decrypt(damaged, 3).has_value())
            QFAIL(qPrintable(QStringLiteral("bit %1 flipped still opens").arg(bit)));
    }
}

void TestPasswordCodec::freshNonceEveryTime()
{
    const QString first = m_codec.encrypt(QStringLiteral("same"), 1);
    const QString second = m_codec.encrypt(QStringLiteral("same"), 1);
    QVERIFY(first != second);
    const QByteArray a = QByteArray::fromBase64(first.sliced(prefix.size()).toLatin1());
    const QByteArray b = QByteArray::fromBase64(second.sliced(prefix.size()).toLatin1());
    // The values could differ elsewhere and still share a nonce, so the first 24 bytes are
    // compared on their own.
    QVERIFY(a.first(24) != b.first(24));
    QCOMPARE(m_codec.decrypt(first, 1), std::optional<QString>(QStringLiteral("same")));
    QCOMPARE(m_codec.decrypt(second, 1), std::optional<QString>(QStringLiteral("same")));
}

void TestPasswordCodec::nullAndEmptyStayAsTheyAre()
{
    // QString's == takes null and empty as equal, so only isNull() can tell them apart.
    QVERIFY(m_codec.encrypt(QString(), 1).isNull());
    const QString empty(QLatin1String(""));
    QVERIFY(!m_codec.encrypt(empty, 1).isNull());
    QVERIFY(m_codec.encrypt(empty, 1).isEmpty());
    QCOMPARE(m_codec.decrypt(empty, 1), std::optional<QString>(empty));
    QVERIFY(!PasswordCodec::isCiphertext(empty));
}

void TestPasswordCodec::plainTextIsNotCiphertext_data()
{
    QTest::addColumn<QString>("stored");
    QTest::newRow("a password") << QStringLiteral("hunter2");
    QTest::newRow("prefix only") << QStringLiteral("orv1:");
    // 39 bytes are one short of a 24-byte nonce and a 16-byte tag.
    QTest::newRow("too short for nonce and tag")
        << QStringLiteral("orv1:") + QString::fromLatin1(QByteArray(39, 'a').toBase64());
    QTest::newRow("not base64") << QStringLiteral("orv1:pa ss word");
    // 60 bytes are long enough for a sealed value, so the leading space is what rules this one
    // out.
    QTest::newRow("prefix not at the start")
        << QStringLiteral(" orv1:") + QString::fromLatin1(QByteArray(60, 'a').toBase64());
}

void TestPasswordCodec::plainTextIsNotCiphertext()
{
    QFETCH(QString, stored);
    QVERIFY(!PasswordCodec::isCiphertext(stored));
}

QTEST_GUILESS_MAIN(TestPasswordCodec)
#include "tst_passwordcodec.moc"
