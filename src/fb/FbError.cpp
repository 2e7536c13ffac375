#include "FbError.h"

namespace fb {

Error::Error(QString message, int sqlCode, QList<qint64> gdsCodes, QString sqlState)
    : FMessage(std::move(message)), FSqlCode(sqlCode), FGdsCodes(std::move(gdsCodes)),
      FSqlState(std::move(sqlState)), FWhat(FMessage.toUtf8())
{
}

} // namespace fb
