// Values that are hard to keep, read back by independent readers (openpyxl, odfpy, and the
// CSV's own bytes): every double and float of the hard-case table from the database, the last
// moments spreadsheets count, sheets beyond a reader's row limit, and a text UTF-8 cannot carry.
#include "CsvExport.h"
#include "FbConnection.h"
#include "FbStatement.h"
#include "FbTestEnv.h"
#include "FbTransaction.h"
#include "HardDoubles.h"
#include "OdsExport.h"
#include "RowSource.h"
#include "SheetReader.h"
#include "XlsxExport.h"

#include <QDir>
#include <QtTest>

#include <charconv>

namespace {

constexpr int RandomDoubles = 3000;

// The double a read-back cell or field holds: "number:<repr>" or "text:<text>" from the
// readers, or the bare text of a CSV field; nullopt when it is no number.
std::optional<double> numberIn(const QString& cell)
{
    const QByteArray text = cell.section(QLatin1Char(':'), -1).toLatin1();
    double d = 0;
    const auto read = std::from_chars(text.constData(), text.constData() + text.size(), d);
    if (read.ec != std::errc() || read.ptr != text.constData() + text.size())
        return std::nullopt;
    return d;
}

} // namespace

class TestExportExact : public QObject
{
    Q_OBJECT

    FbTestEnv FEnv;
    fb::Connection FDb;
    QList<double> FDoubles;
    QList<float> FFloats;

    // Rows of ID, D and F from the database; exports from that cursor.
    template <typename Export> void exportRows(const Export& run)
    {
        fb::Transaction tr(FDb);
        tr.start();
        StatementRowSource rows(FDb, tr, QStringLiteral("select ID, D, F from NUMS order by ID"));
        run(rows);
        tr.commit();
    }

