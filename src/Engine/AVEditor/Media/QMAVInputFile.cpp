#include "Engine/AVEditor/Media/QMAVInputFile.h"

#include "Engine/AVEditor/Media/QMAVMediaLog.h"
#include "Platform/RegularFile.h"

#include <QFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Container demuxers a media file may use. Playlists (hls, dash), concat and
// the image2 pattern reader are left out on purpose: they open other files.
const char kFormatWhitelist[] =
    "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,avi,flv,mpegts,mpeg,mpegvideo,m4v,h264,hevc,"
    "mp3,aac,wav,w64,flac,ogg,aiff,caf,asf,ac3,eac3,dts,truehd,amr,amrnb,amrwb,mxf,dv,ivf,"
    "obu,wv,ape,tta,au,mpc,mpc8,dsf,nut,loas,mjpeg,gif,apng,png_pipe,jpeg_pipe,bmp_pipe,"
    "webp_pipe,tiff_pipe";
constexpr int64_t kProbeSizeBytes = 10 * 1000 * 1000;
constexpr int64_t kAnalyzeDurationMicroseconds = 10 * 1000 * 1000;
constexpr int kIoBufferBytes = 64 * 1024;
} // namespace

QMAVInputFile::QMAVInputFile()
{
    QMAVFFmpeg::installLogHandler();
}
QMAVInputFile::~QMAVInputFile()
{
    close();
}

void QMAVInputFile::IoContextDeleter::operator()(AVIOContext *p) const
{
    if (!p)
        return;
    av_freep(&p->buffer); // libavformat may have replaced the buffer it was given
    avio_context_free(&p);
}

void QMAVInputFile::close()
{
    m_context.reset();
    m_io.reset();
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

bool QMAVInputFile::isReadableRegularFile(const QString &path, QString *error)
{
    if (!RegularFile::check(path, error))
        return false;
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || info.st_size <= 0) {
        if (error)
            *error = QStringLiteral("empty file: %1").arg(path);
        return false;
    }
    return true;
}

bool QMAVInputFile::stopRequested()
{
    const bool stop = (m_abort && m_abort->load()) || std::chrono::steady_clock::now() > m_deadline;
    if (stop)
        m_interrupted.store(true);
    return stop;
}

int QMAVInputFile::interruptCallback(void *opaque)
{
    return static_cast<QMAVInputFile *>(opaque)->stopRequested() ? 1 : 0;
}

int QMAVInputFile::readPacket(void *opaque, uint8_t *buffer, int size)
{
    auto *self = static_cast<QMAVInputFile *>(opaque);
    if (self->stopRequested())
        return AVERROR_EXIT;
    for (;;) {
        const ssize_t count = ::read(self->m_fd, buffer, size_t(size));
        if (count > 0)
            return int(count);
        if (count == 0)
            return AVERROR_EOF;
        if (errno != EINTR)
            return AVERROR(errno);
    }
}

int64_t QMAVInputFile::seekTo(void *opaque, int64_t offset, int whence)
{
    auto *self = static_cast<QMAVInputFile *>(opaque);
    if (whence & AVSEEK_SIZE) {
        struct stat info {};
        return ::fstat(self->m_fd, &info) == 0 ? int64_t(info.st_size) : AVERROR(errno);
    }
    const off_t position = ::lseek(self->m_fd, off_t(offset), whence & ~AVSEEK_FORCE);
    return position < 0 ? AVERROR(errno) : int64_t(position);
}

// Playlists, references and image sequences name further files; none is opened.
int QMAVInputFile::refuseNestedOpen(AVFormatContext *, AVIOContext **, const char *, int, AVDictionary **)
{
    return AVERROR(EPERM);
}

void QMAVInputFile::armDeadline(int milliseconds)
{
    m_deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    m_interrupted.store(false);
}

bool QMAVInputFile::open(const QString &path, QString *error)
{
    close();
    m_path = path;
    auto fail = [&](const QString &text) {
        close();
        if (error)
            *error = text;
        qCInfo(lcMedia).noquote() << "cannot open" << path << "-" << text;
        return false;
    };
    QString fileError;
    if (!isReadableRegularFile(path, &fileError))
        return fail(fileError);
    m_fd = RegularFile::openDescriptor(path, &fileError);
    if (m_fd < 0)
        return fail(fileError);

    auto *buffer = static_cast<unsigned char *>(av_malloc(kIoBufferBytes));
    if (!buffer)
        return fail(QStringLiteral("out of memory"));
    m_io.reset(avio_alloc_context(buffer, kIoBufferBytes, 0, this, &QMAVInputFile::readPacket, nullptr,
                                  &QMAVInputFile::seekTo));
    if (!m_io) {
        av_free(buffer);
        return fail(QStringLiteral("out of memory"));
    }

    AVFormatContext *raw = avformat_alloc_context();
    if (!raw)
        return fail(QStringLiteral("out of memory"));
    raw->pb = m_io.get();
    raw->flags |= AVFMT_FLAG_CUSTOM_IO;
    raw->io_open = &QMAVInputFile::refuseNestedOpen;
    raw->interrupt_callback.callback = &QMAVInputFile::interruptCallback;
    raw->interrupt_callback.opaque = this;
    armDeadline();

    AVDictionary *options = nullptr;
    av_dict_set(&options, "format_whitelist", kFormatWhitelist, 0);
    av_dict_set_int(&options, "probesize", kProbeSizeBytes, 0);
    av_dict_set_int(&options, "analyzeduration", kAnalyzeDurationMicroseconds, 0);
    av_dict_set_int(&options, "max_streams", 64, 0);
    // The name only helps the demuxers guess; the bytes come from the descriptor.
    const QByteArray url = QFile::encodeName(path);
    int rc = avformat_open_input(&raw, url.constData(), nullptr, &options);
    av_dict_free(&options);
    if (rc < 0) // avformat_open_input frees the context on failure
        return fail(QMAVFFmpeg::errorText("open", rc));
    m_context.reset(raw);

    rc = avformat_find_stream_info(m_context.get(), nullptr);
    if (rc < 0)
        return fail(QMAVFFmpeg::errorText("read stream information", rc));
    if (m_interrupted.load())
        return fail(QStringLiteral("reading took too long"));
    return true;
}

double QMAVInputFile::startSeconds() const
{
    if (!m_context || m_context->start_time == AV_NOPTS_VALUE)
        return 0.0;
    return double(m_context->start_time) / AV_TIME_BASE;
}
