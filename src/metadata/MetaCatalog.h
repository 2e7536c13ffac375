#pragma once

#include "MetaModel.h"

#include <QHash>
#include <QMap>

namespace fb {
class Connection;
class Transaction;
} // namespace fb

namespace meta {

// What one extraction reads.
struct Scope
{
    enum class Kind { Database, Table, Procedure };
    Kind kind = Kind::Database;
    QString name;        // the table or procedure, as the catalog stores it
    bool system = false; // the whole database: read system tables, sequences and roles too
};

// Everything one extraction needs from the catalog, read with a fixed number of
// statements per object kind (one per catalog table, joined and sorted by the server)
// and assembled here; never one statement per object or column.
class MetaCatalog
{
public:
    // Reads the scope inside the given transaction, which must be active.
    void read(fb::Connection& connection, fb::Transaction& transaction, const Scope& scope);
    qint64 statementsSent() const { return FStatements; }

    Database database;
    QList<Collation> collations; // user ones for the script; every one for names
    QList<Domain> domains;
    QList<Relation> relations; // by name; views too
    QList<Index> indexes;
    QList<Sequence> sequences; // user and system, with their current values
    QList<Exception> exceptions;
    QList<Routine> functions;  // external and PSQL functions outside packages
    QList<Routine> procedures; // outside packages
    QList<Package> packages;
    QList<Trigger> triggers; // user triggers of every kind
    QList<Role> roles;
    QList<Privilege> privileges; // granted by someone to someone else
    // View name -> the relations and procedures it reads.
    QMap<QString, QStringList> viewDependencies;

    QString charsetName(int id) const { return FCharsets.value(id).name; }
    int bytesPerCharacter(int id) const;
    // Empty when the pair is unknown.
    QString collationName(int charsetId, int collationId) const;
    const Relation* relation(const QString& name) const;
    // Character sets whose default collation was changed (ALTER CHARACTER SET ... SET DEFAULT
    // COLLATION): name and collation, by name.
    QList<QPair<QString, QString>> changedDefaultCollations() const;

private:
    void readFacts(const Scope& scope);
    void readDomains();
    void readRelations(const Scope& scope);
    void readConstraints(const Scope& scope);
    void readIndexes();
    void readSequences(const Scope& scope);
    void readExceptions();
    void readRoutines(const Scope& scope);
    void readPackages();
    void readTriggers();
    void readRoles();
    void readPrivileges();
    void readViewDependencies();
    // The column when the database has it (on-disk format 13 or later), else the null given.
    QString laterColumn(const QString& column, const QString& null) const;

    fb::Connection* FConnection = nullptr;
    fb::Transaction* FTransaction = nullptr;
    qint64 FStatements = 0;
    QHash<int, Charset> FCharsets;
    QHash<QString, QList<QPair<int, int>>> FDimensions;
    QHash<QString, int> FRelationIndex;

    friend class MetaQuery;
};

} // namespace meta
