#pragma once

#include <QString>

// Opens a file with the desktop's default application for its type. Asks the desktop first
// (xdg-mime), since handing a file to xdg-open reports no failure when nothing can open it.
// False when no application is registered for the type or none could be started.
bool openWithDesktop(const QString& path, const QString& mimeType);

constexpr const char* XlsxMimeType = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
constexpr const char* OdsMimeType = "application/vnd.oasis.opendocument.spreadsheet";
