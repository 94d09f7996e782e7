/*
 * Checks how QMAVAudioMixer mixes the items registered with the shared QMAVBuilder into
 * interleaved stereo float samples. Frame i sits at indices 2i and 2i+1. Each test registers
 * items, takes snapshot() of the builder, and renders a span with soundAt or read. It then
 * measures the level with rms and the pitch with frequency, both from CompositionTestSupport. The
 * media fixtures are generated once in initTestCase, and init resets the builder and the default
 * settings so that each test starts from an empty composition. Expected levels follow from
 * kToneLevel: volume 0.5 plays a file at its own level, and volume 1.0 doubles it.
 */
#include "TestSupport/ItemTimingAccess.h"
#include "Engine/AVEditor/CompositionTestSupport.h"
#include "Engine/AVEditor/QMAVAudioItem.h"
#include "Engine/AVEditor/QMAVAudioMixer.h"
#include "Engine/AVEditor/QMAVBuilder.h"
#include "Engine/AVEditor/QMAVDefaultSettings.h"
#include "Engine/AVEditor/QMAVPhotoItem.h"
#include "Engine/AVEditor/QMAVTempoFilter.h"
#include "Engine/AVEditor/QMAVVideoItem.h"
#include "Engine/AVEditor/QMAVVideoStackItem.h"
#include "TestSupport/TestEnvironment.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace CompositionTestSupport;

namespace {

constexpr int kRate = QMAVAudioMixer::kSampleRate;
// A sine of amplitude 0.25: root mean square 0.25 / √2.
constexpr double kToneLevel = 0.25 / 1.4142135623730951;

// Registering the item with the shared builder makes it part of the next snapshot(). start is in
// seconds and is converted to the 600 timescale.
std::shared_ptr<QMAVAudioItem> addSound(const QString &path, double start = 0.0)
{
    auto item = QMAVAudioItem::initWithAssetURL_atTime(url(path), seconds600(start));
    QMAVBuilder::sharedInstance().addAsset(item);
    return item;
}

// Each call builds a new mixer on a new snapshot, so an edit made between two calls shows up in
// the second one. The result holds seconds * kRate frames, twice that many floats, starting at
// from.
std::vector<float> mixed(double from, double seconds)
{
    QMAVAudioMixer mixer(snapshot());
    return mixer.soundAt(from, int(seconds * kRate));
}

} // namespace

class QMAVAudioMixerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void gainIsTwiceTheVolume_data();
    void gainIsTwiceTheVolume();
    void fadesAreLinear();
    void soundsStartWhereTheirItemsStart();
    void soundsAreSummedAndClipped();
    void mutedAndSeparatedSoundsAreSilent();
    void mainClipsAndVideoLayersPlayTheirSound();
    void speedKeepsPitchAndLength_data();
    void speedKeepsPitchAndLength();
    void tempoStagesStayInAtempoRange_data();
    void tempoStagesStayInAtempoRange();
    void blockReadsEqualOneRead();
    void seekLandsOnTheSample();
    void liveVolumeChangeKeepsTheDecoder();
    void missingOrCorruptFileIsSilent();
    void soundDataThatEndsEarlyIsSilentPastItsEnd_data();
    void soundDataThatEndsEarlyIsSilentPastItsEnd();

private:
    QTemporaryDir m_media;
    QString m_tone;      // 440 Hz, amplitude 0.25, 4 s
    QString m_loud;      // 440 Hz, amplitude 0.5, 2 s
    QString m_clip;      // video with a 440 Hz tone, 2 s
};

void QMAVAudioMixerTest::initTestCase()
{
    QVERIFY(m_media.isValid());
    m_tone = MediaFixtures::audioExpression(m_media.path(), QStringLiteral("tone.wav"),
                                            QStringLiteral("0.25*sin(2*PI*440*t)"), 4.0);
    m_loud = MediaFixtures::audioExpression(m_media.path(), QStringLiteral("loud.wav"),
                                            QStringLiteral("0.5*sin(2*PI*440*t)"), 2.0);
    m_clip = MediaFixtures::solidVideo(m_media.path(), QStringLiteral("clip.mp4"), Qt::red, 2.0, QSize(64, 48), true);
    // An empty path means the fixture could not be generated.
    QVERIFY(!m_tone.isEmpty() && !m_loud.isEmpty() && !m_clip.isEmpty());
}

