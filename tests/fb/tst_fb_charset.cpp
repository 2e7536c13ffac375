// Text through connection character sets: UTF8, WIN1252, NONE and a multi-byte set.

#include "FbCharset.h"
#include "FbConnection.h"
#include "FbError.h"
#include "FbStatement.h"
#include "FbTestEnv.h"
#include "FbTransaction.h"

#include <QtTest>

using fb::Value;

// Each slot checks one path text takes between QString and the bytes of a Firebird character set:
// the codec table alone, the codec table against the server, and full writes and reads through
// connections opened with different lc_ctype values.
class TestFbCharset : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void codecTableMatchesServer();
    void singleByteTables_data();
    void singleByteTables();
    void singleByteTablesMatchServer();
    void roundTrip_data();
    void roundTrip();
    void noneConnection();
    void multiByteCharPadding_data();
    void multiByteCharPadding();
    void shiftJisConnection();
    void unrepresentableCharacter();

private:
    // Test environment; initTestCase stops the whole run when it is not valid, and it creates the
    // database the slots share.
    FbTestEnv FEnv;
    // Path of the shared database; each slot attaches to it on its own connection, so slots do not
    // share connection state.
    QString FDatabase;
};

// Runs before all other slots: it builds table TXT, which roundTrip and noneConnection use by
// column name (U and BU in UTF8, W and BW in WIN1252, N in NONE).
void TestFbCharset::initTestCase()
{
    QVERIFY(FEnv.isValid());
    FDatabase = FEnv.createDatabase();
    fb::Connection c;
    c.attach(FDatabase, FbTestEnv::params());
    FbTestEnv::run(c,
                   {QStringLiteral("CREATE TABLE TXT (ID INTEGER NOT NULL PRIMARY KEY,"
                                   " U VARCHAR(40) CHARACTER SET UTF8, W VARCHAR(40) CHARACTER SET WIN1252,"
                                   " BU BLOB SUB_TYPE TEXT CHARACTER SET UTF8,"
                                   " BW BLOB SUB_TYPE TEXT CHARACTER SET WIN1252,"
                                   " N VARCHAR(40) CHARACTER SET NONE)")});
}

// The codec table and the server's RDB$CHARACTER_SETS must agree row by row: the same id must find
// a codec with the same name and bytes per character.
void TestFbCharset::codecTableMatchesServer()
{
    fb::Connection c;
    c.attach(FDatabase, FbTestEnv::params());
    fb::Transaction t(c);
    t.start();
    fb::Statement s(c, t);
    s.prepare(
        QStringLiteral("SELECT RDB$CHARACTER_SET_ID, TRIM(RDB$CHARACTER_SET_NAME), RDB$BYTES_PER_CHARACTER"
                       " FROM RDB$CHARACTER_SETS ORDER BY 1"));
    s.open();
    int count = 0;
    while (s.fetch()) {
        const unsigned id = unsigned(s.value(0).toInt());
        const QString name = s.value(1).toString();
        const fb::TextCodec* codec = fb::TextCodec::find(id);
        QVERIFY2(codec, qPrintable(QStringLiteral("no codec for %1 (%2)").arg(name).arg(id)));
        QCOMPARE(codec->name(), name);
        QCOMPARE(codec->bytesPerChar(), s.value(2).toInt());
        // Looking up the lowercased name must return the very codec the id found (pointer
        // equality), so lookup by name ignores case.
        QCOMPARE(fb::TextCodec::find(name.toLower()), codec);
        // Every set this system can convert: ASCII text comes out unchanged both ways.
        if (codec->family() != fb::TextCodec::Family::Octets) {
            QCOMPARE(codec->encode(u"Firebird 3"), QByteArray("Firebird 3"));
            QCOMPARE(codec->decode(QByteArray("Firebird 3")), QStringLiteral("Firebird 3"));
        }
        ++count;
    }
    // Each server row has already found its codec by id, so an equal count also means the table
    // holds no codec beyond the server's sets.
    QCOMPARE(fb::TextCodec::all().size(), count);
}

