/*
 * Widget tests of the TfrmLogin dialog, each slot building its own dialog so nothing carries over
 * between them. They check the captions, the label buddies and object names, and that focus starts
 * in the user box. They also check that the password is masked, that Return or keypad Enter moves
 * focus forward without closing the dialog, and that OK and Cancel set the result while keeping
 * the typed text.
 */
#include "TfrmLogin.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class TestLogin : public QObject
{
    Q_OBJECT

private slots:
    void captionsAndEmptyBoxes();
    void passwordIsMasked();
    void enterMovesToTheNextControl_data();
    void enterMovesToTheNextControl();
    void okAndCancel_data();
    void okAndCancel();
};

void TestLogin::captionsAndEmptyBoxes()
{
    TfrmLogin login;
    QCOMPARE(login.windowTitle(), QStringLiteral("Login"));
    // The dialog is a tool window.
    QVERIFY(login.windowFlags().testFlag(Qt::Tool));
    QStringList labels;
    for (const QLabel* label : login.findChildren<QLabel*>())
        labels << label->text();
    for (const QString& text :
         {QStringLiteral("Usuário"), QStringLiteral("Password"), QStringLiteral("Tarnwick"),
          QStringLiteral("Manutenção em banco da dados - Firebird")})
        QVERIFY2(labels.contains(text),
                 qPrintable(text + QStringLiteral(" missing from ") + labels.join(u'|')));
    // The labels are found by object name, and each must have its edit box as buddy, so the
    // label's shortcut moves focus to that box.
    QCOMPARE(login.findChild<QLabel*>(QStringLiteral("LabelUsuario"))->buddy(), login.EditUsuario);
    QCOMPARE(login.findChild<QLabel*>(QStringLiteral("LabelSenha"))->buddy(), login.EditSenha);
    QCOMPARE(login.findChild<QLineEdit*>(QStringLiteral("EditUsuario")), login.EditUsuario);
    QCOMPARE(login.findChild<QLineEdit*>(QStringLiteral("EditSenha")), login.EditSenha);
    QVERIFY(login.userName().isEmpty());
    QVERIFY(login.password().isEmpty());
    QCOMPARE(login.BtnOk->text(), QStringLiteral("OK"));
    QCOMPARE(login.BtnCancel->text(), QStringLiteral("Cancel"));

    // Focus is only meaningful once the dialog is shown, and it must land in the user box.
    login.show();
    QCOMPARE(login.focusWidget(), login.EditUsuario);
}

void TestLogin::passwordIsMasked()
{
    TfrmLogin login;
    login.show();
    QTest::keyClicks(login.EditUsuario, QStringLiteral("SYSDBA"));
    QTest::keyClicks(login.EditSenha, QStringLiteral("s3cr3t"));
    QCOMPARE(login.EditSenha->echoMode(), QLineEdit::Password);
    QCOMPARE(login.EditUsuario->echoMode(), QLineEdit::Normal);
    // One mask character per typed one; none of the password shows.
    const QString shown = login.EditSenha->displayText();
    QCOMPARE(shown.size(), 6);
    QCOMPARE(shown, QString(6, shown.at(0)));
    QVERIFY(!QStringLiteral("s3cr3t").contains(shown.at(0)));
    QCOMPARE(login.EditUsuario->displayText(), QStringLiteral("SYSDBA"));
    QCOMPARE(login.userName(), QStringLiteral("SYSDBA"));
    QCOMPARE(login.password(), QStringLiteral("s3cr3t"));
}

void TestLogin::enterMovesToTheNextControl_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("return") << int(Qt::Key_Return);
    QTest::newRow("keypad enter") << int(Qt::Key_Enter);
}

void TestLogin::enterMovesToTheNextControl()
{
    QFETCH(int, key);
    TfrmLogin login;
    login.show();
    QCOMPARE(login.focusWidget(), login.EditUsuario);
    QTest::keyClicks(login.EditUsuario, QStringLiteral("ADMIN"));
    // The key is stored as int in the data column and cast back to Qt::Key here.
    QTest::keyClick(login.EditUsuario, Qt::Key(key));
    QCOMPARE(login.focusWidget(), login.EditSenha);
    QTest::keyClicks(login.EditSenha, QStringLiteral("pw"));
    QTest::keyClick(login.EditSenha, Qt::Key(key));
    QCOMPARE(login.focusWidget(), login.BtnOk);
    // Enter in a box never closes the prompt.
    QVERIFY(login.isVisible());
    // The result stays Rejected because Enter only moved focus, and the typed values are kept.
    QCOMPARE(login.result(), int(QDialog::Rejected));
    QCOMPARE(login.userName(), QStringLiteral("ADMIN"));
    QCOMPARE(login.password(), QStringLiteral("pw"));
}

void TestLogin::okAndCancel_data()
{
    QTest::addColumn<bool>("ok");
    QTest::newRow("ok") << true;
    QTest::newRow("cancel") << false;
}

void TestLogin::okAndCancel()
{
    QFETCH(bool, ok);
    TfrmLogin login;
    login.show();
    QTest::keyClicks(login.EditUsuario, QStringLiteral("SYSDBA"));
    (ok ? login.BtnOk : login.BtnCancel)->click();
    // Both buttons hide the dialog, and the user name stays readable after it closes.
    QVERIFY(!login.isVisible());
    QCOMPARE(login.result(), int(ok ? QDialog::Accepted : QDialog::Rejected));
    QCOMPARE(login.userName(), QStringLiteral("SYSDBA"));
}

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
