/*
 * Checks the pure decision rules of QMShellDecisions with data-driven QtTest cases. Each _data
 * method builds a table of inputs and expected results. The matching test fetches one row, calls
 * the decision function once and compares every field it returns. Five rules are covered: the
 * launch plan, what to do with an open request, what to do on a termination request, how to settle
 * after the automatic save, and which ratio code a start-window button tag gives. No window or
 * shell object is created, so only the decision logic itself is under test.
 */
#include "ShellMetaTypes.h"
#include "Shell/QMShellDecisions.h"
#include "TestSupport/TestEnvironment.h"

#include <QtTest>

using D = QMShellDecisions;
using TerminationSource = D::TerminationSource;
using Action = D::TerminationAction;
using Open = D::OpenRequestAction;


// Holds no state. QtTest runs each test slot once per row of its _data table, with the row's
// values read back through QFETCH.
class tst_QMShellDecisions : public QObject
{
    Q_OBJECT

private slots:
    void launchPlan_data();
    void launchPlan();
    void openRequest_data();
    void openRequest();
    void termination_data();
    void termination();
    void settle_data();
    void settle();
    void startButtonRatio_data();
    void startButtonRatio();
};

void tst_QMShellDecisions::launchPlan_data()
{
    // Rows with openWorkType 1 are the document cases: they always open the main window, never set
    // a ratio and skip the silent update check, whatever the frame ratio is.
    QTest::addColumn<int>("openWorkType");
    QTest::addColumn<int>("frameRatio");
    QTest::addColumn<bool>("pointer");
    QTest::addColumn<D::FirstWindow>("window");
    QTest::addColumn<int>("ratioToSet"); // -1: the ratio is left alone
    QTest::addColumn<bool>("silentCheck");
    QTest::addColumn<bool>("mainWindowAsks");

    // With openWorkType 0, the frame ratio alone picks the window. The rows with 0, 3 and 4 open
    // the main window and pass that ratio on unchanged. The rows with -1, 7 and -5 fall back to
    // the start window with no ratio.
    const auto start = D::FirstWindow::StartWindow;
    const auto main = D::FirstWindow::MainWindow;
    QTest::newRow("no default ratio: start window") << 0 << -1 << false << start << -1 << true << false;
    // The recovery pointer does not change which window opens; it only sets
    // mainWindowAsksRecovery, here together with the start window.
    QTest::newRow("no default ratio, recovery pointer") << 0 << -1 << true << start << -1 << true << true;
    QTest::newRow("default 16:9 opens the editor") << 0 << 0 << false << main << 0 << true << false;
    QTest::newRow("default 3:4 is passed on") << 0 << 3 << false << main << 3 << true << false;
    QTest::newRow("default 1:1 with pointer") << 0 << 4 << true << main << 4 << true << true;
    // A stored ratio outside the accepted codes is treated exactly like having none: start window,
    // ratio left alone.
    QTest::newRow("damaged ratio 7 asks") << 0 << 7 << false << start << -1 << true << false;
    QTest::newRow("damaged ratio -5 asks") << 0 << -5 << false << start << -1 << true << false;
    QTest::newRow("document: ratio untouched") << 1 << -1 << false << main << -1 << false << false;
    QTest::newRow("document with default ratio") << 1 << 2 << false << main << -1 << false << false;
    // For a document, a pointer leaves mainWindowAsksRecovery false, because the open request
    // makes its own recovery decision.
    QTest::newRow("document with pointer: the open asks") << 1 << -1 << true << main << -1 << false << false;
}

void tst_QMShellDecisions::launchPlan()
{
    QFETCH(int, openWorkType);
    QFETCH(int, frameRatio);
    QFETCH(bool, pointer);
    QFETCH(D::FirstWindow, window);
    QFETCH(int, ratioToSet);
    QFETCH(bool, silentCheck);
    QFETCH(bool, mainWindowAsks);

    // The braced input is filled in order: work type, frame ratio, pointer.
    const D::LaunchPlan plan = D::launchPlan({openWorkType, frameRatio, pointer});
    QCOMPARE(plan.window, window);
    // value_or(-1) alone would accept an optional that really holds -1. The has_value check below
    // ties the table's -1 strictly to "no value".
    QCOMPARE(plan.ratioToSet.value_or(-1), ratioToSet);
    QCOMPARE(plan.ratioToSet.has_value(), ratioToSet >= 0);
    QCOMPARE(plan.silentUpdateCheck, silentCheck);
    QCOMPARE(plan.mainWindowAsksRecovery, mainWindowAsks);
}

