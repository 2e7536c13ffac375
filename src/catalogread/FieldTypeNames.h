#pragma once

#include <QString>

// The type name shown for a column or domain, from the catalog's RDB$TYPE_NAME.
// Names without a friendlier form come back exactly as read, padding included.
QString FieldTypeName(const QString& catalogTypeName);
// FieldTypeName plus " (length)" for the character types.
QString SizedFieldTypeName(const QString& catalogTypeName, qint64 fieldLength);
