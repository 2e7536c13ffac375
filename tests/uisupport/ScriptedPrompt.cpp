/*
 * Keeps every prompt call in FCalls and answers questions from the FScript queue, front first.
 * Each expect call pushes one scripted answer. take marks a call as expected only when the head of
 * the queue matches its kind, records the call, and pops the head only in that case, so a mismatch
 * leaves the head for a later call. Messages are only recorded and never use the queue. A question
 * without a matching answer gets the negative reply of its type: false, Cancel, nullopt, an empty
 * path, or Rejected.
 */
#include "ScriptedPrompt.h"

#include "InputBox.h"

#include <QDialog>

namespace {

// expectFile always queues OpenFile, so a SaveFile head never occurs; for example, a save dialog
// asked while an OpenFile head waits is answered from that head.
bool matches(ScriptedPrompt::Kind scripted, ScriptedPrompt::Kind asked)
{
    // expectFile serves either file dialog; it is queued as OpenFile.
    if (scripted == ScriptedPrompt::Kind::OpenFile)
        return asked == ScriptedPrompt::Kind::OpenFile || asked == ScriptedPrompt::Kind::SaveFile;
    return scripted == asked;
}

} // namespace

void ScriptedPrompt::expectYesNo(bool yes)
{
    // Designated initializers leave every field not named at its default.
    FScript.push_back({.kind = Kind::YesNo, .yes = yes});
}

void ScriptedPrompt::expectYesNoCancel(Answer answer)
{
    FScript.push_back({.kind = Kind::YesNoCancel, .answer = answer});
}

void ScriptedPrompt::expectInput(std::optional<QString> text)
{
    FScript.push_back({.kind = Kind::Input, .input = std::move(text)});
}

void ScriptedPrompt::expectFile(QString path)
{
    FScript.push_back({.kind = Kind::OpenFile, .file = std::move(path)});
}

void ScriptedPrompt::expectChoose(std::optional<QStringList> chosen)
{
    FScript.push_back({.kind = Kind::Choose, .chosen = std::move(chosen)});
}

void ScriptedPrompt::expectModal(std::function<int(QDialog&)> drive)
{
    FScript.push_back({.kind = Kind::Modal, .drive = std::move(drive)});
}

QList<ScriptedPrompt::Call> ScriptedPrompt::unexpectedCalls() const
{
    QList<Call> result;
    for (const Call& call : FCalls) {
        if (!call.expected)
            result << call;
    }
    return result;
}

QList<ScriptedPrompt::Kind> ScriptedPrompt::kinds() const
{
    QList<Kind> result;
    for (const Call& call : FCalls)
        result << call.kind;
    return result;
}

QString ScriptedPrompt::kindName(Kind kind)
{
    switch (kind) {
    case Kind::YesNo:
        return QStringLiteral("YesNo");
    case Kind::YesNoCancel:
        return QStringLiteral("YesNoCancel");
    case Kind::Information:
        return QStringLiteral("Information");
    case Kind::Warning:
        return QStringLiteral("Warning");
    case Kind::Error:
        return QStringLiteral("Error");
    case Kind::Input:
        return QStringLiteral("Input");
    case Kind::OpenFile:
        return QStringLiteral("OpenFile");
    case Kind::SaveFile:
        return QStringLiteral("SaveFile");
    case Kind::Choose:
        return QStringLiteral("Choose");
    case Kind::Modal:
        return QStringLiteral("Modal");
    }
    return QStringLiteral("?");
}

// An unexpected warning with text x and no details becomes the line UNEXPECTED Warning: "x" [].
QString ScriptedPrompt::describe(const QList<Call>& calls)
{
    QStringList lines;
    for (const Call& call : calls) {
        lines << QStringLiteral("%1%2: \"%3\" [%4]")
                     .arg(call.expected ? QString() : QStringLiteral("UNEXPECTED "), kindName(call.kind),
                          call.text, call.details);
    }
    return lines.join(u'\n');
}

