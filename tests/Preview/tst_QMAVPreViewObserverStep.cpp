/*
 * Checks QMAVPreViewObserverStep::compute, a pure function that turns one snapshot of player state
 * (Input) into what a transport shows. Its output covers the slider range, elapsed and total time,
 * the still layer, the play look, the slider positions and whether play ends. Each row builds an
 * Input from playing or paused and changes only the fields it is about. steps compares the result
 * field by field and skips the fields that the step marks as not applying.
 */
#include "Preview/QMAVPreViewObserverStep.h"
#include "TestSupport/TestEnvironment.h"

#include <QtTest>

using Step = QMAVPreViewObserverStep;
using Still = QMAVPreViewObserverStep::StillLayer;

Q_DECLARE_METATYPE(QMAVPreViewObserverStep::Input)
Q_DECLARE_METATYPE(QMAVPreViewObserverStep::StillLayer)

namespace {

// visualEnd equals the item's length, so the pictures last as long as the sound. rate, isPlaying
// and playerIsPlaying all agree.
Step::Input playing(double t, double total)
{
    Step::Input in;
    in.t = t;
    in.itemDuration = total;
    in.visualEnd = total;
    in.rate = 1.0;
    in.isPlaying = true;
    in.playerIsPlaying = true;
    return in;
}

// Same as playing, but with all three play signals off; any disagreement a row needs is set on
// top.
Step::Input paused(double t, double total)
{
    Step::Input in = playing(t, total);
    in.rate = 0.0;
    in.isPlaying = false;
    in.playerIsPlaying = false;
    return in;
}

} // namespace

class tst_QMAVPreViewObserverStep : public QObject
{
    Q_OBJECT

private slots:
    void steps_data();
    void steps();
};

void tst_QMAVPreViewObserverStep::steps_data()
{
    QTest::addColumn<Step::Input>("input");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<bool>("setsTimes");
    QTest::addColumn<double>("elapsed");
    QTest::addColumn<double>("length");
    QTest::addColumn<Still>("still");
    QTest::addColumn<bool>("isPlaying");
    QTest::addColumn<bool>("looksChange");
    QTest::addColumn<bool>("movesSliders");
    QTest::addColumn<double>("progress");
    QTest::addColumn<int>("miniProgress");
    QTest::addColumn<bool>("endsPlay");

    // progress is t over itemDuration as a percentage: 2.5 / 10 gives 25. miniProgress is its
    // integer part, so 72.5 gives 72 in the next row.
    QTest::newRow("playing in the middle") << playing(2.5, 10.0) << 0.0 << 100.0 << true << 2.5 << 10.0
                                           << Still::Unchanged << true << false << true << 25.0 << 25 << false;
    QTest::newRow("paused, time shown") << paused(7.25, 10.0) << 0.0 << 100.0 << true << 7.25 << 10.0
                                        << Still::Unchanged << false << false << true << 72.5 << 72 << false;
    // In this row and the next, rate disagrees with isPlaying. The expected isPlaying follows the
    // rate (true, then false), and a look change is asked for.
    Step::Input started = paused(1.0, 10.0);
    started.rate = 1.0; // started by someone else (the timeline)
    QTest::newRow("rate up while idle: pause look") << started << 0.0 << 100.0 << true << 1.0 << 10.0
                                                    << Still::Unchanged << true << true << true << 10.0 << 10
                                                    << false;
    Step::Input stopped = playing(4.0, 10.0);
    stopped.rate = 0.0;
    stopped.playerIsPlaying = false;
    QTest::newRow("rate 0 while playing: play look") << stopped << 0.0 << 100.0 << true << 4.0 << 10.0
                                                     << Still::Unchanged << false << true << true << 40.0 << 40
                                                     << false;
    Step::Input end = playing(10.0, 10.0);
    end.rate = 0.0; // the player's end call: stopped, still answering playing
    QTest::newRow("end of play: back to the start, paused")
        << end << 0.0 << 100.0 << true << 10.0 << 10.0 << Still::Unchanged << false << true << true << 100.0 << 100
        << true;
    Step::Input dragged = playing(3.0, 10.0);
    dragged.isDragged = true;
    // While a knob is dragged, the sliders are not moved, so progress goes unchecked. At the end,
    // the drag also stops play from being ended.
    QTest::newRow("knob dragged: sliders stay") << dragged << 0.0 << 100.0 << true << 3.0 << 10.0
                                                << Still::Unchanged << true << false << false << 0.0 << 0 << false;
    Step::Input draggedAtEnd = end;
    draggedAtEnd.isDragged = true;
    QTest::newRow("dragged at the end: play is not ended")
        << draggedAtEnd << 0.0 << 100.0 << true << 10.0 << 10.0 << Still::Unchanged << false << true << false << 0.0
        << 0 << false;
    // With itemDuration 0, no times are set. The next row also sets playerIsPlaying and expects
    // play to end, with a finite progress of 0.
    QTest::newRow("no item: labels kept, position 0")
        << paused(0.0, 0.0) << 0.0 << 100.0 << false << 0.0 << 0.0 << Still::Unchanged << false << false << true
        << 0.0 << 0 << false;
    Step::Input empty = paused(3.0, 0.0);
    empty.playerIsPlaying = true;
    QTest::newRow("length 0 never divides by zero")
        << empty << 0.0 << 100.0 << false << 0.0 << 0.0 << Still::Unchanged << false << true << true << 0.0 << 0
        << true;

    Step::Input edit = paused(12.0, 14.0);
    edit.hasEditItem = true;
    edit.editStart = 10.0;
    edit.editEnd = 14.0;
    edit.editLength = 4.0;
    edit.visualEnd = 8.0; // no black layer in the edit mode
    // In edit mode the slider minimum is editStart as a percentage of the item: 10 × 100 / 14 ≈
    // 71.43. elapsed is t − editStart = 2 and length is editLength, 4. progress stays on the whole
    // item: 12 / 14 ≈ 85.71, so miniProgress is 85.
    QTest::newRow("edit mode of a clip from 10 s to 14 s")
        << edit << 10.0 * 100.0 / 14.0 << 100.0 << true << 2.0 << 4.0 << Still::Unchanged << false << false << true
        << 12.0 / 14.0 * 100.0 << 85 << false;

    Step::Input soundLonger = playing(12.0, 15.0);
    soundLonger.visualEnd = 10.0;
    // With t at 12, past visualEnd 10 and with sound running to 15, the still layer is shown
    // empty; at t 9 it is Hidden. progress uses the full 15 seconds: 12 / 15 gives 80.
    QTest::newRow("sound beyond the pictures: black past their end")
        << soundLonger << 0.0 << 100.0 << true << 12.0 << 15.0 << Still::ShownEmpty << true << false << true << 80.0
        << 80 << false;
    Step::Input beforeEnd = soundLonger;
    beforeEnd.t = 9.0;
    QTest::newRow("sound beyond the pictures: picture before their end")
        << beforeEnd << 0.0 << 100.0 << true << 9.0 << 15.0 << Still::Hidden << true << false << true << 60.0 << 60
        << false;
}