void QMAVAudioMixerTest::init()
{
    // Both are reset so that items and frame settings left by an earlier test cannot change this
    // test's mix.
    QMAVBuilder::resetSharedInstanceForTests();
    QMAVDefaultSettings::resetForTests();
}

void QMAVAudioMixerTest::cleanup()
{
    QMAVBuilder::resetSharedInstanceForTests();
}

void QMAVAudioMixerTest::gainIsTwiceTheVolume_data()
{
    QTest::addColumn<double>("volume");
    // The gain is twice the volume, so 0.5 leaves the file's level of about 0.177, 1.0 gives about
    // 0.354, 0.25 gives about 0.088 and 0.0 gives silence.
    QTest::newRow("half: the file's own level") << 0.5;
    QTest::newRow("full: twice the level") << 1.0;
    QTest::newRow("a quarter") << 0.25;
    QTest::newRow("none") << 0.0;
}

void QMAVAudioMixerTest::gainIsTwiceTheVolume()
{
    QFETCH(double, volume);
    addSound(m_tone)->setVolume(volume);
    const std::vector<float> sound = mixed(1.0, 1.0);
    // The measurement covers 1 s to 2 s of the 4 s tone, clear of both its ends.
    const double level = rms(sound, 0, kRate);
    QVERIFY2(std::abs(level - kToneLevel * 2.0 * volume) < 0.005, qPrintable(QString::number(level)));
}

void QMAVAudioMixerTest::fadesAreLinear()
{
    auto item = addSound(m_tone);
    // The fade-in covers 0 s to 1 s, and the fade-out covers the last 2 s of the 4 s item, from 2
    // s to 4 s.
    item->setFadeIn(1.0);
    item->setFadeOut(2.0);
    const std::vector<float> sound = mixed(0.0, 4.0);
    // Level over a window of 0.1 s: the window's mean envelope times the tone's level.
    auto levelAt = [&](double seconds) { return rms(sound, int((seconds - 0.05) * kRate), int((seconds + 0.05) * kRate)); };
    // The window from 0 s to 0.1 s has a mean envelope of 0.05, so 0.12 leaves room for
    // measurement error while still ruling out a missing fade-in.
    QVERIFY2(levelAt(0.05) < kToneLevel * 0.12, qPrintable(QString::number(levelAt(0.05))));
    QVERIFY2(std::abs(levelAt(0.5) - kToneLevel * 0.5) < 0.01, qPrintable(QString::number(levelAt(0.5))));
    QVERIFY2(std::abs(levelAt(1.5) - kToneLevel) < 0.005, qPrintable(QString::number(levelAt(1.5))));
    // At 3 s the fade-out from 2 s to 4 s is halfway, so the envelope is 0.5. At 2.5 s, checked
    // next, it is 0.75.
    QVERIFY2(std::abs(levelAt(3.0) - kToneLevel * 0.5) < 0.01, qPrintable(QString::number(levelAt(3.0))));
    QVERIFY2(std::abs(levelAt(2.5) - kToneLevel * 0.75) < 0.01, qPrintable(QString::number(levelAt(2.5))));
    // The window from 3.9 s to 4.0 s has a mean envelope of 0.025, below the bound of 0.06.
    QVERIFY2(levelAt(3.95) < kToneLevel * 0.06, qPrintable(QString::number(levelAt(3.95))));
}

