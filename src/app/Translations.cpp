/*
 * Sets the default locale to pt_BR and installs a translator for each of the Qt base and
 * QScintilla catalogues found in Qt's translations directory, deleting any translator whose
 * catalogue fails to load.
 */
#include "Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

void installTranslations(QCoreApplication& app)
{
    const QLocale language(QStringLiteral("pt_BR"));
    QLocale::setDefault(language);
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char* catalogue : {"qtbase", "qscintilla"}) {
        auto* translator = new QTranslator(&app);
        if (translator->load(language, QLatin1String(catalogue), QStringLiteral("_"), dir))
            QCoreApplication::installTranslator(translator);
        else
            delete translator;
    }
}
