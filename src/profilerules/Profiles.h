#pragma once

#include "TableDefs.h"

#include <QString>
#include <QStringList>
#include <functional>

class PasswordProtector;
class SettingsStore;
class TMemTable;

// Connection profiles: the rules of the profile table (its fields are TableDefs::profiles()),
// the fixed-width record they are stored in, and the texts made from a profile.
namespace Profiles {

inline constexpr int RecordLength = 291;
inline constexpr int OlderRecordLength = 231;
inline const QString Disconnected = QStringLiteral("<< Disconnected >>");

// The longest database path or alias a profile holds.
inline constexpr int MaxDatabaseLength = TableDefs::ProfileDatabaseLength;

// The value cut to len characters, or padded with blanks up to len.
QString FixSize(const QString& s, int len);

// The connection string of a profile, or a null text when the protocol is unknown.
QString connectionString(const QString& type, const QString& protocol, const QString& server,
                         const QString& database);

struct Record
{
    QString id; // decimal text or empty
    QString name, type, server, protocol, database, userName, passwordSlot, characterSet;
};

QString encodeRecord(const Record& r); // always RecordLength characters; password slot blank
// Reads either form: exactly OlderRecordLength characters uses the older positions, any
// other length the current ones. Slots are trimmed; paths keep their case.
Record decodeRecord(const QString& text, bool* older = nullptr);

// The parameter lines a connection is opened with.
QStringList connectionParams(const QString& userName, const QString& password, const QString& characterSet);
// The "Settings" box text: the password masked, "lc_ctype=" shown even for NONE.
QStringList settingsLines(const QString& userName, const QString& password, const QString& characterSet);

// An SQL string literal: single quotes around, embedded single quotes doubled.
QString quoted(const QString& text);
// The CREATE DATABASE statement for a new file.
QString createDatabaseSql(const QString& file, const QString& userName, const QString& password,
                          const QString& pageSize, const QString& characterSet);

const QStringList& characterSets();

// The default password of new profiles ("DefaultPassword" of the settings root).
QString defaultPassword(SettingsStore& store);

// Installs the table's rules: defaults of a new profile (its id the next free number, so it
// can be moved at once), the connection string, the refusal to post an empty name
// (onEmptyName is called first, e.g. to focus the name box) and to delete the disconnected
// entry.
void attachRules(TMemTable& table, std::function<QString()> defaultPasswordFn,
                 std::function<void()> onEmptyName = {});

// Replaces the table's contents with the stored profiles. Returns true when an older
// record or a password in plain text was met, so the caller saves at once.
bool load(SettingsStore& store, const PasswordProtector& protector, TMemTable& table);
// Rewrites the whole "Databases" subtree from the table, in list order, leaving out
// profiles without a database path. The cursor ends
// past the last profile. Throws when a password cannot be protected or the store cannot be
// written; the stored list is then left as it was.
void save(SettingsStore& store, const PasswordProtector& protector, TMemTable& table);

} // namespace Profiles
