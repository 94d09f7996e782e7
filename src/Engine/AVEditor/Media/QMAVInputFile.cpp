#include "Engine/AVEditor/Media/QMAVInputFile.h"

#include "Engine/AVEditor/Media/QMAVMediaLog.h"

#include <QFile>
#include <sys/stat.h>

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
} // namespace

QMAVInputFile::QMAVInputFile()
{
    QMAVFFmpeg::installLogHandler();
}
QMAVInputFile::~QMAVInputFile() = default;

bool QMAVInputFile::isReadableRegularFile(const QString &path, QString *error)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if (path.isEmpty())
        return fail(QStringLiteral("no file name"));
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return fail(QStringLiteral("no such file: %1").arg(path));
    if (!S_ISREG(info.st_mode))
        return fail(QStringLiteral("not a regular file: %1").arg(path));
    if (info.st_size <= 0)
        return fail(QStringLiteral("empty file: %1").arg(path));
    return true;
}

int QMAVInputFile::interruptCallback(void *opaque)
{
    auto *self = static_cast<QMAVInputFile *>(opaque);
    const bool stop = (self->m_abort && self->m_abort->load())
                      || std::chrono::steady_clock::now() > self->m_deadline;
    if (stop)
        self->m_interrupted.store(true);
    return stop ? 1 : 0;
}

void QMAVInputFile::armDeadline(int milliseconds)
{
    m_deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    m_interrupted.store(false);
}

bool QMAVInputFile::open(const QString &path, QString *error)
{
    m_context.reset();
    m_path = path;
    auto fail = [&](const QString &text) {
        m_context.reset();
        if (error)
            *error = text;
        qCInfo(lcMedia).noquote() << "cannot open" << path << "-" << text;
        return false;
    };
    QString fileError;
    if (!isReadableRegularFile(path, &fileError))
        return fail(fileError);

    AVFormatContext *raw = avformat_alloc_context();
    if (!raw)
        return fail(QStringLiteral("out of memory"));
    raw->interrupt_callback.callback = &QMAVInputFile::interruptCallback;
    raw->interrupt_callback.opaque = this;
    armDeadline();

    AVDictionary *options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", kFormatWhitelist, 0);
    av_dict_set_int(&options, "probesize", kProbeSizeBytes, 0);
    av_dict_set_int(&options, "analyzeduration", kAnalyzeDurationMicroseconds, 0);
    av_dict_set_int(&options, "max_streams", 64, 0);
    // The "file:" prefix keeps a colon in a file name from naming a protocol.
    const QByteArray url = "file:" + QFile::encodeName(path);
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
