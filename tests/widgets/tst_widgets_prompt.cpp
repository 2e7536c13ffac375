/*
 * Exercises QtPrompt and the InputBox and TwoListChooser widgets against real Qt dialogs. Each
 * data-driven test installs a ModalDriver whose callback receives the dialog the prompt opens. The
 * callback copies what the dialog shows into locals, then ends it by button, key, accept or reject
 * so that the prompt call can return. All checks run only after that return. One QtPrompt and one
 * top-level window are shared by the tests, and initTestCase must run first to make that window
 * the prompt's parent, which several tests then expect as each dialog's parent widget.
 */
#include "InputBox.h"
#include "ModalDriver.h"
#include "QtPrompt.h"
#include "TwoListChooser.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// What a driver saw of a message box before ending it; checked after exec returns,
// because a failed check inside the driver would leave the box open.
struct SeenBox
{
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QString detailedText;
    // Set when any child button's text begins with the details toggle label, which QMessageBox
    // adds only when detailed text is set; messages() compares it with whether details were
    // passed.
    bool hasDetailsButton = false;
    QWidget* parent = nullptr;
};

// Copies every checked property while the box is still open, so the driver can end the box
// straight after and the comparisons can run once the prompt call has returned.
SeenBox seeBox(const QMessageBox& box)
{
    SeenBox seen;
    seen.title = box.windowTitle();
    seen.text = box.text();
    seen.icon = box.icon();
    seen.buttons = box.standardButtons();
    seen.detailedText = box.detailedText();
    // The details toggle is not a standard button, so it is found by scanning all button children
    // by text; the prefix match ignores whatever trails the label.
    for (const QAbstractButton* button : box.findChildren<QAbstractButton*>()) {
        if (button->text().startsWith(QStringLiteral("Show Details")))
            seen.hasDetailsButton = true;
    }
    seen.parent = box.parentWidget();
    return seen;
}

// Ends a box with a standard button, or with Escape when button is NoButton.
void endBox(QMessageBox& box, QMessageBox::StandardButton button)
{
    // NoButton stands for Escape, which lets the questions table check that Escape maps to No when
    // there is no Cancel button and to Cancel when there is one.
    if (button == QMessageBox::NoButton)
        QTest::keyClick(&box, Qt::Key_Escape);
    else if (QAbstractButton* target = box.button(button))
        target->click();
    else
        box.reject(); // the asked-for button is missing; the title/buttons checks report it
}

// How the inputTextAnswers driver closes the input box: by clicking a button-box button, or by
// pressing a key in the line edit.
enum class Finish { OkButton, CancelButton, EnterKey, EscapeKey };

} // namespace

class TestPrompt : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void inputBoxLimitsLength_data();
    void inputBoxLimitsLength();
    void inputTextAnswers_data();
    void inputTextAnswers();
    void questions_data();
    void questions();
    void messages_data();
    void messages();
    void fileDialogs_data();
    void fileDialogs();
    void chooseItems_data();
    void chooseItems();
    void parentMayGoBeforePrompt();

private:
    // Being a member, it lives as long as the test object, so it outlives every dialog FPrompt
    // opens over it.
    QWidget FWindow;
    // Used by every test except parentMayGoBeforePrompt, which builds its own prompt so that
    // deleting that prompt's parent cannot affect the others.
    QtPrompt FPrompt;
};

void TestPrompt::initTestCase()
{
    // Set late on purpose, as the program does once its main window exists.
    FPrompt.setParentWidget(&FWindow);
    FWindow.show();
}

void TestPrompt::inputBoxLimitsLength_data()
{
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");

    // A string exactly InputBox::MaxLength long; the hard-coded 255 and 250-plus-five rows below
    // assume this is 255, which inputBoxLimitsLength also asserts through maxLength.
    const QString limit(InputBox::MaxLength, u'x');
    // clang-format off
    QTest::newRow("short initial kept") << "abc" << "" << "abc";
    QTest::newRow("initial at the limit kept") << limit << "" << limit;
    QTest::newRow("over-long initial cut") << QString(300, u'y') << "" << QString(255, u'y');
    // 250 'a's plus nine typed characters: only b to f fit before the line edit reaches 255, and
    // the keys for g to j are dropped.
    QTest::newRow("typing stops at the limit")
        << QString(250, u'a') << "bcdefghij" << QString(250, u'a') + QStringLiteral("bcdef");
    QTest::newRow("typing into a full field is ignored") << limit << "z" << limit;
    QTest::newRow("typing into an empty field") << "" << "hello" << "hello";
    // clang-format on
}

