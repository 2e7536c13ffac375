#pragma once

#include <QApplication>
#include <exception>
#include <functional>

class Prompt;
class QSocketNotifier;

// The application object: reports every exception that reaches the event loop in a
// message box and keeps running, and turns SIGTERM/SIGINT into a clean close.
class TarnwickApplication : public QApplication
{
    Q_OBJECT
public:
    TarnwickApplication(int& argc, char** argv);
    ~TarnwickApplication() override;

    void setPrompt(Prompt* prompt) { FPrompt = prompt; }
    // Sees every failure before the box; true: it was dealt with (the user has been told).
    void setFailureFilter(std::function<bool(const std::exception&)> filter)
    {
        FFailureFilter = std::move(filter);
    }
    bool notify(QObject* receiver, QEvent* event) override;

    // Safe from any thread, including the database client's signal thread.
    static void requestTermination();
    // (Re)installs our SIGTERM/SIGINT handlers; done by the constructor.
    void installSignalHandlers();

signals:
    void terminationRequested();

private:
    void reportException(const QString& message, const QString& details);
    void readSignal();

    Prompt* FPrompt = nullptr;
    std::function<bool(const std::exception&)> FFailureFilter;
    QSocketNotifier* FSignalNotifier = nullptr;
    bool FTerminationSent = false;
};
