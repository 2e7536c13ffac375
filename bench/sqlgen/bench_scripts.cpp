// Prints, for 1,000,000 rows x 5 columns on an embedded database: the raw client fetch (every
// value decoded, nothing kept), the INSERT script written straight from the cursor, the
// INSERT script from a result window's query (rows kept for the grid, as the "Insert"
// button does), and putting that script into the script editor. Time and peak resident
// memory over the start of each step.
#include "BenchSupport.h"
#include "FbConnection.h"
#include "FbSession.h"
#include "FbStatement.h"
#include "FbTransaction.h"
#include "ResultQuery.h"
#include "ResultRows.h"
#include "ScriptEditor.h"
#include "ScriptGenerator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <Qsci/qsciscintilla.h>
#include <cstdio>
#include <functional>

namespace {

using bench::resetPeak;
using bench::runSql;
using bench::statusKiB;
// Attach parameters for the embedded database, used for the one connection that every step shares.
const QStringList kParams = bench::embeddedParams();
// Each of the three query steps opens this same statement, so every step reads the same 1,000,000
// rows; scriptTableName takes the target table of the INSERT lines from it.
const QString kSelect = QStringLiteral("select * from million");

// Runs the step and prints its time and peak memory over the resident memory at its start.
void measure(const char* what, const std::function<QString()>& step)
{
    // Resident memory at the start is the baseline, so the printed peak is the step's growth over
    // it rather than the process total.
    const long before = statusKiB("VmRSS:");
    // If the peak cannot be reset, VmHWM still holds the highest mark since an earlier point,
    // which may come from a previous step; the line then says "(peak not reset)".
    const bool reset = resetPeak();
    QElapsedTimer timer;
    timer.start();
    const QString note = step();
    const double ms = timer.nsecsElapsed() / 1e6;
    const long peak = statusKiB("VmHWM:");
    std::printf("%-46s %9.1f ms  peak %+8ld KiB%s  %s\n", what, ms, peak - before,
                reset ? "" : " (peak not reset)", qPrintable(note));
}

} // namespace

int main(int argc, char** argv)
{
    // Without a display the widgets need the offscreen platform; a platform already set in the
    // environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication rather than QCoreApplication, because the last step builds a QsciScintilla
    // widget.
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.fdb"));
    try {
        bench::createDatabase(path);
        fb::Connection db;
        db.attach(path, kParams);
        {
            QElapsedTimer timer;
            timer.start();
            // The fill is timed on its own, outside measure, so it is not counted in any step.
            runSql(db,
                   QStringLiteral("create table million (id integer not null primary key, name varchar(30), "
                                  "amount numeric(18,4), created timestamp, note varchar(60))"));
            // One block inserts every row on the server side. Row 7, for example, gets id 7, name
            // "name '7" (a quote inside, so the script has to escape it), amount 8.6415 and a
            // timestamp 7 seconds after the base one.
            runSql(db, QStringLiteral(
                           "execute block as declare i integer = 0; begin while (i < 1000000) do begin "
                           "i = i + 1; insert into million values (:i, 'name ''' || :i, :i * 1.2345, "
                           "dateadd(:i second to timestamp '2024-01-01 00:00:00'), "
                           "'a note of some length for row ' || :i); end end"));
            std::printf("filled 1,000,000 rows x 5 columns in %.1f s\n", timer.elapsed() / 1000.0);
        }
        // One transaction serves all the steps and is committed only at the end.
        fb::Transaction tr(db);
        tr.start();

        // This is the baseline: every value is turned into text and counted, and nothing is kept.
        measure("raw client fetch (values decoded, not kept)", [&] {
            fb::Statement st(db, tr);
            st.prepare(kSelect);
            st.open();
            qint64 rows = 0, chars = 0;
            while (st.fetch()) {
                for (int c = 0; c < st.columnCount(); ++c)
                    chars += st.value(c).toString().size();
                ++rows;
            }
            return QStringLiteral("%1 rows, %2 characters").arg(rows).arg(chars);
        });

        // StatementRows wraps the already-open statement, so MontacomandoInsert reads the rows
        // from the cursor.
        measure("INSERT script straight from the cursor", [&] {
            fb::Statement st(db, tr);
            st.prepare(kSelect);
            st.open();
            StatementRows rows(st);
            const ScriptLines script = MontacomandoInsert(rows, scriptTableName(kSelect));
            return QStringLiteral("%1 lines, %2 MB of UTF-8")
                .arg(script.count())
                .arg(script.utf8().size() / 1e6, 0, 'f', 1);
        });

        // Declared outside the step so the editor step below can reuse the script built here.
        ScriptLines script;
        fb::Session session(db);
        ResultQuery query(session, tr);
        measure("INSERT script from a result window's query", [&] {
            query.open(kSelect, 256);
            QueryRows rows(query);
            script = MontacomandoInsert(rows, scriptTableName(kSelect));
            return QStringLiteral("%1 lines; the %2 rows stay fetched for the grid")
                .arg(script.count())
                .arg(query.rowCount());
        });

        QsciScintilla editor;
        editor.setUtf8(true);
        // Only the transfer into the editor is timed; the script was built by the previous step.
        measure("the script into the script editor", [&] {
            ScriptEditor::setLines(editor, script);
            return QStringLiteral("%1 editor lines").arg(editor.lines());
        });
        // The printed first line gives a visible check of what the script holds.
        std::printf("first line: %s\n", qPrintable(editor.text(0).trimmed()));
        query.close();
        session.run(QStringLiteral("commit"), [&tr] { tr.commit(); });
    } catch (const std::exception& e) {
        std::fprintf(stderr, "benchmark failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