// Builds the box directly, without QtPrompt, to check the line edit's length cap on both the
// initial text and typed input.
void TestPrompt::inputBoxLimitsLength()
{
    QFETCH(QString, initial);
    QFETCH(QString, typed);
    QFETCH(QString, expected);

    InputBox box(QStringLiteral("Name:"), initial);
    box.show();
    QCOMPARE(box.windowTitle(), QStringLiteral("Tarnwick"));
    QCOMPARE(box.label()->text(), QStringLiteral("Name:"));
    QCOMPARE(box.lineEdit()->maxLength(), 255);
    // Without moving to the end, the first typed key would replace the selected initial text, and
    // no row's expected string would match.
    QTest::keyClick(box.lineEdit(), Qt::Key_End); // the initial text starts selected
    QTest::keyClicks(box.lineEdit(), typed);
    QCOMPARE(box.text(), expected);
}

void TestPrompt::inputTextAnswers_data()
{
    QTest::addColumn<Finish>("finish");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<QString>("expected");

    QTest::newRow("OK returns the text") << Finish::OkButton << "ORDERS" << true << "ORDERS";
    QTest::newRow("Enter returns the text") << Finish::EnterKey << "ITEMS" << true << "ITEMS";
    QTest::newRow("OK with an empty field returns empty text") << Finish::OkButton << "" << true << "";
    // 260 characters are typed, but the line edit keeps only 255, so the text is already cut
    // before OK is clicked.
    QTest::newRow("OK returns at most 255 characters")
        << Finish::OkButton << QString(260, u'q') << true << QString(255, u'q');
    QTest::newRow("Cancel gives nothing") << Finish::CancelButton << "ORDERS" << false << "";
    QTest::newRow("Escape gives nothing") << Finish::EscapeKey << "ORDERS" << false << "";
}

// The driver records title, initial text and parent, replaces the text with the row's input and
// ends the box the row's way; an answer is expected only after OK or Enter.
void TestPrompt::inputTextAnswers()
{
    QFETCH(Finish, finish);
    QFETCH(QString, typed);
    QFETCH(bool, answered);
    QFETCH(QString, expected);

    QString title, initialSeen;
    QWidget* parent = nullptr;
    ModalDriver driver([&](QWidget& modal) {
        auto* box = qobject_cast<InputBox*>(&modal);
        // Any other modal is rejected so that the prompt call still returns, and the firedOn check
        // then reports what appeared instead. The cast to void lets this early return fit the
        // lambda's void return type.
        if (box == nullptr)
            return static_cast<void>(static_cast<QDialog&>(modal).reject());
        title = box->windowTitle();
        initialSeen = box->text();
        parent = box->parentWidget();
        // Clearing first makes the typed text the whole answer, instead of being added to the
        // initial OLD.
        box->lineEdit()->clear();
        QTest::keyClicks(box->lineEdit(), typed);
        auto* buttons = box->findChild<QDialogButtonBox*>();
        switch (finish) {
        case Finish::OkButton:
            buttons->button(QDialogButtonBox::Ok)->click();
            break;
        case Finish::CancelButton:
            buttons->button(QDialogButtonBox::Cancel)->click();
            break;
        case Finish::EnterKey:
            QTest::keyClick(box->lineEdit(), Qt::Key_Return);
            break;
        case Finish::EscapeKey:
            QTest::keyClick(box->lineEdit(), Qt::Key_Escape);
            break;
        }
    });

    // Cancel and Escape give an empty optional, which is distinct from OK on an empty field: that
    // yields a present but empty string.
    const std::optional<QString> result =
        FPrompt.inputText(QStringLiteral("Table name:"), QStringLiteral("OLD"));

    QVERIFY2(driver.fired(), "no input box was shown");
    QCOMPARE(driver.firedOn(), QStringLiteral("InputBox"));
    QCOMPARE(title, QStringLiteral("Tarnwick"));
    QCOMPARE(initialSeen, QStringLiteral("OLD"));
    QCOMPARE(parent, &FWindow);
    QCOMPARE(result.has_value(), answered);
    if (answered)
        QCOMPARE(*result, expected);
}

