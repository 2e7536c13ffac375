#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <exception>

namespace fb {

// The one exception type of the Firebird layer. Server errors carry the status
// vector's messages joined with line breaks (continuation lines start with '-',
// as isql prints them), the SQLCODE and the GDS codes. Errors raised by this layer
// itself (no server involved) have gdsCode() == 0 and sqlCode() == 0.
class Error : public std::exception
{
public:
    explicit Error(QString message, int sqlCode = 0, QList<qint64> gdsCodes = {}, QString sqlState = {});

    const QString& message() const { return FMessage; }
    int sqlCode() const { return FSqlCode; }
    // First error code of the status vector, 0 for client-side errors.
    qint64 gdsCode() const { return FGdsCodes.isEmpty() ? 0 : FGdsCodes.first(); }
    const QList<qint64>& gdsCodes() const { return FGdsCodes; }
    bool hasGdsCode(qint64 code) const { return FGdsCodes.contains(code); }
    const QString& sqlState() const { return FSqlState; }
    // The link to the server is gone (network read/write failure, connection shut down):
    // nothing more can be done on this attachment.
    bool isConnectionLoss() const;

    const char* what() const noexcept override { return FWhat.constData(); }

private:
    QString FMessage;
    int FSqlCode;
    QList<qint64> FGdsCodes;
    QString FSqlState;
    QByteArray FWhat;
};

} // namespace fb
