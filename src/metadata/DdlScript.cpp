/*
 * Builds Firebird DDL scripts, as lists of lines, from a MetaCatalog: either a whole-database
 * script or the statement for one table, view or procedure. A local Script class collects the
 * lines. It ends each statement with the current terminator, switches SET TERM around statements
 * that carry bodies, and writes COMMIT WORK after a section that wrote statements.
 * DdlScript::database calls the writer functions in a fixed order, so each object exists before
 * the statements that refer to it. DdlText supplies the text of each statement; this file decides
 * order, grouping and what to leave out.
 */
#include "DdlScript.h"

#include "DdlText.h"
#include "SqlIdentifiers.h"
#include "SqlNames.h"

#include <QSet>
#include <algorithm>
#include <utility>

namespace meta {

using sql::identifier;

namespace {

// Collects script lines; statements get the current terminator.
class Script
{
public:
    // Names may hold anything, also the end of a comment.
    void comment(QString text)
    {
        blank();
        FLines.append(QStringLiteral("/* ") + text.replace(QStringLiteral("*/"), QStringLiteral("* /")) +
                      QStringLiteral(" */"));
    }
    void blank()
    {
        // Adds at most one empty line: none at the very start and none after an empty line.
        if (!FLines.isEmpty() && !FLines.last().isEmpty())
            FLines.append(QString());
    }
    void statement(const QString& text)
    {
        // Ends the statement with " ^" under SET TERM and ";" otherwise. The text is split on
        // newlines, so each source line becomes its own entry.
        FLines.append((SqlNames::source(text) + (FTerm ? QStringLiteral(" ^") : QStringLiteral(";")))
                          .split(QLatin1Char('\n')));
        // Marks that statements were written, so the next commit() writes COMMIT WORK.
        FPending = true;
        if (FTerm)
            FLines.append(QString());
    }
    void setTerm(bool bodies)
    {
        // Does nothing when the requested mode is already on, so callers may call it before every
        // statement.
        if (bodies == FTerm)
            return;
        blank();
        FLines.append(bodies ? QStringLiteral("SET TERM ^ ;") : QStringLiteral("SET TERM ; ^"));
        FTerm = bodies;
        if (bodies)
            FLines.append(QString());
    }
    // Once after the statements of a section; nothing when none was written since the last.
    void commit()
    {
        // Switches back to ";" first, so COMMIT WORK is written under the plain terminator.
        setTerm(false);
        // std::exchange reads and clears the flag in one step, so a second commit() in a row
        // writes nothing.
        if (std::exchange(FPending, false))
            FLines.append(QStringLiteral("COMMIT WORK;"));
    }
    QStringList& lines() { return FLines; }

private:
    QStringList FLines;
    bool FTerm = false;
    bool FPending = false; // statements not yet followed by COMMIT
};

bool isSystemName(const QString& name)
{
    return name.startsWith(QLatin1String("RDB$")) || name.startsWith(QLatin1String("MON$")) ||
           name.startsWith(QLatin1String("SEC$"));
}

// Views after every view they read, names in order otherwise.
QList<const Relation*> viewsInDependencyOrder(const MetaCatalog& c)
{
    QList<const Relation*> views, ordered;
    for (const Relation& r : c.relations)
        if (r.isView() && !r.system)
            views.append(&r);
    QSet<QString> done;
    bool progress = true;
    // Repeated passes: each pass places every view whose view dependencies are already placed. The
    // loop stops when all views are placed or a pass places none. If view A reads view B and A
    // comes first in the catalog, pass 1 places B and pass 2 places A.
    while (ordered.size() < views.size() && progress) {
        progress = false;
        for (const Relation* v : views) {
            if (done.contains(v->name))
                continue;
            bool ready = true;
            for (const QString& d : c.viewDependencies.value(v->name)) {
                const Relation* r = c.relation(d);
                // Only dependencies that are views in the catalog can hold a view back. Tables,
                // unknown names and the view itself never block it.
                if (r && r->isView() && d != v->name && !done.contains(d))
                    ready = false;
            }
            if (ready) {
                ordered.append(v);
                done.insert(v->name);
                progress = true;
            }
        }
    }
    // Views left over from a cycle follow in catalog order.
    for (const Relation* v : views) // a cycle cannot be loaded anyway; keep every view
        if (!done.contains(v->name))
            ordered.append(v);
    return ordered;
}

// Gathers COMMENT ON statements for every object with a non-empty description. System collations,
// sequences, relations and roles are skipped, and so are database triggers.
void writeComments(const MetaCatalog& c, const DdlText& ddl, Script& s)
{
    QStringList lines;
    auto add = [&](const QString& kind, const QString& name, const QString& text) {
        if (!text.isEmpty())
            lines.append(ddl.comment(kind, name, text));
    };
    add(QStringLiteral("DATABASE"), QString(), c.database.description);
    for (const Collation& x : c.collations)
        if (!x.system)
            add(QStringLiteral("COLLATION"), identifier(x.name), x.description);
    for (const Domain& x : c.domains)
        add(QStringLiteral("DOMAIN"), identifier(x.name), x.description);
    for (const Sequence& x : c.sequences)
        if (!x.system)
            add(QStringLiteral("SEQUENCE"), identifier(x.name), x.description);
    for (const Exception& x : c.exceptions)
        add(QStringLiteral("EXCEPTION"), identifier(x.name), x.description);
    for (const Routine& x : c.functions) {
        // Legacy functions are commented as EXTERNAL FUNCTION. Parameter comments are written only
        // for non-legacy functions, and only for named arguments.
        add(x.legacy ? QStringLiteral("EXTERNAL FUNCTION") : QStringLiteral("FUNCTION"), identifier(x.name),
            x.description);
        if (!x.legacy)
            for (const Argument& a : x.arguments)
                if (!a.name.isEmpty())
                    add(QStringLiteral("PARAMETER"),
                        identifier(x.name) + QLatin1Char('.') + identifier(a.name), a.description);
    }
    for (const Routine& x : c.procedures) {
        add(QStringLiteral("PROCEDURE"), identifier(x.name), x.description);
        for (const Argument& a : x.arguments)
            add(QStringLiteral("PROCEDURE PARAMETER"),
                identifier(x.name) + QLatin1Char('.') + identifier(a.name), a.description);
    }
    for (const Package& x : c.packages) {
        add(QStringLiteral("PACKAGE"), identifier(x.name), x.description);
        // Package comments already hold their kind and name text, so they are passed on without
        // identifier quoting.
        for (const PackagedComment& k : x.comments)
            add(k.kind, k.name, k.text);
    }
    for (const Relation& r : c.relations) {
        if (r.system)
            continue;
        add(r.isView() ? QStringLiteral("VIEW") : QStringLiteral("TABLE"), identifier(r.name), r.description);
        for (const Column& col : r.columns)
            add(QStringLiteral("COLUMN"), identifier(r.name) + QLatin1Char('.') + identifier(col.name),
                col.description);
    }
    for (const Index& x : c.indexes)
        add(QStringLiteral("INDEX"), identifier(x.name), x.description);
    for (const Trigger& x : c.triggers)
        if (!x.relation.isEmpty()) // database triggers come last, with their comments
            add(QStringLiteral("TRIGGER"), identifier(x.name), x.description);
    for (const Role& x : c.roles)
        if (!x.system)
            add(QStringLiteral("ROLE"), identifier(x.name), x.description);
    // No heading is written when there are no comments.
    if (lines.isEmpty())
        return;
    s.comment(QStringLiteral("Comments"));
    for (const QString& l : lines)
        s.statement(l);
}

void writeGrants(const MetaCatalog& c, const DdlText& ddl, Script& s)
{
    QSet<QString> userRoles;
    // Role membership grants are kept only for non-system roles, since those are the roles this
    // script creates.
    for (const Role& r : c.roles)
        if (!r.system)
            userRoles.insert(r.name);
    QStringList roleLines, grantLines;
    for (const Role& r : c.roles)
        if (!r.system)
            roleLines.append(QStringLiteral("CREATE ROLE ") + identifier(r.name));
    for (const Privilege& p : c.privileges) {
        const bool membership = p.privilege == QLatin1String("M");
        // Membership rows ("M") are kept only when their role is a user role. Other privileges are
        // dropped when their object has a RDB$, MON$ or SEC$ prefix.
        if (membership ? !userRoles.contains(p.object)
                       : (isSystemName(p.object) && !p.object.startsWith(QLatin1String("SQL$"))))
            continue;
        const QString g = ddl.grant(p);
        if (!g.isEmpty())
            grantLines.append(g);
    }
    // Roles are created before the grants, so grants that name a role find it.
    if (!roleLines.isEmpty()) {
        s.comment(QStringLiteral("Roles"));
        for (const QString& l : roleLines)
            s.statement(l);
    }
    if (!grantLines.isEmpty()) {
        s.comment(QStringLiteral("Grants"));
        for (const QString& l : grantLines)
            s.statement(l);
    }
}

void writeSystemObjects(const MetaCatalog& c, const DdlText& ddl, Script& s)
{
    // System tables, sequences and roles are listed for reference inside one block comment. They
    // end with ";" directly rather than going through statement(), so they never mark a commit as
    // pending.
    QStringList inner;
    for (const Relation& r : c.relations)
        if (r.system)
            inner.append(ddl.createTable(r, false, {}) + QLatin1Char(';'));
    for (const Sequence& q : c.sequences)
        if (q.system)
            inner.append(ddl.createSequence(q) + QLatin1Char(';'));
    for (const Role& r : c.roles)
        if (r.system)
            inner.append(QStringLiteral("CREATE ROLE ") + identifier(r.name) + QLatin1Char(';'));
    if (inner.isEmpty())
        return;
    s.blank();
    // The block comment is opened on the line list directly, not through comment(), so it can span
    // all the listed statements.
    s.lines().append(QStringLiteral("/* System objects, as the server keeps them (not run)"));
    for (QString text : inner) {
        text.replace(QStringLiteral("*/"), QStringLiteral("* /"));
        s.lines().append(text.split(QLatin1Char('\n')));
    }
    s.lines().append(QStringLiteral("*/"));
}

} // namespace

namespace {

void writeLeadingObjects(const MetaCatalog& c, const DdlText& ddl, Script& s)
{
    // The dialect comes first. CREATE DATABASE is written inside a comment, so the script does not
    // execute it.
    s.lines().append(QStringLiteral("SET SQL DIALECT %1;").arg(c.database.dialect));
    s.blank();
    s.lines().append(QStringLiteral("/* CREATE DATABASE %1 PAGE_SIZE %2 DEFAULT CHARACTER SET %3; */")
                         .arg(sql::stringLiteral(c.database.fileName))
                         .arg(c.database.pageSize)
                         .arg(c.database.charset));
    if (!c.database.sqlSecurity.isEmpty())
        s.statement(QStringLiteral("ALTER DATABASE SET DEFAULT SQL SECURITY ") + c.database.sqlSecurity);
    bool any = false;
    for (const Collation& x : c.collations)
        if (!x.system) {
            // The heading is written once, before the first user collation.
            if (!std::exchange(any, true))
                s.comment(QStringLiteral("Collations"));
            s.statement(ddl.createCollation(x));
        }
    // After the collations: the new default may be one of them.
    const QList<QPair<QString, QString>> defaults = c.changedDefaultCollations();
    if (!defaults.isEmpty()) {
        s.comment(QStringLiteral("Character sets"));
        for (const auto& [charset, collation] : defaults)
            s.statement(QStringLiteral("ALTER CHARACTER SET %1 SET DEFAULT COLLATION %2")
                            .arg(identifier(charset), identifier(collation)));
    }
    if (!c.domains.isEmpty()) {
        s.comment(QStringLiteral("Domains"));
        for (const Domain& d : c.domains)
            s.statement(ddl.createDomain(d));
    }
    QList<const Sequence*> sequences;
    for (const Sequence& q : c.sequences)
        if (!q.system)
            sequences.append(&q);
    if (!sequences.isEmpty()) {
        s.comment(QStringLiteral("Sequences"));
        for (const Sequence* q : sequences)
            s.statement(ddl.createSequence(*q));
        // SET GENERATOR keeps the stored start value; RESTART WITH would replace it.
        s.comment(QStringLiteral("Sequence values"));
        for (const Sequence* q : sequences)
            s.statement(QStringLiteral("SET GENERATOR %1 TO %2").arg(identifier(q->name)).arg(q->value));
    }
    if (!c.exceptions.isEmpty()) {
        s.comment(QStringLiteral("Exceptions"));
        for (const Exception& e : c.exceptions)
            s.statement(ddl.createException(e));
    }
    any = false;
    for (const Routine& f : c.functions)
        if (f.legacy) {
            if (!std::exchange(any, true))
                s.comment(QStringLiteral("External functions"));
            s.statement(ddl.declareExternalFunction(f));
        }
    s.commit();
}

// Tables with placeholders for computed columns, whose expressions may call functions
// that do not exist yet; then the identity columns' current values.
void writeTables(const MetaCatalog& c, const DdlText& ddl, Script& s)
{
    QStringList identities;
    for (const Relation& r : c.relations) {
        if (r.system || r.isView())
            continue;
        s.comment(QStringLiteral("Table: ") + r.name);
        // Only primary key and unique constraints go into CREATE TABLE. Foreign keys follow in
        // writeKeysAndIndexes and checks in writeDependentParts.
        s.statement(ddl.createTable(r, true, {QStringLiteral("PRIMARY KEY"), QStringLiteral("UNIQUE")}));
        // Firebird 3 hands out the restart value plus one next, 4.0 the restart value itself:
        // either way the next id is the source's next one.
        for (const Column& col : r.columns)
            if (!col.identitySequence.isEmpty())
                identities.append(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 RESTART WITH %3")
                                      .arg(identifier(r.name), identifier(col.name))
                                      .arg(c.database.onDiskMajor >= 13
                                               ? col.identityValue + col.identityIncrement
                                               : col.identityValue));
    }
    // Identity restarts are written after every table.
    if (!identities.isEmpty()) {
        s.comment(QStringLiteral("Identity values"));
        for (const QString& l : identities)
            s.statement(l);
    }
    s.commit();
}

// Routines twice: signatures with empty bodies first, so views, bodies and routines that
// call each other find them; the stored bodies once everything exists.
void writeRoutines(const MetaCatalog& c, const DdlText& ddl, Script& s, bool bodies)
{
    bool any = false;
    auto begin = [&](const QString& title) {
        // Only the first section switches to the "^" terminator. Later calls just add their
        // heading.
        if (!std::exchange(any, true))
            s.setTerm(true);
        s.comment(title);
    };
    for (const Routine& f : c.functions)
        if (!f.legacy) {
            begin((bodies ? QStringLiteral("Function: ") : QStringLiteral("Function header: ")) + f.name);
            s.statement(bodies ? ddl.routineBody(f, true) : ddl.routineStub(f));
        }
    for (const Routine& p : c.procedures) {
        begin((bodies ? QStringLiteral("Procedure: ") : QStringLiteral("Procedure header: ")) + p.name);
        s.statement(bodies ? ddl.routineBody(p, true) : ddl.routineStub(p));
    }
    for (const Package& p : c.packages) {
        // The body pass skips packages with no body source. The header pass writes every package.
        if (bodies && p.bodySource.isEmpty())
            continue;
        if (bodies && !p.validBody) {
            // Loading it would fail, or compile a body the database does not have.
            s.comment(QStringLiteral("Package body: %1 is left out: it is invalid since its header changed "
                                     "(as isql -x leaves it)")
                          .arg(p.name));
            continue;
        }
        begin((bodies ? QStringLiteral("Package body: ") : QStringLiteral("Package header: ")) + p.name);
        s.statement(bodies ? ddl.createPackageBody(p) : ddl.createPackage(p));
    }
    // commit() also restores ";", so it is skipped only when no routine was written and SET TERM
    // was never switched.
    if (any)
        s.commit();
}

void writeViews(const MetaCatalog& c, const DdlText& ddl, Script& s)
{
    for (const Relation* v : viewsInDependencyOrder(c)) {
        s.comment(QStringLiteral("View: ") + v->name);
        s.statement(ddl.createView(*v));
    }
    s.commit();
}

void writeIndex(const Index& ix, const DdlText& ddl, Script& s)
{
    s.statement(ddl.createIndex(ix));
    // An inactive index is created and then deactivated with a separate ALTER INDEX.
    if (ix.inactive)
        s.statement(QStringLiteral("ALTER INDEX %1 INACTIVE").arg(identifier(ix.name)));
}

// Foreign keys and the indexes on columns, before any view or body whose PLAN may name
// them (as isql -x does). Expression indexes wait for the computed columns they may read.
void writeKeysAndIndexes(const MetaCatalog& c, const DdlText& ddl, Script& s)
{
    QStringList keys;
    for (const Relation& r : c.relations) {
        if (r.system)
            continue;
        // Foreign keys are added by ALTER TABLE after every table exists, so a referenced table
        // and its key are present whatever the table order.
        for (const Constraint& k : r.constraints)
            if (k.type == QLatin1String("FOREIGN KEY"))
                keys.append(
                    QStringLiteral("ALTER TABLE %1 ADD %2").arg(identifier(r.name), ddl.constraintClause(k)));
    }
    if (!keys.isEmpty()) {
        s.comment(QStringLiteral("Foreign keys"));
        for (const QString& l : keys)
            s.statement(l);
    }
    bool any = false;
    for (const Index& ix : c.indexes) {
        // Expression indexes are left for writeDependentParts.
        if (!ix.expression.isEmpty())
            continue;
        if (!std::exchange(any, true))
            s.comment(QStringLiteral("Indexes"));
        writeIndex(ix, ddl, s);
    }
    if (any || !keys.isEmpty())
        s.commit();
}

// What may call routines or read views: computed expressions, checks and expression
// indexes.
void writeDependentParts(const MetaCatalog& c, const DdlText& ddl, Script& s)
{
    QStringList later;
    for (const Relation& r : c.relations) {
        if (r.system || r.isView())
            continue;
        for (const Column& col : r.columns)
            if (!col.computedSource.isEmpty())
                later.append(ddl.alterComputed(r, col));
    }
    // Domain checks are added by ALTER DOMAIN at this point, after routines and views exist.
    for (const Domain& d : c.domains)
        if (!d.checkSource.isEmpty())
            later.append(QStringLiteral("ALTER DOMAIN %1 ADD %2")
                             .arg(identifier(d.name), SqlNames::source(d.checkSource)));
    // Checks by name over all tables, as isql -x lists them: loaded in that order, the
    // names the server gives them again sort the same way.
    QList<QPair<const Relation*, const Constraint*>> checks;
    for (const Relation& r : c.relations) {
        if (r.system)
            continue;
        for (const Constraint& k : r.constraints)
            if (k.type == QLatin1String("CHECK"))
                checks.append({&r, &k});
    }
    // stable_sort keeps catalog order among checks that share a name.
    std::stable_sort(checks.begin(), checks.end(),
                     [](const auto& a, const auto& b) { return a.second->name < b.second->name; });
    for (const auto& [r, k] : checks)
        later.append(
            QStringLiteral("ALTER TABLE %1 ADD %2").arg(identifier(r->name), ddl.constraintClause(*k)));
    if (!later.isEmpty()) {
        s.comment(QStringLiteral("Computed columns and checks"));
        for (const QString& l : later)
            s.statement(l);
    }
    bool any = false;
    for (const Index& ix : c.indexes) {
        if (ix.expression.isEmpty())
            continue;
        if (!std::exchange(any, true))
            s.comment(QStringLiteral("Expression indexes"));
        writeIndex(ix, ddl, s);
    }
    if (any || !later.isEmpty())
        s.commit();
}

// Table triggers; or database and DDL triggers, written last of all so that none fires
// (on transaction start, on DDL) while the script loads.
void writeTriggers(const MetaCatalog& c, const DdlText& ddl, Script& s, bool database)
{
    QStringList comments;
    for (const Trigger& t : c.triggers) {
        // With database true this takes triggers with no relation; with database false it takes
        // table triggers.
        if (t.relation.isEmpty() != database)
            continue;
        // setTerm does nothing after the first trigger. It switches on "^" before the first one.
        s.setTerm(true);
        s.comment(QStringLiteral("Trigger: ") + t.name);
        s.statement(ddl.createTrigger(t));
        if (database && !t.description.isEmpty())
            comments.append(ddl.comment(QStringLiteral("TRIGGER"), identifier(t.name), t.description));
    }
    // The first commit closes the trigger section and restores ";" for the COMMENT statements. The
    // second commit commits those comments.
    s.commit();
    for (const QString& l : comments)
        s.statement(l);
    s.commit();
}

} // namespace

QStringList DdlScript::database(const MetaCatalog& c)
{
    const DdlText ddl(c);
    Script s;
    writeLeadingObjects(c, ddl, s);
    writeTables(c, ddl, s);
    writeRoutines(c, ddl, s, false);
    writeKeysAndIndexes(c, ddl, s);
    writeViews(c, ddl, s);
    writeRoutines(c, ddl, s, true);
    writeDependentParts(c, ddl, s);
    writeTriggers(c, ddl, s, false);
    writeGrants(c, ddl, s);
    writeComments(c, ddl, s);
    // Grants and comments do not commit themselves. This commit closes them before any database or
    // DDL trigger is created.
    s.commit();
    writeTriggers(c, ddl, s, true);
    // The system-object listing comes last and is never run.
    writeSystemObjects(c, ddl, s);
    return s.lines();
}

QStringList DdlScript::table(const MetaCatalog& c, const QString& name)
{
    const Relation* r = c.relation(name);
    // An unknown name gives an empty list.
    if (!r)
        return {};
    const DdlText ddl(c);
    Script s;
    if (r->isView()) {
        // A view gives its CREATE VIEW alone.
        s.statement(ddl.createView(*r));
        return s.lines();
    }
    // A single table gets all four constraint kinds inline, ended with ";" and with no COMMIT.
    s.statement(ddl.createTable(*r, false,
                                {QStringLiteral("PRIMARY KEY"), QStringLiteral("UNIQUE"),
                                 QStringLiteral("FOREIGN KEY"), QStringLiteral("CHECK")}));
    return s.lines();
}

QStringList DdlScript::procedure(const MetaCatalog& c, const QString& name)
{
    for (const Routine& p : c.procedures) {
        // The first procedure whose name matches exactly is used; no match gives an empty list.
        if (p.name != name)
            continue;
        const DdlText ddl(c);
        Script s;
        // The body is wrapped in SET TERM ^ ; and SET TERM ; ^, so the lines run as a script on
        // their own.
        s.setTerm(true);
        s.statement(ddl.routineBody(p, false));
        s.setTerm(false);
        return s.lines();
    }
    return {};
}

} // namespace meta