void tst_QMShellDecisions::openRequest_data()
{
    QTest::addColumn<bool>("usable");
    QTest::addColumn<bool>("pointer");
    QTest::addColumn<bool>("questionShown");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<D::OpenRequestAction>("action");

    // The expected priority is: an unusable file always gives ShowOpenFailed; otherwise a question
    // already on screen gives JoinRecoveryQuestion; otherwise a pointer gives AskRecovery;
    // otherwise changes give AskSaveChanges; otherwise the file simply opens.
    QTest::newRow("plain open") << true << false << false << false << Open::OpenFile;
    QTest::newRow("changes ask to save") << true << false << false << true << Open::AskSaveChanges;
    QTest::newRow("pointer asks recovery first") << true << true << false << false << Open::AskRecovery;
    QTest::newRow("pointer beats changes") << true << true << false << true << Open::AskRecovery;
    QTest::newRow("question shown: wait for it") << true << true << true << false << Open::JoinRecoveryQuestion;
    // Once the question is showing, neither the pointer vanishing nor pending changes alter the
    // answer.
    QTest::newRow("question shown, pointer gone meanwhile") << true << false << true << true
                                                           << Open::JoinRecoveryQuestion;
    QTest::newRow("unusable file is reported") << false << false << false << false << Open::ShowOpenFailed;
    QTest::newRow("unusable file raises no question") << false << true << false << true << Open::ShowOpenFailed;
    QTest::newRow("unusable file while asking") << false << true << true << false << Open::ShowOpenFailed;
}

void tst_QMShellDecisions::openRequest()
{
    QFETCH(bool, usable);
    QFETCH(bool, pointer);
    QFETCH(bool, questionShown);
    QFETCH(bool, changed);
    QFETCH(D::OpenRequestAction, action);
    // The braced input order is usable, pointer, questionShown, changed.
    QCOMPARE(D::openRequestAction({usable, pointer, questionShown, changed}), action);
}

void tst_QMShellDecisions::termination_data()
{
    QTest::addColumn<D::TerminationSource>("source");
    QTest::addColumn<bool>("recoveryFile");
    QTest::addColumn<bool>("canQuit");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<bool>("unanswered");
    QTest::addColumn<D::TerminationAction>("action");

    // Expected order: with a recovery file, a user request is refused and a system request goes to
    // AutoSaveThenSettle. Without one, an unanswered pointer with no changes quits keeping
    // recovery. Otherwise, canQuit or changes lead to the auto-save. What remains gives AskToSave
    // for the user and QuitKeepingRecovery for the system.
    const TerminationSource user = TerminationSource::User;
    const TerminationSource system = TerminationSource::System;
    QTest::newRow("user: after an open request's question, refuse") << user << true << true << false << false
                                                                     << Action::Refuse;
    // The recovery file decides alone: canQuit false, changes and an unanswered pointer still give
    // Refuse.
    QTest::newRow("user: refuse beats everything") << user << true << false << true << true << Action::Refuse;
    QTest::newRow("system: never refused") << system << true << true << false << false << Action::AutoSaveThenSettle;
    QTest::newRow("can quit, unchanged") << user << false << true << false << false << Action::AutoSaveThenSettle;
    QTest::newRow("can quit, changed") << user << false << true << true << false << Action::AutoSaveThenSettle;
    QTest::newRow("restored and changed") << user << false << false << true << false << Action::AutoSaveThenSettle;
    QTest::newRow("restored, untouched: ask") << user << false << false << false << false << Action::AskToSave;
    QTest::newRow("system, restored, untouched: keep recovery") << system << false << false << false << false
                                                                << Action::QuitKeepingRecovery;
    QTest::newRow("unanswered pointer, nothing changed: write nothing") << user << false << true << false << true
                                                                        << Action::QuitKeepingRecovery;
    // New work outweighs the unanswered pointer, so the work is saved instead of quitting
    // silently.
    QTest::newRow("unanswered pointer, new work: save it") << user << false << true << true << true
                                                           << Action::AutoSaveThenSettle;
    QTest::newRow("system, unanswered, unchanged") << system << false << true << false << true
                                                   << Action::QuitKeepingRecovery;
}

