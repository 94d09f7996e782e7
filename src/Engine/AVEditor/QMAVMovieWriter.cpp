/*
 * Encodes pushed pictures and sound into an MP4, MOV or M4A file through libavformat and moves it
 * into place only when all of it succeeded. open() checks the settings, creates a hidden temporary
 * file beside the target with the mode of any new file, builds the muxer, opens the libx264 and
 * AAC encoders with one stream each, then writes the header. writeVideoFrame() stamps each picture
 * with a frame counter. writeAudio() turns interleaved float into planar samples and queues them
 * in a FIFO until there are encoder-sized frames. finish() flushes everything, writes the trailer
 * and hard-links the temporary file to the target. After any failure, m_failed makes further
 * writes and finish() refuse; abandon() and the destructor free every context and delete the
 * temporary file.
 */
#include "Engine/AVEditor/QMAVMovieWriter.h"

#include "Engine/AVEditor/QMAVEditLog.h"

extern "C" {
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

using namespace QMAVFFmpeg;

namespace {

// The mode open(2) gives a new file (0666 less the umask). The umask is read
// where the kernel shows it, so that no other thread ever sees it changed.
mode_t newFileMode()
{
    // Used as the mask when /proc/self/status cannot be read or has no parsable Umask line.
    mode_t mask = 022;
    QFile status(QStringLiteral("/proc/self/status"));
    bool found = false;
    if (status.open(QIODevice::ReadOnly | QIODevice::Text)) {
        // Stops at the first Umask line that parses.
        while (!status.atEnd() && !found) {
            const QByteArray line = status.readLine();
            // The value after "Umask:" is octal, so it is parsed in base 8; found becomes true
            // only when the number parses.
            if (line.startsWith("Umask:"))
                mask = mode_t(line.mid(6).trimmed().toUInt(&found, 8));
        }
    }
    // umask() sets a new mask and returns the old one, so the old mask is read by setting 0 and is
    // put back at once.
    if (!found) {
        mask = ::umask(0);
        ::umask(mask);
    }
    // For example, mask 022 gives 0644 and mask 077 gives 0600.
    return 0666 & ~mask;
}

} // namespace

void QMAVMovieWriter::AudioFifoDeleter::operator()(AVAudioFifo *p) const
{
    av_audio_fifo_free(p);
}

void QMAVMovieWriter::OutputDeleter::operator()(AVFormatContext *p) const
{
    // Only formats without AVFMT_NOFILE own an AVIO context. finish() has already closed it and
    // nulled pb, so it is never closed twice.
    if (p->pb && !(p->oformat->flags & AVFMT_NOFILE))
        avio_closep(&p->pb);
    avformat_free_context(p);
}

bool QMAVMovieWriter::containerForPath(const QString &path, Container *container)
{
    // QFileInfo::suffix() is the text after the last dot, so "a.tar.MOV" gives "mov". A name
    // without a dot gives an empty suffix and is refused.
    const QString suffix = QFileInfo(path).suffix().toLower();
    Container found;
    if (suffix == QLatin1String("mp4"))
        found = Container::MP4;
    else if (suffix == QLatin1String("mov"))
        found = Container::MOV;
    else if (suffix == QLatin1String("m4a"))
        found = Container::M4A;
    else
        return false;
    // The container may be null when only the yes or no answer is wanted. On false it is left
    // unchanged.
    if (container)
        *container = found;
    return true;
}

QMAVMovieWriter::QMAVMovieWriter() = default;

QMAVMovieWriter::~QMAVMovieWriter()
{
    // After a successful finish() the temporary path is empty, so only an unfinished file is
    // removed here.
    abandon();
}

bool QMAVMovieWriter::fail(QString *error, const QString &text)
{
    // Sets the flag that makes every later write and finish() refuse until the next open().
    m_failed = true;
    if (error)
        *error = text;
    qCWarning(lcAVEditor).noquote() << "export:" << text;
    return false;
}

bool QMAVMovieWriter::open(const Settings &settings, QString *error)
{
    installLogHandler();
    // Discards any earlier output, together with its temporary file, before the new settings take
    // effect.
    abandon();
    m_settings = settings;
    m_failed = false;
    // The counters restart, so frame numbers and sample time stamps begin at zero in every file.
    m_videoFrames = 0;
    m_audioSamplesIn = 0;
    m_audioPts = 0;

    const QFileInfo target(settings.targetPath);
    if (!target.isAbsolute())
        return fail(error, QStringLiteral("The output path is not absolute: %1").arg(settings.targetPath));
    if (target.fileName().isEmpty() || target.completeBaseName().isEmpty())
        return fail(error, QStringLiteral("The output file has no name"));
    if (!target.absoluteDir().exists())
        return fail(error, QStringLiteral("The output folder does not exist: %1").arg(target.absolutePath()));
    // exists() follows links, so a dangling symlink is caught only by isSymLink().
    if (target.exists() || target.isSymLink())
        return fail(error, QStringLiteral("The output file exists already: %1").arg(settings.targetPath));
    const bool video = settings.container != Container::M4A;
    // yuv420p halves the colour planes in both directions, so both sides must be even. For
    // example, 1920x1080 passes, while 1921x1080 and 0x0 are refused, as is any size above
    // kMaxPixels.
    if (video && (settings.size.width() < 2 || settings.size.height() < 2 || settings.size.width() % 2
                  || settings.size.height() % 2 || int64_t(settings.size.width()) * settings.size.height() > kMaxPixels))
        return fail(error, QStringLiteral("The picture size %1x%2 is not usable (even sizes from 2x2)")
                               .arg(settings.size.width()).arg(settings.size.height()));

    // A unique name beside the target, kept after the QTemporaryFile is gone.
    {
        // The template gives a hidden name such as ".clip.mp4.XXXXXX.part" in the target's own
        // folder. This keeps it on the same file system, which the hard link in finish() needs.
        QTemporaryFile temp(target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX.part").arg(target.fileName())));
        // The file must survive the end of this scope. It is removed by abandon() or renamed into
        // place by finish().
        temp.setAutoRemove(false);
        if (!temp.open())
            return fail(error, QStringLiteral("Cannot create a file in %1: %2").arg(target.absolutePath(), temp.errorString()));
        // The path is recorded before anything else can fail, so abandon() always finds the file
        // to remove.
        m_tempPath = temp.fileName();
        // The temporary file is private (0600); the finished file is linked
        // into place with its mode, so give it the mode of any new file now.
        if (::fchmod(temp.handle(), newFileMode()) != 0)
            return fail(error, QStringLiteral("Cannot set the mode of %1: %2").arg(m_tempPath, QString::fromLocal8Bit(std::strerror(errno))));
    }

    // M4A uses libavformat's "ipod" muxer. MP4 is the fallback for any other value.
    const char *formatName = settings.container == Container::MOV ? "mov"
                             : settings.container == Container::M4A ? "ipod" : "mp4";
    AVFormatContext *raw = nullptr;
    const QByteArray tempName = QFile::encodeName(m_tempPath);   // faststart reopens the file by this name
    int rc = avformat_alloc_output_context2(&raw, nullptr, formatName, tempName.constData());
    // A null context with a non-negative code is reported as out of memory.
    if (rc < 0 || !raw)
        return fail(error, errorText("Cannot create the output container", rc < 0 ? rc : AVERROR(ENOMEM)));
    m_format.reset(raw);
    m_packet = makePacket();
    if (!m_packet)
        return fail(error, QStringLiteral("Out of memory"));

    // Both streams must exist before the header is written. When there are pictures, the video
    // stream is added first.
    if (video && !openVideo(error))
        return false;
    // M4A always gets sound; MP4 and MOV get sound only when withAudio is set.
    if ((!video || settings.withAudio) && !openAudio(error))
        return false;

    // This reopens the file already created above, so the file keeps the mode set by fchmod.
    rc = avio_open(&m_format->pb, tempName.constData(), AVIO_FLAG_WRITE);
    if (rc < 0)
        return fail(error, errorText("Cannot open the output file", rc));
    AVDictionary *options = nullptr;
    // With faststart the muxer moves the index to the front when the trailer is written, so it
    // reads the file back by its name.
    av_dict_set(&options, "movflags", "+faststart", 0);
    rc = avformat_write_header(m_format.get(), &options);
    av_dict_free(&options);
    if (rc < 0)
        return fail(error, errorText("Cannot write the file header", rc));
    // Until this is set, writes and finish() are refused.
    m_headerWritten = true;
    return true;
}

bool QMAVMovieWriter::openVideo(QString *error)
{
    // The encoder is looked up by name, so only libx264 is accepted and no other H.264 encoder.
    const AVCodec *codec = avcodec_find_encoder_by_name("libx264");
    if (!codec)
        return fail(error, QStringLiteral("The H.264 encoder (libx264) is not available"));
    m_videoCodec.reset(avcodec_alloc_context3(codec));
    if (!m_videoCodec)
        return fail(error, QStringLiteral("Out of memory"));
    AVCodecContext *c = m_videoCodec.get();
    c->width = m_settings.size.width();
    c->height = m_settings.size.height();
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    // With a time base of 1/30 s a frame's pts is simply its number.
    c->time_base = AVRational{1, kFramesPerSecond};
    c->framerate = AVRational{kFramesPerSecond, 1};
    c->sample_aspect_ratio = AVRational{1, 1};
    // A count of 0 leaves the number of threads to the encoder.
    c->thread_count = m_settings.threadCount;
    c->color_range = m_settings.colour.range;
    c->colorspace = m_settings.colour.space;
    c->color_primaries = m_settings.colour.primaries;
    c->color_trc = m_settings.colour.transfer;
    // MP4 and MOV ask for global headers, so the codec setup goes into the container instead of
    // into each key frame.
    if (m_format->oformat->flags & AVFMT_GLOBALHEADER)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

    AVDictionary *options = nullptr;
    // preset and crf are libx264's private options, handed over at open time.
    av_dict_set(&options, "preset", m_settings.preset.toUtf8().constData(), 0);
    av_dict_set_int(&options, "crf", m_settings.crf, 0);
    int rc = avcodec_open2(c, codec, &options);
    av_dict_free(&options);
    if (rc < 0)
        return fail(error, errorText("Cannot open the H.264 encoder", rc));

    m_video = avformat_new_stream(m_format.get(), nullptr);
    if (!m_video)
        return fail(error, QStringLiteral("Out of memory"));
    // The muxer may change the stream time base when the header is written. encode() therefore
    // rescales each packet instead of relying on this value.
    m_video->time_base = c->time_base;
    m_video->avg_frame_rate = c->framerate;
    rc = avcodec_parameters_from_context(m_video->codecpar, c);
    if (rc < 0)
        return fail(error, errorText("Cannot describe the video stream", rc));

    // The same converter converts QImages and checks frames handed over ready, so both paths agree
    // on size and colour.
    m_converter = std::make_unique<QMAVPictureConverter>(m_settings.size, m_settings.colour);
    return true;
}

bool QMAVMovieWriter::openAudio(QString *error)
{
    const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec)
        return fail(error, QStringLiteral("The AAC encoder is not available"));
    m_audioCodec.reset(avcodec_alloc_context3(codec));
    if (!m_audioCodec)
        return fail(error, QStringLiteral("Out of memory"));
    AVCodecContext *c = m_audioCodec.get();
    // Planar float: one buffer per channel, which is why the resampler and the FIFO below work
    // with two planes.
    c->sample_fmt = AV_SAMPLE_FMT_FLTP;
    c->sample_rate = kSampleRate;
    c->bit_rate = m_settings.audioBitRate;
    // With a time base of 1/48000 s an audio pts counts samples.
    c->time_base = AVRational{1, kSampleRate};
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    int rc = av_channel_layout_copy(&c->ch_layout, &stereo);
    if (rc < 0)
        return fail(error, errorText("Cannot set the channel layout", rc));
    if (m_format->oformat->flags & AVFMT_GLOBALHEADER)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    rc = avcodec_open2(c, codec, nullptr);
    if (rc < 0)
        return fail(error, errorText("Cannot open the AAC encoder", rc));

    m_audio = avformat_new_stream(m_format.get(), nullptr);
    if (!m_audio)
        return fail(error, QStringLiteral("Out of memory"));
    m_audio->time_base = c->time_base;
    rc = avcodec_parameters_from_context(m_audio->codecpar, c);
    if (rc < 0)
        return fail(error, errorText("Cannot describe the audio stream", rc));

    SwrContext *swr = nullptr;
    // Input and output share rate and layout, so the resampler only splits interleaved float into
    // the encoder's planar format.
    rc = swr_alloc_set_opts2(&swr, &c->ch_layout, c->sample_fmt, kSampleRate, &stereo, AV_SAMPLE_FMT_FLT,
                             kSampleRate, 0, nullptr);
    // The context is owned before rc is checked, so it is freed even when setup fails.
    m_resampler.reset(swr);
    if (rc < 0)
        return fail(error, errorText("Cannot set up the sample conversion", rc));
    rc = swr_init(swr);
    if (rc < 0)
        return fail(error, errorText("Cannot set up the sample conversion", rc));

    // The FIFO starts at two encoder frames (2048 samples if the encoder gives no frame size) and
    // grows when more is written.
    m_fifo.reset(av_audio_fifo_alloc(c->sample_fmt, kChannels, c->frame_size > 0 ? c->frame_size * 2 : 2048));
    m_audioFrame = makeFrame();
    if (!m_fifo || !m_audioFrame)
        return fail(error, QStringLiteral("Out of memory"));
    return true;
}

bool QMAVMovieWriter::encode(AVCodecContext *codec, AVStream *stream, const AVFrame *frame, QString *error)
{
    // A null frame starts the flush. AVERROR_EOF is accepted for a null frame, since the encoder
    // is then already flushing.
    int rc = avcodec_send_frame(codec, frame);
    if (rc < 0 && !(rc == AVERROR_EOF && !frame))
        return fail(error, errorText("Encoding failed", rc));
    for (;;) {
        rc = avcodec_receive_packet(codec, m_packet.get());
        // EAGAIN means the encoder needs more input, and EOF means a flush is complete. Either way
        // every ready packet has been written.
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
            return true;
        if (rc < 0)
            return fail(error, errorText("Encoding failed", rc));
        // This converts ticks from the codec's time base to the stream's. For example, video frame
        // 30 at 1/30 s becomes 15360 if the muxer chose 1/15360.
        av_packet_rescale_ts(m_packet.get(), codec->time_base, stream->time_base);
        m_packet->stream_index = stream->index;
        rc = av_interleaved_write_frame(m_format.get(), m_packet.get());   // takes the packet's reference
        if (rc < 0)
            return fail(error, errorText("Cannot write to the output file", rc));
    }
}

bool QMAVMovieWriter::writeVideoFrame(const QImage &image, QString *error)
{
    // This also refuses M4A writers, which have no video stream.
    if (m_failed || !m_headerWritten || !m_video)
        return fail(error, QStringLiteral("The writer takes no pictures"));
    QString problem;
    // fromImage() does the scaling and pixel conversion and reports its own error text.
    FramePtr frame = m_converter->fromImage(image, &problem);
    if (!frame)
        return fail(error, problem);
    return writeVideoFrame(frame.get(), error);
}

bool QMAVMovieWriter::writeVideoFrame(AVFrame *frame, QString *error)
{
    if (m_failed || !m_headerWritten || !m_video)
        return fail(error, QStringLiteral("The writer takes no pictures"));
    // Frames of the wrong format or size are refused instead of being converted.
    if (!frame || !m_converter->takesAsItIs(*frame))
        return fail(error, QStringLiteral("A picture in another format or size was given"));
    // A decoded picture brings its decoder's frame type and side data; the encoder chooses its own.
    frame->pict_type = AV_PICTURE_TYPE_NONE;
    frame->key_frame = 0;
    // Each removal takes every entry of that type, so nb_side_data shrinks and the loop ends. The
    // caller's frame is changed in place.
    while (frame->nb_side_data > 0)
        av_frame_remove_side_data(frame, frame->side_data[0]->type);
    // Frame n shows at n/30 s, whatever time stamp the frame came with.
    frame->pts = m_videoFrames;
    if (!encode(m_videoCodec.get(), m_video, frame, error))
        return false;
    // Advanced only after a successful encode, so videoFramesWritten() counts the frames accepted.
    ++m_videoFrames;
    return true;
}

bool QMAVMovieWriter::writeAudio(const float *interleaved, int frames, QString *error)
{
    if (m_failed || !m_headerWritten || !m_audio)
        return fail(error, QStringLiteral("The writer takes no sound"));
    // An empty or negative block does nothing and counts as success.
    if (frames <= 0)
        return true;
    // An upper bound on what the resampler can return for this input plus what it still holds.
    const int capacity = swr_get_out_samples(m_resampler.get(), frames);
    if (capacity < 0)
        return fail(error, errorText("Sample conversion failed", capacity));
    std::vector<float> left(size_t(capacity) + 1), right(size_t(capacity) + 1);
    // Two output planes for left and right. The interleaved input is a single plane.
    uint8_t *out[2] = {reinterpret_cast<uint8_t *>(left.data()), reinterpret_cast<uint8_t *>(right.data())};
    const uint8_t *in[1] = {reinterpret_cast<const uint8_t *>(interleaved)};
    // The resampler may return fewer samples than it was given. It keeps the rest, which finish()
    // flushes.
    const int converted = swr_convert(m_resampler.get(), out, capacity, in, frames);
    if (converted < 0)
        return fail(error, errorText("Sample conversion failed", converted));
    if (converted > 0) {
        const int rc = av_audio_fifo_write(m_fifo.get(), reinterpret_cast<void **>(out), converted);
        // A short write is an error: a negative code is passed on, and a short count is reported
        // as out of memory.
        if (rc < converted)
            return fail(error, errorText("Cannot queue sound", rc < 0 ? rc : AVERROR(ENOMEM)));
    }
    // Counts samples as handed in, not as encoded, so audioFramesWritten() grows at once.
    m_audioSamplesIn += frames;
    // Only whole encoder frames are sent here. The remainder waits for more sound or for finish().
    return drainAudioFifo(false, error);
}

bool QMAVMovieWriter::drainAudioFifo(bool final, QString *error)
{
    AVCodecContext *c = m_audioCodec.get();
    // 1024 is used when the encoder reports no fixed frame size.
    const int frameSize = c->frame_size > 0 ? c->frame_size : 1024;
    // Example: with 2500 samples queued and frames of 1024, two frames go out and 452 stay queued;
    // a final drain also sends those 452.
    while (av_audio_fifo_size(m_fifo.get()) >= frameSize || (final && av_audio_fifo_size(m_fifo.get()) > 0)) {
        const int count = std::min(frameSize, av_audio_fifo_size(m_fifo.get()));
        // Each frame gets a new buffer, so a buffer handed to the encoder earlier is not written
        // over.
        av_frame_unref(m_audioFrame.get());
        m_audioFrame->nb_samples = count;
        m_audioFrame->format = c->sample_fmt;
        m_audioFrame->sample_rate = c->sample_rate;
        int rc = av_channel_layout_copy(&m_audioFrame->ch_layout, &c->ch_layout);
        if (rc < 0)
            return fail(error, errorText("Cannot set the channel layout", rc));
        rc = av_frame_get_buffer(m_audioFrame.get(), 0);
        if (rc < 0)
            return fail(error, errorText("Cannot allocate sound", rc));
        rc = av_audio_fifo_read(m_fifo.get(), reinterpret_cast<void **>(m_audioFrame->data), count);
        if (rc < count)
            return fail(error, errorText("Cannot read queued sound", rc < 0 ? rc : AVERROR_UNKNOWN));
        // Sample-count time stamps follow on without gaps: 0, 1024, 2048, and so on.
        m_audioFrame->pts = m_audioPts;
        m_audioPts += count;
        if (!encode(c, m_audio, m_audioFrame.get(), error))
            return false;
    }
    return true;
}

bool QMAVMovieWriter::finish(QString *error)
{
    // Succeeds only after a successful open() with no failure since.
    if (m_failed || !m_headerWritten)
        return fail(error, QStringLiteral("Nothing to finish"));
    // A movie without a single picture is refused. An M4A file may be finished empty.
    if (m_video && m_videoFrames == 0)
        return fail(error, QStringLiteral("No picture was written"));
    if (m_audio) {
        // What the resampler still holds, then the partial last frame.
        const int pending = swr_get_out_samples(m_resampler.get(), 0);
        if (pending > 0) {
            std::vector<float> left(static_cast<size_t>(pending)), right(static_cast<size_t>(pending));
            uint8_t *out[2] = {reinterpret_cast<uint8_t *>(left.data()), reinterpret_cast<uint8_t *>(right.data())};
            // Null input asks the resampler to hand out everything it holds.
            const int converted = swr_convert(m_resampler.get(), out, pending, nullptr, 0);
            if (converted < 0)
                return fail(error, errorText("Sample conversion failed", converted));
            if (converted > 0 && av_audio_fifo_write(m_fifo.get(), reinterpret_cast<void **>(out), converted) < converted)
                return fail(error, QStringLiteral("Cannot queue sound"));
        }
        // Order matters: the remaining samples, including a short last frame, go in before the
        // null frame that flushes the encoder.
        if (!drainAudioFifo(true, error) || !encode(m_audioCodec.get(), m_audio, nullptr, error))
            return false;
    }
    if (m_video && !encode(m_videoCodec.get(), m_video, nullptr, error))
        return false;
    // With faststart, writing the trailer also rewrites the file with its index at the front.
    int rc = av_write_trailer(m_format.get());
    if (rc < 0)
        return fail(error, errorText("Cannot finish the output file", rc));
    // The file is closed before linking, so the target name sees complete data. pb becomes null,
    // so OutputDeleter does not close it again.
    rc = avio_closep(&m_format->pb);
    if (rc < 0)
        return fail(error, errorText("Cannot close the output file", rc));
    // A second finish() now fails with "Nothing to finish".
    m_headerWritten = false;

    // link() never replaces: it fails when the target appeared meanwhile.
    const QByteArray from = QFile::encodeName(m_tempPath);
    const QByteArray to = QFile::encodeName(m_settings.targetPath);
    // If linking fails, the temporary file stays until abandon() or the destructor removes it.
    if (::link(from.constData(), to.constData()) != 0) {
        const int code = errno;
        if (code == EEXIST)
            return fail(error, QStringLiteral("The output file exists already: %1").arg(m_settings.targetPath));
        return fail(error, QStringLiteral("Cannot move the file into place: %1").arg(QString::fromLocal8Bit(std::strerror(code))));
    }
    // Removes only the temporary name. The data stays reachable through the target.
    QFile::remove(m_tempPath);
    m_tempPath.clear();
    // m_tempPath is already empty, so the destructor leaves the finished file alone. The frame and
    // sample counters stay readable.
    closeOutput();
    return true;
}

void QMAVMovieWriter::closeOutput()
{
    // Freeing the format context also frees the streams it owns, so their pointers are cleared
    // next.
    m_format.reset();
    m_video = nullptr;
    m_audio = nullptr;
    m_videoCodec.reset();
    m_audioCodec.reset();
    m_converter.reset();
    m_resampler.reset();
    m_fifo.reset();
    m_audioFrame.reset();
    m_packet.reset();
    // m_failed is kept, so a failed writer stays refused until the next open().
    m_headerWritten = false;
}

void QMAVMovieWriter::abandon()
{
    closeOutput();
    if (!m_tempPath.isEmpty()) {
        QFile::remove(m_tempPath);
        m_tempPath.clear();
    }
}
