/*
 * Checks QMAVMediaProbe against media files generated on the fly in one temporary folder, and
 * checks the QMAVInputFile opens that a probe hands its work to. initTestCase builds a shared
 * two-second clip first; the field checks, the truncated copy, and the playlist and concat rows
 * all reuse it. Most tests make a fixture, probe it and compare QMAVMediaInfo fields. Others call
 * the probe's rate helpers directly. Two tests use the process-wide streamInformationReads counter
 * to show when a probe's parked file is taken by a later open. The firstSamples helper decodes raw
 * sound so that two opens can be compared bit for bit.
 */
#include "Engine/AVEditor/Media/QMAVFrameSource.h"
#include "Engine/AVEditor/Media/QMAVInputFile.h"
#include "Engine/AVEditor/Media/QMAVMediaProbe.h"
#include "MediaTestHelpers.h"
#include "TestSupport/TestEnvironment.h"

#include <QDir>
#include <QTemporaryDir>
#include <sys/stat.h>

using namespace MediaTestHelpers;

// Qt Test class. Each private slot is a test function, and a slot ending in _data supplies the
// rows for the slot of the same name without it.
class ProbeTest : public QObject
{
    Q_OBJECT

private:
    // Holds every fixture of every test, so fixture names must differ wherever files have to stay
    // apart; openAfterProbe builds its names from the data tag for this reason.
    QTemporaryDir m_dir;
    // Empty until initTestCase fills it.
    QString m_clip;       // 2 s, 320×240, 30 fps, H.264 + AAC stereo 48 kHz
    QString folder() const { return m_dir.path(); }