void QMAVAudioMixerTest::soundsStartWhereTheirItemsStart()
{
    addSound(m_loud, 1.0); // 1 s to 3 s
    const std::vector<float> sound = mixed(0.0, 4.0);
    // The 10-frame margins keep the windows just outside the item's edges. An exact 0.0 means not
    // a single sample leaked out.
    QCOMPARE(rms(sound, 0, kRate - 10), 0.0);
    // With no volume set, the loud file plays at its own level of about 0.354, and the window
    // skips 100 frames at each edge.
    QVERIFY(rms(sound, kRate + 100, 3 * kRate - 100) > 0.3);
    QCOMPARE(rms(sound, 3 * kRate + 10, 4 * kRate), 0.0);
}

void QMAVAudioMixerTest::soundsAreSummedAndClipped()
{
    addSound(m_tone);
    addSound(m_tone);
    std::vector<float> sound = mixed(0.5, 1.0);
    // Two identical tones that start together add in phase to amplitude 0.5, an rms of about
    // 0.354, with no clipping yet.
    QVERIFY2(std::abs(rms(sound, 0, kRate) - 2 * kToneLevel) < 0.01, qPrintable(QString::number(rms(sound, 0, kRate))));

    // Four loud sounds at full volume: peaks of 4, clipped to 1.
    QMAVBuilder::sharedInstance().clear();
    for (int i = 0; i < 4; ++i)
        addSound(m_loud)->setVolume(1.0);
    sound = mixed(0.5, 1.0);
    float peak = 0.f;
    for (float v : sound)
        peak = std::max(peak, std::abs(v));
    // A peak of exactly 1.0f shows that the sum is clamped to ±1 and not scaled down.
    QCOMPARE(peak, 1.0f);
    // A sine clipped from a peak of 4 down to 1 stays near ±1 most of the time, so its rms
    // approaches that of a square wave, which is 1.
    QVERIFY(rms(sound, 0, kRate) > 0.8);
}

void QMAVAudioMixerTest::mutedAndSeparatedSoundsAreSilent()
{
    auto item = addSound(m_tone);
    item->setMuted(true);
    // kRate / 2 frames is the whole half second that was mixed.
    QCOMPARE(rms(mixed(0.5, 0.5), 0, kRate / 2), 0.0);
    item->setMuted(false);
    QVERIFY(rms(mixed(0.5, 0.5), 0, kRate / 2) > 0.1);
    // This mute works on the engine track by its ID and is separate from the item's own muted flag
    // cleared above.
    QMAVBuilder::sharedInstance().setAudioWithTrackId_isMuted(item->trackID(), true);
    QCOMPARE(rms(mixed(0.5, 0.5), 0, kRate / 2), 0.0);
    QMAVBuilder::sharedInstance().setAudioWithTrackId_isMuted(item->trackID(), false);

    // A separated clip plays only through its audio item.
    QMAVBuilder::sharedInstance().clear();
    auto clip = QMAVVideoItem::initWithAssetURL_atTime(url(m_clip), at600(0));
    QMAVBuilder::sharedInstance().addAsset(clip);
    // The clip's mono tone is spread over two channels at -3 dB: about 0.0625.
    const double withClip = rms(mixed(0.5, 1.0), 0, kRate);
    QVERIFY2(withClip > 0.05, qPrintable(QString::number(withClip)));
    // The separated audio item is not yet registered, so the clip goes silent until that item is
    // added.
    auto separated = clip->separateAudio();
    QVERIFY(separated);
    QCOMPARE(rms(mixed(0.5, 1.0), 0, kRate), 0.0);
    QMAVBuilder::sharedInstance().addAsset(separated);
    // Once added, the separated item plays the same sound the clip played, within 0.01.
    QVERIFY(std::abs(rms(mixed(0.5, 1.0), 0, kRate) - withClip) < 0.01);
    // Muting the main track leaves the separated sound on its own track playing.
    QMAVBuilder::sharedInstance().setAudioWithTrackId_isMuted(clip->trackID(), true);
    QVERIFY(rms(mixed(0.5, 1.0), 0, kRate) > 0.05);
}

