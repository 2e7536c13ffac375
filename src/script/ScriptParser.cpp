/*
 * Turns script text into the list of ScriptStatement values the executor runs. A Splitter pulls
 * statements one at a time from sql::ScriptReader, which cuts them at the terminator and reports
 * unclosed strings, names, comments and bodies. The leading words of each statement then decide
 * its fate: it is done in place by changing the Splitter's flags, recorded with a Kind, kept as a
 * note, or refused with a ScriptError that names its line. Flags set by SET PLANONLY, ROWCOUNT,
 * AUTODDL and KEEP_TRAN_PARAMS last until changed and shape every later statement, so their order
 * in the script matters. A refusal throws before any list is returned.
 */
#include "ScriptParser.h"

#include "ScriptReader.h"

#include <QSet>
#include <QStringList>

namespace {

using Kind = ScriptStatement::Kind;

// Every refusal ends here. The line goes both into the message and into ScriptError::line().
// Because this never returns, the switch cases in next() need no break.
[[noreturn]] void fail(int line, const QString& message)
{
    throw ScriptError(QStringLiteral("Line %1: %2\nNothing was run.").arg(line).arg(message), line);
}

// isql's settings that only change what it prints; the database ends up the same.
const QSet<QString>& displaySettings()
{
    // Built once on first call and shared. Lookups compare exactly, so only words spelled in the
    // case listed match.
    static const QSet<QString> words{
        QStringLiteral("ECHO"),
        QStringLiteral("BAIL"),
        QStringLiteral("STAT"),
        QStringLiteral("STATS"),
        QStringLiteral("STATISTICS"),
        QStringLiteral("COUNT"),
        QStringLiteral("LIST"),
        QStringLiteral("TIME"),
        QStringLiteral("WIDTH"),
        QStringLiteral("HEAD"),
        QStringLiteral("HEADING"),
        QStringLiteral("BLOB"),
        QStringLiteral("BLOBDISPLAY"),
        QStringLiteral("WARNINGS"),
        QStringLiteral("WNG"),
        QStringLiteral("EXPLAIN"),
        QStringLiteral("SQLDA_DISPLAY"),
        QStringLiteral("PER_TAB"),
        QStringLiteral("PER_TABLE_STATS"),
        QStringLiteral("EXEC_PATH_DISPLAY"),
    };
    return words;
}

// Statement starts that define data.
const QSet<QString>& ddlWords()
{
    // Matched against the first word only. With AUTODDL on these become Kind::Ddl, otherwise plain
    // Sql.
    static const QSet<QString> words{
        QStringLiteral("CREATE"),   QStringLiteral("ALTER"),   QStringLiteral("DROP"),
        QStringLiteral("RECREATE"), QStringLiteral("DECLARE"), QStringLiteral("COMMENT"),
        QStringLiteral("GRANT"),    QStringLiteral("REVOKE"),
    };
    return words;
}

// Does isql's commands and sorts the statements the reader cuts, one at a time.
class Splitter
{
public:
    // FAutoDdl starts from the options and SET AUTODDL may change it later. FCharset stays fixed
    // and is what every SET NAMES is checked against.
    Splitter(const QString& text, const ScriptParseOptions& options)
        : FReader(text, options.terminator), FAutoDdl(options.autoDdl), FCharset(options.connectionCharset)
    {
    }

    // Stops at the end of the text or when interpret returns true (a bare QUIT or EXIT). Text
    // after that is never read, so faults in it are not reported.
    QList<ScriptStatement> run()
    {
        QList<ScriptStatement> result;
        while (next()) {
            if (interpret(result))
                break;
        }
        return result;
    }

