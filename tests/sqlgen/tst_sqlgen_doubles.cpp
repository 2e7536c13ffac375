// FLOAT and DOUBLE PRECISION values in scripts, judged by the server: every INSERT must store
// the same bits, every UPDATE condition must find its row, and the rule that keeps a value's
// plain text must agree with what the server makes of that text.
#include "DoubleLiteral.h"
#include "FbConnection.h"
#include "FbError.h"
#include "FbStatement.h"
#include "FbTestEnv.h"
#include "FbTransaction.h"
#include "HardDoubles.h"
#include "ScriptGenerator.h"

#include <QTest>

namespace {

// These counts are passed to HardDoubles::all and floatCases in initTestCase. Every check after
// that counts rows by FDoubles' size, not by these numbers.
constexpr int RandomDoubles = 4000;
constexpr int RandomFloats = 1000;

} // namespace

// SRC gets one row per entry of FDoubles, with ids 0 to n-1. D holds the double and F a float
// taken from FFloats in turn. X repeats the id, so a script that lands on the wrong row shows up.
class TestSqlgenDoubles : public QObject
{
    Q_OBJECT

    FbTestEnv FEnv;
    fb::Connection FDb;
    QList<double> FDoubles;
    QList<float> FFloats;

    // The id wraps modulo the list size, so the float list repeats. If it held 1000 values, ids 5
    // and 1005 would get the same float.
    float floatOf(int id) const { return FFloats.at(id % FFloats.size()); }

    // Values are bound as binary parameters, not as text, so the stored bits are the originals
    // against which the scripts are judged.
    void fill()
    {
        fb::Transaction tr(FDb);
        tr.start();
        fb::Statement st(FDb, tr);
        st.prepare(QStringLiteral("insert into src (id, d, f, x) values (?, ?, ?, ?)"));
        for (int id = 0; id < FDoubles.size(); ++id) {
            st.setParameter(0, fb::Value::fromInt(id));
            st.setParameter(1, fb::Value::fromDouble(FDoubles.at(id)));
            st.setParameter(2, fb::Value::fromFloat(floatOf(id)));
            st.setParameter(3, fb::Value::fromInt(id));
            st.execute();
        }
        tr.commit();
    }

    ScriptLines generate(const std::optional<QStringList>& conditions)
    {
        const QString sql = QStringLiteral("select id, d, f, x from src order by id");
        fb::Transaction tr(FDb);
        tr.start();
        fb::Statement st(FDb, tr);
        st.prepare(sql);
        st.open();
        StatementRows rows(st);
        // A given condition list makes UPDATE lines, and the chooser callback returns that list
        // whatever it is offered. Otherwise the result is INSERT lines, and the table name is
        // taken from the select text.
        ScriptLines lines = conditions ? MontaComandoUpdate(rows, scriptTableName(sql),
                                                            [&](const QStringList&) { return conditions; })
                                       : MontacomandoInsert(rows, scriptTableName(sql));
        // The rows are fully read into the lines before the statement closes and the transaction
        // commits.
        st.close();
        tr.commit();
        return lines;
    }

    // Runs every line in one transaction; each must change exactly one row.
    void runLines(const QStringList& lines, const QString& also = {})
    {
        fb::Transaction tr(FDb);
        tr.start();
        // The extra statement runs first in the same transaction as the script, for example the
        // delete that empties SRC before the inserts.
        if (!also.isEmpty()) {
            fb::Statement first(FDb, tr);
            first.prepare(also);
            first.execute();
        }
        for (const QString& line : lines) {
            fb::Statement st(FDb, tr);
            st.prepare(line);
            const qint64 changed = st.execute();
            // A line that changes zero rows or more than one throws with the count and the text,
            // and the commit below is then never reached.
            if (changed != 1)
                throw std::runtime_error(
                    QStringLiteral("%1 rows changed by %2").arg(changed).arg(line).toStdString());
        }
        tr.commit();
    }

