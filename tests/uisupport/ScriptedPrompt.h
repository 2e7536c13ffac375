#pragma once

#include "Prompt.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>

// A Prompt for tests: records every call in order and answers from a queue of
// scripted answers. A question whose kind does not match the head of the queue (or
// that finds the queue empty) is recorded as unexpected and gets the safe answer:
// No / Cancel / nullopt / empty / Rejected. Messages need no scripting.
class ScriptedPrompt : public Prompt
{
public:
    enum class Kind {
        YesNo,
        YesNoCancel,
        Information,
        Warning,
        Error,
        Input,
        OpenFile,
        SaveFile,
        Choose,
        Modal,
    };

    // text: the message, input label, file dialog or chooser title, or the modal
    // dialog's window title. details: message details, the input's initial text, the
    // file dialog's directory, or the modal dialog's class name. available and
    // chosen: the chooser's starting lists.
    struct Call
    {
        Kind kind{};
        QString text{};
        QString details{};
        bool expected = true;
        QStringList available{};
        QStringList chosen{};
        bool defaultNo = false; // a yes/no question whose default button is No
    };

    void expectYesNo(bool yes);
    void expectYesNoCancel(Answer answer);
    void expectInput(std::optional<QString> text);
    void expectFile(QString path); // answers the next open or save file dialog
    void expectChoose(std::optional<QStringList> chosen);
    // The function gets the real dialog (not shown), may work its controls, and
    // returns the result runModal reports; the dialog's result is set to it too.
    void expectModal(std::function<int(QDialog&)> drive);

    const QList<Call>& calls() const { return FCalls; }
    QList<Call> unexpectedCalls() const;
    QList<Kind> kinds() const;
    int pendingAnswers() const { return static_cast<int>(FScript.size()); }
    // One line per call, for failure messages.
    static QString describe(const QList<Call>& calls);
    static QString kindName(Kind kind);

    bool askYesNo(const QString& text) override;
    bool askYesNoDefaultNo(const QString& text) override;
    Answer askYesNoCancel(const QString& text) override;
    void information(const QString& text) override;
    void warning(const QString& text, const QString& details = {}) override;
    void error(const QString& text, const QString& details = {}) override;
    std::optional<QString> inputText(const QString& label, const QString& initial) override;
    QString openFileName(const QString& title, const QString& dir, const QString& filter) override;
    QString saveFileName(const QString& title, const QString& dir, const QString& filter) override;
    std::optional<QStringList> chooseItems(const QString& title, const QStringList& available,
                                           const QStringList& chosen) override;
    int runModal(QDialog& dialog) override;

private:
    struct Scripted
    {
        Kind kind{};
        bool yes = false;
        Answer answer = Answer::Cancel;
        std::optional<QString> input{};
        QString file{};
        std::optional<QStringList> chosen{};
        std::function<int(QDialog&)> drive{};
    };

    // Records the call and pops the matching scripted answer, if the head matches.
    std::optional<Scripted> take(Call call);
    void record(Call call);

    std::deque<Scripted> FScript;
    QList<Call> FCalls;
};