// Each row pairs a few bytes with the text they stand for in one set. The slot checks both
// directions, so the pair must map one to one. In the WIN1258 row the text is two code points, a
// plain "e" followed by U+0301: decoding must keep the combining mark separate and not compose it
// with the letter.
void TestFbCharset::singleByteTables_data()
{
    QTest::addColumn<QString>("charset");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("WIN1252 euro") << "WIN1252" << QByteArray("\x80\xE7\xE3") << QStringLiteral("€çã");
    QTest::newRow("WIN1250") << "WIN1250" << QByteArray("\x8A\xB3") << QStringLiteral("Šł");
    QTest::newRow("WIN1251") << "WIN1251" << QByteArray("\xC0\xFF") << QStringLiteral("Ая");
    QTest::newRow("WIN1258 decomposed") << "WIN1258" << QByteArray("e\xEC") << QStringLiteral("e\u0301");
    QTest::newRow("NEXT") << "NEXT" << QByteArray("\x87\xAE") << QStringLiteral("Çﬁ");
    QTest::newRow("ISO8859_1") << "ISO8859_1" << QByteArray("\xE7\xA3") << QStringLiteral("ç£");
    QTest::newRow("ISO8859_2") << "ISO8859_2" << QByteArray("\xA3\xBF") << QStringLiteral("Łż");
    QTest::newRow("DOS437") << "DOS437" << QByteArray("\x87\xC9") << QStringLiteral("ç╔");
    QTest::newRow("DOS850") << "DOS850" << QByteArray("\xC6\x9C") << QStringLiteral("ã£");
    QTest::newRow("KOI8R") << "KOI8R" << QByteArray("\xC1\xF1") << QStringLiteral("аЯ");
}

// Decodes the bytes and encodes the text with the codec found by name; either direction failing
// fails the row.
void TestFbCharset::singleByteTables()
{
    QFETCH(QString, charset);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);

    const fb::TextCodec* codec = fb::TextCodec::find(charset);
    QVERIFY(codec);
    QCOMPARE(codec->decode(bytes), text);
    QCOMPARE(codec->encode(text), bytes);
}

// Every byte the server itself maps to a character must decode to that character.
void TestFbCharset::singleByteTablesMatchServer()
{
    // Each single-byte codec is compared with the server's own conversion of every byte value from
    // 0 to 255 into UTF8.
    fb::Connection c;
    c.attach(FDatabase, FbTestEnv::params());
    fb::Transaction t(c);
    t.start();
    int compared = 0;
    for (const fb::TextCodec* codec : fb::TextCodec::all()) {
        if (codec->family() != fb::TextCodec::Family::SingleByte)
            continue;
        fb::Statement s(c, t);
        // The inner BEGIN ... WHEN ANY block catches a failed conversion for one byte, so U stays
        // NULL for that byte and the loop goes on. Without it, one unmapped byte would end the
        // whole block. Each SUSPEND sends one row per byte value.
        s.prepare(QStringLiteral("EXECUTE BLOCK RETURNS (B INTEGER, U VARCHAR(1) CHARACTER SET UTF8) AS"
                                 " DECLARE S VARCHAR(1) CHARACTER SET %1;"
                                 " BEGIN B = 0; WHILE (B < 256) DO BEGIN"
                                 "  U = NULL; BEGIN S = ASCII_CHAR(B); U = S; WHEN ANY DO U = NULL; END"
                                 "  SUSPEND; B = B + 1; END END")
                      .arg(codec->name()));
        s.open();
        while (s.fetch()) {
            const QString server = s.value(1).toString();
            // B runs from 0 to 255, and narrowing it to char keeps the byte value; decode then
            // gets exactly that one byte.
            const char byte = char(s.value(0).toInt());
            // Byte 0 is kept even though it comes back as U+0000, because that is its real
            // mapping. Only a nonzero byte answered with U+0000, or a NULL, counts as unassigned.
            if (server.isEmpty() || (byte != 0 && server.at(0).unicode() == 0))
                continue; // unassigned in Firebird's table (it yields U+0000)
            QVERIFY2(codec->decode(&byte, 1) == server,
                     qPrintable(QStringLiteral("%1 byte %2: U+%3 expected, U+%4 decoded")
                                    .arg(codec->name())
                                    .arg(uchar(byte), 2, 16)
                                    .arg(server.at(0).unicode(), 4, 16)
                                    .arg(codec->decode(&byte, 1).at(0).unicode(), 4, 16)));
            ++compared;
        }
    }
    // A floor keeps the test from passing with almost nothing compared. With at most 256 bytes per
    // set, more than 8000 comparisons needs at least 32 sets compared in full, or more sets
    // compared in part.
    QVERIFY(compared > 40 * 200);
}

