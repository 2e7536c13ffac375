#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct CliArguments;

namespace fb {
class Connection;
}

// Where a command connects to and with what.
struct ConnectTarget
{
    QString database;   // as the client library takes it: path, host:path, host/port:path
    QStringList params; // attach parameter lines
};

// The database of the command line or of the stored profile, with user, password and
// character set taken from the options, then the profile (read from the desktop program's
// settings file), then ISC_USER / ISC_PASSWORD.
// Throws CliError when the profile is not there.
ConnectTarget connectTarget(const CliArguments& arguments, const QProcessEnvironment& environment);

// Attaches; throws CliError with the server's message.
void attachTo(fb::Connection& connection, const ConnectTarget& target);
