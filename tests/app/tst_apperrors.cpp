// Exceptions that reach the event loop are shown in one box and the program goes on.
#include "FbError.h"
#include "ScriptedPrompt.h"
#include "TarnwickApplication.h"

#include <QIcon>
#include <QImage>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <csignal>
#include <stdexcept>

namespace {

// Throws from inside event delivery, so the exception leaves through the application's event
// handling just as one from a real handler would.
class Thrower : public QObject
{
public:
    std::function<void()> FThrow;
    bool event(QEvent* e) override
    {
        // Only the User event throws; every other event goes to QObject as usual.
        if (e->type() == QEvent::User)
            FThrow();
        return QObject::event(e);
    }
};

} // namespace

class TestAppErrors : public QObject
{
    Q_OBJECT

private slots:
    void exceptionsBecomeOneErrorBox_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("std") << 0 << QStringLiteral("Disk full");
        QTest::newRow("database") << 1 << QStringLiteral("Dynamic SQL Error\nTable unknown\nFOO");
    }

    void exceptionsBecomeOneErrorBox()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        // The instance is the TarnwickApplication made in main below, and qobject_cast confirms
        // its type.
        auto* app = qobject_cast<TarnwickApplication*>(QCoreApplication::instance());
        QVERIFY(app);
        ScriptedPrompt prompt;
        app->setPrompt(&prompt);
        Thrower t;
        t.FThrow = [&] {
            if (kind == 0)
                throw std::runtime_error(message.toStdString());
            // A database error with an SQL code and one status code. The box must show its message
            // unchanged.
            throw fb::Error(message, -204, {335544580});
        };
        QCoreApplication::postEvent(&t, new QEvent(QEvent::User));
        // Delivers the posted event at once, so the throw, and the box it leads to, happen inside
        // this call before the checks.
        QCoreApplication::sendPostedEvents(&t);
        // The prompt is unhooked before any check can fail and return, so the application never
        // keeps a pointer to the destroyed local prompt.
        app->setPrompt(nullptr);
        QCOMPARE(prompt.calls().size(), 1);
        QCOMPARE(prompt.calls().first().kind, ScriptedPrompt::Kind::Error);
        QCOMPARE(prompt.calls().first().text, message);
        // Still delivering events afterwards.
        bool ran = false;
        // A zero-delay timer that still fires shows the event loop kept running after the
        // exception.
        QTimer::singleShot(0, [&ran] { ran = true; });
        QTRY_VERIFY(ran);
    }

    // The desktop finds the menu entry, and so the icon, by the desktop file's name; the
    // window's own icon is the same drawing.
    void applicationNamesItsDesktopEntryAndIcon()
    {
        QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("org.tarnwick.Tarnwick"));
        const QIcon icon = QGuiApplication::windowIcon();
        QVERIFY2(!icon.isNull(), "no window icon (is libqt6svg6 installed?)");
        const QImage image = icon.pixmap(64, 64).toImage();
        QCOMPARE(image.size(), QSize(64, 64));
        // A centre pixel that is not fully transparent shows the icon actually drew something.
        QVERIFY(image.pixelColor(32, 32).alpha() > 0);
        QWidget window;
        // A new widget with no icon of its own gets the application's icon.
        QVERIFY(!window.windowIcon().isNull());
    }

    void terminateSignalIsDeliveredToTheEventLoop()
    {
        auto* app = qobject_cast<TarnwickApplication*>(QCoreApplication::instance());
        // The test framework puts its own crash handlers on these signals.
        app->installSignalHandlers();
        int requests = 0;
        auto c = connect(app, &TarnwickApplication::terminationRequested, [&requests] { ++requests; });
        ::raise(SIGTERM);
        QTRY_COMPARE(requests, 1);
        disconnect(c);
    }
};

int main(int argc, char** argv)
{
    // The application is made before the tests run, so each test finds it as the QCoreApplication
    // instance.
    TarnwickApplication app(argc, argv);
    TestAppErrors test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_apperrors.moc"
