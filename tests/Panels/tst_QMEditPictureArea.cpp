#include "Panels/QMEditPictureArea.h"

#include "Engine/AVEditor/QMAVVideoItem.h"
#include "TestSupport/ItemTimingAccess.h"
#include "TestSupport/MediaFixtures.h"
#include "TestSupport/TestEnvironment.h"

#include <QTemporaryDir>
#include <QtTest>

/** The geometry of the crop and blur panels' picture area: where the picture lies, which source frame it shows. */
class tst_QMEditPictureArea : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pictureFrameFor_data();
    void pictureFrameFor();
    void sourceSecondsAt_data();
    void sourceSecondsAt();
    void conversionsRoundTripAndNeedAPicture();
    void turnedFiles_data();
    void turnedFiles();

private:
    QTemporaryDir m_dir;
    QString m_video;
};

void tst_QMEditPictureArea::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_video = MediaFixtures::testPatternVideo(m_dir.path(), QStringLiteral("ten.mp4"), 10.0, QSize(160, 120), false);
    QVERIFY(!m_video.isEmpty());
}

void tst_QMEditPictureArea::pictureFrameFor_data()
{
    QTest::addColumn<QSizeF>("area");
    QTest::addColumn<QSizeF>("picture");
    QTest::addColumn<QRectF>("frame");
    // Fitted into the area less 12 on every side, top 12 below the area's top (y-up), centred across:
    // a box round the whole picture keeps its handles inside the area.
    QTest::newRow("wide area, height decides") << QSizeF(424, 174) << QSizeF(160, 120) << QRectF(112, 12, 200, 150);
    QTest::newRow("tall area, width decides") << QSizeF(224, 424) << QSizeF(160, 120) << QRectF(12, 262, 200, 150);
    QTest::newRow("exact fit") << QSizeF(184, 144) << QSizeF(160, 120) << QRectF(12, 12, 160, 120);
    QTest::newRow("wide picture sits at the top") << QSizeF(324, 324) << QSizeF(300, 100) << QRectF(12, 212, 300, 100);
    QTest::newRow("no picture") << QSizeF(300, 300) << QSizeF(0, 0) << QRectF();
    QTest::newRow("an area too small") << QSizeF(24, 300) << QSizeF(160, 120) << QRectF();
}

void tst_QMEditPictureArea::pictureFrameFor()
{
    QFETCH(QSizeF, area);
    QFETCH(QSizeF, picture);
    QFETCH(QRectF, frame);
    QCOMPARE(QMEditPictureArea::pictureFrameFor(area, picture), frame);
}

void tst_QMEditPictureArea::sourceSecondsAt_data()
{
    QTest::addColumn<double>("inPoint");
    QTest::addColumn<double>("speed");
    QTest::addColumn<double>("playhead");
    QTest::addColumn<double>("source");
    // The clip starts at 10 s on the timeline.
    QTest::newRow("from the file's start") << 0.0 << 1.0 << 12.0 << 2.0;
    QTest::newRow("after an in-point") << 1.5 << 1.0 << 12.0 << 3.5;
    QTest::newRow("at double speed") << 1.0 << 2.0 << 11.0 << 3.0;
    QTest::newRow("at half speed") << 0.0 << 0.5 << 14.0 << 2.0;
    QTest::newRow("before the clip: its first frame") << 1.0 << 1.0 << 3.0 << 1.0;
    QTest::newRow("past the clip: its last frame") << 0.0 << 1.0 << 40.0 << 4.0 - 1.0 / 600.0;
}