void TestPrompt::questions_data()
{
    QTest::addColumn<bool>("withCancel");
    QTest::addColumn<QMessageBox::StandardButton>("click"); // NoButton: press Escape
    QTest::addColumn<Prompt::Answer>("expected");

    QTest::newRow("yes/no: Yes") << false << QMessageBox::Yes << Prompt::Answer::Yes;
    QTest::newRow("yes/no: No") << false << QMessageBox::No << Prompt::Answer::No;
    QTest::newRow("yes/no: Escape means No") << false << QMessageBox::NoButton << Prompt::Answer::No;
    QTest::newRow("yes/no/cancel: Yes") << true << QMessageBox::Yes << Prompt::Answer::Yes;
    QTest::newRow("yes/no/cancel: No") << true << QMessageBox::No << Prompt::Answer::No;
    QTest::newRow("yes/no/cancel: Cancel") << true << QMessageBox::Cancel << Prompt::Answer::Cancel;
    QTest::newRow("yes/no/cancel: Escape means Cancel")
        << true << QMessageBox::NoButton << Prompt::Answer::Cancel;
}

void TestPrompt::questions()
{
    QFETCH(bool, withCancel);
    QFETCH(QMessageBox::StandardButton, click);
    QFETCH(Prompt::Answer, expected);

    SeenBox seen;
    ModalDriver driver([&](QWidget& modal) {
        auto& box = static_cast<QMessageBox&>(modal);
        seen = seeBox(box);
        endBox(box, click);
    });

    const QString question = QStringLiteral("Commit the transaction?");
    if (withCancel) {
        QCOMPARE(FPrompt.askYesNoCancel(question), expected);
    } else {
        // askYesNo returns a bool, so the row's expected Answer is reduced to whether it is Yes.
        QCOMPARE(FPrompt.askYesNo(question), expected == Prompt::Answer::Yes);
    }

    QVERIFY2(driver.fired(), "no message box was shown");
    QCOMPARE(driver.firedOn(), QStringLiteral("QMessageBox"));
    QCOMPARE(seen.title, QStringLiteral("Tarnwick"));
    QCOMPARE(seen.text, question);
    QCOMPARE(seen.icon, QMessageBox::Question);
    // The button set is what tells the two question kinds apart: only askYesNoCancel offers
    // Cancel.
    const QMessageBox::StandardButtons buttons =
        withCancel ? QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel
                   : QMessageBox::Yes | QMessageBox::No;
    QCOMPARE(seen.buttons, buttons);
    QVERIFY(!seen.hasDetailsButton);
    QCOMPARE(seen.parent, &FWindow);
}

void TestPrompt::messages_data()
{
    QTest::addColumn<QMessageBox::Icon>("icon");
    QTest::addColumn<QString>("details");

    QTest::newRow("information") << QMessageBox::Information << "";
    QTest::newRow("warning") << QMessageBox::Warning << "";
    QTest::newRow("warning with details") << QMessageBox::Warning << "lock conflict on no wait transaction";
    QTest::newRow("error") << QMessageBox::Critical << "";
    QTest::newRow("error with the server's message")
        << QMessageBox::Critical << "Dynamic SQL Error\nSQL error code = -204\nTable unknown\nFOO";
}

