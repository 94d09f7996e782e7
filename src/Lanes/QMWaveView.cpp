/*
 * Draws a media file's loudness as a filled outline and gets the samples through a store shared by
 * every wave view. setFilePath looks the file up by absolute path, size and modification time; a
 * hit is drawn at once, and a miss starts a background read whose answer fills the store and then
 * the view, unless a later setFilePath has taken its place. A generation counter tells answers
 * apart, and a QPointer drops those that arrive after the view is gone. setSampleData_length turns
 * samples into points, outline scales them to the widget, and paintEvent fills the closed path.
 */
#include "Lanes/QMWaveView.h"

#include "Engine/AVEditor/Media/QMAVWaveformReader.h"
#include "Platform/Dispatch.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace {

// Names one version of a file: a new size or modification time makes a new key, so an edited file
// is read again.
struct CacheKey
{
    QString path;
    qint64 size = 0;
    qint64 modified = 0;
    friend bool operator==(const CacheKey &a, const CacheKey &b)
    {
        return a.path == b.path && a.size == b.size && a.modified == b.modified;
    }
};

size_t qHash(const CacheKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.path, key.size, key.modified);
}

// One store for the whole process, shared by every wave view and made on first use.
QHash<CacheKey, QVector<float>> &cache()
{
    static QHash<CacheKey, QVector<float>> answers;
    return answers;
}

CacheKey keyOf(const QFileInfo &info)
{
    return {info.absoluteFilePath(), info.size(), info.lastModified().toMSecsSinceEpoch()};
}

// When the store holds this many files it is emptied whole before the next insert, not trimmed one
// entry at a time.
constexpr int kMaxCachedFiles = 256;

} // namespace

QMWaveView::QMWaveView(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void QMWaveView::clearCache()
{
    cache().clear();
}

void QMWaveView::setFilePath(const QUrl &url)
{
    m_filePath = url;
    const QFileInfo info(url.toLocalFile());
    // An empty or missing file returns before the generation moves, so m_points stay as they were.
    if (url.toLocalFile().isEmpty() || !info.isFile())
        return;
    const CacheKey key = keyOf(info);
    // The generation also moves on a cache hit, so a read still pending for an earlier path sees a
    // newer generation and does not overwrite these points.
    const quint64 generation = ++m_readGeneration;
    const auto found = cache().constFind(key);
    if (found != cache().constEnd()) {
        const QVector<float> samples = found.value();
        m_reading = false;
        setSampleData_length(samples.constData(), int(samples.size()));
        return;
    }
    m_reading = true;
    const QPointer<QMWaveView> self(this);
    // m_inView is shared with the reader, so a later setInView still reaches a read that has
    // already started.
    QMAVWaveformReader::readAsync(key.path, kPointCount, this, [self, key, generation](const QMAVWaveform &wave) {
        // A failed read stores an empty vector, so the file is not read again until its key
        // changes, and the view keeps its old points.
        const QVector<float> samples = wave.valid ? wave.channel(0) : QVector<float>();
        if (cache().size() >= kMaxCachedFiles)
            cache().clear();
        // The answer is stored even when the view is gone or superseded, so other views of the
        // same file can use it.
        cache().insert(key, samples);
        // A later setFilePath has its own answer coming.
        if (!self || self->m_readGeneration != generation)
            return;
        self->m_reading = false;
        if (!samples.isEmpty())
            self->setSampleData_length(samples.constData(), int(samples.size()));
    }, m_inView);
}

void QMWaveView::setSampleData_length(const float *samples, int length)
{
    if (!samples || length <= 0)
        return;
    QVector<QPointF> points(length);
    for (int i = 0; i < length; ++i)
        points[i] = QPointF(i, double(samples[i]));
    // Pinning both ends to 0 makes the closed path run back along the base line, so the fill stays
    // under the curve.
    points.first().setY(0.0);
    points.last().setY(0.0);
    m_points = points;
    const QPointer<QMWaveView> self(this);
    // The repaint is queued to the main thread and skipped if the view has been deleted by then.
    dispatchAsyncMain(this, [self] {
        if (self)
            self->update();
    });
}

void QMWaveView::backGroundColor_waveColor(const QColor &background, const QColor &wave)
{
    m_backgroundColor = background;
    m_waveColor = wave;
    update();
}

QVector<QPointF> QMWaveView::outline(const QVector<QPointF> &points, const QSizeF &size)
{
    QVector<QPointF> out;
    const int n = int(points.size());
    if (n == 0)
        return out;
    out.reserve(n);
    for (const QPointF &p : points) {
        // Base line at the bottom: the y-up value is flipped once, here.
        const double x = p.x() * size.width() / n;
        // Example: with 1024 points on a 512-wide view, point 1023 lands at x 511.5; a value of 1
        // reaches the top edge (y 0) and a value of 0 sits on the bottom edge.
        const double y = size.height() - p.y() * size.height();
        out.append(QPointF(x, y));
    }
    return out;
}

void QMWaveView::paintEvent(QPaintEvent *)
{
    if (m_points.isEmpty())
        return;
    const QVector<QPointF> line = outline(m_points, size());
    QPainterPath path;
    path.moveTo(line.first());
    for (int i = 1; i < line.size(); ++i)
        path.lineTo(line.at(i));
    path.closeSubpath();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = m_waveColor;
    // The fill is drawn fully opaque, whatever alpha the wave colour carries.
    fill.setAlphaF(1.0);
    painter.fillPath(path, fill);
}
