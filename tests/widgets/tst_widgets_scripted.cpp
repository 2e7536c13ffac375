/*
 * Tests ScriptedPrompt, a Prompt that takes its answers from a queue filled by the expect calls
 * instead of showing dialogs, and that records every call. The ask helper puts each question kind
 * behind one call and turns the answer into text, so one table can cover all kinds. The tests
 * check that queued answers are used in order by matching kind. An unscripted or mismatched
 * question must get a refusing answer, be logged as unexpected and leave the queue untouched.
 * Messages must never touch the queue, and modal callbacks must be able to work real dialogs and
 * prompt again.
 */
#include "InputBox.h"
#include "ScriptedPrompt.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using Kind = ScriptedPrompt::Kind;

namespace {

// Asks one question of the given kind and spells the answer out, so one table can
// cover every kind.
QString ask(Prompt& prompt, Kind kind)
{
    switch (kind) {
    case Kind::YesNo:
        return prompt.askYesNo(QStringLiteral("q")) ? QStringLiteral("Yes") : QStringLiteral("No");
    case Kind::YesNoCancel:
        switch (prompt.askYesNoCancel(QStringLiteral("q"))) {
        case Prompt::Answer::Yes:
            return QStringLiteral("Yes");
        case Prompt::Answer::No:
            return QStringLiteral("No");
        case Prompt::Answer::Cancel:
            return QStringLiteral("Cancel");
        }
        // Reached only if the Answer matches no case; the break falls through to the final return
        // so the function still yields a value.
        break;
    case Kind::Input:
        return prompt.inputText(QStringLiteral("q"), {}).value_or(QStringLiteral("<none>"));
    case Kind::OpenFile:
        return prompt.openFileName(QStringLiteral("q"), {}, {});
    case Kind::SaveFile:
        return prompt.saveFileName(QStringLiteral("q"), {}, {});
    case Kind::Choose:
        return prompt.chooseItems(QStringLiteral("q"), {"A"}, {}).value_or(QStringList{"<none>"}).join(u',');
    case Kind::Modal: {
        QDialog dialog;
        return prompt.runModal(dialog) == QDialog::Accepted ? QStringLiteral("Accepted")
                                                            : QStringLiteral("Rejected");
    }
    // Messages have no answer, so they fall through to a marker that no table row expects.
    case Kind::Information:
    case Kind::Warning:
    case Kind::Error:
        break;
    }
    return QStringLiteral("<not a question>");
}

} // namespace

class TestScriptedPrompt : public QObject
{
    Q_OBJECT

private slots:
    void scriptedAnswersInOrder();
    void unscriptedQuestionGetsSafeAnswer_data();
    void unscriptedQuestionGetsSafeAnswer();
    void messagesNeedNoScript();
    void modalDriverWorksTheRealDialog();
    void promptsFromInsideAModal();
};

// Queues one answer per question, with expectFile serving both the open and the save question, and
// asks them in the same order. Each question takes the answer at the head of the queue only when
// its kind matches.
void TestScriptedPrompt::scriptedAnswersInOrder()
{
    ScriptedPrompt prompt;
    prompt.expectYesNo(true);
    prompt.expectYesNoCancel(Prompt::Answer::No);
    prompt.expectInput(QStringLiteral("NEW_TABLE"));
    prompt.expectInput(QString(300, u'w'));
    prompt.expectFile(QStringLiteral("/tmp/in.sql"));
    prompt.expectFile(QStringLiteral("/tmp/out.csv"));
    prompt.expectChoose(QStringList{"B", "A"});
    prompt.expectModal([](QDialog&) { return int(QDialog::Accepted); });
    QCOMPARE(prompt.pendingAnswers(), 8);

    QCOMPARE(prompt.askYesNo(QStringLiteral("Drop?")), true);
    QCOMPARE(prompt.askYesNoCancel(QStringLiteral("Save?")), Prompt::Answer::No);
    QCOMPARE(prompt.inputText(QStringLiteral("Name:"), QStringLiteral("OLD")), QStringLiteral("NEW_TABLE"));
    QCOMPARE(prompt.inputText(QStringLiteral("Long:"), {}), QString(255, u'w')); // as the real box would
    QCOMPARE(prompt.openFileName(QStringLiteral("Open"), QStringLiteral("/tmp"), {}),
             QStringLiteral("/tmp/in.sql"));
    QCOMPARE(prompt.saveFileName(QStringLiteral("Save"), QStringLiteral("/var"), {}),
             QStringLiteral("/tmp/out.csv"));
    QCOMPARE(prompt.chooseItems(QStringLiteral("Columns"), {"A", "B", "C"}, {"C"}), (QStringList{"B", "A"}));
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Options"));
    QCOMPARE(prompt.runModal(dialog), int(QDialog::Accepted));
    // The callback only returned Accepted without accepting, so this shows runModal also stores
    // the returned code as the dialog's result.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));

    // On failure, the message lists every recorded call, to show where the questions left the
    // script.
    QVERIFY2(prompt.unexpectedCalls().isEmpty(), qPrintable(prompt.describe(prompt.calls())));
    QCOMPARE(prompt.pendingAnswers(), 0);
    QCOMPARE(prompt.kinds(), (QList<Kind>{Kind::YesNo, Kind::YesNoCancel, Kind::Input, Kind::Input,
                                          Kind::OpenFile, Kind::SaveFile, Kind::Choose, Kind::Modal}));
    const QList<ScriptedPrompt::Call>& calls = prompt.calls();
    QCOMPARE(calls[0].text, QStringLiteral("Drop?"));
    // details holds the second piece of each call: the initial text for input, the directory for
    // files, and the dialog's class name for runModal, whose text is the window title.
    QCOMPARE(calls[2].details, QStringLiteral("OLD"));
    QCOMPARE(calls[5].details, QStringLiteral("/var"));
    QCOMPARE(calls[6].available, (QStringList{"A", "B", "C"}));
    QCOMPARE(calls[6].chosen, QStringList{"C"});
    QCOMPARE(calls[7].text, QStringLiteral("Options"));
    QCOMPARE(calls[7].details, QStringLiteral("QDialog"));
}