    // The rows whose D or F does not hold the original bits, as "id: found, expected".
    QStringList wrongBits()
    {
        QStringList wrong;
        fb::Transaction tr(FDb);
        tr.start();
        fb::Statement st(FDb, tr);
        st.prepare(QStringLiteral("select id, d, f, x from src order by id"));
        st.open();
        int rows = 0;
        while (st.fetch()) {
            const int id = int(st.value(0).toInt64());
            const double d = st.value(1).toDouble();
            // F comes back as a double and is narrowed to float, then compared with the original
            // as a 32-bit pattern.
            const float f = float(st.value(2).toDouble());
            // FDoubles.value(id) gives 0.0 for an id outside the list, so an unexpected row is
            // still reported instead of crashing.
            if (!HardDoubles::sameBits(d, FDoubles.value(id)))
                wrong << QStringLiteral("%1: D %2, expected %3")
                             .arg(id)
                             .arg(DoubleLiteral::shortestText(d),
                                  DoubleLiteral::shortestText(FDoubles.value(id)));
            if (std::bit_cast<quint32>(f) != std::bit_cast<quint32>(floatOf(id)))
                wrong << QStringLiteral("%1: F %2, expected %3")
                             .arg(id)
                             .arg(DoubleLiteral::shortestText(f), DoubleLiteral::shortestText(floatOf(id)));
            // X must still equal the id, since the update test sets it to -1 and relies on the
            // script to restore it.
            if (st.value(3).toInt64() != id)
                wrong << QStringLiteral("%1: X %2").arg(id).arg(st.value(3).toInt64());
            ++rows;
        }
        tr.commit();
        // Missing or extra rows are reported as well as wrong values.
        if (rows != FDoubles.size())
            wrong << QStringLiteral("%1 rows, expected %2").arg(rows).arg(FDoubles.size());
        return wrong;
    }

private slots:
    void initTestCase()
    {
        FDoubles = HardDoubles::all(RandomDoubles);
        FFloats = HardDoubles::floatCases(RandomFloats);
        // Any failure while creating or filling the database fails the whole test case.
        try {
            FDb.attach(FEnv.createDatabase(), FbTestEnv::params());
            FbTestEnv::run(FDb, {QStringLiteral("create table src (id integer not null primary key, "
                                                "d double precision, f float, x integer)")});
            fill();
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
    }

    // What the server makes of each value's shortest text, asked through a text parameter,
    // against the rule the generator follows: same value, or the same refusal.
    void readingOfTextsMatchesTheServer()
    {
        int exact = 0;
        int refused = 0;
        try {
            fb::Transaction tr(FDb);
            tr.start();
            fb::Statement st(FDb, tr);
            // Casting through VARCHAR(40) makes the server parse the text itself, the same way it
            // reads a quoted literal in a script.
            st.prepare(
                QStringLiteral("select cast(cast(? as varchar(40)) as double precision) from rdb$database"));
            for (double d : std::as_const(FDoubles)) {
                const QString text = DoubleLiteral::shortestText(d);
                const QByteArray latin = text.toLatin1();
                // This is the generator's own prediction of what the server will make of the text,
                // where an empty result means refusal.
                const std::optional<double> predicted = DoubleLiteral::serverReading(latin.toStdString());
                std::optional<double> server;
                st.setParameter(0, fb::Value::fromText(text));
                try {
                    st.open();
                    QVERIFY(st.fetch());
                    server = st.value(0).toDouble();
                    st.close();
                } catch (const fb::Error& e) {
                    // Only an out-of-range error counts as a refusal, and any other error fails
                    // the test.
                    QVERIFY2(e.message().contains(QStringLiteral("out of range")), qPrintable(e.message()));
                }
                // Prediction and server must agree on whether the text is read at all.
                QVERIFY2(predicted.has_value() == server.has_value(),
                         qPrintable(text + (server ? QStringLiteral(" read by the server")
                                                   : QStringLiteral(" refused by the server"))));
                if (server) {
                    QVERIFY2(HardDoubles::sameBits(*predicted, *server),
                             qPrintable(QStringLiteral("%1: server %2, predicted %3")
                                            .arg(text, DoubleLiteral::shortestText(*server),
                                                 DoubleLiteral::shortestText(*predicted))));
                    // This counts texts that came back as the very double they were made from.
                    exact += HardDoubles::sameBits(*server, d) ? 1 : 0;
                } else {
                    ++refused;
                }
            }
            tr.commit();
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
        qInfo("%d of %lld shortest texts read back exactly, %d refused", exact, qlonglong(FDoubles.size()),
              refused);
        // The sample must include at least one exact reading and at least one refusal, and not
        // every text may read back exactly, so the rule is tested on more than one outcome.
        QVERIFY(exact > 0 && exact < FDoubles.size() && refused > 0);
    }

    // The plain text where it reads back exactly, the exact product elsewhere.
    void literalForms_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("plain");
        QTest::newRow("0.1") << 0.1 << true;
        QTest::newRow("-1.5") << -1.5 << true;
        QTest::newRow("1e300") << 1e300 << true;
        QTest::newRow("read one unit off") << 942099.0667804527 << false;
        QTest::newRow("scale past 308") << 1.4999999999999998e-300 << false;
        QTest::newRow("subnormal") << 1e-317 << false;
        QTest::newRow("smallest subnormal") << std::numeric_limits<double>::denorm_min() << false;
    }
    void literalForms()
    {
        QFETCH(double, value);
        QFETCH(bool, plain);
        const QString literal = DoubleLiteral::literal(value);
        // A plain literal is the shortest text in quotes. The other form is an unquoted CAST
        // expression that multiplies by a power of two.
        QCOMPARE(literal.startsWith(QLatin1Char('\'')), plain);
        if (plain)
            QCOMPARE(literal, QLatin1Char('\'') + DoubleLiteral::shortestText(value) + QLatin1Char('\''));
        else
            QVERIFY2(literal.startsWith(QStringLiteral("CAST(")) &&
                         literal.contains(QStringLiteral(" * POWER(2e0, ")),
                     qPrintable(literal));
    }

    void insertScriptKeepsEveryBit()
    {
        try {
            // The binary fill is checked first, so a difference found later can only come from the
            // script.
            QCOMPARE(wrongBits(), QStringList{});
            const ScriptLines script = generate(std::nullopt);
            // One INSERT line per stored row.
            QCOMPARE(script.count(), FDoubles.size());
            // The delete and the inserts share one transaction and commit together.
            runLines(script.lines(), QStringLiteral("delete from src"));
            QCOMPARE(wrongBits(), QStringList{});
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
    }

    // Conditions on D and F (and ID, as 0 and -0 are equal) must find each row once.
    void updateConditionsFindEveryRow()
    {
        try {
            const ScriptLines script = generate(QStringList{"ID", "D", "F"});
            QCOMPARE(script.count(), FDoubles.size());
            // X is not a condition, so it goes to SET. Setting it to -1 first makes wrongBits
            // prove that every row's line ran.
            runLines(script.lines(), QStringLiteral("update src set x = -1"));
            QCOMPARE(wrongBits(), QStringList{});
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
    }
};

QTEST_GUILESS_MAIN(TestSqlgenDoubles)
#include "tst_sqlgen_doubles.moc"
