/*
 * Drives four widgets through their real modal loops and paint output: the shared GetText prompt,
 * the QInputDialogCopy prompt, the infotext toast and the QDisplayInformation popup. Dialog tests
 * queue their answer with answerLater before the blocking call. The answer then runs inside that
 * call's event loop and finds the dialog by object name. Toast and popup tests show the widget,
 * wait until it is exposed and read grabbed pixels.
 */
#include "app/QXM_Process.h"
#include "widgets/QDisplayInformation.h"
#include "widgets/QInputDialog.h"
#include "widgets/QInputDialogCopy.h"
#include "widgets/infotext.h"
#include "tests/support/TestProgramDir.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

// Returns the first visible top-level widget with this object name, cast to QDialog; it returns
// null when none matches, which the caller's QVERIFY then reports.
QDialog *visibleDialog(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == name && w->isVisible())
            return qobject_cast<QDialog *>(w);
    }
    return nullptr;
}

// Runs the answer once the modal loop is up; a guard closes any dialog left open, so a wrong
// answer fails the test instead of hanging it.
void answerLater(const QString &dialogName, std::function<void(QDialog *)> answer)
{
    // A zero delay still fires only after the blocking call below has started, since that call's
    // modal loop is what dispatches the timer.
    QTimer::singleShot(0, [dialogName, answer] {
        QDialog *dlg = visibleDialog(dialogName);
        // A failed QVERIFY only leaves this lambda; the dialog then stays up until the guard
        // rejects it.
        QVERIFY(dlg);
        answer(dlg);
    });
    QTimer::singleShot(3000, [dialogName] {
        if (QDialog *dlg = visibleDialog(dialogName))
            dlg->done(QDialog::Rejected);
    });
}

// Reads one grabbed pixel together with its alpha, so see-through areas of a translucent widget
// read as alpha 0.
QColor pixel(QWidget *w, int x, int y)
{
    return w->grab().toImage().pixelColor(x, y);
}

} // namespace

class TstWidgetsInput : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestProgramDir> m_dir;

