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

// Reads the packet in the file; throws std::runtime_error saying what is wrong when the
// file cannot be read or is not such a packet.
DataPacket readDataPacket(const QString& fileName);
// The same for packet text already in memory; source names it in messages.
DataPacket parseDataPacket(const QByteArray& xml, const QString& source);
