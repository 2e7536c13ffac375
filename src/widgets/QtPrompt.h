#pragma once

#include "Prompt.h"

#include <QPointer>
#include <QWidget>

// The real Prompt: message boxes titled "Tarnwick", InputBox, QFileDialog,
// TwoListChooser, all parented to the main window once it exists.
class QtPrompt : public Prompt
{
public:
    explicit QtPrompt(QWidget* parent = nullptr);

    // The main window is created after the prompt, so the parent is set later.
    void setParentWidget(QWidget* parent);
    QWidget* parentWidget() const { return FParent; }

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
    QPointer<QWidget> FParent; // guarded: the window may go before the prompt
};
