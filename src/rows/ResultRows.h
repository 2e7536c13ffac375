#pragma once

#include "ScriptRows.h"

class EditableCopy;
class ResultQuery;

// The rows of a result window's read-only query, from the first: rows already fetched are
// read where they are, the rest fetched in large batches as the walk reaches them (and kept,
// so the grid has them too).
class QueryRows : public ScriptRows
{
public:
    explicit QueryRows(ResultQuery& query) : FQuery(query) {}
    const QList<fb::ColumnInfo>& columns() const override;
    bool next() override;
    fb::Value value(int column) const override;

private:
    ResultQuery& FQuery;
    int FRow = -1;
};

// The rows of a result window's editable copy as the copy holds them, without moving its
// current record.
class CopyRows : public ScriptRows
{
public:
    explicit CopyRows(EditableCopy& copy) : FCopy(copy) {}
    const QList<fb::ColumnInfo>& columns() const override;
    bool next() override;
    fb::Value value(int column) const override;

private:
    EditableCopy& FCopy;
    int FRow = -1;
};