void QMAVAudioMixerTest::mainClipsAndVideoLayersPlayTheirSound()
{
    auto clip = QMAVVideoItem::initWithAssetURL_atTime(url(m_clip), at600(0));
    QMAVBuilder::sharedInstance().addAsset(clip);
    auto layer = QMAVVideoStackItem::initWithAssetURL_atTime(url(m_clip), at600(0));
    QMAVBuilder::sharedInstance().addAsset(layer);
    const double both = rms(mixed(0.5, 1.0), 0, kRate);
    clip->setMuted(true);
    const double layerOnly = rms(mixed(0.5, 1.0), 0, kRate);
    // Two equal sources that add in phase would give twice the layer's level. The bound of 1.8
    // allows for measurement error.
    QVERIFY2(layerOnly > 0.05 && both > layerOnly * 1.8, qPrintable(QStringLiteral("%1 %2").arg(both).arg(layerOnly)));
    // Stills have no sound.
    QMAVBuilder::sharedInstance().clear();
    const QString still = MediaFixtures::solidImage(m_media.path(), QStringLiteral("still.png"), Qt::green);
    QMAVBuilder::sharedInstance().addAsset(QMAVPhotoItem::initWithAssetURL_atTime(url(still), at600(0)));
    // The still is registered, yet the snapshot lists no sound for it.
    QVERIFY(snapshot()->sounds().empty());
}

void QMAVAudioMixerTest::speedKeepsPitchAndLength_data()
{
    QTest::addColumn<double>("speed");
    QTest::newRow("twice") << 2.0;
    QTest::newRow("half") << 0.5;
    QTest::newRow("three times: two stages") << 3.0;
    QTest::newRow("a quarter: two stages") << 0.25;
}

void QMAVAudioMixerTest::speedKeepsPitchAndLength()
{
    QFETCH(double, speed);
    auto item = addSound(m_loud); // 2 s of the file
    QVERIFY(QMAVItemTimingAccess::updateSpeed(*item, speed));
    // The 2 s of file play in 2 / speed seconds. For example, speed 3.0 gives about 0.667 s and
    // speed 0.25 gives 8 s.
    const double length = 2.0 / speed;
    QVERIFY(std::abs(CMTimeGetSeconds(item->timeRange().duration) - length) < 1e-3);
    const std::vector<float> sound = mixed(0.0, length + 0.5);
    const int end = int(length * kRate);
    // Sound over the whole length, silence after it, the tone's pitch unchanged.
    QVERIFY2(rms(sound, int(0.1 * kRate), end - int(0.1 * kRate)) > 0.25,
             qPrintable(QString::number(rms(sound, int(0.1 * kRate), end - int(0.1 * kRate)))));
    // Everything after the item's shortened end must be exact silence.
    QCOMPARE(rms(sound, end, end + int(0.5 * kRate)), 0.0);
    // The pitch must stay at 440 Hz within 10 Hz, which shows that the tempo change is not a
    // resampling that would shift the pitch.
    const double pitch = frequency(sound, int(0.2 * kRate), end - int(0.2 * kRate));
    QVERIFY2(std::abs(pitch - 440.0) < 10.0, qPrintable(QString::number(pitch)));
}

void QMAVAudioMixerTest::tempoStagesStayInAtempoRange_data()
{
    QTest::addColumn<double>("speed");
    QTest::addColumn<int>("stages");
    // Every stage must lie within [0.5, 2]. A speed of 1.5 fits in a single stage.
    QTest::newRow("1.5") << 1.5 << 1;
    QTest::newRow("2") << 2.0 << 1;
    QTest::newRow("0.5") << 0.5 << 1;
    // 2^6 = 64 is less than 100, so a seventh stage is needed. Likewise 0.5^6 ≈ 0.0156 is greater
    // than 0.01.
    QTest::newRow("100") << 100.0 << 7;
    QTest::newRow("0.01") << 0.01 << 7;
    // 0.3 is below 0.5, so two stages are needed, for example 0.5 × 0.6.
    QTest::newRow("0.3") << 0.3 << 2;
}

