#pragma once

#include <QByteArray>
#include <QString>

class SettingsKey;

// The on-disk form of the settings tree:
//   { "format": "tarnwick-settings", "version": 1,
//     "root": { "keys": [ { "name": "...", "keys": [...], "values": [...] } ],
//               "values": [ { "name": "...", "type": "text", "data": "..." },
//                           { "name": "...", "type": "integer", "data": 1 } ] } }
// Arrays keep the order of keys and values; names keep their case.
namespace SettingsJson {

inline constexpr char FormatMarker[] = "tarnwick-settings";
inline constexpr int FormatVersion = 1;

// Indented, unless the tree takes more than this many bytes on one line: then on one line.
inline constexpr qsizetype CompactFrom = 256 * 1024;
QByteArray write(const SettingsKey& root);

// Fills the empty root from the document. Returns false with a reason when the document is not
// a settings tree (root is then partly filled: discard it); a single value of unknown type or
// malformed data is skipped instead.
bool read(const QByteArray& bytes, SettingsKey& root, QString* problem);

} // namespace SettingsJson