private Q_SLOTS:
    void init() { m_dir = std::make_unique<TestProgramDir>(); }
    void cleanup() { m_dir.reset(); }

    // Rows run in order against one shared dialog, so each row also checks that text typed in the
    // row before is gone when the dialog shows again.
    void getTextAnswers_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("expected");
        QTest::newRow("confirm") << "macro 1" << "confirm" << "macro 1";
        QTest::newRow("confirm empty") << "" << "confirm" << "";
        QTest::newRow("cancel") << "macro 2" << "cancel" << "";
        QTest::newRow("escape is a cancel") << "macro 3" << "escape" << "";
        QTest::newRow("enter confirms") << "macro 4" << "enter" << "macro 4";
    }
    void getTextAnswers()
    {
        QFETCH(QString, typed);
        QFETCH(QString, action);
        QFETCH(QString, expected);
        QString prompt;
        QString textAtShow = QStringLiteral("unset");
        bool answered = false;
        answerLater(QStringLiteral("QInputDialog"), [&](QDialog *dlg) {
            prompt = dlg->findChild<QLabel *>(QStringLiteral("label"))->text();
            auto *edit = dlg->findChild<QLineEdit *>(QStringLiteral("InputEdit"));
            textAtShow = edit->text();
            QTest::keyClicks(edit, typed);
            if (action == QLatin1String("confirm"))
                QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("But_Confirm")), Qt::LeftButton);
            else if (action == QLatin1String("cancel"))
                QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("But_Concel")), Qt::LeftButton);
            else if (action == QLatin1String("enter"))
                QTest::keyClick(edit, Qt::Key_Return);
            else
                QTest::keyClick(dlg, Qt::Key_Escape);
            // True only if the action itself closed the dialog before this callback returned; a
            // close by the guard leaves it false.
            answered = !dlg->isVisible();
        });
        const QString result = quorix::QInputDialog::GetText(QStringLiteral("Name of the macro"));
        QVERIFY(answered); // at once, not by the guard
        QCOMPARE(result, expected);
        QCOMPARE(quorix::QInputDialog::LastText(), expected);
        QCOMPARE(prompt, QStringLiteral("Name of the macro"));
        // The shared dialog is reused: every showing starts empty whatever was typed before.
        QCOMPARE(textAtShow, QString());
    }

    void getTextSharesOneDialogWithLanguageButtons()
    {
        // Two equal pointers show that the second GetText reused the dialog object of the first.
        QList<QDialog *> seen;
        for (int i = 0; i < 2; ++i) {
            answerLater(QStringLiteral("QInputDialog"), [&](QDialog *dlg) {
                seen.append(dlg);
                QCOMPARE(dlg->findChild<QPushButton *>(QStringLiteral("But_Confirm"))->text(), QStringLiteral("OK"));
                QCOMPARE(dlg->findChild<QPushButton *>(QStringLiteral("But_Concel"))->text(), QStringLiteral("Cancel"));
                QVERIFY(dlg->windowFlags() & Qt::FramelessWindowHint);
                dlg->findChild<QPushButton *>(QStringLiteral("But_Confirm"))->click();
            });
            quorix::QInputDialog::GetText(QStringLiteral("again"));
        }
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen[0], seen[1]);
    }

    void copyDialogRefusesEmptyConfirm()
    {
        bool openAfterEmptyConfirm = false;
        answerLater(QStringLiteral("QInputDialogCopy"), [&](QDialog *dlg) {
            auto *confirm = dlg->findChild<QPushButton *>(QStringLiteral("But_Confirm"));
            QTest::mouseClick(confirm, Qt::LeftButton);
            // The first confirm, made with an empty edit, must leave the dialog open; only the
            // second, after typing, closes it.
            openAfterEmptyConfirm = dlg->isVisible();
            QTest::keyClicks(dlg->findChild<QLineEdit *>(QStringLiteral("InputEdit")), QStringLiteral("Profile A"));
            QTest::mouseClick(confirm, Qt::LeftButton);
        });
        // The checks right after construction read the answer, so the constructor is expected to
        // run the modal loop itself.
        QInputDialogCopy ask(nullptr);
        QVERIFY(openAfterEmptyConfirm);
        QCOMPARE(ask.text(), QStringLiteral("Profile A"));
        QVERIFY(!ask.isVisible());
    }

    void copyDialogCancelAndEscapeGiveNothing_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("cancel") << false;
        QTest::newRow("escape") << true;
    }
    void copyDialogCancelAndEscapeGiveNothing()
    {
        QFETCH(bool, escape);
        answerLater(QStringLiteral("QInputDialogCopy"), [&](QDialog *dlg) {
            QTest::keyClicks(dlg->findChild<QLineEdit *>(QStringLiteral("InputEdit")), QStringLiteral("half typed"));
            if (escape)
                QTest::keyClick(dlg, Qt::Key_Escape);
            else
                QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("But_Concel")), Qt::LeftButton);
        });
        QInputDialogCopy ask(nullptr);
        QCOMPARE(ask.text(), QString());
    }

    void toastFadesInToOpaque()
    {
        infotext toast(nullptr);
        toast.setText(QStringLiteral("Saved"));
        toast.resize(100, 50);
        toast.show();
        QVERIFY(QTest::qWaitForWindowExposed(&toast));
        QCOMPARE(toast.Alpha(), quint16(0));
        QCOMPARE(pixel(&toast, 50, 10).alpha(), 0);

        quint16 highest = 0;
        // A 1 ms probe samples Alpha during the fade; because Alpha is a quint16, checking highest
        // <= 255 shows that no step overshoots opaque.
        QTimer probe;
        connect(&probe, &QTimer::timeout, [&] { highest = qMax(highest, toast.Alpha()); });
        probe.start(1);
        toast.on_showAction();
        QVERIFY(toast.IsFading());
        QTRY_VERIFY_WITH_TIMEOUT(!toast.IsFading(), 2000);
        QCOMPARE(toast.Alpha(), quint16(255));
        QVERIFY(highest <= 255);

        // Bubble over the top 70 %, pointer tip below it at the centre, clear beside the tip.
        QCOMPARE(pixel(&toast, 5, 5), QColor(41, 42, 43));
        // On this 100 x 50 toast the bubble takes rows 0 to 34, so row 38 on centre column 50 lies
        // in the pointer, while x 10 on row 40 lies beside it.
        QCOMPARE(pixel(&toast, 50, 38).alpha(), 255);
        QCOMPARE(pixel(&toast, 10, 40).alpha(), 0);
        QCOMPARE(pixel(&toast, 50, 46).alpha(), 0);
    }

    void toastShownWithoutFade()
    {
        // Never shown, the toast ends the show and hide actions at alpha 255 with no fade running;
        // the 50 ms wait checks that no timer moves it later.
        infotext toast(nullptr);
        toast.resize(80, 40);
        toast.on_showAction();
        toast.on_hideAction();
        QCOMPARE(toast.Alpha(), quint16(255));
        QTest::qWait(50);
        QCOMPARE(toast.Alpha(), quint16(255));
        QVERIFY(!toast.IsFading());
    }

    void valuePopupLines()
    {
        QDisplayInformation popup(nullptr);
        QCOMPARE(popup.size(), QSize(214, 100));
        // Before SetValues the lines hold their built-in labels; afterwards each line is a prefix
        // plus the value, and empty values leave the bare prefix.
        QCOMPARE(popup.ValueLine(), QStringLiteral("目标值："));
        QCOMPARE(popup.KeyNameLine(), QStringLiteral("键名："));
        popup.SetValues(QStringLiteral("1200"), QStringLiteral("F1"));
        QCOMPARE(popup.ValueLine(), QStringLiteral("Value: 1200"));
        QCOMPARE(popup.KeyNameLine(), QStringLiteral("Key: F1"));
        popup.SetValues(QString(), QString());
        QCOMPARE(popup.ValueLine(), QStringLiteral("Value: "));
        QCOMPARE(popup.KeyNameLine(), QStringLiteral("Key: "));
        QVERIFY(popup.windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(popup.font().pixelSize(), 35);
    }

    void valuePopupRoundedPanel()
    {
        QDisplayInformation popup(nullptr);
        popup.resize(130, 70);
        popup.show();
        QVERIFY(QTest::qWaitForWindowExposed(&popup));
        auto *panel = popup.findChild<QWidget *>(QStringLiteral("widget"));
        QVERIFY(panel);
        // The panel's geometry is relative to the popup, so it indexes straight into the grab of
        // the whole popup.
        const QRect r = panel->geometry();
        const QImage img = popup.grab().toImage();
        // Outside the 10-pixel radius the corner stays see-through; the middle is the panel.
        QCOMPARE(img.pixelColor(r.left() + 1, r.top() + 1).alpha(), 0);
        QCOMPARE(img.pixelColor(r.right() - 1, r.bottom() - 1).alpha(), 0);
        QCOMPARE(img.pixelColor(r.center().x(), r.top() + 4), QColor(30, 30, 30));
    }
};

// Runs every private slot with init before it and cleanup after it; the .moc include is needed
// because the Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(TstWidgetsInput)
#include "tst_widgets_input.moc"