// Builds 2 connection sets times 3 words, so 6 rows with names like "WIN1252 €". The WIN1252 rows
// in singleByteTables_data map every character these words use, so each word can pass through a
// WIN1252 connection.
void TestFbCharset::roundTrip_data()
{
    QTest::addColumn<QString>("lcCtype");
    QTest::addColumn<QString>("text");

    for (const char* cs : {"UTF8", "WIN1252"}) {
        for (const char* word : {"Manutenção", "ação", "€"})
            QTest::addRow("%s %s", cs, word) << QString::fromLatin1(cs) << QString::fromUtf8(word);
    }
}

// Written on the given connection (as a literal and as parameters) into UTF8 and
// WIN1252 columns and text blobs, read back on the same connection and on a UTF8 one.
void TestFbCharset::roundTrip()
{
    QFETCH(QString, lcCtype);
    QFETCH(QString, text);

    fb::Connection c;
    // The connection must report the lc_ctype it was opened with, because the reads below use
    // charsetName to tell their two connections apart.
    c.attach(FDatabase, FbTestEnv::params(lcCtype));
    QCOMPARE(c.charsetName(), lcCtype);
    {
        fb::Transaction t(c);
        t.start();
        fb::Statement s(c, t);
        // Every data row inserts IDs 1 and 2 again, and ID is the primary key, so the rows left by
        // the previous data row have to go first.
        s.prepare(QStringLiteral("DELETE FROM TXT"));
        s.execute();
        // Row 1 carries the text inside the SQL, so it goes with the statement text in the
        // connection's set. Row 2 sends the same text as four parameters, each converted for its
        // own column.
        s.prepare(QStringLiteral("INSERT INTO TXT (ID, U, W, BU, BW) VALUES (1, '%1', '%1', '%1', '%1')")
                      .arg(text));
        s.execute();
        s.prepare(QStringLiteral("INSERT INTO TXT (ID, U, W, BU, BW) VALUES (2, ?, ?, ?, ?)"));
        for (int i = 0; i < 4; ++i)
            s.setParameter(i, Value::fromText(text));
        s.execute();
        // The commit has to come before the reads, or the second connection would not see the new
        // rows.
        t.commit();
    }

    fb::Connection utf8;
    utf8.attach(FDatabase, FbTestEnv::params());
    // The same rows are read on the writing connection and on a UTF8 one. All four columns of both
    // rows must give back the original text on each.
    for (fb::Connection* reader : {&c, &utf8}) {
        fb::Transaction t(*reader);
        t.start();
        fb::Statement s(*reader, t);
        s.prepare(QStringLiteral("SELECT U, W, BU, BW FROM TXT ORDER BY ID"));
        s.open();
        int rows = 0;
        while (s.fetch()) {
            ++rows;
            for (int col = 0; col < 4; ++col)
                QVERIFY2(s.value(col).toString() == text,
                         qPrintable(QStringLiteral("row %1 column %2 read on %3: %4")
                                        .arg(rows)
                                        .arg(s.columns().at(col).label(), reader->charsetName(),
                                             s.value(col).toString())));
        }
        QCOMPARE(rows, 2);
    }
}

