#pragma once

#include "SettingsError.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>

class SettingsSession;

// The per-user settings file: a tree of keys holding text and integer values.
// Names compare without regard to case. The file is written atomically (new file,
// then rename) under a lock file, with mode 0600.
// One store object per file and process, used from one thread: a second store on the same
// file in the same process would wait for the first one's lock like another program does.
class SettingsStore
{
public:
    // filePath: the store file; by default <XDG config>/tarnwick/settings.json.
    explicit SettingsStore(QString filePath = defaultFilePath());
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    static QString defaultFilePath();
    // The largest settings file read or written, in bytes.
    static qint64 maxFileSize();
    const QString& filePath() const { return FFilePath; }

    // A lock older than this is taken as left by a hung or crashed program and broken
    // (a lock of a dead process on this machine is broken at once).
    void setStaleLockTime(std::chrono::milliseconds time) { FStaleLockTime = time; }
    // How long a new handle waits for the lock; without it, the handle reads but cannot save.
    void setLockWaitTime(std::chrono::milliseconds time) { FLockWaitTime = time; }

    // When the file could not be read at some point (corrupt, wrong format), it was
    // moved aside; this returns a message saying where, once, then the empty text.
    QString takeRecoveryNotice();

    // When a handle could not save its changes on release (where it cannot throw), the message
    // is kept here for the UI; returned once, then the empty text. Only the latest one is kept.
    QString takeWriteError();

private:
    friend class SettingsHandle;
    SettingsSession& acquireSession();
    void releaseSession();

    QString FFilePath;
    QString FRecoveryNotice;
    QString FWriteError;
    std::chrono::milliseconds FStaleLockTime{10000};
    std::chrono::milliseconds FLockWaitTime{5000};
    // Handles alive at the same time share one session: one lock, one tree, one write.
    std::unique_ptr<SettingsSession> FSession;
    int FHandleCount = 0;
};

// One user of the store: opens keys, reads and writes values, and writes the file
// back when released (close or destruction). Holds the store's lock while alive,
// so handles must be short-lived, as the program's operations are.
// Handles of the same store alive together (nested calls) share the changes; the file is
// written when the last of them goes, or on flush.
class SettingsHandle
{
public:
    explicit SettingsHandle(SettingsStore& store);
    ~SettingsHandle();
    SettingsHandle(const SettingsHandle&) = delete;
    SettingsHandle& operator=(const SettingsHandle&) = delete;

    // A path beginning with "\" starts at the root; any other path at the open key
    // (or the root when none is open). Returns false for a missing key when !create.
    bool openKey(const QString& path, bool create);
    void closeKey();
    // The open key as an absolute path in stored case, "\" for the root.
    QString currentPath() const;

    bool valueExists(const QString& name) const;
    QString readString(const QString& name) const; // empty when missing
    int readInteger(const QString& name) const;    // throws SettingsError when missing or not an integer
    bool readBool(const QString& name) const;      // non-zero integer; throws like readInteger
    void writeString(const QString& name, const QString& value);
    void writeInteger(const QString& name, int value);
    void writeBool(const QString& name, bool value);
    bool deleteKey(const QString& name); // subkey (or path) of the open key; false when missing
    bool keyExists(const QString& path) const;
    QStringList subKeyNames() const;
    // The subkeys of the open key named by a number ("00", "01", "07"), in the order of their
    // numbers: numbered lists are read whole, gaps and all.
    QStringList numberedSubKeyNames() const;
    QStringList valueNames() const;
    bool isIntegerValue(const QString& name) const;

    // Why the settings file could not be read (its values are then missing here); empty when it
    // was read or does not exist yet.
    QString readProblem() const;

    // False when this handle could not take the lock (or the file could neither be read nor
    // moved aside): reads work, but saving changes fails.
    bool isWritable() const;

    // Writes pending changes now (also done on destruction). Throws SettingsError when the
    // file cannot be written; the previous file stays intact then.
    void flush();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
