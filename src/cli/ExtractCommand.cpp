#include "CliArguments.h"
#include "CliConnect.h"
#include "CliError.h"
#include "CliOutput.h"
#include "Commands.h"
#include "FbConnection.h"
#include "FbTransaction.h"
#include "MetadataExtractor.h"

int runExtract(const CliArguments& arguments, const ConnectTarget& target)
{
    fb::Connection connection;
    attachTo(connection, target);
    fb::Transaction transaction(connection);
    // Set up as the desktop program's extractor is: system objects included for the database.
    MetadataExtractor extractor(connection, transaction);
    QStringList lines;
    if (!arguments.table.isEmpty())
        lines = extractor.ExtractObject(MetadataExtractor::ObjectKind::Table, arguments.table);
    else if (!arguments.procedure.isEmpty())
        lines = extractor.ExtractObject(MetadataExtractor::ObjectKind::Procedure, arguments.procedure);
    else
        lines = extractor.ExtractObject(MetadataExtractor::ObjectKind::Database);
    connection.detach();
    if (lines.isEmpty()) {
        throw CliError(
            arguments.table.isEmpty()
                ? QStringLiteral("No procedure named \"%1\" in the database.").arg(arguments.procedure)
                : QStringLiteral("No table named \"%1\" in the database.").arg(arguments.table));
    }
    // The text the Metadata tab shows, with the line break a text file ends with.
    CliOutput::writeOut((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    return ExitCode::Ok;
}
