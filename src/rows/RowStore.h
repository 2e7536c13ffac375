#pragma once

#include "FbValue.h"

#include <QtGlobal>
#include <vector>

// The fetched rows of a result, packed: each value as a kind byte and its bytes as the
// client holds them (texts as UTF-8), rows laid end to end in chunks of a fixed number of
// rows. A value is unpacked when asked for, so a million rows cost about their raw size
// rather than a full fb::Value per cell. Rows are only appended; a store that has been
// handed to an editable copy is no longer changed.
class RowStore
{
public:
    explicit RowStore(int columnCount) : FColumns(columnCount) {}

    int columnCount() const { return FColumns; }
    int rowCount() const { return FRows; }

    // cells: columnCount() values.
    void append(const fb::Value* cells);
    // Appends every row of a store of as many columns, taking its memory where it can
    // (rows fetched elsewhere are handed over this way).
    void append(RowStore&& rows);
    // Drops the rows from row on (a row half-read when the cursor failed).
    void truncate(int rows);

    fb::Value value(int row, int column) const;
    std::vector<fb::Value> row(int row) const;

    // Bytes held, for the benchmark's figures.
    qint64 bytes() const;

private:
    static constexpr int ChunkRows = 1024;
    struct Chunk
    {
        std::vector<char> data;
        std::vector<quint32> starts; // where each row begins in data
    };

    const char* rowData(int row) const;

    int FColumns;
    int FRows = 0;
    std::vector<Chunk> FChunks;
};