void ScriptedPrompt::record(Call call)
{
    FCalls.append(std::move(call));
}

std::optional<ScriptedPrompt::Scripted> ScriptedPrompt::take(Call call)
{
    // The flag is read into a local before record moves the call away; an empty queue makes every
    // question unexpected.
    call.expected = !FScript.empty() && matches(FScript.front().kind, call.kind);
    const bool expected = call.expected;
    record(std::move(call));
    if (!expected)
        return std::nullopt;
    // The head is popped only after a match, so a stray question does not use up the answer
    // scripted for the next one.
    Scripted answer = std::move(FScript.front());
    FScript.pop_front();
    return answer;
}

bool ScriptedPrompt::askYesNo(const QString& text)
{
    const auto answer = take({.kind = Kind::YesNo, .text = text});
    return answer && answer->yes;
}

bool ScriptedPrompt::askYesNoDefaultNo(const QString& text)
{
    // The default-No flag only goes into the record; the kind is still YesNo, so expectYesNo
    // answers both questions.
    const auto answer = take({.kind = Kind::YesNo, .text = text, .defaultNo = true});
    return answer && answer->yes;
}

Prompt::Answer ScriptedPrompt::askYesNoCancel(const QString& text)
{
    const auto answer = take({.kind = Kind::YesNoCancel, .text = text});
    return answer ? answer->answer : Answer::Cancel;
}

void ScriptedPrompt::information(const QString& text)
{
    // Messages do not touch the queue, so a warning shown between two questions leaves the order
    // of scripted answers as it was.
    record({.kind = Kind::Information, .text = text});
}

void ScriptedPrompt::warning(const QString& text, const QString& details)
{
    record({.kind = Kind::Warning, .text = text, .details = details});
}

void ScriptedPrompt::error(const QString& text, const QString& details)
{
    record({.kind = Kind::Error, .text = text, .details = details});
}

std::optional<QString> ScriptedPrompt::inputText(const QString& label, const QString& initial)
{
    auto answer = take({.kind = Kind::Input, .text = label, .details = initial});
    // Both an unmatched call and a scripted nullopt give nullopt, the same as a cancelled box.
    if (!answer || !answer->input)
        return std::nullopt;
    // The real box cannot return more than it accepts.
    return answer->input->left(InputBox::MaxLength);
}

QString ScriptedPrompt::openFileName(const QString& title, const QString& dir, const QString&)
{
    const auto answer = take({.kind = Kind::OpenFile, .text = title, .details = dir});
    return answer ? answer->file : QString();
}

QString ScriptedPrompt::saveFileName(const QString& title, const QString& dir, const QString&)
{
    const auto answer = take({.kind = Kind::SaveFile, .text = title, .details = dir});
    return answer ? answer->file : QString();
}

std::optional<QStringList> ScriptedPrompt::chooseItems(const QString& title, const QStringList& available,
                                                       const QStringList& chosen)
{
    auto answer = take({.kind = Kind::Choose, .text = title, .available = available, .chosen = chosen});
    // An unmatched call gives nullopt, whatever lists the caller passed in.
    return answer ? answer->chosen : std::nullopt;
}

int ScriptedPrompt::runModal(QDialog& dialog)
{
    // The title and class name are recorded so describe can say which dialog was opened.
    auto answer = take({.kind = Kind::Modal,
                        .text = dialog.windowTitle(),
                        .details = QString::fromLatin1(dialog.metaObject()->className())});
    // Rejected is the result both when nothing matched and when the scripted answer has no driver.
    int result = QDialog::Rejected;
    // The answer was popped already, so the driver may itself cause prompts.
    if (answer && answer->drive)
        result = answer->drive(dialog);
    // The dialog is never shown; its result is set here so a caller that reads dialog.result()
    // sees the value returned.
    dialog.setResult(result);
    return result;
}