    // Compares the read-back rows (header first) with the originals, bit for bit.
    void checkRows(const QList<QStringList>& rows, int* asText)
    {
        QCOMPARE(rows.size(), FDoubles.size() + 1);
        *asText = 0;
        for (int id = 0; id < FDoubles.size(); ++id) {
            const QStringList& row = rows.at(id + 1);
            const std::optional<double> d = numberIn(row.value(1));
            const std::optional<double> f = numberIn(row.value(2));
            // Spreadsheet numbers have no negative zero: -0 reads back as 0, equal as the server
            // compares them.
            const bool zeros = d && *d == 0 && FDoubles.at(id) == 0;
            QVERIFY2(d && (HardDoubles::sameBits(*d, FDoubles.at(id)) || zeros),
                     qPrintable(QStringLiteral("row %1: %2").arg(id).arg(row.value(1))));
            const float expected = FFloats.at(id % FFloats.size());
            QVERIFY2(f && (std::bit_cast<quint32>(float(*f)) == std::bit_cast<quint32>(expected) ||
                           (*f == 0 && expected == 0)),
                     qPrintable(QStringLiteral("row %1: %2").arg(id).arg(row.value(2))));
            *asText += row.value(1).startsWith(QLatin1String("text:")) ? 1 : 0;
        }
    }

private slots:
    void initTestCase()
    {
        FDoubles = HardDoubles::all(RandomDoubles);
        FFloats = HardDoubles::floatCases(500);
        try {
            FDb.attach(FEnv.createDatabase(), FbTestEnv::params());
            FbTestEnv::run(FDb, {QStringLiteral("create table NUMS (ID integer not null primary key, "
                                                "D double precision, F float)")});
            fb::Transaction tr(FDb);
            tr.start();
            fb::Statement st(FDb, tr);
            st.prepare(QStringLiteral("insert into NUMS values (?, ?, ?)"));
            for (int id = 0; id < FDoubles.size(); ++id) {
                st.setParameter(0, fb::Value::fromInt(id));
                st.setParameter(1, fb::Value::fromDouble(FDoubles.at(id)));
                st.setParameter(2, fb::Value::fromFloat(FFloats.at(id % FFloats.size())));
                st.execute();
            }
            tr.commit();
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
    }

    void doublesReadBackExactly_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("xlsx") << "xlsx";
        QTest::newRow("ods") << "ods";
        QTest::newRow("csv") << "csv";
    }
    // Every cell a number where the file's number gives the value back, else its exact text.
    void doublesReadBackExactly()
    {
        QFETCH(QString, format);
        const QString path = FEnv.path(QStringLiteral("nums.") + format);
        QList<QStringList> rows;
        try {
            exportRows([&](RowSource& rows) {
                if (format == QLatin1String("xlsx"))
                    exportXlsx(rows, path);
                else if (format == QLatin1String("ods"))
                    exportOds(rows, path);
                else
                    exportCsv(rows, {0, 1, 2}, path);
            });
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
        if (format == QLatin1String("csv")) {
            const QStringList lines = QString::fromUtf8(fileBytes(path)).split(QStringLiteral("\r\n"));
            QCOMPARE(lines.last(), QString());
            for (const QString& line : lines.mid(0, lines.size() - 1))
                rows << line.split(QLatin1Char('|'));
        } else {
            QString problem;
            const QList<ReadSheet> sheets = readSheets(path, &problem);
            QVERIFY2(sheets.size() == 1, qPrintable(problem));
            rows = sheets.at(0).rows;
        }
        int asText = 0;
        checkRows(rows, &asText);
        if (QTest::currentTestFailed())
            return;
        if (format == QLatin1String("xlsx")) {
            // 16 digits keep most doubles, not all; the largest would become infinite.
            QVERIFY2(asText > 0 && asText < FDoubles.size() / 2, qPrintable(QString::number(asText)));
            const int max = int(FDoubles.indexOf(std::numeric_limits<double>::max()));
            QCOMPARE(rows.at(max + 1).at(1), QStringLiteral("text:1.7976931348623157e+308"));
            const int tenth = int(FDoubles.indexOf(0.1));
            QCOMPARE(rows.at(tenth + 1).at(1), QStringLiteral("number:0.1"));
        } else if (format == QLatin1String("ods")) {
            QCOMPARE(asText, 0);
        }
    }

    // Readers round a date cell to the millisecond: what would round past 9999-12-31 or to
    // 24:00 stays text; the moments before are dates.
    void lastMomentsOfTheSheetCalendar()
    {
        const QList<fb::Value> values{
            fb::Value::fromIscTimestamp(QDate(9999, 12, 31).toJulianDay() - QDate(1858, 11, 17).toJulianDay(),
                                        863999999),
            fb::Value::fromIscTimestamp(QDate(9999, 12, 31).toJulianDay() - QDate(1858, 11, 17).toJulianDay(),
                                        863999990),
            fb::Value::fromIscTime(863999999),
            fb::Value::fromIscTime(863999990),
            fb::Value::fromIscTimestamp(QDate(2024, 2, 29).toJulianDay() - QDate(1858, 11, 17).toJulianDay(),
                                        863999990),
        };
        fb::ColumnInfo column;
        column.name = QStringLiteral("V");
        column.kind = fb::ValueKind::Timestamp;
        CallbackRowSource rows({column}, {QStringLiteral("V")}, int(values.size()),
                               [&](int row, int) { return values.at(row); });
        const QString path = FEnv.path(QStringLiteral("moments.xlsx"));
        try {
            exportXlsx(rows, path);
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
        QString problem;
        const QList<ReadSheet> sheets = readSheets(path, &problem);
        QVERIFY2(sheets.size() == 1, qPrintable(problem));
        QCOMPARE(sheets.at(0).rows, (QList<QStringList>{{"text:V"},
                                                        {"text:9999-12-31 23:59:59.9999"},
                                                        {"date:9999-12-31T23:59:59.999"},
                                                        {"text:23:59:59.9999"},
                                                        {"date:23:59:59.999"},
                                                        {"date:2024-02-29T23:59:59.999"}}));
    }

    // Past the rows a reader loads, the rows go on in the next sheet under the header again.
    void odsRowLimit()
    {
        fb::ColumnInfo text;
        text.name = QStringLiteral("TXT");
        text.kind = fb::ValueKind::Text;
        CallbackRowSource rows({text}, {QStringLiteral("TXT")}, 5, [](int row, int) {
            return fb::Value::fromText(QStringLiteral("r%1").arg(row));
        });
        const QString path = FEnv.path(QStringLiteral("limits.ods"));
        OdsOptions options;
        options.rowsPerSheet = 3;
        QCOMPARE(exportOds(rows, path, {}, options), ExportResult::Written);
        QString problem;
        const QList<ReadSheet> sheets = readSheets(path, &problem);
        QVERIFY2(!sheets.isEmpty(), qPrintable(problem));
        QCOMPARE(sheets.size(), 3);
        QCOMPARE(sheets.at(0).name, QStringLiteral("Planilha1"));
        QCOMPARE(sheets.at(0).rows, (QList<QStringList>{{"text:TXT"}, {"text:r0"}, {"text:r1"}}));
        QCOMPARE(sheets.at(1).name, QStringLiteral("Planilha2"));
        QCOMPARE(sheets.at(1).rows, (QList<QStringList>{{"text:TXT"}, {"text:r2"}, {"text:r3"}}));
        QCOMPARE(sheets.at(2).name, QStringLiteral("Planilha3"));
        QCOMPARE(sheets.at(2).rows, (QList<QStringList>{{"text:TXT"}, {"text:r4"}}));
    }

    // A broken character (half a surrogate pair) would come out changed: the export fails
    // with a message and the old file stays.
    void csvRefusesWhatUtf8CannotCarry()
    {
        fb::ColumnInfo text;
        text.name = QStringLiteral("TXT");
        text.kind = fb::ValueKind::Text;
        const QString broken = QStringLiteral("half ") + QChar(0xD83D) + QStringLiteral(" pair");
        CallbackRowSource rows({text}, {QStringLiteral("TXT")}, 2, [&](int row, int) {
            return fb::Value::fromText(row == 0 ? QStringLiteral("fine \U0001F600") : broken);
        });
        const QString path = FEnv.path(QStringLiteral("broken.csv"));
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        try {
            exportCsv(rows, {0}, path);
            QFAIL("no error for a broken character");
        } catch (const ExportError& e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("Cannot write the file \"%1\": ").arg(path)) &&
                         e.message().contains(QStringLiteral("UTF-8")),
                     qPrintable(e.message()));
        }
        QCOMPARE(fileBytes(path), QByteArray("old"));
        QCOMPARE(QDir(FEnv.dir()).entryList({QStringLiteral(".broken.csv*")}, QDir::Files | QDir::Hidden),
                 QStringList());
    }
};

QTEST_GUILESS_MAIN(TestExportExact)
#include "tst_export_exact.moc"
