#pragma once

#include "FbStatement.h"
#include "FbValue.h"

#include <QList>

// Rows a script is written from, walked once from the first row to the last.
class ScriptRows
{
public:
    virtual ~ScriptRows() = default;
    virtual const QList<fb::ColumnInfo>& columns() const = 0;
    // Moves to the next row (the first on the first call); false past the last.
    virtual bool next() = 0;
    virtual fb::Value value(int column) const = 0;
};

// The rows of an open statement, fetched as they are walked and not kept.
class StatementRows : public ScriptRows
{
public:
    explicit StatementRows(fb::Statement& statement) : FStatement(statement) {}
    const QList<fb::ColumnInfo>& columns() const override { return FStatement.columns(); }
    bool next() override { return FStatement.fetch(); }
    fb::Value value(int column) const override { return FStatement.value(column); }

private:
    fb::Statement& FStatement;
};
