/*
 * Exercises the delete-file confirmation dialog that showForPath opens over the test host.
 * initTestCase resets stored defaults, selects English and records the object of every
 * NotificationDeleteLibary notification into m_posted, which init clears. Tests check the dialog's
 * size, texts and looks, and that confirming posts the path once before closing the dialog and its
 * mask. They also check that closing from the title bar posts nothing, that long paths are
 * shortened for display only, and that a second request reuses the open dialog with the new path.
 */
#include "Widgets/QMColorView.h"
#include "Widgets/QMWindowTitleBarView.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "Platform/UserDefaults.h"
#include "TestSupport/TestEnvironment.h"
#include "Utils/AppSettings.h"
#include "Controls/DialogTestSupport.h"
#include "Controls/QMDeleteFileWindow.h"

#include <QLabel>

using namespace DialogTest;

class tst_QMDeleteFileWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<QMWindow> m_host;
    // Context object for the observer registration; it lives as long as the test object.
    QObject m_observer;
    QVariantList m_posted;

private slots:
    void initTestCase()
    {
        UserDefaults::standardUserDefaults().resetForTests();
        // All texts below are compared with the English language entries.
        AppSettings::SetAppLanguage(QStringLiteral("en"));
        NotificationCenter::defaultCenter().addObserver(&m_observer, NotificationNames::NotificationDeleteLibary,
                                                        [this](const Notification &n) { m_posted.append(n.object); });
    }

    void init()
    {
        m_host = shownHost();
        QVERIFY(m_host);
        m_posted.clear();
    }

    void cleanup()
    {
        m_host.reset();
    }

    void showsTheWarningAndThePath()
    {
        const QString path = QStringLiteral("/media/holiday/beach day.mp4");
        QMDeleteFileWindow *dialog = QMDeleteFileWindow::showForPath(m_host->contextView(), path);
        QVERIFY(dialog);
        QCOMPARE(dialog->size(), QSize(580, 250));
        QVERIFY(dialog->maskWindow());
        QVERIFY(dialog->minButton()->isHidden());
        QVERIFY(dialog->zoomButton()->isHidden());
        QCOMPARE(dialog->pathString(), path);
        QCOMPARE(dialog->pathLabel()->toolTip(), path);
        // Polled, since the label may take its final text only after layout.
        QTRY_COMPARE(dialog->pathLabel()->text(), path); // short enough to show whole
        QCOMPARE(dialog->titleLabel()->text(), AppSettings::GetAppLang(QStringLiteral("fileWarning")));
        QCOMPARE(dialog->titleLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(dialog->pathLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(dialog->sureBtn()->title(), AppSettings::GetAppLang(QStringLiteral("ok")));
        QVERIFY(isPrimaryLook(dialog->sureBtn()));
        QCOMPARE(dialog->bgView()->color(), QColor(Qt::white));
        QCOMPARE(dialog->bgView()->radius(), 6.0);
        QCOMPARE(dialog->titleBar()->color(), QColor::fromRgbF(0.12f, 0.12f, 0.12f));
        dialog->dismissWindow();
    }

    void okPostsOnceWithThePath()
    {
        const QString path = QStringLiteral("/media/gone.mov");
        QPointer<QMDeleteFileWindow> dialog = QMDeleteFileWindow::showForPath(m_host->contextView(), path);
        // The mask shown behind the dialog is expected to go away with it.
        QPointer<QMMaskWindow> mask = dialog->maskWindow();
        clickCentre(dialog->sureBtn());
        // The notification carries the full path as its object, and it is posted exactly once.
        QCOMPARE(m_posted, QVariantList{path});
        QTRY_VERIFY(!dialog);
        QTRY_VERIFY(!mask);
    }

    void aClosedDialogConfirmsNothingMore()
    {
        QMDeleteFileWindow *dialog = QMDeleteFileWindow::showForPath(m_host->contextView(), QStringLiteral("/a.mov"));
        dialog->clickForSure();
        // The second confirm comes after the dialog has closed and adds no second notification.
        dialog->clickForSure(); // still there until the event loop deletes it, but closed
        QCOMPARE(m_posted, QVariantList{QStringLiteral("/a.mov")});
    }

    void closingFromTheTitleBarPostsNothing()
    {
        QPointer<QMDeleteFileWindow> dialog =
            QMDeleteFileWindow::showForPath(m_host->contextView(), QStringLiteral("/media/gone.mov"));
        clickCentre(dialog->closeButton());
        QTRY_VERIFY(!dialog);
        QVERIFY(m_posted.isEmpty());
    }

    void aLongPathIsShortenedInTheMiddle()
    {
        // Over 300 characters of path, far wider than the 580-point dialog.
        const QString path = QStringLiteral("/home/someone/") + QString(300, QLatin1Char('x')) + QStringLiteral("/end.mp4");
        QMDeleteFileWindow *dialog = QMDeleteFileWindow::showForPath(m_host->contextView(), path);
        QTRY_VERIFY(dialog->pathLabel()->text() != path);
        const QString shown = dialog->pathLabel()->text();
        QVERIFY(shown.startsWith(QStringLiteral("/home/")));
        QVERIFY(shown.endsWith(QStringLiteral("end.mp4")));
        QVERIFY(dialog->pathLabel()->width() <= dialog->width());
        QCOMPARE(dialog->size(), QSize(580, 250));
        // Only the label is shortened; the stored path stays whole.
        QCOMPARE(dialog->pathString(), path);
        dialog->dismissWindow();
    }

    void aSecondRequestReusesTheOpenDialog()
    {
        QMDeleteFileWindow *first = QMDeleteFileWindow::showForPath(m_host->contextView(), QStringLiteral("/a.mp4"));
        QMDeleteFileWindow *second = QMDeleteFileWindow::showForPath(m_host->contextView(), QStringLiteral("/b.mp4"));
        // The second call returns the dialog already open, now holding the second path, so
        // confirming posts only that path.
        QCOMPARE(second, first);
        clickCentre(second->sureBtn());
        QCOMPARE(m_posted, QVariantList{QStringLiteral("/b.mp4")});
    }
};

OVRIN_TEST_MAIN(tst_QMDeleteFileWindow)
#include "tst_QMDeleteFileWindow.moc"
