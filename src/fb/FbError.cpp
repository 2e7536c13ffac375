/*
 * Builds the layer's exception, encoding the message to UTF-8 once so what() returns a pointer
 * that lives as long as the error.
 */
#include "FbError.h"

#include <ibase.h>

namespace fb {

Error::Error(QString message, int sqlCode, QList<qint64> gdsCodes, QString sqlState)
    : FMessage(std::move(message)), FSqlCode(sqlCode), FGdsCodes(std::move(gdsCodes)),
      FSqlState(std::move(sqlState)), FWhat(FMessage.toUtf8())
{
}

// Looks through every GDS code, not only the first.
bool Error::isConnectionLoss() const
{
    static const qint64 lost[] = {isc_network_error, isc_net_read_err,       isc_net_write_err,
                                  isc_conn_lost,     isc_lost_db_connection, isc_att_shutdown,
                                  isc_shutdown,      isc_bad_db_handle};
    for (const qint64 code : lost)
        if (FGdsCodes.contains(code))
            return true;
    return false;
}

} // namespace fb