void QMAVAudioMixerTest::tempoStagesStayInAtempoRange()
{
    QFETCH(double, speed);
    QFETCH(int, stages);
    const std::vector<double> chain = QMAVTempoFilter::stages(speed);
    QCOMPARE(int(chain.size()), stages);
    double product = 1.0;
    for (double stage : chain) {
        QVERIFY(stage >= 0.5 - 1e-9 && stage <= 2.0 + 1e-9);
        product *= stage;
    }
    // The stages must multiply back to the requested speed.
    QVERIFY(std::abs(product / speed - 1.0) < 1e-9);
    QVERIFY(QMAVTempoFilter(speed).isValid());
}

void QMAVAudioMixerTest::blockReadsEqualOneRead()
{
    addSound(m_tone)->setFadeIn(0.5);
    // The fade and the sped-up item that overlaps the tone make the mixer carry state across
    // blocks: fade position and tempo-filter buffers.
    auto fast = addSound(m_loud, 0.5);
    QVERIFY(QMAVItemTimingAccess::updateSpeed(*fast, 1.5));
    const auto snap = snapshot();
    QMAVAudioMixer whole(snap);
    const std::vector<float> once = whole.soundAt(0.0, 3 * kRate);
    QMAVAudioMixer blocks(snap);
    std::vector<float> pieces(size_t(3 * kRate) * 2);
    int done = 0;
    int size = 1; // blocks of uneven sizes
    while (done < 3 * kRate) {
        // The block sizes vary as 700 + (size × 389) mod 5000. For example, the first block is
        // 1089 frames and the second 1478. std::min trims the last block to what remains.
        const int frames = std::min(3 * kRate - done, 700 + (size++ * 389) % 5000);
        // done counts frames, and each frame holds two floats.
        blocks.read(pieces.data() + size_t(done) * 2, frames);
        done += frames;
    }
    QCOMPARE(blocks.positionFrames(), int64_t(3 * kRate));
    // Reading in blocks must match the single read bit for bit, not just within a tolerance.
    QVERIFY(once == pieces);
}

void QMAVAudioMixerTest::seekLandsOnTheSample()
{
    addSound(m_tone, 0.25);
    const auto snap = snapshot();
    QMAVAudioMixer straight(snap);
    const std::vector<float> all = straight.soundAt(0.0, 2 * kRate);
    QMAVAudioMixer seeking(snap);
    const std::vector<float> part = seeking.soundAt(1.3, kRate / 2);
    // The mixer that seeks must produce the same samples as the straight read from 1.3 s onward.
    // Frame offset corresponds to interleaved index offset * 2.
    const int offset = int(1.3 * kRate);
    double worst = 0.0;
    for (size_t i = 0; i < part.size(); ++i)
        worst = std::max(worst, double(std::abs(part[i] - all[size_t(offset) * 2 + i])));
    QVERIFY2(worst < 1e-4, qPrintable(QString::number(worst)));
}

void QMAVAudioMixerTest::liveVolumeChangeKeepsTheDecoder()
{
    auto item = addSound(m_tone);
    QMAVAudioMixer mixer(snapshot());
    std::vector<float> first(size_t(kRate), 0.f);
    mixer.seek(0.5);
    mixer.read(first.data(), kRate / 2);
    item->setVolume(1.0);
    mixer.setSnapshot(snapshot());
    // After a seek to 0.5 s and a read of 0.5 s, the position is 1.0 s, or kRate frames.
    // setSnapshot keeps that position.
    QCOMPARE(mixer.positionFrames(), int64_t(kRate));
    std::vector<float> second(size_t(kRate), 0.f);
    mixer.read(second.data(), kRate / 2);
    QVERIFY(std::abs(rms(first, 0, kRate / 2) - kToneLevel) < 0.005);
    // The first block is at the default level. The second block, after setVolume(1.0), is at twice
    // that level.
    QVERIFY(std::abs(rms(second, 0, kRate / 2) - 2 * kToneLevel) < 0.01);
    // The second block continues the first without a jump: it equals a fresh read there, doubled.
    const std::vector<float> reference = mixed(1.0, 0.5);
    // reference comes from a new mixer built on the new snapshot, which is at volume 1.0. Matching
    // it sample for sample at 1.0 s means that the live mixer kept its decoder position.
    QVERIFY(std::abs(second[0] - reference[0]) < 1e-4 && std::abs(second[1000] - reference[1000]) < 1e-4);
}

