/*
 * Reads picture files by their content. isHeif() checks the first bytes with libheif, and every
 * other file goes through QImageReader, limited to a few still formats. Files are opened through
 * RegularFile, and libheif reads through the open QFile via a reader table instead of opening the
 * path itself. probe() fills media info with format and upright size without decoding pixels.
 * load() decodes to Format_ARGB32_Premultiplied. Both refuse sides above kMaxSide before any pixel
 * is decoded.
 */
#include "Engine/AVEditor/Media/QMAVStillImage.h"

#include "Engine/AVEditor/Media/QMAVMediaLog.h"
#include "Platform/RegularFile.h"

#include <QFile>
#include <QImageReader>
#include <libheif/heif.h>
#include <limits>
#include <memory>

namespace {

// These deleters let unique_ptr free the libheif objects on every early return.
struct HeifContextDeleter { void operator()(heif_context *p) const { heif_context_free(p); } };
struct HeifHandleDeleter { void operator()(heif_image_handle *p) const { heif_image_handle_release(p); } };
struct HeifImageDeleter { void operator()(heif_image *p) const { heif_image_release(p); } };
using HeifContextPtr = std::unique_ptr<heif_context, HeifContextDeleter>;
using HeifHandlePtr = std::unique_ptr<heif_image_handle, HeifHandleDeleter>;
using HeifImagePtr = std::unique_ptr<heif_image, HeifImageDeleter>;

void initHeifOnce()
{
    // A function-local static is initialised once even when several threads call at the same time,
    // so heif_init runs a single time.
    static const bool initialised = [] {
        heif_init(nullptr);
        return true;
    }();
    (void)initialised;
}

QByteArray fileHead(const QString &path, int bytes)
{
    return RegularFile::readHead(path, bytes);
}

// A picture reader over the regular file at the path; Qt's readers would
// open a pipe or a device by name and wait on it.
bool openReader(QFile *file, QImageReader *reader, const QString &path, QString *error)
{
    // The reader reads from the already open file, and setDecideFormatFromContent makes the format
    // depend on the bytes, not the file name.
    if (!RegularFile::open(file, path, error))
        return false;
    reader->setDevice(file);
    reader->setDecideFormatFromContent(true);
    return true;
}

// libheif reads the file through these, from the descriptor that was checked.
int64_t heifPosition(void *file)
{
    return static_cast<QFile *>(file)->pos();
}

int heifRead(void *data, size_t size, void *file)
{
    auto *device = static_cast<QFile *>(file);
    // 0 tells libheif the read succeeded; a short read, or a size that does not fit in qint64,
    // reports failure instead of handing back partial data.
    return size <= size_t(std::numeric_limits<qint64>::max()) && device->read(static_cast<char *>(data), qint64(size)) == qint64(size)
               ? 0
               : 1;
}

int heifSeek(int64_t position, void *file)
{
    return static_cast<QFile *>(file)->seek(position) ? 0 : 1;
}

heif_reader_grow_status heifWaitForSize(int64_t targetSize, void *file)
{
    // The file is regular, so its size is final: a position beyond it will never become readable.
    return targetSize <= static_cast<QFile *>(file)->size() ? heif_reader_grow_status_size_reached
                                                            : heif_reader_grow_status_size_beyond_eof;
}

// The QFile pointer handed to heif_context_read_from_reader is the userdata each of these
// functions receives.
const heif_reader kHeifFileReader = {1, &heifPosition, &heifRead, &heifSeek, &heifWaitForSize};

bool sizeAcceptable(QSize size)
{
    // E.g. 16384×1 passes, while 0×100 and 16385×10 fail.
    return size.width() > 0 && size.height() > 0 && size.width() <= QMAVStillImage::kMaxSide
           && size.height() <= QMAVStillImage::kMaxSide;
}

// Qt's formats that stand for a still picture; others (e.g. svg) are not media.
bool isStillFormat(const QByteArray &format)
{
    return format == "png" || format == "jpeg" || format == "jpg" || format == "gif" || format == "bmp";
}

// Opens the primary picture of a HEIF file, with the library's size limit set.
// The context reads from @p file, which must outlive it.
bool openHeif(const QString &path, QFile *file, HeifContextPtr *context, HeifHandlePtr *handle, QString *error)
{
    initHeifOnce();
    if (!RegularFile::open(file, path, error))
        return false;
    context->reset(heif_context_alloc());
    if (!*context) {
        *error = QStringLiteral("out of memory");
        return false;
    }
    // Set before reading so libheif itself refuses larger pictures.
    heif_context_set_maximum_image_size_limit(context->get(), QMAVStillImage::kMaxSide);
    // The context keeps reading through file. The callers declare file before the context, so the
    // context is destroyed first.
    heif_error result = heif_context_read_from_reader(context->get(), &kHeifFileReader, file, nullptr);
    if (result.code != heif_error_Ok) {
        *error = QStringLiteral("HEIF: %1").arg(QString::fromUtf8(result.message));
        return false;
    }
    heif_image_handle *raw = nullptr;
    result = heif_context_get_primary_image_handle(context->get(), &raw);
    // Reset before the check so that a handle returned along with an error is still released.
    handle->reset(raw);
    if (result.code != heif_error_Ok || !raw) {
        *error = QStringLiteral("HEIF: %1").arg(QString::fromUtf8(result.message));
        return false;
    }
    return true;
}

} // namespace

