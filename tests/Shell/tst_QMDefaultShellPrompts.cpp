/*
 * Tests QMDefaultShellPrompts::showSaveChanges, which opens the save-changes dialog over a host
 * and fills it from a request. When that dialog is already open, a second request must neither
 * open another dialog nor change the fields of the open one. When no dialog is open, the dialog
 * takes the request's new-project flag, URL and preview ratio.
 */
#include "Shell/QMDefaultShellPrompts.h"
#include "Shell/QMWorkChangeSaveWindow.h"
#include "TestSupport/TestEnvironment.h"
#include "Controls/DialogTestSupport.h"

#include <QPointer>
#include <QtTest>

class tst_QMDefaultShellPrompts : public QObject
{
    Q_OBJECT

private slots:
    void saveChangesQuestionKeepsItsFirstRequest_data()
    {
        QTest::addColumn<bool>("secondOpens");
        QTest::addColumn<QString>("secondUrl");
        // Each second request differs from the first in at least one field the dialog keeps, so
        // any overwrite would show.
        QTest::newRow("then a quit") << false << QString();
        QTest::newRow("then another project") << true << QStringLiteral("/projects/other.ve");
        QTest::newRow("then a new project") << true << QString();
    }

    void saveChangesQuestionKeepsItsFirstRequest()
    {
        QFETCH(bool, secondOpens);
        QFETCH(QString, secondUrl);
        auto host = DialogTest::shownHost();
        QMDefaultShellPrompts prompts;

        QMShellPrompts::SaveChangesRequest first;
        first.openNewProject = true;
        first.openNewUrl = QStringLiteral("/projects/first.ve");
        prompts.showSaveChanges(host.get(), first);
        QPointer<QMWorkChangeSaveWindow> dialog = QMBaseWindow::openPanelOfClass<QMWorkChangeSaveWindow>(host.get());
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());

        QMShellPrompts::SaveChangesRequest second;
        second.openNewProject = secondOpens;
        second.openNewUrl = secondUrl;
        // The first request sets no ratio and the dialog reports 0 for it, so a 2 here would mean
        // the second request had been taken.
        second.preViewRatio = 2;
        prompts.showSaveChanges(host.get(), second);

        // Still one question, and it still asks what the user is reading.
        QCOMPARE(QMBaseWindow::openPanelOfClass<QMWorkChangeSaveWindow>(host.get()), dialog.data());
        // findChildren counts every dialog of this class under the host, hidden ones included, so
        // a second dialog cannot escape the count.
        QCOMPARE(host->findChildren<QMWorkChangeSaveWindow *>().size(), qsizetype(1));
        QVERIFY(dialog->openNewProject());
        QCOMPARE(dialog->openNewUrl(), first.openNewUrl);
        QCOMPARE(dialog->preViewRatio(), qint64(0));
        dialog->dismissWindow();
    }

    void saveChangesQuestionTakesItsRequest()
    {
        auto host = DialogTest::shownHost();
        QMDefaultShellPrompts prompts;
        QMShellPrompts::SaveChangesRequest request;
        request.openNewProject = true;
        request.preViewRatio = 1;
        prompts.showSaveChanges(host.get(), request);
        QPointer<QMWorkChangeSaveWindow> dialog = QMBaseWindow::openPanelOfClass<QMWorkChangeSaveWindow>(host.get());
        QVERIFY(dialog);
        QVERIFY(dialog->openNewProject());
        // A request with no URL leaves the dialog's URL empty.
        QVERIFY(dialog->openNewUrl().isEmpty());
        QCOMPARE(dialog->preViewRatio(), qint64(1));
        dialog->dismissWindow();
    }
};

OVRIN_TEST_MAIN(tst_QMDefaultShellPrompts)
#include "tst_QMDefaultShellPrompts.moc"
