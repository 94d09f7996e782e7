/*
 * Checks QMRowReuse::cellSources, which gives one number per new track: the index of the old shown
 * row whose cell that track takes over, or -1 where it takes none. Fixture turns text rows into
 * tracks and shown rows that share item and track objects by letter, so reuse is decided by object
 * identity. newTracks must run before oldRows, because oldRows looks up names newTracks already
 * made and makes a fresh, empty track only for names that appear before the change alone. Each
 * data row gives the rows before and after, an optional dragged item and the expected indices
 * joined by commas.
 */
#include "Engine/AVEditor/QMAVFilterItem.h"
#include "TestSupport/TestEnvironment.h"
#include "Project/QMRowReuse.h"

#include <QHash>
#include <QtTest>

namespace {

// Rows written as text, separated by "|": an upper-case track name, its code
// and the items as lower-case letters ("A4:ab|B3:c"). For the old rows the
// letters are the items the lane shows; for the new tracks, the items the
// track holds. The same name is the same track object in both.
struct Fixture
{
    // One shared item per letter, made on first use and kept alive for the fixture's life, so raw
    // pointers taken from it stay valid.
    QHash<QChar, QMAVBaseItemPtr> items;
    // Tracks by their upper-case name; a later insert under the same name replaces the earlier
    // one.
    QHash<QChar, QMTrackModelPtr> tracks;

    QMAVBaseItemPtr item(QChar letter)
    {
        // operator[] inserts a null pointer for an unseen letter, which is then filled with a new
        // QMAVFilterItem; every later call for that letter returns the same object.
        QMAVBaseItemPtr &found = items[letter];
        if (!found)
            found = std::make_shared<QMAVFilterItem>();
        return found;
    }

    QList<QMTrackModelPtr> newTracks(const QString &text)
    {
        QList<QMTrackModelPtr> list;
        for (const QString &part : text.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
            QList<QMAVBaseItemPtr> held;
            // In "T4:ab" the first character is the name, the second the code digit and everything
            // from index 3 the items, so codes are single digits and "T4:" is a track with no
            // items.
            for (QChar letter : part.mid(3))
                held.append(item(letter));
            // The track's index is its position in this list, so "M1:a|T4:|S3:b" gives indices 0,
            // 1 and 2.
            auto track = std::make_shared<QMTrackModel>(QMAVTrackCode(part.at(1).digitValue()), list.size(), held);
            tracks.insert(part.at(0), track);
            list.append(track);
        }
        return list;
    }

    QList<QMRowReuse::ShownRow> oldRows(const QString &text)
    {
        QList<QMRowReuse::ShownRow> list;
        for (const QString &part : text.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
            // A name made by newTracks gives the same track object here; any other name becomes a
            // new empty track of its code, one that is gone after the change, indexed by its place
            // among the old rows.
            QMTrackModelPtr track = tracks.value(part.at(0));
            if (!track) {
                track = std::make_shared<QMTrackModel>(QMAVTrackCode(part.at(1).digitValue()), list.size(),
                                                       QList<QMAVBaseItemPtr>{});
                tracks.insert(part.at(0), track);
            }
            // A shown row pairs its track with raw pointers to the items its lane shows, filled in
            // below.
            QMRowReuse::ShownRow row{track, {}};
            for (QChar letter : part.mid(3))
                row.shown.append(item(letter).get());
            list.append(row);
        }
        return list;
    }
};

} // namespace

class TestRowReuse : public QObject
{
    Q_OBJECT

private slots:
    void cellSources_data();
    void cellSources();
};

void TestRowReuse::cellSources_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("dragged"); // an item letter, or empty
    QTest::addColumn<QString>("sources");

    QTest::newRow("the same rows keep their cells") << "M1:ab|P2:c|S3:d" << "M1:ab|P2:c|S3:d" << "" << "0,1,2";
    // The new T4 has no old row and gets -1; S3 moves from old row 1 to new row 2 and keeps cell
    // 1.
    QTest::newRow("a track inserted under the main one")
        << "M1:a|S3:b" << "M1:a|T4:|S3:b" << "" << "0,-1,1";
    QTest::newRow("a lift: the lifted clip's row is new, the rest stay")
        << "M1:a|F5:bcd" << "M1:a|G5:c|F5:bd" << "" << "0,-1,1";
    QTest::newRow("a dragged clip lifted keeps its lane")
        << "M1:a|F5:bcd" << "M1:a|G5:c|F5:bd" << "c" << "0,1,-1";
    // Old row 1 shows bc and old row 2 shows de; the new H5 holds de and takes cell 2, K5 holds bc
    // and takes cell 1, giving 0,2,1.
    QTest::newRow("a re-pack: rows follow their clips, not their places")
        << "M1:a|F5:bc|G5:de" << "M1:a|H5:de|K5:bc" << "" << "0,2,1";
    // G5 holds one of the three items F5 showed and H5 holds two, so H5 takes old row 1 and G5
    // gets -1.
    QTest::newRow("the larger share wins a lane")
        << "M1:a|F5:bcd" << "M1:a|G5:b|H5:cd" << "" << "0,-1,1";
    // The old T4 showed nothing; the new T4, now at row 2, takes its own track's old cell 1, and
    // S3 takes old row 2.
    QTest::newRow("a row without shown clips takes its own track's")
        << "M1:a|T4:|S3:b" << "M1:a|S3:b|T4:x" << "" << "0,2,1";
    QTest::newRow("then the row at its place, of its code")
        << "M1:a|T4:|S3:b" << "M1:a|U4:x|S3:b" << "" << "0,1,2";
    QTest::newRow("then any row of its code left")
        << "M1:a|S3:b|T4:" << "M1:a|U4:x|S3:b" << "" << "0,2,1";
    // The new S3 holds b, which the old T4 showed, but its code is 3, not 4, so it gets -1.
    QTest::newRow("never a cell of another code")
        << "M1:a|T4:b" << "M1:a|S3:b" << "" << "0,-1";
    // T4 is gone after the change; S3 still takes its old row 2.
    QTest::newRow("a gone track's cells go") << "M1:a|T4:b|S3:c" << "M1:a|S3:c" << "" << "0,2";
    QTest::newRow("no rows before") << "" << "M1:a|S3:" << "" << "-1,-1";
    QTest::newRow("no rows after") << "M1:a" << "" << "" << "";
}

void TestRowReuse::cellSources()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, dragged);
    QFETCH(QString, sources);

    Fixture fixture;
    // Built first so oldRows finds the same track objects under repeated names.
    const QList<QMTrackModelPtr> tracks = fixture.newTracks(after);
    const QList<QMRowReuse::ShownRow> old = fixture.oldRows(before);
    // The dragged letter resolves to the same item object the rows hold.
    const QMAVBaseItem *drag = dragged.isEmpty() ? nullptr : fixture.item(dragged.at(0)).get();

    QStringList got;
    for (int source : QMRowReuse::cellSources(old, tracks, drag))
        got << QString::number(source);
    // An empty result joins to "", which the "no rows after" row expects.
    QCOMPARE(got.join(QLatin1Char(',')), sources);
}

OVRIN_TEST_MAIN(TestRowReuse)
#include "tst_QMRowReuse.moc"
