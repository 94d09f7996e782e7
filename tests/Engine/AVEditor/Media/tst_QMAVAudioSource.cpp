/*
 * Tests QMAVAudioSource, which opens a media file and hands back its sound as interleaved
 * two-channel float frames at QMAVAudioSource::kSampleRate, and which can seek by seconds.
 * Fixtures are generated into a temporary folder from expressions of the time t. They are read
 * back through readAll and measured with rms, with zero-crossing counts and with sample-by-sample
 * comparison against chirp. The tests cover length and level for several containers and rates,
 * silence past the end and before the start, exact placement after a seek, the sound of a video,
 * and files that have no sound at all.
 */
#include "Engine/AVEditor/Media/QMAVAudioSource.h"
#include "MediaTestHelpers.h"
#include "TestSupport/TestEnvironment.h"

#include <QTemporaryDir>
#include <cmath>
#include <vector>

using namespace MediaTestHelpers;

namespace {

// The tests take this to be 48000: 0.1 s of sound reads as 4800 frames below, and lengths are
// counted in frames of this rate whatever the file's own rate.
constexpr int kRate = QMAVAudioSource::kSampleRate;
// A rising tone: no two stretches look alike, so a shifted start shows.
const char kChirp[] = "0.5*sin(2*PI*(100+400*t)*t)";

// The same formula as kChirp written in C++, so the frame read at index i can be checked against
// chirp(i / kRate).
double chirp(double t)
{
    return 0.5 * std::sin(2 * M_PI * (100 + 400 * t) * t);
}

// Every frame of the file, read in blocks of @p block frames.
std::vector<float> readAll(QMAVAudioSource &source, int block = 1000)
{
    std::vector<float> all;
    // Two floats per frame, left then right: the source gives two channels even for a mono file,
    // as the mono row below checks.
    std::vector<float> buffer(size_t(block) * 2);
    // A short read marks the end; the guard only caps the loop at 100000 blocks in case reads
    // never come up short.
    for (int guard = 0; guard < 100000; ++guard) {
        const int got = source.read(buffer.data(), block);
        // Only the got frames are kept, so the zeros a short read writes past them do not lengthen
        // the result.
        all.insert(all.end(), buffer.begin(), buffer.begin() + ptrdiff_t(got) * 2);
        if (got < block)
            break;
    }
    return all;
}

double rms(const std::vector<float> &samples, int channel, size_t from = 0, size_t frames = SIZE_MAX)
{
    // samples holds interleaved stereo, so total is a count of frames.
    const size_t total = samples.size() / 2;
    // The window is clipped to the data: rms(all, 0, 4800, 38400) covers frames 4800 to 43199, or
    // fewer if the data is shorter. SIZE_MAX means up to the end.
    const size_t end = std::min(total, frames == SIZE_MAX ? total : from + frames);
    double sum = 0;
    for (size_t i = from; i < end; ++i)
        sum += double(samples[i * 2 + size_t(channel)]) * samples[i * 2 + size_t(channel)];
    // An empty window gives 0 rather than a division by zero.
    return end > from ? std::sqrt(sum / double(end - from)) : 0.0;
}

} // namespace

