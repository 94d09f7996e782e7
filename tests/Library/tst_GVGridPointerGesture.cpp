// The library grid's left-button gesture as a table: a script of pointer
// events, what each move and release does, and where the gesture ends.

#include "Library/GVGridPointerGesture.h"
#include "TestSupport/TestEnvironment.h"

#include <QTest>

using G = GVGridPointerGesture;

// Lets a QTest data column carry the gesture's state and QFETCH read it back.
Q_DECLARE_METATYPE(GVGridPointerGesture::State)

namespace {

// The rows fit a Manhattan distance from the press compared with this value: a move to 6,4 sums to
// 10 and starts the drag-out, while 5,4 sums to 9 and does not.
constexpr int kDragDistance = 10;

// Missing coordinates read as 0, so verbs written without a point, such as release, parse to the
// origin, which their branches never use.
QPointF pointOf(const QString &text)
{
    const QStringList xy = text.split(QLatin1Char(','));
    return QPointF(xy.value(0).toDouble(), xy.value(1).toDouble());
}

// Runs @p script ("tile 0,0; move 12,0; release") and answers what the moves
// and releases did, in order: "-" nothing, "drag" a drag-out starts, "band"
// the band is drawn, "end" a release that ends a band, "up" one that does not.
QString run(G &gesture, const QString &script)
{
    QStringList done;
    // Empty pieces from a trailing semicolon are skipped; each piece is one verb and at most one
    // x,y word.
    for (const QString &command : script.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList words = command.trimmed().split(QLatin1Char(' '));
        const QString verb = words.value(0);
        const QPointF point = pointOf(words.value(1));
        if (verb == QLatin1String("tile")) {
            gesture.press(G::Press::OnTile, point);
        } else if (verb == QLatin1String("grid")) {
            gesture.press(G::Press::OnGrid, point);
        } else if (verb == QLatin1String("unselectable")) {
            gesture.press(G::Press::AsBefore, point);
        } else if (verb == QLatin1String("move") || verb == QLatin1String("moveNoBand")) {
            // Only move lets the grid draw a band, moveNoBand does not; both pass the same drag
            // distance.
            switch (gesture.move(point, verb == QLatin1String("move"), kDragDistance)) {
            case G::Move::Nothing: done << QStringLiteral("-"); break;
            case G::Move::StartDragOut: done << QStringLiteral("drag"); break;
            case G::Move::DrawBand: done << QStringLiteral("band"); break;
            }
        } else if (verb == QLatin1String("dragEnded")) {
            // Presses, drag-out ends, program selections and Esc add no word to the result, so the
            // answer lists only moves and releases.
            gesture.dragOutEnded();
        } else if (verb == QLatin1String("release")) {
            done << (gesture.release() ? QStringLiteral("end") : QStringLiteral("up"));
        } else if (verb == QLatin1String("program")) {
            gesture.selectedByProgram();
        } else if (verb == QLatin1String("esc")) {
            gesture.escapePressed();
        } else {
            // An unknown verb aborts the run, so a mistyped table row cannot pass unnoticed.
            qFatal("unknown step %s", qPrintable(verb));
        }
    }
    return done.join(QLatin1Char(' '));
}

} // namespace