    // The character set of the script's first SET NAMES; empty when it has none.
    const QString& names() const { return FNames; }

private:
    // Reads the next statement into FStatement; false at the end of the text.
    bool next()
    {
        const std::optional<sql::ScriptReader::Statement> statement = FReader.next();
        if (!statement)
            return false;
        // A reader problem ends parsing at once, at the reader's problemLine rather than the
        // statement's first line.
        switch (statement->problem) {
        case sql::ScriptReader::Problem::None:
            break;
        case sql::ScriptReader::Problem::UnclosedString:
            fail(statement->problemLine,
                 QStringLiteral("The string literal that starts here is not closed."));
        case sql::ScriptReader::Problem::UnclosedName:
            fail(statement->problemLine,
                 QStringLiteral("The quoted identifier that starts here is not closed."));
        case sql::ScriptReader::Problem::UnclosedComment:
            fail(statement->problemLine, QStringLiteral("The comment that starts here has no closing */."));
        case sql::ScriptReader::Problem::BodyWithoutEnd:
            fail(statement->problemLine, QStringLiteral("The PSQL body of this statement has no END."));
        }
        // These fields are overwritten for each statement; interpret and its helpers read only
        // them, so they always describe the current one.
        FStatement = statement->text;
        FWords = statement->words;
        FReturning = statement->returning;
        FLine0 = statement->line;
        return true;
    }

    // Past the last word this gives an empty string, so a test such as w1 == "DATABASE" is simply
    // false for a one-word statement.
    QString word(int i) const { return i < FWords.size() ? FWords.at(i) : QString(); }

    // The blank-separated items of the statement.
    QStringList items() const { return FStatement.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts); }

    // Always reports the statement's first line, FLine0.
    [[noreturn]] void refuse(const QString& why) const { fail(FLine0, why); }

    // A statement for the server; under SET PLANONLY it is only prepared, as isql does
    // with everything it sends (COMMIT and data definitions included).
    void add(QList<ScriptStatement>& out, Kind kind) const
    {
        // PLANONLY turns every kind passed here into Prepare. Statements appended directly
        // (SetTransaction, KeepTransaction, Note) bypass this. The row limit follows the requested
        // kind: after SET ROWCOUNT 10 a SELECT carries 10, an INSERT carries 0.
        out.append(ScriptStatement{FPlanOnly ? Kind::Prepare : kind, FStatement, FLine0,
                                   kind == Kind::Query ? FMaxRows : 0});
    }

    void note(QList<ScriptStatement>& out, const QString& text) const
    {
        // Notes ignore PLANONLY and carry no row limit.
        out.append(ScriptStatement{Kind::Note, text, FLine0, 0});
    }