    // The first sound frames of stream @p index decoded from @p file, their planes one after another.
    static QByteArray firstSamples(QMAVInputFile &file, int index, QString *error)
    {
        AVFormatContext *context = file.context();
        // Asks the demuxer to skip every stream but @p index. The stream_index check below still
        // filters any other packet that comes through.
        for (unsigned i = 0; i < context->nb_streams; ++i)
            context->streams[i]->discard = int(i) == index ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
        // On failure this gives a null decoder, with @p error filled by the call.
        QMAVFFmpeg::CodecContextPtr decoder = QMAVFFmpeg::openDecoder(context->streams[index], 1, error);
        QMAVFFmpeg::PacketPtr packet = QMAVFFmpeg::makePacket();
        QMAVFFmpeg::FramePtr frame = QMAVFFmpeg::makeFrame();
        // Returns an empty array, which callers treat as failure. Any message comes from
        // openDecoder.
        if (!decoder || !packet || !frame)
            return {};
        QByteArray samples;
        // Ends after at least 8 decoded frames, or when reading fails or the file ends. A packet
        // that yields several frames can push the count past 8. The decoder is never drained, so
        // both opens being compared take the same route to their frames.
        for (int frames = 0; frames < 8 && av_read_frame(context, packet.get()) >= 0;) {
            // Packets of other streams, and packets the decoder refuses, are only unreferenced.
            if (packet->stream_index == index && avcodec_send_packet(decoder.get(), packet.get()) >= 0)
                while (avcodec_receive_frame(decoder.get(), frame.get()) >= 0) {
                    // Bytes one channel's samples take in this frame. For example, 4-byte samples
                    // with 1024 samples give 4096 bytes.
                    const int bytes = av_get_bytes_per_sample(AVSampleFormat(frame->format)) * frame->nb_samples;
                    // A planar format keeps one plane per channel; a packed format keeps all
                    // channels interleaved in plane 0.
                    const int planes = av_sample_fmt_is_planar(AVSampleFormat(frame->format)) ? frame->ch_layout.nb_channels : 1;
                    // Continuing the example with two channels: planar gives 2 planes of 4096
                    // bytes each, and packed gives 1 plane of 8192 bytes.
                    const int perPlane = av_sample_fmt_is_planar(AVSampleFormat(frame->format)) ? bytes : bytes * frame->ch_layout.nb_channels;
                    for (int p = 0; p < planes; ++p)
                        samples.append(reinterpret_cast<const char *>(frame->extended_data[p]), perPlane);
                    ++frames;
                }
            av_packet_unref(packet.get());
        }
        // @p error is set only when nothing was decoded. A non-empty result leaves it as it was.
        if (samples.isEmpty())
            *error = QStringLiteral("no sound decoded");
        return samples;
    }

private slots:
    // Runs once before every test function. If it fails, Qt Test runs none of them, so no later
    // test sees an empty m_clip.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_clip = MediaFixtures::solidVideo(folder(), QStringLiteral("clip.mp4"), Qt::red, 2.0);
        QVERIFY(!m_clip.isEmpty());
    }

    // Every field the probe fills, checked for the shared H.264 + AAC clip.
    void videoClipFields()
    {
        const QMAVMediaInfo info = QMAVMediaProbe::probe(m_clip);
        QVERIFY2(info.valid, qPrintable(info.error));
        QVERIFY(info.error.isEmpty());
        QVERIFY(info.containerFormat.contains(QLatin1String("mp4")));
        // Allows one frame at 30 fps, about 0.033 s.
        QVERIFY2(std::abs(info.durationSeconds - 2.0) <= 1.0 / 30, qPrintable(QString::number(info.durationSeconds)));
        QVERIFY(!info.isStill);
        QVERIFY(info.hasVideo);
        QCOMPARE(info.videoCodec, QStringLiteral("h264"));
        QCOMPARE(info.naturalSize, QSize(320, 240));
        QCOMPARE(info.displaySize(), QSize(320, 240));
        QCOMPARE(info.rotationDegrees, 0);
        QVERIFY(std::abs(info.frameRate - 30.0) < 0.01);
        QVERIFY(info.videoBitRate > 0);
        // The container's rate counts sound as well as pictures, so it can't be below the video
        // rate alone.
        QVERIFY(info.bitRate >= info.videoBitRate);
        QVERIFY(info.hasAudio);
        QCOMPARE(info.audioCodec, QStringLiteral("aac"));
        // Format IDs are four characters long. Here the fourth is a space, matching the m4a row of
        // soundFiles.
        QCOMPARE(info.audioFormatID, QStringLiteral("aac "));
        QCOMPARE(info.sampleRate, 48000);
        QCOMPARE(info.channels, 2);
        QVERIFY(info.audioBitRate > 0);
        // The generated clip carries no cover picture, so the image stays null.
        QVERIFY(info.artwork.isNull());
    }

    void videoWithoutSound()
    {
        // A 1 s, 160×90 clip at 25 fps, with false asking for no sound track.
        const QString path = MediaFixtures::solidVideo(folder(), QStringLiteral("silent.mp4"), Qt::green, 1.0,
                                                       QSize(160, 90), false, 25);
        const QMAVMediaInfo info = QMAVMediaProbe::probe(path);
        QVERIFY2(info.valid, qPrintable(info.error));
        QVERIFY(info.hasVideo);
        QVERIFY(!info.hasAudio);
        // With no sound stream the index stays at -1.
        QCOMPARE(info.audioStreamIndex, -1);
        QCOMPARE(info.naturalSize, QSize(160, 90));
        QVERIFY(std::abs(info.frameRate - 25.0) < 0.01);
    }

    // One row per container. The helper picks the container from the name's extension, and the row
    // gives the codec name and format ID the probe should report.
    void soundFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<QString>("codec");
        QTest::addColumn<QString>("formatID");
        QTest::newRow("wav mono 44.1 kHz") << "mono.wav" << 44100 << 1 << "pcm_s16le" << "lpcm";
        QTest::newRow("m4a stereo 48 kHz") << "stereo.m4a" << 48000 << 2 << "aac" << "aac ";
        QTest::newRow("mp3 stereo 44.1 kHz") << "stereo.mp3" << 44100 << 2 << "mp3" << ".mp3";
    }

    void soundFiles()
    {
        QFETCH(QString, name);
        QFETCH(int, rate);
        QFETCH(int, channels);
        QFETCH(QString, codec);
        QFETCH(QString, formatID);
        // A 440 Hz sine at half amplitude, 1.5 s long, at the row's rate and channel count.
        const QString path = MediaFixtures::audioExpression(folder(), name, QStringLiteral("0.5*sin(2*PI*440*t)"),
                                                            1.5, rate, channels);
        QVERIFY(!path.isEmpty());
        const QMAVMediaInfo info = QMAVMediaProbe::probe(path);
        QVERIFY2(info.valid, qPrintable(info.error));
        QVERIFY(!info.hasVideo);
        QVERIFY(info.hasAudio);
        QCOMPARE(info.sampleRate, rate);
        QCOMPARE(info.channels, channels);
        QCOMPARE(info.audioCodec, codec);
        QCOMPARE(info.audioFormatID, formatID);
        QVERIFY2(std::abs(info.durationSeconds - 1.5) < 0.06, qPrintable(QString::number(info.durationSeconds)));
    }

    // A sound file's header may claim more than the file holds: an MP3 whose frame count says
    // years, an AIFF whose sample rate stretches seconds into hours. The length a file is given
    // is what its packets span; a rate no recording has makes the file unusable.
    void soundHeadersThatClaimTooMuch_data()
    {
        QTest::addColumn<quint32>("claimedFrames");   // 0: the encoder's own count
        QTest::newRow("MP3 as the encoder wrote it") << quint32(0);
        // 2^31 - 1 frames of 1152 samples at 44.1 kHz is about 5.6e7 s.
        QTest::newRow("MP3 claiming 2^31 frames") << quint32(0x7fffffff);
        // 604800 s × 44100 / 1152 = 23152500 frames.
        QTest::newRow("MP3 claiming a week") << quint32(7.0 * 24 * 3600 * 44100 / 1152);
    }

    void soundHeadersThatClaimTooMuch()
    {
        QFETCH(quint32, claimedFrames);
        // A count of 0 keeps what the encoder wrote. This gives the reference length that the
        // claiming file's packets actually span.
        const QString honest = MediaFixtures::mp3ClaimingFrames(folder(), QStringLiteral("honest.mp3"), 4.0, 0);
        const QString path = MediaFixtures::mp3ClaimingFrames(folder(), QStringLiteral("claims.mp3"), 4.0, claimedFrames);
        QVERIFY(!honest.isEmpty() && !path.isEmpty());
        const QMAVMediaInfo truth = QMAVMediaProbe::probe(honest);
        QVERIFY2(truth.valid, qPrintable(truth.error));
        QVERIFY2(std::abs(truth.durationSeconds - 4.0) < 0.1, qPrintable(QString::number(truth.durationSeconds)));
        // For an honest file, the promise and the measured length are the same value.
        QCOMPARE(truth.promisedSeconds, truth.durationSeconds);

        const QMAVMediaInfo info = QMAVMediaProbe::probe(path);
        QVERIFY2(info.valid, qPrintable(info.error));
        QVERIFY(info.hasAudio);
        // As long as the sound it holds, to a frame; the header's claim is kept as the promise.
        QVERIFY2(std::abs(info.durationSeconds - truth.durationSeconds) < 0.05,
                 qPrintable(QStringLiteral("%1 s, the file as written %2 s").arg(info.durationSeconds).arg(truth.durationSeconds)));
        // The sound stream's own length never exceeds the length given to the file.
        QVERIFY(info.audioDurationSeconds <= info.durationSeconds);
        // Seconds the header claims. For the week row: 23152500 × 1152 / 44100 = 604800 s.
        const double claimed = claimedFrames ? claimedFrames * 1152.0 / 44100.0 : truth.durationSeconds;
        // The tolerance is 1 s plus a millionth of the claim, which comes to about 1.6 s for the
        // week row.
        QVERIFY2(std::abs(info.promisedSeconds - claimed) < 1.0 + claimed * 1e-6, qPrintable(QString::number(info.promisedSeconds)));
    }

    // The usable range is 8000 to 768000 Hz, both ends included. The rows sit on and just outside
    // each end.
    void sampleRatesNoRecordingHasAreRefused_data()
    {
        QTest::addColumn<quint32>("rate");
        QTest::addColumn<bool>("usable");
        QTest::newRow("1 Hz") << quint32(1) << false;
        QTest::newRow("just below 8 kHz") << quint32(7999) << false;
        QTest::newRow("8 kHz") << quint32(8000) << true;
        QTest::newRow("768 kHz") << quint32(768000) << true;
        QTest::newRow("just above 768 kHz") << quint32(768001) << false;
        QTest::newRow("1 GHz") << quint32(1000000000) << false;
    }

    void sampleRatesNoRecordingHasAreRefused()
    {
        QFETCH(quint32, rate);
        QFETCH(bool, usable);
        const QString path = MediaFixtures::aiffClaimingRate(folder(), QStringLiteral("rate-%1.aiff").arg(rate), 1.0, rate);
        QVERIFY(!path.isEmpty());
        const QMAVMediaInfo info = QMAVMediaProbe::probe(path);
        // A refused rate makes the whole file invalid, not merely its sound stream.
        QCOMPARE(info.valid, usable);
        if (!usable) {
            QVERIFY2(info.error.contains(QStringLiteral("sample rate")), qPrintable(info.error));
            // A refused file reports exactly zero seconds, whatever its header claims.
            QCOMPARE(info.durationSeconds, 0.0);
            return;
        }
        QCOMPARE(info.sampleRate, int(rate));
        // 8000 samples at the rate the header gives.
        QVERIFY2(std::abs(info.durationSeconds - 8000.0 / rate) < 0.01, qPrintable(QString::number(info.durationSeconds)));
    }

    // The most seconds a file's bytes can hold, by the lowest rate its codec's stream can have.
    void lowestRatesOfSoundCodecs_data()
    {
        // An AVCodecID carried as an int.
        QTest::addColumn<int>("codec");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<double>("bitsPerSecond");
        // 32 kbit/s and 8 kbit/s are the lowest layer III rates of MPEG-1 and of MPEG-2/2.5
        // respectively.
        QTest::newRow("MP3 at an MPEG-1 rate") << int(AV_CODEC_ID_MP3) << 44100 << 2 << 32000.0;
        QTest::newRow("MP3 at an MPEG-2 rate") << int(AV_CODEC_ID_MP3) << 22050 << 1 << 8000.0;
        QTest::newRow("MP3 at an MPEG-2.5 rate") << int(AV_CODEC_ID_MP3) << 8000 << 1 << 8000.0;
        QTest::newRow("MPEG layer II") << int(AV_CODEC_ID_MP2) << 48000 << 2 << 32000.0;
        // Uncompressed PCM is exact: 16 bits × 2 channels × 48000 = 1536000. The 24-bit row is 24
        // × 96000 = 2304000.
        QTest::newRow("16-bit PCM stereo") << int(AV_CODEC_ID_PCM_S16LE) << 48000 << 2 << 1536000.0;
        QTest::newRow("24-bit PCM mono") << int(AV_CODEC_ID_PCM_S24BE) << 96000 << 1 << 2304000.0;
        // 4 bits per sample × 2 × 44100 = 352800.
        QTest::newRow("IMA ADPCM") << int(AV_CODEC_ID_ADPCM_IMA_WAV) << 44100 << 2 << 352800.0;
        // Without a known lowest rate, and for a zero rate, the answer is 8 bits per second: one
        // byte a second.
        QTest::newRow("AAC: no known lowest rate") << int(AV_CODEC_ID_AAC) << 48000 << 2 << 8.0;
        QTest::newRow("FLAC: no known lowest rate") << int(AV_CODEC_ID_FLAC) << 44100 << 2 << 8.0;
        QTest::newRow("no rate") << int(AV_CODEC_ID_PCM_S16LE) << 0 << 2 << 8.0;
    }

    void lowestRatesOfSoundCodecs()
    {
        QFETCH(int, codec);
        QFETCH(int, rate);
        QFETCH(int, channels);
        QFETCH(double, bitsPerSecond);
        QCOMPARE(QMAVMediaProbe::lowestBitsPerSecond(codec, rate, channels), bitsPerSecond);
        // 1000 bytes are 8000 bits. At 1536000 bit/s they hold about 0.0052 s; at the 8 bit/s
        // floor they hold 1000 s.
        QCOMPARE(QMAVMediaProbe::mostSecondsHeld(1000, bitsPerSecond), 8000.0 / bitsPerSecond);
    }

    void artworkOfSoundFile()
    {
        const QString path = MediaFixtures::audioWithArtwork(folder(), QStringLiteral("art.m4a"), Qt::red);
        QVERIFY(!path.isEmpty());
        const QMAVMediaInfo info = QMAVMediaProbe::probe(path);
        QVERIFY2(info.valid, qPrintable(info.error));
        QVERIFY(info.hasAudio);
        QVERIFY2(!info.hasVideo, "a cover picture is not a video stream");
        QCOMPARE(info.artwork.size(), QSize(64, 64));
        // The centre pixel must be near red, within the tolerance colourNear applies.
        QVERIFY(colourNear(info.artwork.pixel(32, 32), Qt::red));
    }

    void rotation_data()
    {
        QTest::addColumn<int>("tag");
        QTest::newRow("90") << 90;
        QTest::newRow("180") << 180;
        QTest::newRow("270") << 270;
    }

    // The tag is stored in the file. Whether 90 reads back as 90 or 270 depends on its sign
    // convention, so only 180 is checked exactly. oppositeRotationsDiffer pins down the other two.
    void rotation()
    {
        QFETCH(int, tag);
        const QString path = MediaFixtures::rotatedVideo(folder(), QStringLiteral("rot%1.mp4").arg(tag), tag);
        QVERIFY(!path.isEmpty());
        const QMAVMediaInfo info = QMAVMediaProbe::probe(path);
        QVERIFY2(info.valid, qPrintable(info.error));
        QCOMPARE(info.naturalSize, QSize(320, 240));
        if (tag == 180) {
            QCOMPARE(info.rotationDegrees, 180);
            QCOMPARE(info.displaySize(), QSize(320, 240));
        } else {
            QVERIFY(info.rotationDegrees == 90 || info.rotationDegrees == 270);
            // A quarter turn swaps width and height for display, while naturalSize keeps the
            // stored 320×240.
            QCOMPARE(info.displaySize(), QSize(240, 320));
        }
    }

    void oppositeRotationsDiffer()
    {
        const QMAVMediaInfo a = QMAVMediaProbe::probe(MediaFixtures::rotatedVideo(folder(), QStringLiteral("a90.mp4"), 90));
        const QMAVMediaInfo b = QMAVMediaProbe::probe(MediaFixtures::rotatedVideo(folder(), QStringLiteral("a270.mp4"), 270));
        QVERIFY(a.valid && b.valid);
        // For example, 90 and 270 sum to 360, which is 0 modulo 360.
        QCOMPARE((a.rotationDegrees + b.rotationDegrees) % 360, 0);
        QVERIFY(a.rotationDegrees != b.rotationDegrees);
    }

    void stills_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("format");
        QTest::newRow("png") << "still.png" << "png";
        QTest::newRow("jpeg") << "still.jpg" << "jpeg";
        QTest::newRow("bmp") << "still.bmp" << "bmp";
        // JPEG bytes under a .png name: the reported format has to come from the content, not the
        // extension.
        QTest::newRow("jpeg named png") << "jpeg-inside.png" << "jpeg";
    }

    void stills()
    {
        QFETCH(QString, name);
        QFETCH(QString, format);
        QString path;
        if (name.startsWith(QLatin1String("jpeg-inside"))) {
            const QString jpeg = MediaFixtures::solidImage(folder(), QStringLiteral("inside.jpg"), Qt::blue, QSize(64, 48));
            path = QDir(folder()).filePath(name);
            // QFile::copy won't overwrite an existing file, so any earlier copy is removed first.
            QFile::remove(path);
            QVERIFY(QFile::copy(jpeg, path));
        } else {
            path = MediaFixtures::solidImage(folder(), name, Qt::blue, QSize(64, 48));
        }
        QVERIFY(!path.isEmpty());
        const QMAVMediaInfo info = QMAVMediaProbe::probe(path);
        QVERIFY2(info.valid, qPrintable(info.error));
        QVERIFY(info.isStill);
        QCOMPARE(info.containerFormat, format);
        QCOMPARE(info.naturalSize, QSize(64, 48));
        QVERIFY(!info.hasAudio);
        // Stills report exactly zero seconds.
        QCOMPARE(info.durationSeconds, 0.0);
    }

    void gifStill()
    {
        const QString path = MediaFixtures::animatedGif(folder(), QStringLiteral("two.gif"), Qt::red, Qt::blue);
        QVERIFY(!path.isEmpty());
        const QMAVMediaInfo info = QMAVMediaProbe::probe(path);
        QVERIFY2(info.valid, qPrintable(info.error));
        // The GIF has two frames and is still probed as a still.
        QVERIFY(info.isStill);
        QCOMPARE(info.containerFormat, QStringLiteral("gif"));
        QCOMPARE(info.naturalSize, QSize(64, 48));
    }

    void heicStill()
    {
        QString why;
        const QString path = heicImage(folder(), QStringLiteral("still.heic"), Qt::green, QSize(64, 48), &why);
        // The helper can fail where HEIC can't be made; the test is then skipped with its reason.
        if (path.isEmpty())
            QSKIP(qPrintable(why));
        const QMAVMediaInfo info = QMAVMediaProbe::probe(path);
        QVERIFY2(info.valid, qPrintable(info.error));
        QVERIFY(info.isStill);
        QCOMPARE(info.containerFormat, QStringLiteral("heif"));
        // HEIC is reported as a heif container holding an HEVC picture.
        QCOMPARE(info.videoCodec, QStringLiteral("hevc"));
        QCOMPARE(info.naturalSize, QSize(64, 48));
    }

    // Unusable or hostile input gives an empty answer with a reason, and returns.
    void emptyAnswers_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing file") << "missing";
        QTest::newRow("empty file") << "empty";
        QTest::newRow("random bytes") << "random";
        QTest::newRow("random bytes named mp4") << "random-mp4";
        QTest::newRow("truncated mp4 without index") << "truncated";
        QTest::newRow("text file") << "text";
        QTest::newRow("folder") << "folder";
        // Opening a FIFO for reading waits for a writer, and this row never supplies one. It
        // passes only if the probe returns.
        QTest::newRow("named pipe") << "fifo";
        // Both lists point at a valid copy of m_clip beside them. The refusal therefore comes from
        // the list itself, not from a missing target.
        QTest::newRow("playlist of a local clip") << "playlist";
        QTest::newRow("concat script of a local clip") << "concat";
    }

    void emptyAnswers()
    {
        QFETCH(QString, kind);
        // Only the missing, folder and fifo rows build their paths from this base.
        const QString base = QDir(folder()).filePath(QStringLiteral("bad-") + kind);
        QString path;
        if (kind == QLatin1String("missing")) {
            path = base + QStringLiteral(".mp4");
        } else if (kind == QLatin1String("empty")) {
            path = writeBytes(folder(), QStringLiteral("empty.mp4"), QByteArray());
        } else if (kind == QLatin1String("random")) {
            path = randomFile(folder(), QStringLiteral("random.bin"), 64 * 1024, 7);
        } else if (kind == QLatin1String("random-mp4")) {
            path = randomFile(folder(), QStringLiteral("random.mp4"), 64 * 1024, 11);
        } else if (kind == QLatin1String("truncated")) {
            // ffmpeg writes the index at the end; the first half has none.
            path = truncatedCopy(m_clip, folder(), QStringLiteral("half.mp4"), 0.5);
        } else if (kind == QLatin1String("text")) {
            path = writeBytes(folder(), QStringLiteral("notes.mp4"), "just some words\n");
        } else if (kind == QLatin1String("folder")) {
            path = base + QStringLiteral(".mov");
            // A directory with a .mov name.
            QVERIFY(QDir().mkpath(path));
        } else if (kind == QLatin1String("fifo")) {
            path = base + QStringLiteral(".mp4");
            // A POSIX named pipe readable and writable by the owner only.
            QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        } else if (kind == QLatin1String("playlist")) {
            QFile::copy(m_clip, QDir(folder()).filePath(QStringLiteral("segment.mp4")));
            path = writeBytes(folder(), QStringLiteral("list.m3u8"),
                              "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2.0,\nsegment.mp4\n#EXT-X-ENDLIST\n");
        } else if (kind == QLatin1String("concat")) {
            QFile::copy(m_clip, QDir(folder()).filePath(QStringLiteral("part.mp4")));
            path = writeBytes(folder(), QStringLiteral("list.ffconcat"), "ffconcat version 1.0\nfile 'part.mp4'\n");
        }
        QVERIFY(!path.isEmpty());
        const QMAVMediaInfo info = QMAVMediaProbe::probe(path);
        // Every bad input yields the same empty answer: invalid, with a reason, no streams and
        // zero seconds.
        QVERIFY(!info.valid);
        QVERIFY(!info.error.isEmpty());
        QVERIFY(!info.hasVideo);
        QVERIFY(!info.hasAudio);
        QCOMPARE(info.durationSeconds, 0.0);
    }

    // The file a probe opened is taken by the next open of the same path, which then reads no
    // stream information and decodes the same pictures; a path that names another file by then,
    // or a probe left behind by newer ones, is opened anew.
    void openAfterProbe_data()
    {
        QTest::addColumn<QString>("between");   // what happens between the probe and the open
        QTest::addColumn<bool>("readAgain");
        // An empty string means nothing happens between the probe and the open.
        QTest::newRow("nothing") << QString() << false;
        QTest::newRow("replaced") << QStringLiteral("replaced") << true;
        QTest::newRow("newer probes") << QStringLiteral("newer probes") << true;
    }
    void openAfterProbe()
    {
        QFETCH(QString, between);
        QFETCH(bool, readAgain);
        // Names the files after the row, for example parked-newer-probes.mp4, so rows don't share
        // files in the common folder.
        const QString name = QStringLiteral("parked-%1.mp4").arg(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
        const QString path = MediaFixtures::testPatternVideo(folder(), name, 1.0, QSize(160, 120));
        const QString other = MediaFixtures::testPatternVideo(folder(), QStringLiteral("other-") + name, 1.0, QSize(96, 64));
        QVERIFY(!path.isEmpty() && !other.isEmpty());
        QString error;
        // Opened before any probe, so its own stream read falls before readsBefore and isn't
        // counted.
        QMAVFrameSource fresh(path);   // opened before any probe: the pictures to compare with
        const QMAVVideoFramePtr expected = fresh.frameAtTime(0.5, QSize(), QImage::Format_RGB32, &error);
        QVERIFY2(expected, qPrintable(error));

        QVERIFY(QMAVMediaProbe::probe(path).valid);
        if (between == QLatin1String("replaced")) {
            QVERIFY(QFile::remove(path));
            QVERIFY(QFile::copy(other, path));
        } else if (between == QLatin1String("newer probes")) {
            // kMostParked newer probes, each of a separate copy of other, push this path's probe
            // out of the parked files.
            for (int i = 0; i < QMAVInputFile::kMostParked; ++i) {
                const QString newer = QDir(folder()).filePath(QStringLiteral("newer-%1-%2").arg(i).arg(name));
                QVERIFY(QFile::copy(other, newer));
                QVERIFY(QMAVMediaProbe::probe(newer).valid);
            }
        }
        // The counter is process-wide and never reset, so only differences are compared.
        const quint64 readsBefore = QMAVInputFile::streamInformationReads();
        QMAVFrameSource source(path);
        const QMAVVideoFramePtr picture = source.frameAtTime(0.5, QSize(), QImage::Format_RGB32, &error);
        QVERIFY2(picture, qPrintable(error));
        // The counted read falls to 0 only when the open takes the probe's file.
        QCOMPARE(QMAVInputFile::streamInformationReads() - readsBefore, quint64(readAgain ? 1 : 0));
        if (between == QLatin1String("replaced")) {
            // After the replacement the open has to see the 96×64 file. Its pictures differ, so
            // they aren't compared.
            QCOMPARE(source.info().naturalSize, QSize(96, 64));
        } else {
            QCOMPARE(source.info().naturalSize, QSize(160, 120));
            QCOMPARE(picture->timeSeconds, expected->timeSeconds);
            QCOMPARE(pixelChecksum(picture->image), pixelChecksum(expected->image));
        }

        // The file is taken once: the next open reads it again.
        QMAVFrameSource second(path);
        QVERIFY(second.frameAtTime(0.5, QSize(), QImage::Format_RGB32, &error));
        // Whatever the row, the second open adds exactly one read.
        QCOMPARE(QMAVInputFile::streamInformationReads() - readsBefore, quint64(readAgain ? 2 : 1));
    }

    // An open for the sound alone reads only the first sound stream's information when the
    // header gives every stream its timing, and then ends with the timings and sound a whole
    // read gives; a container whose header gives none is read whole. It leaves a probe's
    // parked file for the open that reads pictures.
    void soundOnlyOpen_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("arguments");   // for ffmpeg, before the output file
        QTest::addColumn<bool>("soundOnly");
        const QStringList picture{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                  QStringLiteral("testsrc2=s=160x120:r=30:d=1")};
        // -itsoffset shifts the sine input 0.3 s later, so sound and picture start times differ.
        const QStringList laterSound{QStringLiteral("-itsoffset"), QStringLiteral("0.3"), QStringLiteral("-f"),
                                     QStringLiteral("lavfi"), QStringLiteral("-i"),
                                     QStringLiteral("sine=f=440:sample_rate=48000:d=1")};
        const QStringList codecs{QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-c:a"),
                                 QStringLiteral("aac")};
        QTest::newRow("mp4, sound 0.3 s later") << QStringLiteral("later.mp4") << picture + laterSound + codecs << true;
        QTest::newRow("mov") << QStringLiteral("both.mov") << picture + laterSound + codecs << true;
        // The row expects Matroska to be read whole: soundOnly is false.
        QTest::newRow("matroska") << QStringLiteral("both.mkv") << picture + laterSound + codecs << false;
        // mid(2) drops the video codec pair and keeps only -c:a aac, since there is no picture
        // input.
        QTest::newRow("sound alone") << QStringLiteral("alone.m4a") << laterSound + codecs.mid(2) << true;
    }
    void soundOnlyOpen()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, arguments);
        QFETCH(bool, soundOnly);
        const QString path = QDir(folder()).filePath(name);
        QString error;
        // The output path is appended last, after the row's arguments.
        QVERIFY2(MediaFixtures::runFfmpeg(arguments + QStringList{path}, &error), qPrintable(error));

        QMAVInputFile whole;
        QVERIFY2(whole.open(path, &error), qPrintable(error));
        // An open without a stream choice is never sound-only.
        QVERIFY(!whole.readSoundOnly());
        const quint64 readsBefore = QMAVInputFile::streamInformationReads();
        QMAVInputFile sound;
        QVERIFY2(sound.open(path, &error, QMAVInputFile::Streams::FirstSound), qPrintable(error));
        QCOMPARE(sound.readSoundOnly(), soundOnly);
        // readsBefore is taken after the whole open, so only the sound open is counted: 0 reads
        // when it takes the shortcut, 1 otherwise.
        QCOMPARE(QMAVInputFile::streamInformationReads() - readsBefore, quint64(soundOnly ? 0 : 1));

        const AVFormatContext *a = whole.context();
        const AVFormatContext *b = sound.context();
        QCOMPARE(b->nb_streams, a->nb_streams);
        QCOMPARE(sound.startSeconds(), whole.startSeconds());
        QCOMPARE(b->duration, a->duration);
        const int index = QMAVMediaProbe::firstAudioStream(a);
        QVERIFY(index >= 0);
        QCOMPARE(QMAVMediaProbe::firstAudioStream(b), index);
        for (unsigned i = 0; i < a->nb_streams; ++i) {
            const AVStream *x = a->streams[i];
            const AVStream *y = b->streams[i];
            QCOMPARE(y->start_time, x->start_time);
            QCOMPARE(y->duration, x->duration);
            // Must be checked before firstSamples, which sets other streams to AVDISCARD_ALL on
            // both contexts.
            QCOMPARE(y->discard, AVDISCARD_DEFAULT);   // the open leaves the streams to its caller
            // A stream left out was not decoded: its picture format is not known.
            if (soundOnly && int(i) != index)
                QCOMPARE(y->codecpar->format, -1);
        }
        const AVCodecParameters *x = a->streams[index]->codecpar;
        const AVCodecParameters *y = b->streams[index]->codecpar;
        QCOMPARE(y->codec_id, x->codec_id);
        QCOMPARE(y->format, x->format);
        QCOMPARE(y->sample_rate, x->sample_rate);
        QCOMPARE(y->ch_layout.nb_channels, x->ch_layout.nb_channels);
        QCOMPARE(y->frame_size, x->frame_size);
        // Compared as bytes: a null pointer with size 0 gives an empty array on both sides.
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(y->extradata), y->extradata_size),
                 QByteArray(reinterpret_cast<const char *>(x->extradata), x->extradata_size));
        // The sound itself: the same samples, bit for bit, from both.
        const QByteArray expected = firstSamples(whole, index, &error);
        QVERIFY2(!expected.isEmpty(), qPrintable(error));
        QCOMPARE(firstSamples(sound, index, &error), expected);

        // A probe's parked file is not taken for the sound; the picture reader takes it.
        if (!soundOnly || a->nb_streams < 2)
            return;
        QVERIFY(QMAVMediaProbe::probe(path).valid);
        QMAVInputFile again;
        QVERIFY2(again.open(path, &error, QMAVInputFile::Streams::FirstSound), qPrintable(error));
        // Taken after the sound open, so only the pictures open below is measured.
        const quint64 readsAfterProbe = QMAVInputFile::streamInformationReads();
        QMAVInputFile pictures;
        QVERIFY2(pictures.open(path, &error), qPrintable(error));
        QCOMPARE(QMAVInputFile::streamInformationReads(), readsAfterProbe);
        // The picture stream's format is known here, unlike in the sound-only open above, because
        // the taken file was read whole by the probe.
        QVERIFY(pictures.context()->streams[QMAVMediaProbe::firstVideoStream(pictures.context())]->codecpar->format >= 0);
        // Nor is a file opened for its sound parked: the next whole open reads the file.
        again.park();
        QMAVInputFile next;
        QVERIFY2(next.open(path, &error), qPrintable(error));
        // park() on a sound-only open left nothing to take, so this whole open reads once more.
        QCOMPARE(QMAVInputFile::streamInformationReads(), readsAfterProbe + 1);
    }
};

OVRIN_TEST_MAIN(ProbeTest)
#include "tst_QMAVMediaProbe.moc"
