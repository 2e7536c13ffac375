/*
 * Moves connection profiles between a settings store and an in-memory table. Each profile sits
 * under a numbered subkey as one fixed-width text record, plus an optional protected password
 * value. decodeRecord reads both a current and an older layout, picked by the record's length,
 * while encodeRecord always writes the current layout with a blank password slot. load fills the
 * table and reports whether the store should be written again, and save replaces the stored list
 * from the table. attachRules installs the table's default, calculated-field and validation
 * handlers; the other helpers build connection strings, parameter lines and CREATE DATABASE text.
 */
#include "Profiles.h"

#include "MemTable.h"
#include "PasswordProtector.h"
#include "SettingsStore.h"

namespace Profiles {

namespace {

const QString kDatabasesKey = QStringLiteral("\\Software\\Tarnwick\\Databases\\");

struct Slot
{
    int start; // 0-based
    int width;
};

// Positions of the two record forms; they differ only in the server slot's width.
struct Layout
{
    Slot id, name, type, server, protocol, database, userName, password, characterSet;
};

// The server slot is 80 wide here and 20 in the older form, so every later slot is shifted by 60:
// protocol starts at 131 against 71. A current record ends at 291 characters, an older one at 231.
constexpr Layout kCurrent{{0, 10},    {10, 40},  {50, 1},   {51, 80}, {131, 10},
                          {141, 100}, {241, 20}, {261, 20}, {281, 10}};
constexpr Layout kOlder{{0, 10},   {10, 40},  {50, 1},   {51, 20}, {71, 10},
                        {81, 100}, {181, 20}, {201, 20}, {221, 10}};

// Trims characters at or below the blank, as the stored records were padded.
QString trimmed(const QString& s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    // Strips every character at or below 0x20, so tabs, NULs and other control characters go as
    // well as blanks.
    while (begin < end && s.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && s.at(end - 1).unicode() <= 0x20)
        --end;
    return s.mid(begin, end - begin);
}

QString slot(const QString& record, Slot s)
{
    // QString::mid clamps to the text, so a record that is too short gives empty slots instead of
    // failing.
    return trimmed(record.mid(s.start, s.width));
}

QString keyName(int n)
{
    // Zero-padded to at least two digits: 3 gives "03", 12 gives "12" and 100 gives "100".
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

QString FixSize(const QString& s, int len)
{
    // Cuts or pads to exactly len characters: FixSize("abc", 5) is "abc  ", and longer text loses
    // its tail.
    if (s.size() > len)
        return s.left(len);
    return s + QString(len - s.size(), QLatin1Char(' '));
}

QString connectionString(const QString& type, const QString& protocol, const QString& server,
                         const QString& database)
{
    // A type of "L" yields the bare database path and ignores the server and protocol. Otherwise
    // TCP gives "srv:db", NamedPipe gives "\\srv\db" and SPX gives "srv@db". Any other protocol
    // yields a null string.
    if (type == QLatin1String("L"))
        return database;
    if (protocol == QLatin1String("TCP"))
        return server + QLatin1Char(':') + database;
    if (protocol == QLatin1String("NamedPipe"))
        return QStringLiteral("\\\\") + server + QLatin1Char('\\') + database;
    if (protocol == QLatin1String("SPX"))
        return server + QLatin1Char('@') + database;
    return QString();
}

QString encodeRecord(const Record& r)
{
    const Layout& l = kCurrent;
    // The password slot is always written blank, because the password goes into its own protected
    // value; a non-empty slot found by load marks a record that needs to be written again.
    return FixSize(r.id, l.id.width) + FixSize(r.name, l.name.width) + FixSize(r.type, l.type.width) +
           FixSize(r.server, l.server.width) + FixSize(r.protocol, l.protocol.width) +
           FixSize(r.database, l.database.width) + FixSize(r.userName, l.userName.width) +
           FixSize(QString(), l.password.width) + FixSize(r.characterSet, l.characterSet.width);
}

Record decodeRecord(const QString& text, bool* older)
{
    // Only a length exactly equal to OlderRecordLength selects the older layout; any other length
    // is read with the current one.
    const bool isOlder = text.size() == OlderRecordLength;
    if (older)
        *older = isOlder;
    const Layout& l = isOlder ? kOlder : kCurrent;
    Record r;
    r.id = slot(text, l.id);
    r.name = slot(text, l.name);
    r.type = slot(text, l.type);
    r.server = slot(text, l.server);
    r.protocol = slot(text, l.protocol);
    r.database = slot(text, l.database);
    r.userName = slot(text, l.userName);
    r.passwordSlot = slot(text, l.password);
    r.characterSet = slot(text, l.characterSet);
    return r;
}

QStringList connectionParams(const QString& userName, const QString& password, const QString& characterSet)
{
    QStringList params{QStringLiteral("user_name=") + userName, QStringLiteral("password=") + password};
    // lc_ctype is left out when the set is empty or NONE, while user_name and password are always
    // present, even when empty.
    if (!characterSet.isEmpty() && characterSet != QLatin1String("NONE"))
        params << QStringLiteral("lc_ctype=") + characterSet;
    return params;
}

QStringList settingsLines(const QString& userName, const QString& password, const QString& characterSet)
{
    QStringList lines;
    if (!userName.isEmpty())
        lines << QStringLiteral("user_name=") + userName;
    // The password is masked with one asterisk per character, so "abc" becomes "password=***";
    // empty values produce no line at all.
    if (!password.isEmpty())
        lines << QStringLiteral("password=") + QString(password.size(), QLatin1Char('*'));
    if (!characterSet.isEmpty())
        lines << QStringLiteral("lc_ctype=") + characterSet;
    return lines;
}

QString quoted(const QString& text)
{
    QString s = text;
    // Embedded quotes are doubled: it's becomes 'it''s'.
    s.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

QString createDatabaseSql(const QString& file, const QString& userName, const QString& password,
                          const QString& pageSize, const QString& characterSet)
{
    // Only the file, user and password are quoted; the page size and character set are inserted as
    // given.
    return QStringLiteral("CREATE DATABASE ") + quoted(file) + QLatin1Char(' ') + QStringLiteral("USER ") +
           quoted(userName) + QLatin1Char('\n') + QStringLiteral("PASSWORD ") + quoted(password) +
           QLatin1Char('\n') + QStringLiteral("PAGE_SIZE ") + pageSize + QLatin1Char('\n') +
           QStringLiteral("DEFAULT CHARACTER SET ") + characterSet + QLatin1Char('\n');
}

const QStringList& characterSets()
{
    // Built once, on the first call; the initialization of a function-local static is thread-safe
    // in C++11.
    static const QStringList sets = [] {
        QStringList l;
        for (const char* s :
             {"NONE",      "OCTETS",    "ASCII",     "UNICODE_FSS", "UTF8",      "SJIS_0208",  "EUCJ_0208",
              "DOS437",    "DOS850",    "DOS865",    "ISO8859_1",   "ISO8859_2", "ISO8859_3",  "ISO8859_4",
              "ISO8859_5", "ISO8859_6", "ISO8859_7", "ISO8859_8",   "ISO8859_9", "ISO8859_13", "DOS852",
              "DOS857",    "DOS860",    "DOS861",    "DOS863",      "CYRL",      "DOS737",     "DOS775",
              "DOS858",    "DOS862",    "DOS864",    "DOS866",      "DOS869",    "WIN1250",    "WIN1251",
              "WIN1252",   "WIN1253",   "WIN1254",   "NEXT",        "WIN1255",   "WIN1256",    "WIN1257",
              "KSC_5601",  "BIG_5",     "GB_2312",   "KOI8R",       "KOI8U",     "WIN1258"})
            l << QLatin1String(s);
        return l;
    }();
    return sets;
}

QString defaultPassword(SettingsStore& store)
{
    SettingsHandle reg(store);
    // The key is opened without being created; when the key or its value is missing, the built-in
    // default is returned.
    if (reg.openKey(QStringLiteral("\\Software\\Tarnwick\\"), false) &&
        reg.valueExists(QStringLiteral("DefaultPassword")))
        return reg.readString(QStringLiteral("DefaultPassword"));
    return QStringLiteral("plumbrook");
}

void attachRules(TMemTable& table, std::function<QString()> defaultPasswordFn,
                 std::function<void()> onEmptyName)
{
    table.OnNewRecord = [defaultPasswordFn](TMemTable& t) {
        // A number at once, after every other, so a new profile can be moved before a save.
        const int idField = t.fieldIndex(QStringLiteral("id"));
        // The new id is one above the highest non-null id: ids 0, 3 and a null give 4, and an
        // empty table gives 0.
        int next = 0;
        for (int row = 0; row < t.recordCount(); ++row) {
            const QVariant id = t.valueAt(row, idField);
            if (!id.isNull())
                next = qMax(next, id.toInt() + 1);
        }
        t.setValue(QStringLiteral("id"), next);
        // Profiles are chosen by name: a second new one must not take the first one's.
        const int nameField = t.fieldIndex(QStringLiteral("DbName"));
        const QString base = QStringLiteral("Untiteled");
        QString name = base;
        // Tries the base name, then the base followed by 2, 3 and so on, and skips the row being
        // inserted. When the first two forms are taken, the base followed by 3 is chosen.
        for (int n = 2;; ++n) {
            bool taken = false;
            for (int row = 0; row < t.recordCount() && !taken; ++row)
                taken = row != t.recNo() && t.valueAt(row, nameField).toString() == name;
            if (!taken)
                break;
            name = QStringLiteral("%1 %2").arg(base).arg(n);
        }
        t.setValue(QStringLiteral("DbName"), name);
        t.setValue(QStringLiteral("DbType"), QStringLiteral("L"));
        t.setValue(QStringLiteral("DbProtocol"), QStringLiteral("TCP"));
        t.setValue(QStringLiteral("DbServer"), QStringLiteral("localhost"));
        t.setValue(QStringLiteral("DbUserName"), QStringLiteral("SYSDBA"));
        t.setValue(QStringLiteral("DbPassword"), defaultPasswordFn ? defaultPasswordFn() : QString());
    };
    table.OnCalcFields = [](TMemTable& t) {
        const QString cs = connectionString(
            t.asString(QStringLiteral("DbType")), t.asString(QStringLiteral("DbProtocol")),
            t.asString(QStringLiteral("DbServer")), t.asString(QStringLiteral("DbDatabase")));
        // A null connection string, from an unknown protocol, leaves the calculated field null
        // rather than empty.
        t.setValue(QStringLiteral("DataBaseName"), cs.isNull() ? QVariant() : QVariant(cs));
    };
    table.BeforePost = [onEmptyName](TMemTable& t) {
        // Posting is refused while the name is empty, and the callback, when one is set, is told.
        if (!t.asString(QStringLiteral("DbName")).isEmpty())
            return true;
        if (onEmptyName)
            onEmptyName();
        return false;
    };
    table.BeforeDelete = [](TMemTable& t) {
        // Deletion is refused while the calculated name equals Disconnected.
        return t.asString(QStringLiteral("DataBaseName")) != Disconnected;
    };
}

bool load(SettingsStore& store, const PasswordProtector& protector, TMemTable& table)
{
    bool rewrite = false;
    // Controls stay disabled while the table is emptied and refilled, and are enabled again before
    // returning.
    table.disableControls();
    table.emptyTable();
    SettingsHandle reg(store);
    // Every numbered key, in order: a gap (a key deleted by hand) must not cost the profiles after it.
    QStringList keys;
    if (reg.openKey(kDatabasesKey, false))
        keys = reg.numberedSubKeyNames();
    for (int n = 0; n < keys.size(); ++n) {
        // A subkey that cannot be opened is skipped, but its index is still used up, so the later
        // ids do not shift.
        if (!reg.openKey(kDatabasesKey + keys.at(n), false))
            continue;
        bool older = false;
        const Record r = decodeRecord(reg.readString(QStringLiteral("DB")), &older);
        // An older record, or a password still in plain text, is stored again at once.
        rewrite = rewrite || older || !r.passwordSlot.isEmpty();
        QString password = r.passwordSlot;
        if (reg.valueExists(QStringLiteral("Password"))) {
            // A value this user and machine cannot turn back counts as no password.
            password = protector.decrypt(reg.readString(QStringLiteral("Password"))).value_or(QString());
        }
        table.append();
        // The id is the position in the key list, not the key's number: keys 00 and 02 give ids 0
        // and 1.
        table.setValue(QStringLiteral("id"), n);
        table.setValue(QStringLiteral("DbName"), r.name);
        table.setValue(QStringLiteral("DbType"), r.type);
        table.setValue(QStringLiteral("DbServer"), r.server);
        table.setValue(QStringLiteral("DbProtocol"), r.protocol);
        table.setValue(QStringLiteral("DbDatabase"), r.database);
        table.setValue(QStringLiteral("DbUserName"), r.userName);
        table.setValue(QStringLiteral("DbPassword"), password);
        table.setValue(QStringLiteral("DbCharacterSet"), r.characterSet);
        // A refused post, for example when BeforePost rejects an empty name, cancels the append,
        // and that profile is dropped.
        if (!table.post())
            table.cancel();
        reg.closeKey();
    }
    table.enableControls();
    return rewrite;
}

void save(SettingsStore& store, const PasswordProtector& protector, TMemTable& table)
{
    // Everything that can fail (protecting a password) is done before the store is touched:
    // the stored list is replaced whole or not at all.
    struct Entry
    {
        QString record;
        QString password; // protected form; empty when none
    };
    QList<Entry> entries;
    table.first();
    // The isEmpty test stops the loop at once for an empty table.
    while (!table.eof() && !table.isEmpty()) {
        Record r;
        // A null id is written as a blank id slot.
        r.id = table.isNull(QStringLiteral("id")) ? QString() : table.asString(QStringLiteral("id"));
        r.name = table.asString(QStringLiteral("DbName"));
        r.type = table.asString(QStringLiteral("DbType"));
        r.server = table.asString(QStringLiteral("DbServer"));
        r.protocol = table.asString(QStringLiteral("DbProtocol"));
        r.database = table.asString(QStringLiteral("DbDatabase"));
        r.userName = table.asString(QStringLiteral("DbUserName"));
        r.characterSet = table.asString(QStringLiteral("DbCharacterSet"));
        const QString password = table.asString(QStringLiteral("DbPassword"));
        // A profile without a database reaches nothing: it is not stored (such as the blank
        // one the manager shows when nothing is in use).
        if (r.database.isEmpty()) {
            table.next();
            continue;
        }
        // Encryption happens here, before the store is opened, so a failure leaves the stored list
        // untouched.
        entries.append({encodeRecord(r), password.isEmpty() ? QString() : protector.encrypt(password)});
        table.next();
    }

    SettingsHandle reg(store);
    reg.openKey(QStringLiteral("\\Software\\Tarnwick\\"), true);
    // The whole list is deleted and written again under contiguous keys 00, 01 and so on, which
    // removes any gaps.
    reg.deleteKey(QStringLiteral("Databases"));
    reg.closeKey();
    for (int n = 0; n < entries.size(); ++n) {
        reg.openKey(kDatabasesKey + keyName(n), true);
        reg.writeString(QStringLiteral("DB"), entries.at(n).record);
        // Without a Password value, load falls back to the record's slot, which encodeRecord
        // leaves blank.
        if (!entries.at(n).password.isEmpty())
            reg.writeString(QStringLiteral("Password"), entries.at(n).password);
        reg.closeKey();
    }
    reg.flush();
}

} // namespace Profiles