    // Does the statement's own work or records it to run; true ends the script here.
    bool interpret(QList<ScriptStatement>& out)
    {
        // An empty statement is dropped; text the reader found no words in goes on as plain Sql.
        if (FStatement.isEmpty() || FWords.isEmpty()) {
            if (!FStatement.isEmpty())
                add(out, Kind::Sql); // no words at all: let the server judge it
            return false;
        }
        const QString w0 = word(0);
        const QString w1 = word(1);

        // QUIT or EXIT ends the script only when it stands alone; with more words it falls through
        // and is sent as Sql.
        if ((w0 == QStringLiteral("QUIT") || w0 == QStringLiteral("EXIT")) && FWords.size() == 1)
            return true;
        if (w0 == QStringLiteral("SET")) {
            interpretSet(out);
            return false;
        }
        if (w0 == QStringLiteral("COMMIT") || w0 == QStringLiteral("ROLLBACK")) {
            const bool commit = w0 == QStringLiteral("COMMIT");
            // The counts differ when an item is not a word. Example: "COMMIT WORK" has 2 items and
            // 2 words, i becomes 2, so it becomes Commit. "COMMIT WORK RETAINING" has 3 words with
            // word(2) RETAINING, so it becomes CommitRetaining.
            const bool onlyWords = items().size() == FWords.size();
            int i = 1;
            if (word(i) == QStringLiteral("WORK"))
                ++i;
            if (FWords.size() == i && onlyWords) {
                add(out, commit ? Kind::Commit : Kind::Rollback);
                return false;
            }
            if (FWords.size() == i + 1 && word(i) == QStringLiteral("RETAINING") && onlyWords) {
                add(out, commit ? Kind::CommitRetaining : Kind::RollbackRetaining);
                return false;
            }
            add(out, Kind::Sql); // ROLLBACK TO SAVEPOINT and the like
            return false;
        }
        // OUTPUT redirection is dropped silently; nothing is recorded.
        if (w0 == QStringLiteral("OUTPUT") || w0 == QStringLiteral("OUT"))
            return false;
        // These checks come before the DDL test, so CREATE DATABASE never reaches the
        // data-definition path.
        if ((w0 == QStringLiteral("CREATE") || w0 == QStringLiteral("DROP")) &&
            (w1 == QStringLiteral("DATABASE") || w1 == QStringLiteral("SCHEMA")))
            refuse(QStringLiteral("%1 %2 cannot run in a script here: the script runs in the database "
                                  "you are connected to. Use the database manager instead.")
                       .arg(w0, w1));
        if (w0 == QStringLiteral("CONNECT"))
            refuse(QStringLiteral("CONNECT cannot run in a script here: the script runs in the database you "
                                  "are connected to."));
        if (w0 == QStringLiteral("INPUT"))
            refuse(QStringLiteral("INPUT cannot run in a script here: paste the text of the other script "
                                  "instead."));
        if (w0 == QStringLiteral("SHELL"))
            refuse(QStringLiteral("SHELL cannot run in a script here: a script runs SQL only."));
        // The note's text already holds the line number and the statement with its blanks
        // collapsed.
        if (w0 == QStringLiteral("SHOW")) {
            note(out, QStringLiteral("Line %1: %2 was skipped: SHOW only prints in isql.")
                          .arg(FLine0)
                          .arg(FStatement.simplified()));
            return false;
        }
        if (w0 == QStringLiteral("EDIT") || w0 == QStringLiteral("HELP") ||
            w0 == QStringLiteral("BLOBDUMP") || w0 == QStringLiteral("BLOBVIEW"))
            refuse(QStringLiteral("%1 is an isql command; it cannot run in a script here.").arg(w0));
        // Only START TRANSACTION is refused; SET TRANSACTION is handed on by interpretSet.
        if (w0 == QStringLiteral("START") && w1 == QStringLiteral("TRANSACTION"))
            refuse(transactionRefusal(QStringLiteral("START TRANSACTION")));
        // Placed after the refusals so that refused CREATE and DROP forms never get here.
        if (ddlWords().contains(w0)) {
            add(out, FAutoDdl ? Kind::Ddl : Kind::Sql);
            return false;
        }
        // Whatever may hand back values takes the path that reads them: sent as plain
        // statements, they fail ("No SQLDA for output values") or upset savepoints.
        if (w0 == QStringLiteral("SELECT") || w0 == QStringLiteral("WITH") ||
            (w0 == QStringLiteral("EXECUTE") &&
             (w1 == QStringLiteral("BLOCK") || w1 == QStringLiteral("PROCEDURE"))) ||
            FReturning) {
            // EXECUTE BLOCK and EXECUTE PROCEDURE take this path even when they return nothing.
            add(out, Kind::Query);
            return false;
        }
        // Everything not matched above, such as DML without RETURNING, goes to the server as is.
        add(out, Kind::Sql);
        return false;
    }

    static QString transactionRefusal(const QString& command)
    {
        return QStringLiteral("%1 cannot run in a script here: the script runs in the program's own "
                              "transaction; end it with COMMIT or ROLLBACK.")
            .arg(command);
    }