void tst_QMAVPreViewObserverStep::steps()
{
    QFETCH(Step::Input, input);
    QFETCH(double, minimum);
    QFETCH(double, maximum);
    QFETCH(bool, setsTimes);
    QFETCH(double, elapsed);
    QFETCH(double, length);
    QFETCH(Still, still);
    QFETCH(bool, isPlaying);
    QFETCH(bool, looksChange);
    QFETCH(bool, movesSliders);
    QFETCH(double, progress);
    QFETCH(int, miniProgress);
    QFETCH(bool, endsPlay);

    const Step step = Step::compute(input);
    QCOMPARE(step.sliderMinimum, minimum);
    QCOMPARE(step.sliderMaximum, maximum);
    QCOMPARE(step.setsTimes, setsTimes);
    // elapsed and length are compared only when setsTimes is true. showsPauseLook is compared only
    // when looksChange is true, where it must equal the expected play state. progress is compared
    // only when movesSliders is true.
    if (setsTimes) {
        QCOMPARE(step.elapsed, elapsed);
        QCOMPARE(step.length, length);
    }
    QCOMPARE(step.still, still);
    QCOMPARE(step.isPlaying, isPlaying);
    QCOMPARE(step.looksChange, looksChange);
    if (looksChange)
        QCOMPARE(step.showsPauseLook, isPlaying);
    QCOMPARE(step.movesSliders, movesSliders);
    if (movesSliders) {
        QVERIFY(std::isfinite(step.progress));
        // progress is a float in the step, so the expected double is narrowed before the
        // comparison.
        QCOMPARE(step.progress, float(progress));
        QCOMPARE(step.miniProgress, miniProgress);
    }
    QCOMPARE(step.endsPlay, endsPlay);
}

OVRIN_TEST_MAIN(tst_QMAVPreViewObserverStep)
#include "tst_QMAVPreViewObserverStep.moc"