// Information takes no details, so its rows carry empty text. Warning and error pass theirs
// through, and the details button must appear exactly when that text is non-empty.
void TestPrompt::messages()
{
    QFETCH(QMessageBox::Icon, icon);
    QFETCH(QString, details);

    SeenBox seen;
    ModalDriver driver([&](QWidget& modal) {
        auto& box = static_cast<QMessageBox&>(modal);
        seen = seeBox(box);
        endBox(box, QMessageBox::Ok);
    });

    const QString text = QStringLiteral("Could not open the table.");
    if (icon == QMessageBox::Information)
        FPrompt.information(text);
    else if (icon == QMessageBox::Warning)
        FPrompt.warning(text, details);
    else
        FPrompt.error(text, details);

    QVERIFY2(driver.fired(), "no message box was shown");
    QCOMPARE(seen.title, QStringLiteral("Tarnwick"));
    QCOMPARE(seen.text, text);
    QCOMPARE(seen.icon, icon);
    QCOMPARE(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(seen.detailedText, details);
    QCOMPARE(seen.hasDetailsButton, !details.isEmpty());
}

void TestPrompt::fileDialogs_data()
{
    QTest::addColumn<bool>("save");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("fileName");

    QTest::newRow("open an existing file") << false << true << "script.sql";
    QTest::newRow("open cancelled") << false << false << "script.sql";
    QTest::newRow("save under a new name") << true << true << "export.csv";
    QTest::newRow("save cancelled") << true << false << "export.csv";
}

// The driver selects the full path and then accepts or rejects, and the returned name must be that
// path on accept or empty on cancel. Title and accept mode show which of the two prompt calls
// opened the dialog.
void TestPrompt::fileDialogs()
{
    QFETCH(bool, save);
    QFETCH(bool, accept);
    QFETCH(QString, fileName);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(fileName);
    // Opening for writing creates the file an Open dialog needs to exist; the QFile closes when it
    // leaves scope at the closing brace. For save, the name is left absent, as a new name would
    // be.
    if (!save) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    QString title;
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    ModalDriver driver([&](QWidget& modal) {
        auto* dialog = qobject_cast<QFileDialog*>(&modal);
        if (dialog == nullptr)
            return static_cast<void>(static_cast<QDialog&>(modal).reject());
        title = dialog->windowTitle();
        mode = dialog->acceptMode();
        dialog->selectFile(path);
        // Through QDialog: QFileDialog::accept is protected, and still the one that runs.
        QDialog* asDialog = dialog;
        if (accept)
            asDialog->accept();
        else
            asDialog->reject();
    });

    const QString filter = QStringLiteral("SQL scripts (*.sql);;All files (*)");
    // The filter is passed but never checked; only the title, the accept mode and the returned
    // path are compared.
    const QString chosen = save ? FPrompt.saveFileName(QStringLiteral("Save as"), dir.path(), filter)
                                : FPrompt.openFileName(QStringLiteral("Open"), dir.path(), filter);

    QVERIFY2(driver.fired(), "no file dialog was shown");
    QCOMPARE(driver.firedOn(), QStringLiteral("QFileDialog"));
    QCOMPARE(title, save ? QStringLiteral("Save as") : QStringLiteral("Open"));
    QCOMPARE(mode, save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    QCOMPARE(chosen, accept ? path : QString());
}

void TestPrompt::chooseItems_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<std::optional<QStringList>>("expected");

    // NAME starts chosen; the driver adds ID, the first available item.
    QTest::newRow("OK returns the chosen list in picked order")
        << true << std::optional<QStringList>(QStringList{"NAME", "ID"});
    QTest::newRow("Cancel gives nothing") << false << std::optional<QStringList>();
}

void TestPrompt::chooseItems()
{
    QFETCH(bool, accept);
    QFETCH(std::optional<QStringList>, expected);

    QString title;
    ModalDriver driver([&](QWidget& modal) {
        auto* chooser = qobject_cast<TwoListChooser*>(&modal);
        if (chooser == nullptr)
            return static_cast<void>(static_cast<QDialog&>(modal).reject());
        title = chooser->windowTitle();
        // Per the data row's note, the available list's first item is ID, because NAME already
        // starts chosen. Adding it after NAME gives the NAME, ID order the row expects.
        chooser->availableList()->item(0)->setSelected(true);
        chooser->addButton()->click();
        if (accept)
            chooser->accept();
        else
            chooser->reject();
    });

    const auto result = FPrompt.chooseItems(QStringLiteral("Columns"), {"ID", "NAME", "PRICE"}, {"NAME"});

    QVERIFY2(driver.fired(), "no chooser was shown");
    QCOMPARE(driver.firedOn(), QStringLiteral("TwoListChooser"));
    QCOMPARE(title, QStringLiteral("Columns"));
    // Comparing the optionals checks presence as well as contents, so Cancel must give an empty
    // optional rather than an empty list.
    QCOMPARE(result, expected);
}

// The prompt's parent must drop to null when that widget is deleted. A later message must still
// open, with no parent, instead of using the deleted widget.
void TestPrompt::parentMayGoBeforePrompt()
{
    QtPrompt prompt;
    QCOMPARE(prompt.parentWidget(), nullptr);
    auto* window = new QWidget;
    prompt.setParentWidget(window);
    QCOMPARE(prompt.parentWidget(), window);
    delete window;
    QCOMPARE(prompt.parentWidget(), nullptr);

    // Starts non-null so that the final check proves the driver really stored a null parent.
    QWidget* parent = &FWindow;
    ModalDriver driver([&](QWidget& modal) {
        parent = modal.parentWidget();
        endBox(static_cast<QMessageBox&>(modal), QMessageBox::Ok);
    });
    prompt.information(QStringLiteral("still works"));
    QVERIFY(driver.fired());
    QCOMPARE(parent, nullptr);
}

QTEST_MAIN(TestPrompt)
#include "tst_widgets_prompt.moc"