    // Words are compared as keywords; parts holds the raw blank-separated items, used where a
    // value is not a keyword (numbers, quoted names).
    void interpretSet(QList<ScriptStatement>& out)
    {
        const QString w1 = word(1);
        const QStringList parts = items();
        // SET TERM adds no statement.
        if (w1 == QStringLiteral("TERM") || w1 == QStringLiteral("TERMINATOR"))
            return; // the reader already ends statements at the new terminator
        if (w1 == QStringLiteral("PLANONLY") || w1 == QStringLiteral("PLAN")) {
            // isql ties them: PLANONLY turns PLAN on, PLAN off ends PLANONLY.
            const bool planOnly = w1 == QStringLiteral("PLANONLY");
            // Picks which flag the ON/OFF/toggle logic below changes.
            bool& flag = planOnly ? FPlanOnly : FPlan;
            const QString w2 = word(2);
            // A bare SET PLAN or SET PLANONLY toggles its flag.
            if (w2.isEmpty())
                flag = !flag;
            else if (w2 == QStringLiteral("ON") || w2 == QStringLiteral("OFF"))
                flag = w2 == QStringLiteral("ON");
            else
                refuse(QStringLiteral("SET %1 takes ON or OFF.").arg(w1));
            // This keeps PLANONLY from standing without PLAN. Starting with both off, SET PLANONLY
            // turns FPlanOnly on, so FPlan is forced on too. A later SET PLAN OFF leaves FPlanOnly
            // on without FPlan, so FPlanOnly is cleared. SET PLANONLY OFF leaves PLAN on.
            if (FPlanOnly && !FPlan) {
                if (planOnly)
                    FPlan = true;
                else
                    FPlanOnly = false;
            }
            return;
        }
        if (w1 == QStringLiteral("ROWCOUNT") || w1 == QStringLiteral("MAXROWS")) {
            bool ok = true;
            // A bare SET ROWCOUNT means 0 (all rows). "SET ROWCOUNT abc" fails toInt and "-5" is
            // negative; both are refused.
            const int rows = parts.size() < 3 ? 0 : parts.at(2).toInt(&ok);
            if (!ok || rows < 0)
                refuse(QStringLiteral("SET %1 takes a number of rows (0 for all).").arg(w1));
            FMaxRows = rows; // a selectable procedure does only the work of the rows read
            return;
        }
        // Accepts any prefix of TRANSACTION of five letters or more, from TRANS up to TRANSACTION.
        // The whole text goes on unchanged and PLANONLY does not affect it.
        if (w1.size() >= 5 && QStringLiteral("TRANSACTION").startsWith(w1)) {
            out.append(ScriptStatement{Kind::SetTransaction, FStatement, FLine0, 0});
            return;
        }
        // Accepts any prefix of at least nine letters, from KEEP_TRAN up. The note carries the
        // resulting state, so a bare toggle from the initial OFF sends ON.
        if (w1.size() >= 9 && QStringLiteral("KEEP_TRAN_PARAMS").startsWith(w1)) {
            const QString w2 = word(2);
            if (!w2.isEmpty() && w2 != QStringLiteral("ON") && w2 != QStringLiteral("OFF"))
                refuse(QStringLiteral("SET KEEP_TRAN_PARAMS takes ON or OFF."));
            FKeep = w2.isEmpty() ? !FKeep : w2 == QStringLiteral("ON");
            out.append(ScriptStatement{Kind::KeepTransaction,
                                       FKeep ? QStringLiteral("ON") : QStringLiteral("OFF"), FLine0, 0});
            return;
        }
        if (w1 == QStringLiteral("BULK_INSERT"))
            refuse(QStringLiteral("SET BULK_INSERT is an isql command; it cannot run in a script here. "
                                  "Write one INSERT per row instead."));
        // AUTO is accepted as a short form. The change affects only data definitions read after
        // it.
        if (w1 == QStringLiteral("AUTODDL") || w1 == QStringLiteral("AUTO")) {
            const QString w2 = word(2);
            if (w2 == QStringLiteral("ON"))
                FAutoDdl = true;
            else if (w2 == QStringLiteral("OFF"))
                FAutoDdl = false;
            else if (w2.isEmpty())
                FAutoDdl = !FAutoDdl;
            else
                refuse(QStringLiteral("SET AUTODDL takes ON or OFF."));
            return;
        }
        // Only "3" passes. A bare SET SQL DIALECT has an empty value and is refused too.
        if (w1 == QStringLiteral("SQL") && word(2) == QStringLiteral("DIALECT")) {
            const QString dialect = parts.value(3);
            if (dialect != QStringLiteral("3"))
                refuse(QStringLiteral("SET SQL DIALECT %1 is not supported: scripts run in SQL dialect 3.")
                           .arg(dialect));
            return;
        }
        if (w1 == QStringLiteral("NAMES")) {
            // The first and last characters are stripped when the value starts with a quote, so
            // 'UTF8' gives UTF8. An empty quoted value falls to NONE below.
            QString name = parts.value(2);
            if (name.startsWith(QLatin1Char('"')) || name.startsWith(QLatin1Char('\'')))
                name = name.mid(1, name.size() - 2);
            if (name.isEmpty())
                name = QStringLiteral("NONE"); // isql's default
            // Only the first SET NAMES is remembered, upper-cased; later ones are still checked
            // against the connection.
            if (FNames.isEmpty())
                FNames = name.toUpper();
            // Compared case-insensitively. An empty FCharset, as in scriptCharset, accepts any
            // name.
            if (!FCharset.isEmpty() && name.compare(FCharset, Qt::CaseInsensitive) != 0)
                refuse(QStringLiteral("SET NAMES %1 does not match the connection's character set %2: "
                                      "connect with %1 to run this script.")
                           .arg(name.toUpper(), FCharset.toUpper()));
            return;
        }
        // SET GENERATOR and SET STATISTICS INDEX follow AUTODDL like the other data definitions.
        if (w1 == QStringLiteral("GENERATOR") ||
            (w1 == QStringLiteral("STATISTICS") && word(2) == QStringLiteral("INDEX"))) {
            add(out, FAutoDdl ? Kind::Ddl : Kind::Sql);
            return;
        }
        // Display settings vanish, except SET TIME ZONE, which shares TIME with a display setting
        // and goes on to the server.
        if (displaySettings().contains(w1) &&
            !(w1 == QStringLiteral("TIME") && word(2) == QStringLiteral("ZONE")))
            return;
        add(out, Kind::Sql); // SET ROLE, SET BIND, SET TIME ZONE ...: the server's own
    }

