/*
 * Connects the public store and handle classes to one shared SettingsSession. Each SettingsHandle
 * acquires the session on construction and releases it on destruction. The first acquire creates
 * the session (lock and load), and the last release writes it and drops it, so nested handles see
 * one tree and one write. Handles address keys by a list of stored-case names resolved from the
 * root each time. Errors from the final write are caught and kept for takeWriteError.
 */
#include "SettingsStore.h"

#include "SettingsSession.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <algorithm>
#include <utility>
#include <vector>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("SettingsStore", text);
}

} // namespace

SettingsStore::SettingsStore(QString filePath) : FFilePath(std::move(filePath)) {}

SettingsStore::~SettingsStore()
{
    // Handles keep a reference to their store.
    Q_ASSERT(FHandleCount == 0);
}

// GenericConfigLocation is the user configuration folder the platform reports; the file sits in a
// subfolder there.
QString SettingsStore::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/tarnwick/settings.json");
}

qint64 SettingsStore::maxFileSize()
{
    return SettingsSession::MaxFileSize;
}

// std::exchange returns the message and leaves the empty text, so each notice is handed out once.
QString SettingsStore::takeRecoveryNotice()
{
    return std::exchange(FRecoveryNotice, QString());
}

QString SettingsStore::takeWriteError()
{
    return std::exchange(FWriteError, QString());
}

// The lock times are read only when a session is created, so changing them affects the next
// session, not a live one.
SettingsSession& SettingsStore::acquireSession()
{
    // The notice pointer targets the store's member, so a message from loading outlives the
    // session.
    if (!FSession)
        FSession = std::make_unique<SettingsSession>(
            FFilePath, SettingsSession::Options{FStaleLockTime, FLockWaitTime}, &FRecoveryNotice);
    ++FHandleCount;
    return *FSession;
}

void SettingsStore::releaseSession()
{
    // Only the release of the last live handle writes; earlier releases just decrement the count.
    if (--FHandleCount > 0)
        return;
    // Runs from a destructor: nothing may escape.
    try {
        FSession->write();
    } catch (const SettingsError& e) {
        FWriteError = e.message();
    } catch (const std::exception& e) {
        FWriteError = QString::fromStdString(e.what());
    } catch (...) {
        FWriteError = tr("The settings cannot be saved.");
    }
    // Reset after the write attempt in every case, which drops the lock; the next handle reloads
    // the file fresh.
    FSession.reset();
}

struct SettingsHandle::Impl
{
    SettingsStore& FStore;
    SettingsSession& FSession;
    // Kept as names, not a pointer: another handle of the session may delete the key meanwhile.
    QStringList FCurrent;

    // One case-insensitive lookup per part, starting at the root; an empty list yields the root
    // itself.
    SettingsKey* find(const QStringList& parts) const
    {
        SettingsKey* key = &FSession.root();
        for (const QString& part : parts) {
            key = key->subKey(part);
            if (!key)
                return nullptr;
        }
        return key;
    }

    QStringList absoluteParts(const QString& path) const
    {
        const SettingsPath parsed = SettingsPath::parse(path);
        // With FCurrent A,B, the path C gives A,B,C, while a path of a backslash then C gives just
        // C.
        return parsed.Absolute ? parsed.Parts : FCurrent + parsed.Parts;
    }

    SettingsKey* current() const { return find(FCurrent); }

    // Makes the open key exist again if it was deleted, so writes are never lost silently.
    SettingsKey& currentForWrite()
    {
        // Unlike openKey, this recreates any missing key along the path. Each creation marks the
        // session changed even if the value written afterwards is unchanged.
        SettingsKey* key = &FSession.root();
        for (const QString& part : FCurrent) {
            bool created = false;
            key = &key->ensureSubKey(part, &created);
            if (created)
                FSession.markChanged();
        }
        return *key;
    }

    // By reference: GCC 12 at -O2 warns falsely about a moved-from variant temporary.
    void write(const QString& name, const SettingsValue::Data& content)
    {
        // Marks the session only when setValue reports a difference, so rewriting the same value
        // causes no save.
        if (currentForWrite().setValue(name, content))
            FSession.markChanged();
    }

    const SettingsValue& existing(const QString& name) const
    {
        const SettingsKey* key = current();
        const SettingsValue* value = key ? key->value(name) : nullptr;
        if (!value)
            throw SettingsError(tr("The setting %1 is missing from %2.").arg(name, currentPathText()));
        return *value;
    }

    // The root gives a single backslash, since joining an empty list gives the empty text.
    QString currentPathText() const { return u'\\' + FCurrent.join(u'\\'); }
};

// acquireSession runs in the initializer, so the handle is counted in the store before it can be
// used, and the destructor's release balances it.
SettingsHandle::SettingsHandle(SettingsStore& store) : d(new Impl{store, store.acquireSession(), {}}) {}

