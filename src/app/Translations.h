#pragma once

class QCoreApplication;

// Sets the interface language to Brazilian Portuguese: Qt's own catalogue translates the
// standard buttons and dialogs; our texts without a translation show as written.
void installTranslations(QCoreApplication& app);
