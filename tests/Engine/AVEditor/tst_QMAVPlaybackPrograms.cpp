/*
 * Checks the three kinds of playback program without any device: a program for one media file, a
 * project program built from builder snapshots, and demo programs for a still image, a filter and
 * a transition. Each program is asked for a picture at a given time and size, and for sound after
 * seekSound. The results are judged with colour closeness, pixel differences, rms and frequency
 * from the composition test support. initTestCase writes the media fixtures once into a temporary
 * directory, and cleanup resets the shared builder after each test.
 */
#include "Engine/AVEditor/CompositionTestSupport.h"
#include "Engine/AVEditor/QMAVBuilder.h"
#include "Engine/AVEditor/QMAVDemoProgram.h"
#include "Engine/AVEditor/QMAVEffectCodes.h"
#include "Engine/AVEditor/QMAVMediaFileProgram.h"
#include "Engine/AVEditor/QMAVProjectProgram.h"
#include "Engine/AVEditor/QMAVVideoItem.h"
#include "TestSupport/TestEnvironment.h"

#include <QTemporaryDir>

#include <vector>

// What the player's render and sound threads read: pictures and sound of
// the project, of a file and of the demos, without any device.

using namespace CompositionTestSupport;

namespace {

const QColor kLimeLayer(0, 255, 0);

QRgb centre(const QImage &image)
{
    return pixelAt(image, 0.5, 0.5);
}

std::vector<float> readSound(QMAVPlaybackProgram &program, double from, int frames)
{
    // Allocates two floats per frame, filled with 1.0 so that any sample the program leaves
    // unwritten shows up as sound; a silent read must overwrite every sample with 0.
    std::vector<float> samples(size_t(frames) * 2, 1.0f);
    program.seekSound(from);
    program.readSound(samples.data(), frames);
    return samples;
}

} // namespace

class QMAVPlaybackProgramsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void aFileShowsFittedAndSoundsAtItsTime();
    void onlyPlayableFilesMakeAProgram();
    void theProjectFollowsNewSnapshots();
    void demosLastAndLookAsDescribed();

private:
    // initTestCase writes the fixtures here; it runs once for all tests, and the directory lasts
    // as long as the test object.
    QTemporaryDir m_media;
    QString m_lime;   // 64x48, 440 Hz tone, 1 s
    QString m_image;
};

void QMAVPlaybackProgramsTest::initTestCase()
{
    QVERIFY(m_media.isValid());
    m_lime = MediaFixtures::solidVideo(m_media.path(), QStringLiteral("lime.mp4"), kLimeLayer, 1.0, QSize(64, 48), true);
    m_image = MediaFixtures::solidImage(m_media.path(), QStringLiteral("still.png"), kLimeLayer);
    QVERIFY(!m_lime.isEmpty() && !m_image.isEmpty());
}

void QMAVPlaybackProgramsTest::cleanup()
{
    // The builder from sharedInstance outlives each test, so without this reset the clips added by
    // one test would still be there in the next.
    QMAVBuilder::resetSharedInstanceForTests();
}

void QMAVPlaybackProgramsTest::aFileShowsFittedAndSoundsAtItsTime()
{
    const auto program = QMAVMediaFileProgram::make(m_lime);
    QVERIFY(program);
    QVERIFY(std::abs(program->durationSeconds() - 1.0) < 0.1);
    // The 64x48 frame is 4:3, so fitted into 320x180 it is 240 wide, leaving a 40-pixel bar on
    // each side; x=10 lands in a black bar and the centre lands on the lime picture.
    const QImage picture = program->picture(0.5, QSize(320, 180));
    QCOMPARE(picture.size(), QSize(320, 180));
    QVERIFY2(near(picture.pixel(160, 90), kLimeLayer), qPrintable(describe(picture.pixel(160, 90))));
    QVERIFY2(near(picture.pixel(10, 90), QColor(Qt::black), 4), qPrintable(describe(picture.pixel(10, 90))));

    // The read starts a quarter second in, well inside the 1 s tone.
    const std::vector<float> tone = readSound(*program, 0.25, 4800);
    QVERIFY(rms(tone, 0, 4800) > 0.05);
    QVERIFY(std::abs(frequency(tone, 0, 4800) - 440.0) < 10.0);
    // Past the end: silence, never stale samples.
    const std::vector<float> after = readSound(*program, 5.0, 4800);
    QCOMPARE(rms(after, 0, 4800), 0.0);
}