void QMAVAudioMixerTest::missingOrCorruptFileIsSilent()
{
    const QString gone = MediaFixtures::audioExpression(m_media.path(), QStringLiteral("gone.wav"),
                                                        QStringLiteral("0.5*sin(2*PI*440*t)"), 1.0);
    addSound(gone);
    // The file is removed after its item was created from it, so the item still expects sound.
    QVERIFY(QFile::remove(gone));
    // The mixer is expected to log an info message naming the file. ignoreMessage keeps it out of
    // the test log.
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("no sound from .*gone\\.wav")));
    std::vector<float> sound = mixed(0.0, 1.0);
    QCOMPARE(rms(sound, 0, kRate), 0.0);

    // A file damaged after its item was made (the item still expects sound).
    QMAVBuilder::sharedInstance().clear();
    const QString damaged = m_media.filePath(QStringLiteral("damaged.wav"));
    QVERIFY(QFile::copy(m_tone, damaged));
    addSound(damaged);
    QFile file(damaged);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // 8192 copies of a single byte replace the whole file, so no valid audio header is left.
    file.write(QByteArray(8192, '\x33'));
    file.close();
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("no sound from .*damaged\\.wav")));
    sound = mixed(0.0, 1.0);
    QCOMPARE(rms(sound, 0, kRate), 0.0);
}

void QMAVAudioMixerTest::soundDataThatEndsEarlyIsSilentPastItsEnd_data()
{
    // Four bytes per frame, so kRate * 4 bytes is 1 s.
    QTest::addColumn<qint64>("keptBytes");   // of the data chunk, 16-bit stereo at 48 kHz
    QTest::addColumn<bool>("headerFollows");
    QTest::newRow("data chunk empty") << qint64(0) << true;
    QTest::newRow("data chunk empty, its size still the whole") << qint64(0) << false;
    // Going by the row names, headerFollows false means the header still states the full data
    // size.
    QTest::newRow("data chunk cut after 1 s") << qint64(kRate * 4) << false;
}

// A file whose sound data was emptied or cut after its item was made: the item still expects
// 4 s. What the file holds is heard, silence after it (and nothing is copied from a buffer that
// never held anything, which the undefined-behaviour sanitizer would report).
void QMAVAudioMixerTest::soundDataThatEndsEarlyIsSilentPastItsEnd()
{
    QFETCH(qint64, keptBytes);
    QFETCH(bool, headerFollows);
    // Both values go into the file name so that the rows use separate files. Any leftover file is
    // removed first, because QFile::copy does not overwrite.
    const QString path = m_media.filePath(QStringLiteral("cut-%1-%2.wav").arg(keptBytes).arg(headerFollows));
    QFile::remove(path);
    QVERIFY(QFile::copy(m_tone, path));
    addSound(path);
    // The data is cut only after the item exists, so the item still expects 4 s.
    QVERIFY(MediaFixtures::cutWavData(path, keptBytes, headerFollows));
    const std::vector<float> sound = mixed(0.0, 3.0);
    // The mix always has the requested length, however little the file holds.
    QCOMPARE(sound.size(), size_t(3 * kRate * 2));
    // For example, kRate * 4 bytes gives 1.0 s, and 0 bytes gives 0.0 s, which skips the next
    // check.
    const double heldSeconds = double(keptBytes) / (kRate * 4);
    if (heldSeconds > 0.0)
        QVERIFY2(std::abs(rms(sound, 0, int((heldSeconds - 0.1) * kRate)) - kToneLevel) < 0.005, "what the file holds is heard");
    // Everything from 0.1 s past the held data up to 3 s must be exact silence.
    QCOMPARE(rms(sound, int((heldSeconds + 0.1) * kRate), 3 * kRate), 0.0);
}

OVRIN_TEST_MAIN(QMAVAudioMixerTest)
#include "tst_QMAVAudioMixer.moc"
