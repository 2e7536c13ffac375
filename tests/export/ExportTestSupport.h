#pragma once

#include "ScriptedPrompt.h"
#include "TwoListChooser.h"

#include <QByteArray>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

// Drives the real column chooser: records what it offered and its captions, moves the named
// columns to the chosen list one by one with ">", then presses "Exportar" or "Cancelar".
struct ChooserRun
{
    QStringList offered;
    QStringList captions; // title, list labels, button texts
    QStringList chosen;

    std::function<int(QDialog&)> driver(QStringList pick, bool accept)
    {
        return [this, pick, accept](QDialog& dialog) {
            auto& chooser = dynamic_cast<TwoListChooser&>(dialog);
            offered = chooser.availableItems();
            captions = QStringList{chooser.windowTitle()};
            for (QLabel* label : chooser.findChildren<QLabel*>())
                captions << label->text();
            captions << chooser.okButton()->text() << chooser.cancelButton()->text();
            for (const QString& name : pick) {
                const QList<QListWidgetItem*> items = chooser.availableList()->findItems(name, Qt::MatchExactly);
                if (items.isEmpty())
                    continue;
                chooser.availableList()->clearSelection();
                items.first()->setSelected(true);
                QTest::mouseClick(chooser.addButton(), Qt::LeftButton);
            }
            chosen = chooser.chosenItems();
            QTest::mouseClick(accept ? chooser.okButton() : chooser.cancelButton(), Qt::LeftButton);
            return dialog.result();
        };
    }
};

inline QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