SettingsHandle::~SettingsHandle()
{
    d->FStore.releaseSession();
}

bool SettingsHandle::openKey(const QString& path, bool create)
{
    // Resolves the whole path before changing FCurrent, so a failed open leaves the previous key
    // open.
    const QStringList parts = d->absoluteParts(path);
    SettingsKey* key = &d->FSession.root();
    QStringList stored;
    for (const QString& part : parts) {
        SettingsKey* sub = key->subKey(part);
        if (!sub && !create)
            return false;
        if (!sub) {
            sub = &key->ensureSubKey(part);
            d->FSession.markChanged();
        }
        // Stored names are kept rather than the given ones: opening a\b over keys A and B leaves
        // FCurrent as A,B.
        stored << sub->name();
        key = sub;
    }
    d->FCurrent = stored;
    return true;
}

void SettingsHandle::closeKey()
{
    d->FCurrent.clear();
}

QString SettingsHandle::currentPath() const
{
    return d->currentPathText();
}

bool SettingsHandle::valueExists(const QString& name) const
{
    const SettingsKey* key = d->current();
    return key && key->value(name);
}

QString SettingsHandle::readString(const QString& name) const
{
    const SettingsKey* key = d->current();
    const SettingsValue* value = key ? key->value(name) : nullptr;
    if (!value)
        return {};
    // An integer reads as its decimal text, so readString never fails on type.
    if (const auto* number = std::get_if<qint32>(&value->Content))
        return QString::number(*number);
    return std::get<QString>(value->Content);
}

int SettingsHandle::readInteger(const QString& name) const
{
    const SettingsValue& value = d->existing(name);
    if (const auto* number = std::get_if<qint32>(&value.Content))
        return *number;
    // Hand-edited files may hold numbers as text.
    bool ok = false;
    // Text is trimmed first, so " 12 " reads as 12; toInt fails on anything outside int.
    const int number = std::get<QString>(value.Content).trimmed().toInt(&ok);
    if (!ok)
        throw SettingsError(
            tr("The setting %1 in %2 is not a whole number.").arg(name, d->currentPathText()));
    return number;
}

bool SettingsHandle::readBool(const QString& name) const
{
    return readInteger(name) != 0;
}

void SettingsHandle::writeString(const QString& name, const QString& value)
{
    d->write(name, SettingsValue::Data(value));
}

void SettingsHandle::writeInteger(const QString& name, int value)
{
    d->write(name, SettingsValue::Data(qint32(value)));
}

void SettingsHandle::writeBool(const QString& name, bool value)
{
    d->write(name, SettingsValue::Data(qint32(value ? 1 : 0)));
}

bool SettingsHandle::deleteKey(const QString& name)
{
    // An empty name would mean the open key itself, which only its parent may delete.
    if (SettingsPath::parse(name).Parts.isEmpty())
        return false;
    QStringList parts = d->absoluteParts(name);
    // With open key A, the name X\Y gives parent A\X and removes Y from it.
    const QString last = parts.takeLast();
    SettingsKey* parent = d->find(parts);
    if (!parent || !parent->removeSubKey(last))
        return false;
    d->FSession.markChanged();
    return true;
}

bool SettingsHandle::keyExists(const QString& path) const
{
    return d->find(d->absoluteParts(path)) != nullptr;
}

QStringList SettingsHandle::subKeyNames() const
{
    const SettingsKey* key = d->current();
    return key ? key->subKeyNames() : QStringList();
}

QStringList SettingsHandle::numberedSubKeyNames() const
{
    std::vector<std::pair<qulonglong, QString>> numbered;
    for (const QString& name : subKeyNames()) {
        bool ok = false;
        // Only names made wholly of digits are kept; toULongLong also rejects numbers too large
        // for 64 bits.
        const qulonglong number = name.toULongLong(&ok);
        if (ok && !name.isEmpty() &&
            std::all_of(name.begin(), name.end(), [](QChar c) { return c.isDigit(); }))
            numbered.emplace_back(number, name);
    }
    // stable_sort keeps stored order between equal numbers, so "7" and "07" stay as they were
    // stored.
    std::stable_sort(numbered.begin(), numbered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList names;
    for (const auto& [number, name] : numbered)
        names << name;
    return names;
}

QStringList SettingsHandle::valueNames() const
{
    const SettingsKey* key = d->current();
    return key ? key->valueNames() : QStringList();
}

bool SettingsHandle::isIntegerValue(const QString& name) const
{
    const SettingsKey* key = d->current();
    const SettingsValue* value = key ? key->value(name) : nullptr;
    return value && std::holds_alternative<qint32>(value->Content);
}

QString SettingsHandle::readProblem() const
{
    return d->FSession.readProblem();
}

bool SettingsHandle::isWritable() const
{
    return d->FSession.isWritable();
}

// Writes through the shared session, so this also saves changes made by other live handles.
void SettingsHandle::flush()
{
    d->FSession.write();
}
