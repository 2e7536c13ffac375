#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <optional>

// Turns connection passwords into text fit for a settings value, and back. The key comes from a
// random per-user key file beside the settings file, mixed with this machine's identity, so a
// copied settings file (or key file) is of no use on another machine. It keeps passwords from
// casual reading; it does not stand against code that runs as the same user.
class PasswordProtector
{
public:
    static constexpr unsigned char FormatVersion = 1;

    explicit PasswordProtector(QString keyFilePath = defaultKeyFilePath());
    // machineIdentity stands in for this machine's own (tests, moving settings on purpose).
    PasswordProtector(QString keyFilePath, QByteArray machineIdentity);
    ~PasswordProtector();
    PasswordProtector(const PasswordProtector&) = delete;
    PasswordProtector& operator=(const PasswordProtector&) = delete;

    // <XDG config>/tarnwick/key
    static QString defaultKeyFilePath();
    // /etc/machine-id, else /var/lib/dbus/machine-id, else the host name.
    static QByteArray machineIdentity();
    const QString& keyFilePath() const { return FKeyFilePath; }

    // Base64 of version byte, nonce and sealed text. Creates the key file on first use;
    // throws SettingsError when no key can be had.
    QString encrypt(const QString& password) const;
    // nullopt for anything that was not encrypted here with this key file on this machine.
    // Throws SettingsError when the cipher library cannot be loaded.
    std::optional<QString> decrypt(const QString& stored) const;

private:
    // Empty on success, else why not. Creates the key file only when asked.
    QString loadKey(bool create) const;
    QString createKeyFile() const;

    QString FKeyFilePath;
    QByteArray FMachineIdentity;
    mutable std::array<unsigned char, 32> FKey{};
    mutable bool FHaveKey = false;
};
