#pragma once

#include "ScriptedPrompt.h"
#include "SheetReader.h"
#include "TwoListChooser.h"

#include <QByteArray>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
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
                const QList<QListWidgetItem*> items =
                    chooser.availableList()->findItems(name, Qt::MatchExactly);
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

// Puts stand-ins for the desktop's xdg-mime and xdg-open first on PATH: xdg-mime names
// `application` as the default for every type (none when empty), xdg-open writes the file
// it was given to `opened`.
class FakeDesktop
{
public:
    FakeDesktop(const QString& application, const QString& opened)
    {
        FOldPath = qgetenv("PATH");
        write(QStringLiteral("xdg-mime"), QStringLiteral("#!/bin/sh\necho '%1'\n").arg(application));
        write(QStringLiteral("xdg-open"),
              QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\n").arg(opened));
        qputenv("PATH", FDir.path().toUtf8() + ':' + FOldPath);
    }
    ~FakeDesktop() { qputenv("PATH", FOldPath); }

private:
    void write(const QString& name, const QString& script)
    {
        QFile file(FDir.filePath(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(script.toUtf8());
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    QTemporaryDir FDir;
    QByteArray FOldPath;
};