class AudioSourceTest : public QObject
{
    Q_OBJECT

private:
    // Fixtures for every test function are written here and removed along with the test object.
    QTemporaryDir m_dir;
    QString folder() const { return m_dir.path(); }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void levelAndLength_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("lengthTolerance");
        QTest::addColumn<double>("levelTolerance");
        // lengthTolerance is in frames at kRate and levelTolerance is in absolute RMS; the 48 kHz
        // WAV has the source's own rate and must match the length exactly.
        QTest::newRow("wav 48 kHz stereo") << "a.wav" << 48000 << 2 << 0 << 0.002;
        QTest::newRow("wav 44.1 kHz mono") << "b.wav" << 44100 << 1 << 2 << 0.003;
        QTest::newRow("wav 22.05 kHz stereo") << "c.wav" << 22050 << 2 << 3 << 0.003;
        // Lossy files end with the encoder's padding (FFmpeg keeps it too).
        QTest::newRow("m4a 48 kHz stereo") << "d.m4a" << 48000 << 2 << 1024 << 0.01;
        QTest::newRow("mp3 44.1 kHz stereo") << "e.mp3" << 44100 << 2 << 1200 << 0.02; // LAME comes out 3 % low
    }

    // A 2 s tone of amplitude 0.5 reads as 2 s of both channels at 0.5 / √2.
    void levelAndLength()
    {
        QFETCH(QString, name);
        QFETCH(int, rate);
        QFETCH(int, channels);
        QFETCH(int, lengthTolerance);
        QFETCH(double, levelTolerance);
        // 2 s of a 440 Hz tone, written at the row's rate and channel count.
        const QString path = MediaFixtures::audioExpression(folder(), name, QStringLiteral("0.5*sin(2*PI*440*t)"),
                                                            2.0, rate, channels);
        QVERIFY(!path.isEmpty());
        QMAVAudioSource source(path);
        QString error;
        QVERIFY2(source.open(&error), qPrintable(error));
        const std::vector<float> all = readAll(source, 1000);
        // Frames, not floats: each frame is two floats.
        const int frames = int(all.size() / 2);
        // A 2 s file must give 96000 frames, within the row's tolerance, whatever rate it was
        // written at.
        QVERIFY2(std::abs(frames - 2 * kRate) <= lengthTolerance, qPrintable(QString::number(frames)));
        // The short read that ended readAll leaves the source at its end.
        QVERIFY(source.atEnd());
        // Away from the edges, where lossy codecs fade in and out.
        const double expected = 0.5 / std::sqrt(2.0);
        for (int channel = 0; channel < 2; ++channel) {
            // From 0.1 s for 1.8 s, that is frames 4800 to 91199. Both channels are checked, so a
            // mono file must come out on both.
            const double level = rms(all, channel, kRate / 10, kRate * 18 / 10);
            QVERIFY2(std::abs(level - expected) < levelTolerance,
                     qPrintable(QStringLiteral("channel %1 level %2").arg(channel).arg(level)));
        }
        // 440 Hz stays 440 Hz through resampling: count rising zero crossings over 1 s.
        int crossings = 0;
        // Left channel only, from 0.5 s to 1.5 s; each period of the tone gives one rising
        // crossing.
        for (int i = kRate / 2; i < kRate * 3 / 2; ++i)
            crossings += (all[size_t(i - 1) * 2] < 0 && all[size_t(i) * 2] >= 0) ? 1 : 0;
        // One crossing either way is allowed, since the window's edges may cut a period.
        QVERIFY2(std::abs(crossings - 440) <= 1, qPrintable(QString::number(crossings)));
    }

    // A 0.1 s file of the constant 0.5: a read asking for more than is there returns the frames it
    // had and zeroes the rest, and every read after that gives nothing.
    void pastTheEndIsSilence()
    {
        const QString path = MediaFixtures::audioExpression(folder(), QStringLiteral("short.wav"),
                                                            QStringLiteral("0.5"), 0.1);
        QMAVAudioSource source(path);
        // Filled with 1 so that any float the read leaves unwritten stands out from the zeros it
        // must write.
        std::vector<float> buffer(10000 * 2, 1.0f);
        // The 0.1 s file has 4800 frames, so asking for 10000 gives 4800 back.
        QCOMPARE(source.read(buffer.data(), 10000), 4800);
        QVERIFY(std::abs(buffer[4799 * 2] - 0.5f) < 0.001f);
        // Every float after the 4800th frame is zeroed.
        for (size_t i = 4800 * 2; i < buffer.size(); ++i)
            QCOMPARE(buffer[i], 0.0f);
        std::fill(buffer.begin(), buffer.end(), 1.0f);
        // At the end a read returns 0, yet it still clears all it was asked for: 100 frames,
        // floats 0 to 199.
        QCOMPARE(source.read(buffer.data(), 100), 0);
        QCOMPARE(buffer[0], 0.0f);
        QCOMPARE(buffer[199], 0.0f);
        // A seek past the end reads nothing either.
        QVERIFY(source.seek(5.0));
        QCOMPARE(source.read(buffer.data(), 100), 0);
    }

    // Reading from 0 gives the signal itself at every sample: time 0 is the
    // first sample, and resampling keeps the time of each sample.
    void samplesAreWhereTheyBelong_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<double>("tolerance");
        QTest::newRow("48 kHz") << 48000 << 0.0005;
        QTest::newRow("44.1 kHz") << 44100 << 0.005;
        QTest::newRow("32 kHz") << 32000 << 0.005;
    }

    void samplesAreWhereTheyBelong()
    {
        QFETCH(int, rate);
        QFETCH(double, tolerance);
        // Mono, 2 s, at the row's rate; the rate is part of the name, so rows do not share a file.
        const QString path = MediaFixtures::audioExpression(folder(), QStringLiteral("chirp%1.wav").arg(rate),
                                                            QString::fromLatin1(kChirp), 2.0, rate, 1);
        QMAVAudioSource source(path);
        const std::vector<float> all = readAll(source);
        // At least 1.9 s of sound must come back before the comparison runs.
        QVERIFY(all.size() / 2 >= size_t(kRate * 19 / 10));
        double worst = 0;
        // Frame i is compared with the formula at i / kRate over frames 64 to 91199. The worst
        // difference must stay within the row's tolerance, which is tightest at 48 kHz, the
        // source's own rate.
        for (size_t i = 64; i < size_t(kRate * 19 / 10); ++i)
            worst = std::max(worst, std::abs(double(all[i * 2]) - chirp(double(i) / kRate)));
        QVERIFY2(worst < tolerance, qPrintable(QString::number(worst)));
    }

    // A read after seek(t) gives what reading from 0 gives at t.
    void exactStartAfterSeek_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("rate");
        QTest::addColumn<double>("tolerance");
        QTest::newRow("wav 48 kHz") << "s48.wav" << 48000 << 1e-6;
        QTest::newRow("wav 44.1 kHz") << "s44.wav" << 44100 << 2e-3;
        QTest::newRow("m4a 48 kHz") << "s48.m4a" << 48000 << 2e-3;
        QTest::newRow("m4a 44.1 kHz") << "s44.m4a" << 44100 << 4e-3;
        QTest::newRow("mp3 44.1 kHz") << "s44.mp3" << 44100 << 4e-3;
    }

    void exactStartAfterSeek()
    {
        QFETCH(QString, name);
        QFETCH(int, rate);
        QFETCH(double, tolerance);
        // A 3 s stereo chirp, so every seek time below plus its 2048 frames lies inside the file.
        const QString path = MediaFixtures::audioExpression(folder(), name, QString::fromLatin1(kChirp), 3.0, rate, 2);
        QVERIFY(!path.isEmpty());
        QMAVAudioSource straight(path);
        // Read from 0 in blocks of 777, so its block edges fall elsewhere than the 2048-frame
        // reads being checked.
        const std::vector<float> reference = readAll(straight, 777);
        QVERIFY(reference.size() / 2 > size_t(kRate * 2));

        QMAVAudioSource source(path);
        // The same source seeks forward and back in no order and ends at 0.
        for (double t : {1.5, 0.5, 1.234567, 2.0, 0.02, 0.7, 0.0}) {
            QVERIFY(source.seek(t));
            // The position is the seek time rounded to a whole frame: 1.234567 s is 59259.216
            // frames, so it reads back as 59259 / 48000 s.
            QCOMPARE(source.positionSeconds(), std::round(t * kRate) / kRate);
            std::vector<float> block(2048 * 2);
            QCOMPARE(source.read(block.data(), 2048), 2048);
            // The block's first frame must equal frame at of the reference, on both channels.
            const size_t at = size_t(std::llround(t * kRate));
            double worst = 0;
            for (size_t i = 0; i < block.size(); ++i)
                worst = std::max(worst, std::abs(double(block[i]) - reference[at * 2 + i]));
            QVERIFY2(worst < tolerance, qPrintable(QStringLiteral("at %1 s: %2").arg(t).arg(worst)));
            // One sample off would not pass: the rising tone changes fast enough.
            double shifted = 0;
            // The same block compared against the reference one frame later.
            for (size_t i = 0; i < block.size(); ++i)
                shifted = std::max(shifted, std::abs(double(block[i]) - reference[(at + 1) * 2 + i]));
            QVERIFY(shifted > tolerance);
        }
    }

    void seekBeforeTheStartReadsSilenceFirst()
    {
        // 1 s of the constant 0.25, with the fixture's own rate and channel count.
        const QString path = MediaFixtures::audioExpression(folder(), QStringLiteral("dc.wav"), QStringLiteral("0.25"), 1.0);
        QMAVAudioSource source(path);
        // A seek to -0.1 s is accepted; the 0.1 s before the start then reads as 4800 frames of
        // silence.
        QVERIFY(source.seek(-0.1));
        std::vector<float> block(9600 * 2);
        QCOMPARE(source.read(block.data(), 9600), 9600);
        for (size_t i = 0; i < 4800 * 2; ++i)
            QCOMPARE(block[i], 0.0f);
        for (size_t i = 4800 * 2; i < block.size(); ++i)
            QVERIFY(std::abs(block[i] - 0.25f) < 0.001f);
        // Reading 9600 frames from -0.1 s leaves the position at 0.1 s.
        QCOMPARE(source.positionSeconds(), 0.1);
    }

    void soundOfAVideo()
    {
        // A 1 s blue video of 64x48 pixels; its sound comes from the fixture.
        const QString path = MediaFixtures::solidVideo(folder(), QStringLiteral("v.mp4"), Qt::blue, 1.0, QSize(64, 48));
        QMAVAudioSource source(path);
        const std::vector<float> all = readAll(source);
        // About 48000 frames, with room for up to 1024 frames of encoder padding.
        QVERIFY(std::abs(int(all.size() / 2) - kRate) <= 1024);
        // FFmpeg's sine source has amplitude 1/8; the fixture's upmix to two channels takes 3 dB.
        const double expected = 0.125 * std::sqrt(0.5) / std::sqrt(2.0);
        // Left channel from 0.1 s to 0.9 s; the expected level works out to 0.0625.
        const double level = rms(all, 0, 4800, 38400);
        QVERIFY2(std::abs(level - expected) < 0.003, qPrintable(QString::number(level)));
    }

    void noSound_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing") << "missing";
        QTest::newRow("random bytes") << "random";
        QTest::newRow("video without sound") << "silent";
        QTest::newRow("picture") << "png";
    }

    void noSound()
    {
        QFETCH(QString, kind);
        QString path;
        // Four inputs with nothing to play: a path that does not exist, bytes that are not media,
        // a video without sound and a picture.
        if (kind == QLatin1String("missing"))
            path = QDir(folder()).filePath(QStringLiteral("absent.wav"));
        else if (kind == QLatin1String("random"))
            path = randomFile(folder(), QStringLiteral("noise.wav"), 20000, 5);
        else if (kind == QLatin1String("silent"))
            path = MediaFixtures::solidVideo(folder(), QStringLiteral("mute.mp4"), Qt::red, 0.5, QSize(64, 48), false);
        else
            path = MediaFixtures::solidImage(folder(), QStringLiteral("p.png"), Qt::red);
        QMAVAudioSource source(path);
        QString error;
        // Open fails for each of them and gives a message.
        QVERIFY(!source.open(&error));
        QVERIFY(!error.isEmpty());
        std::vector<float> block(256 * 2, 1.0f);
        // A source that could not open reads nothing, and it zero-fills the block it was given,
        // which started out as 1s.
        QCOMPARE(source.read(block.data(), 256), 0);
        for (float v : block)
            QCOMPARE(v, 0.0f);
        // Seeking fails as well.
        QVERIFY(!source.seek(1.0));
    }
};

OVRIN_TEST_MAIN(AudioSourceTest)
#include "tst_QMAVAudioSource.moc"
