#pragma once

#include "SettingsKey.h"

#include <QString>
#include <chrono>
#include <memory>

class QLockFile;

// The state shared by the live handles of one store: the lock, the tree loaded fresh when the
// first handle came, and whether it changed since. Writing is refused (with a reason) when the
// lock could not be taken or the file on disk could neither be read nor moved aside, so that
// nothing we did not read is ever replaced.
class SettingsSession
{
public:
    struct Options
    {
        std::chrono::milliseconds StaleLockTime;
        std::chrono::milliseconds LockWaitTime;
    };

    // Larger settings files are neither read nor written, so that we never write one we refuse.
    static constexpr qint64 MaxFileSize = 64 * 1024 * 1024;

    // recoveryNotice receives a message when an unreadable file was moved aside.
    SettingsSession(const QString& filePath, const Options& options, QString* recoveryNotice);
    ~SettingsSession();
    SettingsSession(const SettingsSession&) = delete;
    SettingsSession& operator=(const SettingsSession&) = delete;

    SettingsKey& root() { return FRoot; }
    bool isWritable() const { return FRefusal.isEmpty(); }
    // Why the file on disk could not be read (the tree then starts empty); empty when it was read or absent.
    const QString& readProblem() const { return FReadProblem; }
    void markChanged() { FChanged = true; }

    // Writes the tree when changed. A tree too large for the file is not written: the old file
    // stays and the error names the largest key. Throws SettingsError; the changes then count as reported,
    // so a later release does not report them again unless more follow.
    void write();

private:
    void load(QString* recoveryNotice);

    QString FFilePath;
    std::unique_ptr<QLockFile> FLock;
    SettingsKey FRoot;
    bool FChanged = false;
    QString FRefusal;
    QString FReadProblem;
};
