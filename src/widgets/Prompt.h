#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QDialog;
class QWidget;

// Every question, message and modal dialog the program shows goes through this, so
// tests can script the answers (ScriptedPrompt) instead of clicking real boxes.
class Prompt
{
public:
    enum class Answer { Yes, No, Cancel };

    virtual ~Prompt() = default;

    virtual bool askYesNo(const QString& text) = 0; // true = Yes
    // For what cannot be undone: No is the default button, so Enter refuses.
    virtual bool askYesNoDefaultNo(const QString& text) = 0;
    virtual Answer askYesNoCancel(const QString& text) = 0;
    virtual void information(const QString& text) = 0;
    virtual void warning(const QString& text, const QString& details = {}) = 0;
    // details: e.g. the server's own message, offered behind a "Show Details..." button
    virtual void error(const QString& text, const QString& details = {}) = 0;
    // Input box captioned "Tarnwick", field limited to 255 characters; nullopt = Cancel.
    virtual std::optional<QString> inputText(const QString& label, const QString& initial) = 0;
    // Empty = cancelled.
    virtual QString openFileName(const QString& title, const QString& dir, const QString& filter) = 0;
    virtual QString saveFileName(const QString& title, const QString& dir, const QString& filter) = 0;
    // Two-list chooser; returns the chosen list in the user's order; nullopt = Cancel.
    virtual std::optional<QStringList> chooseItems(const QString& title, const QStringList& available,
                                                   const QStringList& chosen) = 0;
    // Every modal exec() goes through here; returns QDialog::Accepted/Rejected.
    virtual int runModal(QDialog& dialog) = 0;
};