bool QMAVStillImage::isHeif(const QString &path)
{
    const QByteArray head = fileHead(path, 64);
    // Heads shorter than 12 bytes are refused before libheif looks at them.
    if (head.size() < 12)
        return false;
    const auto *bytes = reinterpret_cast<const uint8_t *>(head.constData());
    return heif_check_filetype(bytes, int(head.size())) == heif_filetype_yes_supported;
}

bool QMAVStillImage::isStill(const QString &path)
{
    if (isHeif(path))
        return true;
    QFile file;
    QImageReader reader;
    if (!openReader(&file, &reader, path, nullptr))
        return false;
    return reader.canRead() && isStillFormat(reader.format());
}

bool QMAVStillImage::probeHeif(const QString &path, QMAVMediaInfo *info)
{
    QFile file;
    HeifContextPtr context;
    HeifHandlePtr handle;
    QString error;
    if (!openHeif(path, &file, &context, &handle, &error)) {
        info->error = error;
        return false;
    }
    // The handle's size is the size after the file's own rotation and mirroring.
    const QSize size(heif_image_handle_get_width(handle.get()), heif_image_handle_get_height(handle.get()));
    if (!sizeAcceptable(size)) {
        info->error = QStringLiteral("picture size out of range");
        return false;
    }
    const QByteArray head = fileHead(path, 64);
    // Only an avif main brand is reported as AV1; any other brand libheif accepts is reported as
    // HEVC.
    const heif_brand2 brand = heif_read_main_brand(reinterpret_cast<const uint8_t *>(head.constData()),
                                                   int(head.size()));
    info->containerFormat = QStringLiteral("heif");
    info->videoCodec = brand == heif_fourcc_to_brand("avif") ? QStringLiteral("av1") : QStringLiteral("hevc");
    info->naturalSize = size;
    return true;
}

bool QMAVStillImage::probe(const QString &path, QMAVMediaInfo *info)
{
    *info = QMAVMediaInfo();
    info->isStill = true;
    info->hasVideo = true;
    if (isHeif(path)) {
        if (!probeHeif(path, info))
            return false;
    } else {
        QFile file;
        QImageReader reader;
        QString error;
        if (!openReader(&file, &reader, path, &error)) {
            info->error = error;
            return false;
        }
        if (!reader.canRead() || !isStillFormat(reader.format())) {
            info->error = QStringLiteral("not a picture");
            return false;
        }
        QSize size = reader.size();
        // reader.size() is the stored size; a 90° turn in the file swaps the sides so the reported
        // size is upright.
        if (reader.transformation() & QImageIOHandler::TransformationRotate90)
            size.transpose();
        if (!sizeAcceptable(size)) {
            info->error = QStringLiteral("picture size out of range");
            return false;
        }
        info->containerFormat = QString::fromLatin1(reader.format());
        info->videoCodec = info->containerFormat;
        info->naturalSize = size;
    }
    info->valid = true;
    // Clears any text left by a step that did not end the probe.
    info->error.clear();
    return true;
}

QImage QMAVStillImage::loadHeif(const QString &path, QString *error)
{
    QFile file;
    HeifContextPtr context;
    HeifHandlePtr handle;
    QString text;
    if (!openHeif(path, &file, &context, &handle, &text)) {
        if (error)
            *error = text;
        return {};
    }
    heif_image *raw = nullptr;
    const heif_error result = heif_decode_image(handle.get(), &raw, heif_colorspace_RGB,
                                                heif_chroma_interleaved_RGBA, nullptr);
    HeifImagePtr image(raw);
    if (result.code != heif_error_Ok || !image) {
        if (error)
            *error = QStringLiteral("HEIF: %1").arg(QString::fromUtf8(result.message));
        return {};
    }
    int stride = 0;
    const uint8_t *plane = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    const QSize size(heif_image_get_width(image.get(), heif_channel_interleaved),
                     heif_image_get_height(image.get(), heif_channel_interleaved));
    // Each row must hold width × 4 bytes before the buffer is wrapped, or the view would read past
    // the plane.
    if (!plane || !sizeAcceptable(size) || stride < size.width() * 4) {
        if (error)
            *error = QStringLiteral("HEIF: no picture data");
        return {};
    }
    // Wraps libheif's buffer for the conversion, which makes Qt's own copy.
    const QImage view(plane, size.width(), size.height(), stride, QImage::Format_RGBA8888);
    // The copy must happen here: image releases libheif's buffer when this function returns.
    return view.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage QMAVStillImage::load(const QString &path, QString *error)
{
    if (isHeif(path))
        return loadHeif(path, error);
    QFile file;
    QImageReader reader;
    QString text;
    if (!openReader(&file, &reader, path, &text)) {
        if (error)
            *error = text;
        return {};
    }
    // Applies EXIF orientation on read, so the picture comes out upright.
    reader.setAutoTransform(true);
    if (!reader.canRead() || !isStillFormat(reader.format())) {
        if (error)
            *error = QStringLiteral("not a picture");
        return {};
    }
    // Checked on the stored size. The limit is the same for both sides, so a 90° turn would not
    // change the outcome.
    if (!sizeAcceptable(reader.size())) {
        if (error)
            *error = QStringLiteral("picture size out of range");
        return {};
    }
    QImage image = reader.read(); // the first frame of an animated picture
    if (image.isNull()) {
        if (error)
            *error = reader.errorString();
        // Logged in addition to the error text handed back.
        qCInfo(lcMedia).noquote() << "cannot read picture" << path << "-" << reader.errorString();
        return {};
    }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}
