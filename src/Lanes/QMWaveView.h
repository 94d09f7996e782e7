#pragma once

#include <QColor>
#include <QPointF>
#include <QUrl>
#include <QVector>
#include <QWidget>

#include <atomic>
#include <memory>

/**
 * @brief The sound of a media file as a filled outline, stretched over the
 * view's width, rising from the base line at the bottom.
 *
 * setFilePath has the waveform reader compute 1024 loudness points of
 * channel 0 in the background (QMAVWaveformReader); the answer arrives on the
 * main thread and is dropped when the view is gone. Answers are kept per file
 * path, size and modification time, so the many clip views of one file (every
 * zoom step rebuilds them) read it once. Main thread only.
 */
class QMWaveView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kPointCount = 1024;

    explicit QMWaveView(QWidget *parent = nullptr);

    QUrl filePath() const { return m_filePath; }
    /** @brief Reads the waveform of an existing file; a missing one keeps the old points. */
    void setFilePath(const QUrl &url);
    /** @brief Point i = (i, samples[i]); the first and last points lie on the base line. */
    void setSampleData_length(const float *samples, int length);
    void backGroundColor_waveColor(const QColor &background, const QColor &wave);

    int pointCount() const { return int(m_points.size()); }
    const QVector<QPointF> &points() const { return m_points; }
    QColor waveColor() const { return m_waveColor; }
    QColor backgroundColor() const { return m_backgroundColor; }
    /** @brief True while a reading is under way. */
    bool isReading() const { return m_reading; }
    /** @brief Whether the view is in view (default: yes); out of view its reading waits behind other work. */
    void setInView(bool inView) { m_inView->store(inView); }

    /** @brief The outline in the view's own (y-down) coordinates for a @p size. */
    static QVector<QPointF> outline(const QVector<QPointF> &points, const QSizeF &size);
    /** @brief Tests: forgets every kept answer. */
    static void clearCache();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QUrl m_filePath;
    QVector<QPointF> m_points;
    QColor m_backgroundColor = Qt::transparent;
    QColor m_waveColor = QColor(51, 70, 119);
    bool m_reading = false;
    quint64 m_readGeneration = 0;
    std::shared_ptr<std::atomic_bool> m_inView = std::make_shared<std::atomic_bool>(true);
};
