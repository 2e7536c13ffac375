#pragma once

#include "FbStatement.h"

#include <QString>
#include <vector>

// An in-memory dataset saved as an XML data packet:
//   <DATAPACKET><METADATA><FIELDS><FIELD attrname=".." fieldtype=".." .../></FIELDS></METADATA>
//   <ROWDATA><ROW NAME="value" .../></ROWDATA></DATAPACKET>
// A missing attribute in a ROW is NULL.
struct DataPacket
{
    QList<fb::ColumnInfo> columns;
    std::vector<fb::Value> cells; // row-major
    int rowCount() const { return columns.isEmpty() ? 0 : int(cells.size() / size_t(columns.size())); }
};

// Largest data file read: the rows of a bigger one would not fit in memory as values.
constexpr qint64 MaxDataPacketBytes = qint64(256) << 20;

// Reads the packet in the file as a stream; only a regular file of at most
// MaxDataPacketBytes is read. throws std::runtime_error saying what is wrong when the
// file cannot be read or is not such a packet.
DataPacket readDataPacket(const QString& fileName);
// The same for packet text already in memory; source names it in messages.
DataPacket parseDataPacket(const QByteArray& xml, const QString& source);
