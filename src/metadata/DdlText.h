#pragma once

#include "MetaCatalog.h"

#include <QStringList>

namespace meta {

// The DDL text of single catalog objects. Statements carry no terminator; the script
// that assembles them adds ";" or the SET TERM one.
class DdlText
{
public:
    explicit DdlText(const MetaCatalog& catalog) : FCatalog(catalog) {}

    // "VARCHAR(30) CHARACTER SET UTF8", the set named only where it is not the database's.
    QString typeText(const TypeInfo& type, bool forceCharset = false) const;
    // " COLLATE X" when the collation is not its set's default; empty otherwise.
    QString collateText(int charsetId, int collationId) const;

    QString createCollation(const Collation& c) const;
    QString createDomain(const Domain& d) const;
    QString columnDefinition(const Column& c, bool computedPlaceholder) const;
    // ALTER TABLE ... ALTER col [TYPE t] COMPUTED BY (expr), for a column first made with a
    // placeholder expression.
    QString alterComputed(const Relation& r, const Column& c) const;
    // CREATE TABLE with its columns and its constraints of the given kinds
    // ("PRIMARY KEY", "UNIQUE", "FOREIGN KEY", "CHECK").
    QString createTable(const Relation& r, bool computedPlaceholders,
                        const QStringList& constraintKinds) const;
    // "CONSTRAINT X PRIMARY KEY (A)" or without the name when the server made it up.
    QString constraintClause(const Constraint& c) const;
    QString createView(const Relation& r) const;
    QString createIndex(const Index& ix) const;
    QString createSequence(const Sequence& s) const;
    QString createException(const Exception& e) const;
    QString declareExternalFunction(const Routine& f) const;

    // Header of a procedure or PSQL function: name, parameters, results.
    QString routineHeader(const Routine& r) const;
    // CREATE with an empty body that keeps the signature, so others can refer to it.
    QString routineStub(const Routine& r) const;
    // CREATE (or ALTER, for a stub made before) with the stored body.
    QString routineBody(const Routine& r, bool alter) const;
    QString createPackage(const Package& p) const;
    QString createPackageBody(const Package& p) const;
    QString createTrigger(const Trigger& t) const;
    // Empty for privileges this writer does not know.
    QString grant(const Privilege& p) const;
    QString comment(const QString& kind, const QString& name, const QString& text) const;

    static QString triggerTypeText(quint64 type);

private:
    QString argumentText(const Argument& a, bool withDefault) const;

    const MetaCatalog& FCatalog;
};

} // namespace meta