void TestFbCharset::noneConnection()
{
    // A NONE connection leaves conversion to the client side. Rows 1 and 2 put different bytes
    // into N that must both read back as the same text.
    fb::Connection c;
    c.attach(FDatabase, FbTestEnv::params(QStringLiteral("NONE")));
    QCOMPARE(c.charsetName(), QStringLiteral("NONE"));
    fb::Transaction t(c);
    t.start();
    fb::Statement s(c, t);
    s.prepare(QStringLiteral("DELETE FROM TXT"));
    s.execute();
    // "çã" as UTF-8 bytes, then as Latin-1 bytes (not valid UTF-8).
    s.prepare(QStringLiteral("INSERT INTO TXT (ID, N, U) VALUES (1, x'C3A7C3A3', 'ação')"));
    s.execute();
    s.prepare(QStringLiteral("INSERT INTO TXT (ID, N) VALUES (2, x'E7E3')"));
    s.execute();
    s.prepare(QStringLiteral("INSERT INTO TXT (ID, N, W) VALUES (3, ?, ?)"));
    s.setParameter(0, Value::fromText(QStringLiteral("ação")));
    s.setParameter(1, Value::fromText(QStringLiteral("ação€")));
    s.execute();

    s.prepare(QStringLiteral("SELECT N, U, W, OCTET_LENGTH(N) FROM TXT ORDER BY ID"));
    s.open();
    QVERIFY(s.fetch());
    QCOMPARE(s.value(0).toString(), QStringLiteral("çã"));
    QCOMPARE(s.value(1).toString(), QStringLiteral("ação")); // a UTF8 column keeps its own set
    QVERIFY(s.fetch());
    // Row 2 holds bytes that are not valid UTF-8, yet it must still read as "çã". So reading a
    // NONE column cannot rely on UTF-8 decoding alone.
    QCOMPARE(s.value(0).toString(), QStringLiteral("çã"));
    QVERIFY(s.fetch());
    QCOMPARE(s.value(0).toString(), QStringLiteral("ação"));
    // In UTF-8, "a" and "o" take one byte each and "ç" and "ã" take two each, so "ação" is 1+2+2+1
    // = 6 bytes. In WIN1252 it would be 4.
    QCOMPARE(s.value(3).toInt(), 6);                          // text for a NONE column is sent as UTF-8
    QCOMPARE(s.value(2).toString(), QStringLiteral("ação€")); // ... and for WIN1252 in WIN1252
    // The inserted rows are thrown away; roundTrip clears TXT again before it writes.
    t.rollback();
}

// CHAR(n) counts characters, not bytes. The expected value is the text padded with spaces up to n
// characters, and an empty expected value means the server must reject the text.
void TestFbCharset::multiByteCharPadding_data()
{
    QTest::addColumn<QString>("lcCtype");
    QTest::addColumn<QString>("declaration");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected"); // empty: the server must refuse the value

    QTest::newRow("utf8 accents") << "UTF8"
                                  << "CHAR(6) CHARACTER SET UTF8"
                                  << "€ç"
                                  << "€ç    ";
    // Four characters fill CHAR(4) exactly, so no padding is added even though "ação" is 6 bytes
    // in UTF-8.
    QTest::newRow("utf8 exact fit") << "UTF8"
                                    << "CHAR(4) CHARACTER SET UTF8"
                                    << "ação"
                                    << "ação";
    // The clef is one character but two UTF-16 units, so CHAR(3) gives it plus 2 spaces: a QString
    // of length 4. Padding counts code points, not QChar units.
    QTest::newRow("utf8 surrogate pair") << "UTF8"
                                         << "CHAR(3) CHARACTER SET UTF8"
                                         << "𝄞"
                                         << "𝄞  ";
    QTest::newRow("win1252 column on utf8") << "UTF8"
                                            << "CHAR(4) CHARACTER SET WIN1252"
                                            << "€"
                                            << "€   ";
    QTest::newRow("utf8 column on none") << "NONE"
                                         << "CHAR(5) CHARACTER SET UTF8"
                                         << "ação"
                                         << "ação ";
    QTest::newRow("utf8 column on win1252") << "WIN1252"
                                            << "CHAR(5) CHARACTER SET UTF8"
                                            << "ação"
                                            << "ação ";
    // "ação" is 4 characters and CHAR(3) holds only 3, so the cast must fail.
    QTest::newRow("utf8 too long") << "UTF8"
                                   << "CHAR(3) CHARACTER SET UTF8"
                                   << "ação"
                                   << "";
}