void TestScriptedPrompt::unscriptedQuestionGetsSafeAnswer_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("otherScripted"); // a different kind waits at the head of the script
    QTest::addColumn<QString>("expected");

    // Each kind's refusing answer as ask spells it: No, Cancel, no text, an empty path, no list,
    // or a rejected dialog.
    const QList<std::pair<Kind, QString>> kinds{
        {Kind::YesNo, "No"},  {Kind::YesNoCancel, "Cancel"}, {Kind::Input, "<none>"},   {Kind::OpenFile, ""},
        {Kind::SaveFile, ""}, {Kind::Choose, "<none>"},      {Kind::Modal, "Rejected"},
    };
    for (const auto& [kind, answer] : kinds) {
        const QByteArray name = ScriptedPrompt::kindName(kind).toLatin1();
        QTest::newRow(name + ", nothing scripted") << kind << false << answer;
        QTest::newRow(name + ", other kind scripted") << kind << true << answer;
    }
}

void TestScriptedPrompt::unscriptedQuestionGetsSafeAnswer()
{
    QFETCH(Kind, kind);
    QFETCH(bool, otherScripted);
    QFETCH(QString, expected);

    ScriptedPrompt prompt;
    // The other kind's answer would be a "yes" of some sort if it were wrongly used.
    if (otherScripted && kind == Kind::YesNo)
        prompt.expectYesNoCancel(Prompt::Answer::Yes);
    else if (otherScripted)
        prompt.expectYesNo(true);

    QCOMPARE(ask(prompt, kind), expected);
    QCOMPARE(prompt.calls().size(), 1);
    QCOMPARE(prompt.unexpectedCalls().size(), 1);
    QCOMPARE(prompt.unexpectedCalls().first().kind, kind);
    // The unmatched answer stays queued instead of being discarded.
    QCOMPARE(prompt.pendingAnswers(), otherScripted ? 1 : 0);
    QVERIFY(prompt.describe(prompt.unexpectedCalls()).startsWith(QStringLiteral("UNEXPECTED ")));
}

void TestScriptedPrompt::messagesNeedNoScript()
{
    ScriptedPrompt prompt;
    prompt.expectYesNo(true);

    prompt.information(QStringLiteral("Done."));
    prompt.warning(QStringLiteral("Careful."), QStringLiteral("why"));
    prompt.error(QStringLiteral("Failed."), QStringLiteral("server says no"));
    QCOMPARE(prompt.pendingAnswers(), 1); // messages leave the script alone
    QVERIFY(prompt.askYesNo(QStringLiteral("Go on?")));

    QVERIFY(prompt.unexpectedCalls().isEmpty());
    QCOMPARE(prompt.kinds(), (QList<Kind>{Kind::Information, Kind::Warning, Kind::Error, Kind::YesNo}));
    QCOMPARE(prompt.calls()[1].details, QStringLiteral("why"));
    QCOMPARE(prompt.calls()[2].text, QStringLiteral("Failed."));
    QCOMPARE(prompt.calls()[2].details, QStringLiteral("server says no"));
}

// The callback gets the actual InputBox, so it can find its line edit and click OK; returning
// dialog.result() passes on the code that click set.
void TestScriptedPrompt::modalDriverWorksTheRealDialog()
{
    ScriptedPrompt prompt;
    prompt.expectModal([](QDialog& dialog) {
        auto* edit = dialog.findChild<QLineEdit*>();
        if (edit == nullptr)
            return int(QDialog::Rejected);
        edit->setText(QStringLiteral("typed"));
        dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        return dialog.result();
    });

    InputBox box(QStringLiteral("Label:"), QStringLiteral("first"));
    QCOMPARE(prompt.runModal(box), int(QDialog::Accepted));
    QCOMPARE(box.text(), QStringLiteral("typed"));
    QCOMPARE(prompt.calls().size(), 1);
    // The recorded text is the window title that InputBox sets for itself, and details is its
    // class name.
    QCOMPARE(prompt.calls()[0].text, QStringLiteral("Tarnwick"));
    QCOMPARE(prompt.calls()[0].details, QStringLiteral("InputBox"));
    QVERIFY(prompt.calls()[0].expected);
}

void TestScriptedPrompt::promptsFromInsideAModal()
{
    // A dialog may question the user while it runs, e.g. when validating OK.
    ScriptedPrompt prompt;
    bool inner = false;
    // This callback runs while runModal is still in progress. The YesNo answer queued after the
    // modal is still there for the inner askYesNo. Calls are recorded in the order they start, so
    // Modal comes before the two inner calls.
    prompt.expectModal([&](QDialog&) {
        prompt.warning(QStringLiteral("Name is empty."));
        inner = prompt.askYesNo(QStringLiteral("Use the default?"));
        return int(QDialog::Accepted);
    });
    prompt.expectYesNo(true);

    QDialog dialog;
    QCOMPARE(prompt.runModal(dialog), int(QDialog::Accepted));
    QVERIFY(inner);
    QCOMPARE(prompt.kinds(), (QList<Kind>{Kind::Modal, Kind::Warning, Kind::YesNo}));
    QVERIFY(prompt.unexpectedCalls().isEmpty());
    QCOMPARE(prompt.pendingAnswers(), 0);
}

QTEST_MAIN(TestScriptedPrompt)
#include "tst_widgets_scripted.moc"