void tst_QMShellDecisions::termination()
{
    QFETCH(D::TerminationSource, source);
    QFETCH(bool, recoveryFile);
    QFETCH(bool, canQuit);
    QFETCH(bool, changed);
    QFETCH(bool, unanswered);
    QFETCH(D::TerminationAction, action);
    // The braced input order is source, recoveryFile, canQuit, changed, unanswered.
    QCOMPARE(D::terminationAction({source, recoveryFile, canQuit, changed, unanswered}), action);
}

void tst_QMShellDecisions::settle_data()
{
    QTest::addColumn<D::TerminationSource>("source");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<bool>("changedAfter");
    QTest::addColumn<bool>("unanswered");
    QTest::addColumn<bool>("quit");
    QTest::addColumn<bool>("clearPointer");
    QTest::addColumn<bool>("report");

    // Expected rules: after a successful save the app quits and clears the pointer only if nothing
    // changed afterwards and no pointer was left unanswered. After a failed save, a user request
    // keeps the app running and reports the failure, while a system request still quits, keeps the
    // pointer and reports nothing.
    const TerminationSource user = TerminationSource::User;
    const TerminationSource system = TerminationSource::System;
    QTest::newRow("saved, unchanged: pointer cleared") << user << true << false << false << true << true << false;
    QTest::newRow("untitled changes in recovery file: pointer stays") << user << true << true << false << true
                                                                      << false << false;
    QTest::newRow("earlier run's pointer unanswered: stays") << user << true << false << true << true << false
                                                             << false;
    QTest::newRow("user: failed save keeps running and says so") << user << false << true << false << false
                                                                 << false << true;
    QTest::newRow("user: failed save never clears") << user << false << false << false << false << false << true;
    QTest::newRow("system: failed save still ends, pointer kept") << system << false << true << false << true
                                                                  << false << false;
    QTest::newRow("system: saved and unchanged") << system << true << false << false << true << true << false;
}

void tst_QMShellDecisions::settle()
{
    QFETCH(D::TerminationSource, source);
    QFETCH(bool, saved);
    QFETCH(bool, changedAfter);
    QFETCH(bool, unanswered);
    QFETCH(bool, quit);
    QFETCH(bool, clearPointer);
    QFETCH(bool, report);

    // The braced input order is source, saved, changedAfter, unanswered. All three outcome flags
    // are checked for each row.
    const D::SettleOutcome outcome = D::settleAfterAutoSave({source, saved, changedAfter, unanswered});
    QCOMPARE(outcome.quit, quit);
    QCOMPARE(outcome.clearRecoveryPointer, clearPointer);
    QCOMPARE(outcome.reportSaveFailure, report);
}

void tst_QMShellDecisions::startButtonRatio_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<int>("ratio");
    // Codes do not follow tag order: tag 1 gives 0, tag 2 gives 2, tag 3 gives 1. Every other tag,
    // including 0 and negative ones, falls back to 0.
    QTest::newRow("16:9 button") << 1 << 0;
    QTest::newRow("4:3 button sends 2") << 2 << 2;
    QTest::newRow("9:16 button sends 1") << 3 << 1;
    QTest::newRow("untagged") << 0 << 0;
    QTest::newRow("unknown tag") << 7 << 0;
    QTest::newRow("negative tag") << -3 << 0;
}

void tst_QMShellDecisions::startButtonRatio()
{
    QFETCH(int, tag);
    QFETCH(int, ratio);
    QCOMPARE(D::ratioCodeForStartButtonTag(tag), ratio);
}

OVRIN_TEST_MAIN(tst_QMShellDecisions)
#include "tst_QMShellDecisions.moc"
