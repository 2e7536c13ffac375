#pragma once

#include <QApplication>
#include <exception>

class Prompt;
class QSocketNotifier;

// Looks at every failure that reaches the event loop before the error box does.
class FailureFilter
{
public:
    virtual ~FailureFilter() = default;
    // True when it was dealt with (the user has been told): no box then.
    virtual bool failureHandled(const std::exception& failure) = 0;
};

// The application object: reports every exception that reaches the event loop in a
// message box and keeps running, and turns SIGTERM/SIGINT into a clean close.
class TarnwickApplication : public QApplication
{
    Q_OBJECT
public:
    TarnwickApplication(int& argc, char** argv);
    ~TarnwickApplication() override;

    void setPrompt(Prompt* prompt) { FPrompt = prompt; }
    // None by default; its owner takes it away before it goes.
    void setFailureFilter(FailureFilter* filter) { FFailureFilter = filter; }
    // Takes the filter away if it is this one.
    void dropFailureFilter(const FailureFilter* filter)
    {
        if (FFailureFilter == filter)
            FFailureFilter = nullptr;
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
    bool filtered(const std::exception& failure) const;
    void readSignal();

    Prompt* FPrompt = nullptr;
    FailureFilter* FFailureFilter = nullptr;
    QSocketNotifier* FSignalNotifier = nullptr;
    bool FTerminationSent = false;
};