void tst_QMEditPictureArea::sourceSecondsAt()
{
    QFETCH(double, inPoint);
    QFETCH(double, speed);
    QFETCH(double, playhead);
    QFETCH(double, source);
    auto video = QMAVVideoItem::initWithAssetURL_atTime(QUrl::fromLocalFile(m_video), CMTimeMake(6000, 600));
    QVERIFY(video);
    // Four seconds of the source from the in-point.
    QVERIFY(QMAVItemTimingAccess::updateTimeRange(
        *video, CMTimeRange{CMTimeMakeWithSeconds(inPoint, 600), CMTimeMakeWithSeconds(4.0, 600)}));
    if (speed != 1.0)
        QVERIFY(QMAVItemTimingAccess::updateSpeed(*video, speed));
    QCOMPARE(CMTimeGetSeconds(video->startTime()), 10.0);
    QVERIFY(std::abs(QMEditPictureArea::sourceSecondsAt(*video, playhead) - source) < 1e-9);
}

void tst_QMEditPictureArea::conversionsRoundTripAndNeedAPicture()
{
    QMEditPictureArea area;
    area.resize(424, 174);
    // No item, no picture: no frame, and no conversion to divide by its size.
    QVERIFY(area.pictureFrame().isEmpty());
    QVERIFY(area.outsetFrame().isEmpty());
    QCOMPARE(area.scale(), 0.0);
    QVERIFY(!area.areaRectForPictureRect(QRectF(0, 0, 10, 10)));
    QVERIFY(!area.pictureRectForAreaRect(QRectF(0, 0, 10, 10)));

    auto video = QMAVVideoItem::initWithAssetURL_atTime(QUrl::fromLocalFile(m_video), kCMTimeZero);
    area.setItem(video);
    QVERIFY(area.hasPicture());
    QCOMPARE(area.pictureSize(), QSizeF(160, 120));
    QCOMPARE(area.pictureFrame(), QRectF(112, 12, 200, 150));
    QCOMPARE(area.outsetFrame(), QRectF(108, 8, 208, 158));
    QCOMPARE(area.scale(), 1.25);
    // A crop's lower-left corner lies k times its origin above and right of the picture's.
    const QRectF crop(16, 8, 80, 40);
    QCOMPARE(*area.areaRectForPictureRect(crop), QRectF(132, 22, 100, 50));
    QCOMPARE(*area.pictureRectForAreaRect(*area.areaRectForPictureRect(crop)), crop);
}

void tst_QMEditPictureArea::turnedFiles_data()
{
    QTest::addColumn<int>("rotation");
    QTest::addColumn<QRectF>("stored");
    QTest::addColumn<QRectF>("upright");
    // A 320 × 240 stored picture; rectangles y-up. A clockwise quarter turn
    // puts the stored top on the right, the stored left at the top.
    const QRectF topHalf(0, 120, 320, 120);
    QTest::newRow("unturned") << 0 << QRectF(10, 20, 30, 40) << QRectF(10, 20, 30, 40);
    QTest::newRow("90: the top half is the right half") << 90 << topHalf << QRectF(120, 0, 120, 320);
    QTest::newRow("90: a corner") << 90 << QRectF(0, 0, 10, 20) << QRectF(0, 310, 20, 10);
    QTest::newRow("180: the top half is the bottom half") << 180 << topHalf << QRectF(0, 0, 320, 120);
    QTest::newRow("270: the top half is the left half") << 270 << topHalf << QRectF(0, 0, 120, 320);
    QTest::newRow("270: a corner") << 270 << QRectF(0, 0, 10, 20) << QRectF(220, 0, 20, 10);
    QTest::newRow("an odd turn counts as none") << 45 << QRectF(10, 20, 30, 40) << QRectF(10, 20, 30, 40);
}

void tst_QMEditPictureArea::turnedFiles()
{
    QFETCH(int, rotation);
    QFETCH(QRectF, stored);
    QFETCH(QRectF, upright);
    const QSizeF size(320, 240);
    QCOMPARE(QMEditPictureArea::uprightRectForStoredRect(stored, size, rotation), upright);
    QCOMPARE(QMEditPictureArea::storedRectForUprightRect(upright, size, rotation), stored);
}

OVRIN_TEST_MAIN(tst_QMEditPictureArea)
#include "tst_QMEditPictureArea.moc"