void TestFbCharset::multiByteCharPadding()
{
    QFETCH(QString, lcCtype);
    QFETCH(QString, declaration);
    QFETCH(QString, value);
    QFETCH(QString, expected);

    fb::Connection c;
    c.attach(FDatabase, FbTestEnv::params(lcCtype));
    fb::Transaction t(c);
    t.start();
    fb::Statement s(c, t);
    // Casting a parameter in a one-row select tests how the connection sends text to a declared
    // column type and reads it back, without any table.
    s.prepare(QStringLiteral("SELECT CAST(? AS %1) FROM RDB$DATABASE").arg(declaration));
    s.setParameter(0, Value::fromText(value));
    if (expected.isEmpty()) {
        // The truncation error may come from open or from fetch, so both sit inside the try;
        // reaching QFAIL means neither raised it.
        try {
            s.open();
            s.fetch();
            QFAIL("a value longer than the CHAR was accepted");
        } catch (const fb::Error& e) {
            QVERIFY2(e.message().contains(QLatin1String("truncation")), qPrintable(e.message()));
        }
        return;
    }
    s.open();
    QVERIFY(s.fetch());
    QCOMPARE(s.value(0).toString(), expected);
}

// Checks SJIS_0208, a multi-byte set, both as column set and connection set. Rows are written both
// as a literal on a UTF8 connection and as parameters on an SJIS_0208 connection.
void TestFbCharset::shiftJisConnection()
{
    {
        fb::Connection utf8;
        utf8.attach(FDatabase, FbTestEnv::params());
        FbTestEnv::run(utf8,
                       {QStringLiteral("CREATE TABLE JP (ID INTEGER, V VARCHAR(10) CHARACTER SET SJIS_0208,"
                                       " C CHAR(4) CHARACTER SET SJIS_0208)"),
                        QStringLiteral("INSERT INTO JP VALUES (1, '日本語', '日本')")});
    }
    fb::Connection c;
    c.attach(FDatabase, FbTestEnv::params(QStringLiteral("SJIS_0208")));
    fb::Transaction t(c);
    t.start();
    fb::Statement s(c, t);
    s.prepare(QStringLiteral("INSERT INTO JP VALUES (2, ?, ?)"));
    s.setParameter(0, Value::fromText(QStringLiteral("東京")));
    s.setParameter(1, Value::fromText(QStringLiteral("東")));
    s.execute();
    s.prepare(QStringLiteral("SELECT V, C FROM JP ORDER BY ID"));
    // The C column is declared CHAR(4), and the column metadata must report that as 4 characters
    // before the statement is opened.
    QCOMPARE(s.columns().at(1).charLength, 4);
    s.open();
    QVERIFY(s.fetch());
    QCOMPARE(s.value(0).toString(), QStringLiteral("日本語"));
    // "日本" is 2 characters, so CHAR(4) pads it with 2 spaces; "東" below gets 3.
    QCOMPARE(s.value(1).toString(), QStringLiteral("日本  "));
    QVERIFY(s.fetch());
    QCOMPARE(s.value(0).toString(), QStringLiteral("東京"));
    QCOMPARE(s.value(1).toString(), QStringLiteral("東   "));
    t.rollback();
}

// Characters the connection set cannot hold must be rejected before anything reaches the server,
// both in SQL text and in parameters.
void TestFbCharset::unrepresentableCharacter()
{
    fb::Connection c;
    c.attach(FDatabase, FbTestEnv::params(QStringLiteral("WIN1252")));
    fb::Transaction t(c);
    t.start();
    fb::Statement s(c, t);
    try {
        s.prepare(QStringLiteral("SELECT 'Łódź' FROM RDB$DATABASE"));
        QFAIL("SQL text with characters outside WIN1252 was sent");
    } catch (const fb::Error& e) {
        QVERIFY2(e.message().contains(QStringLiteral("Ł")) && e.message().contains(QLatin1String("WIN1252")),
                 qPrintable(e.message()));
        // A gdsCode of 0 marks an error raised on the client side. unknownCharsetRaises relies on
        // the opposite, a nonzero code for the server's refusal.
        QCOMPARE(e.gdsCode(), 0);
    }
    s.prepare(QStringLiteral("SELECT CAST(? AS VARCHAR(10)) FROM RDB$DATABASE"));
    s.setParameter(0, Value::fromText(QStringLiteral("ok ł")));
    // The parameter path must also refuse "ł" on a WIN1252 connection. Here the error is expected
    // when the statement is opened, since prepare has already succeeded.
    QVERIFY_THROWS_EXCEPTION(fb::Error, s.open());
}

QTEST_GUILESS_MAIN(TestFbCharset)
#include "tst_fb_charset.moc"