class tst_GVGridPointerGesture : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives a script, the words run returns for it, the state afterwards and whether Esc
    // is still noted.
    void transitions_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("done");
        QTest::addColumn<G::State>("state");
        QTest::addColumn<bool>("escaped");

        QTest::newRow("nothing pressed: moves do nothing") << "move 50,0; release" << "- up" << G::State::Idle << false;
        QTest::newRow("on a tile, within the drag distance")
            << "tile 0,0; move 5,4" << "-" << G::State::PressedOnTile << false;
        QTest::newRow("on a tile, at the drag distance: the drag-out starts once")
            << "tile 0,0; move 6,4; move 30,0" << "drag -" << G::State::DraggingOut << false;
        // 9,0 and -9,0 each sum to 9 from the press, while 1,-9 sums to 10; measured from the last
        // move, the second step would already have started the drag-out.
        QTest::newRow("on a tile, distance from the press, not from the last move")
            << "tile 0,0; move 9,0; move -9,0; move 1,-9" << "- - drag" << G::State::DraggingOut << false;
        QTest::newRow("on a tile, a grid without a band still drags out")
            << "tile 0,0; moveNoBand 20,0" << "drag" << G::State::DraggingOut << false;
        QTest::newRow("the drag-out returned: the gesture is over")
            << "tile 0,0; move 20,0; dragEnded; move 40,0" << "drag -" << G::State::Idle << false;
        QTest::newRow("on a tile, released: no band ends")
            << "tile 0,0; move 3,0; release" << "- up" << G::State::Idle << false;
        QTest::newRow("on the grid: every move draws the band, from the first move on")
            << "grid 0,0; move 1,0; move 2,0" << "band band" << G::State::Banding << false;
        QTest::newRow("on the grid without a band: nothing")
            << "grid 0,0; moveNoBand 30,0; release" << "- up" << G::State::Idle << false;
        QTest::newRow("the band's release ends it")
            << "grid 0,0; move 30,30; release; move 40,40" << "band end -" << G::State::Idle << false;
        // A press where selection is not allowed repeats the kind of the previous press, tile or
        // grid.
        QTest::newRow("a press without selection keeps the kind before: a tile")
            << "tile 0,0; release; unselectable 0,0; move 20,0" << "up drag" << G::State::DraggingOut << false;
        QTest::newRow("a press without selection keeps the kind before: the grid")
            << "grid 0,0; release; unselectable 0,0; move 20,0" << "up band" << G::State::Banding << false;
        QTest::newRow("a press without selection first of all counts as on the grid")
            << "unselectable 0,0; move 20,0" << "band" << G::State::Banding << false;
        QTest::newRow("the program selects during a press on a tile: the moves draw the band")
            << "tile 0,0; program; move 20,0" << "band" << G::State::Banding << false;
        // A selection by the program makes the next such press count as on the grid.
        QTest::newRow("the program selects while idle: the next press without selection is on the grid")
            << "tile 0,0; release; program; unselectable 0,0; move 20,0" << "up band" << G::State::Banding << false;
        QTest::newRow("the program selects during a band: it goes on")
            << "grid 0,0; move 5,0; program; move 9,0; release" << "band band end" << G::State::Idle << false;
        // Esc only sets a flag here: the band keeps drawing, and the release clears the flag, as
        // the next row checks.
        QTest::newRow("Esc does not stop a band; it is noted until the release")
            << "grid 0,0; move 5,0; esc; move 9,0" << "band band" << G::State::Banding << true;
        QTest::newRow("the release forgets Esc") << "grid 0,0; esc; release" << "up" << G::State::Idle << false;
        // A new press replaces a drag-out that never reported its end.
        QTest::newRow("a new press starts over from a held drag-out")
            << "tile 0,0; move 20,0; grid 50,50; move 51,50" << "drag band" << G::State::Banding << false;
    }

    void transitions()
    {
        QFETCH(QString, script);
        QFETCH(QString, done);
        QFETCH(G::State, state);
        QFETCH(bool, escaped);
        // A fresh gesture for every row, so no state carries over between scripts.
        G gesture;
        QCOMPARE(run(gesture, script), done);
        QCOMPARE(gesture.state(), state);
        // banding() must agree with the state in every row.
        QCOMPARE(gesture.banding(), state == G::State::Banding);
        QCOMPARE(gesture.escaped(), escaped);
    }

    // The press and the band's start are the two points the grid draws from.
    void keepsThePressAndTheBandsFirstMove()
    {
        G gesture;
        // The band's anchor is its first move, 7,8, not the press at 3,4, and later moves leave it
        // unchanged.
        run(gesture, QStringLiteral("grid 3,4; move 7,8; move 20,30"));
        QCOMPARE(gesture.pressPoint(), QPointF(3, 4));
        QCOMPARE(gesture.bandAnchor(), QPointF(7, 8));
        // After a release and a new press on the grid, the anchor becomes that press's first move.
        run(gesture, QStringLiteral("release; grid 1,1; move 2,2"));
        QCOMPARE(gesture.bandAnchor(), QPointF(2, 2));
    }
};

OVRIN_TEST_MAIN(tst_GVGridPointerGesture)
#include "tst_GVGridPointerGesture.moc"
