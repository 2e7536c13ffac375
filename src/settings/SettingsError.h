#pragma once

#include <QString>
#include <stdexcept>

// Raised by the settings store when a value cannot be read as asked or the file cannot be written.
// Derives from std::runtime_error so callers that guard with std::exception catch it too.
class SettingsError : public std::runtime_error
{
public:
    explicit SettingsError(const QString& message)
        : std::runtime_error(message.toStdString()), FMessage(message)
    {
    }

    const QString& message() const { return FMessage; }

private:
    QString FMessage;
};