void QMAVPlaybackProgramsTest::onlyPlayableFilesMakeAProgram()
{
    // An empty path, a bare file name, a missing file, a directory and a still image each give no
    // program.
    QVERIFY(!QMAVMediaFileProgram::make(QString()));
    QVERIFY(!QMAVMediaFileProgram::make(QStringLiteral("lime.mp4")));
    QVERIFY(!QMAVMediaFileProgram::make(m_media.filePath(QStringLiteral("gone.mp4"))));
    QVERIFY(!QMAVMediaFileProgram::make(m_media.path()));
    QVERIFY(!QMAVMediaFileProgram::make(m_image)); // a still is shown, not played
}

void QMAVPlaybackProgramsTest::theProjectFollowsNewSnapshots()
{
    QMAVBuilder &builder = QMAVBuilder::sharedInstance();
    auto clip = QMAVVideoItem::initWithAssetURL_atTime(url(m_lime), at600(0));
    builder.addAsset(clip);
    // The program reads only the snapshot it was given; later builder changes reach it only
    // through setSnapshot.
    QMAVProjectProgram program(QMAVRenderSnapshot::capture(builder));
    QVERIFY(std::abs(program.durationSeconds() - 1.0) < 0.1);
    QVERIFY(near(centre(program.picture(0.5, QSize(160, 90))), kLimeLayer));
    QVERIFY(rms(readSound(program, 0.25, 4800), 0, 4800) > 0.05);

    // Muted: the next block of sound comes from the new snapshot.
    clip->setMuted(true);
    // The next read comes without seekSound and is still silent, so the new snapshot applies from
    // the very next block.
    program.setSnapshot(QMAVRenderSnapshot::capture(builder));
    std::vector<float> silent(4800 * 2, 1.0f);
    program.readSound(silent.data(), 4800);
    QCOMPARE(rms(silent, 0, 4800), 0.0);

    // An empty project: black and silent.
    builder.clear();
    program.setSnapshot(QMAVRenderSnapshot::capture(builder));
    QCOMPARE(program.durationSeconds(), 0.0);
    QVERIFY(near(centre(program.picture(0.5, QSize(160, 90))), QColor(Qt::black), 2));
}

void QMAVPlaybackProgramsTest::demosLastAndLookAsDescribed()
{
    // A still lasts 0 s, yet it shows its image at any requested time, here 3 s.
    const auto still = QMAVDemoProgram::still(QImage(m_image));
    QVERIFY(still);
    QCOMPARE(still->durationSeconds(), 0.0);
    QVERIFY(!still->stillImage().isNull());
    QVERIFY(near(centre(still->picture(3.0, QSize(160, 90))), kLimeLayer));
    QVERIFY(!QMAVDemoProgram::still(QImage()));

    const auto filter = QMAVDemoProgram::filter(QMAVEffectCodes::FilterVignette);
    QVERIFY(filter);
    QCOMPARE(filter->durationSeconds(), QMAVDemoProgram::kFilterSeconds);
    QVERIFY(filter->stillImage().isNull());
    const QImage sample = QMAVDemoProgram::samplePicture(QSize(160, 90));
    const QImage vignetted = filter->picture(1.0, QSize(160, 90));
    QVERIFY(meanDifference(vignetted, sample) > 1.0);
    // An unknown effect code gives no program.
    QVERIFY(!QMAVDemoProgram::filter(-3));

    const auto transition = QMAVDemoProgram::transition(QMAVEffectCodes::TransitionWipeLeft);
    QVERIFY(transition);
    // The duration counts two holds and one transition; at 1.5 s the picture matches neither
    // sample, and at 2.5 s it equals the second sample exactly.
    QCOMPARE(transition->durationSeconds(), 2 * QMAVDemoProgram::kHoldSeconds + QMAVDemoProgram::kTransitionSeconds);
    const QImage second = QMAVDemoProgram::samplePicture(QSize(160, 90), true);
    const QImage halfway = transition->picture(1.5, QSize(160, 90));
    QVERIFY(meanDifference(halfway, sample) > 1.0);
    QVERIFY(meanDifference(halfway, second) > 1.0);
    QCOMPARE(checksum(transition->picture(2.5, QSize(160, 90))), checksum(second));

    std::vector<float> sound(960 * 2, 1.0f);
    // The demo gives silence, and the 1.0 prefill would reveal any sample it left unwritten.
    transition->readSound(sound.data(), 960);
    QCOMPARE(rms(sound, 0, 960), 0.0);
}

OVRIN_TEST_MAIN(QMAVPlaybackProgramsTest)
#include "tst_QMAVPlaybackPrograms.moc"
