#include "Engine/AVEditor/Media/QMAVInputFile.h"

#include "Engine/AVEditor/Media/QMAVMediaLog.h"
#include "Engine/AVEditor/Media/QMAVMediaProbe.h"
#include "Platform/FileStamp.h"
#include "Platform/RegularFile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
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

std::atomic<quint64> g_streamInformationReads{0};

// True when the header gave the file a sound stream and every stream its start and length.
// The file's start and length come from those of its streams; the packets read for the
// stream information only fill in what the header left out, so with all of it given, a
// read that leaves streams out ends with the same timings as a whole one.
bool headerGivesTimings(const AVFormatContext *context)
{
    if ((context->ctx_flags & AVFMTCTX_NOHEADER) || QMAVMediaProbe::firstAudioStream(context) < 0)
        return false;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream *stream = context->streams[i];
        if (stream->start_time == AV_NOPTS_VALUE || stream->duration == AV_NOPTS_VALUE || stream->duration <= 0)
            return false;
    }
    return true;
}

struct ParkedFile
{
    QString path;
    FileStamp stamp;   ///< the file that was opened
    std::chrono::steady_clock::time_point since;
    std::unique_ptr<QMAVInputFile> file;
};

// Open files left by one open() for the next; the newest last.
struct ParkedFiles
{
    std::mutex mutex;
    std::deque<ParkedFile> files;

    // Removes what is too old, or beyond the count, from the front; the caller closes them unlocked.
    void expire(std::deque<ParkedFile> &out, std::chrono::steady_clock::time_point now)
    {
        while (!files.empty()
               && (int(files.size()) > QMAVInputFile::kMostParked
                   || now - files.front().since > std::chrono::seconds(QMAVInputFile::kParkedSeconds))) {
            out.push_back(std::move(files.front()));
            files.pop_front();
        }
    }
};

// Never destroyed: files still parked at exit are left to the system to close, not to
// libavformat after the rest of the program (its log handler among it) has gone.
ParkedFiles &parkedFiles()
{
    static auto *parked = new ParkedFiles;
    return *parked;
}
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
    // A read this file cut off left libavformat's reader at that error and at its end:
    // a short seek on would stop there, as if the file ended. The file itself has
    // not changed, so the reader goes on from where it stands.
    if (m_interrupted.exchange(false) && m_context && m_context->pb) {
        m_context->pb->error = 0;
        m_context->pb->eof_reached = 0;
    }
}

quint64 QMAVInputFile::streamInformationReads()
{
    return g_streamInformationReads.load(std::memory_order_relaxed);
}

void QMAVInputFile::takeOpenFileFrom(QMAVInputFile &other)
{
    close();
    m_fd = std::exchange(other.m_fd, -1);
    m_io = std::move(other.m_io);
    m_context = std::move(other.m_context);
    m_path = other.m_path;
    // The reads and the interrupt check ask the object that owns the file.
    if (m_io)
        m_io->opaque = this;
    if (m_context)
        m_context->interrupt_callback.opaque = this;
    other.close();
}

void QMAVInputFile::park()
{
    const std::optional<FileStamp> stamp = isOpen() && !m_soundOnly ? FileStamp::ofHandle(m_fd) : std::nullopt;
    if (!stamp) {
        close();
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    ParkedFile parked;
    parked.path = m_path;
    parked.stamp = *stamp;
    parked.since = now;
    parked.file = std::make_unique<QMAVInputFile>();
    parked.file->takeOpenFileFrom(*this);
    std::deque<ParkedFile> givenUp;
    {
        ParkedFiles &shelf = parkedFiles();
        std::lock_guard lock(shelf.mutex);
        shelf.files.push_back(std::move(parked));
        shelf.expire(givenUp, now);
    }
}

void QMAVInputFile::closeParked()
{
    std::deque<ParkedFile> closing;
    {
        ParkedFiles &shelf = parkedFiles();
        std::lock_guard lock(shelf.mutex);
        closing.swap(shelf.files);
    }
}

int QMAVInputFile::parkedCount()
{
    ParkedFiles &shelf = parkedFiles();
    std::lock_guard lock(shelf.mutex);
    return int(shelf.files.size());
}

bool QMAVInputFile::takeParked(const QString &path)
{
    std::deque<ParkedFile> givenUp;
    std::optional<ParkedFile> found;
    {
        ParkedFiles &shelf = parkedFiles();
        std::lock_guard lock(shelf.mutex);
        shelf.expire(givenUp, std::chrono::steady_clock::now());
        auto it = std::find_if(shelf.files.begin(), shelf.files.end(),
                               [&](const ParkedFile &p) { return p.path == path; });
        if (it != shelf.files.end()) {
            found = std::move(*it);
            shelf.files.erase(it);
        }
    }
    if (!found)
        return false;
    if (FileStamp::ofFile(path) != found->stamp)
        return false;   // the path names another file now, or none: it is opened anew
    takeOpenFileFrom(*found->file);
    return true;
}

bool QMAVInputFile::open(const QString &path, QString *error, Streams streams)
{
    close();
    m_path = path;
    m_soundOnly = false;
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
    if (streams == Streams::Every && takeParked(path)) {
        armDeadline();
        return true;
    }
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

    m_soundOnly = streams == Streams::FirstSound && headerGivesTimings(m_context.get());
    if (m_soundOnly) {
        const int sound = QMAVMediaProbe::firstAudioStream(m_context.get());
        for (unsigned i = 0; i < m_context->nb_streams; ++i)
            if (int(i) != sound)
                m_context->streams[i]->discard = AVDISCARD_ALL;
    } else {
        g_streamInformationReads.fetch_add(1, std::memory_order_relaxed);
    }
    rc = avformat_find_stream_info(m_context.get(), nullptr);
    // The streams go back to how the open found them, for the caller to choose from.
    if (m_soundOnly)
        for (unsigned i = 0; i < m_context->nb_streams; ++i)
            m_context->streams[i]->discard = AVDISCARD_DEFAULT;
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