    sql::ScriptReader FReader;
    bool FAutoDdl;
    QString FCharset;
    QString FNames;
    bool FPlanOnly = false; // statements are prepared, never run
    // Read only by the PLANONLY/PLAN reconciliation in interpretSet.
    bool FPlan = false;
    // Starts OFF, so a bare first SET KEEP_TRAN_PARAMS yields ON.
    bool FKeep = false;
    // 0 means no limit; it applies only to statements recorded as Query.
    int FMaxRows = 0;
    bool FReturning = false; // the statement names RETURNING outside a PSQL body
    // First line of the current statement; every refusal and note uses it.
    int FLine0 = 1;
    QString FStatement;
    QStringList FWords;
};

} // namespace

QList<ScriptStatement> parseScript(const QString& text, const ScriptParseOptions& options)
{
    // A fresh Splitter per call, so settings never carry over from one script to the next.
    return Splitter(text, options).run();
}

QString scriptCharset(const QString& text, const QString& terminator)
{
    // Default options leave connectionCharset empty, so SET NAMES is never refused here. Reader
    // problems and other refusals still throw.
    ScriptParseOptions options;
    options.terminator = terminator;
    Splitter splitter(text, options);
    // The statements are thrown away; only the pass over the text is needed to fill names().
    splitter.run();
    return splitter.names();
}
