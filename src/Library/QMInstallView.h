#pragma once

#include <QPointF>
#include <QWidget>

/**
 * @brief The download pie a library tile lays over its picture while a clip
 * downloads: the view darkened, and a sector in deep sky blue that grows
 * clockwise from 12 o'clock with the progress.
 *
 * It lets presses through to the tile and the grid beneath. Main thread only.
 */
class QMInstallView : public QWidget
{
    Q_OBJECT
public:
    /** @brief Where the pie of a view of @p size lies and how far it reaches. */
    struct Pie {
        QPointF centre;
        double radius = 0;
        /** Start and span in degrees, counter-clockwise from 3 o'clock as QPainter counts (span negative: clockwise). */
        double startDegrees = 90;
        double spanDegrees = 0;
    };
    /** @brief The pie for @p progress (0 to 1): centre of the view, radius min(w, h)/2 − 20. */
    static Pie pieForSize(const QSizeF &size, double progress);

    explicit QMInstallView(QWidget *parent = nullptr);

    double progress() const { return m_progress; }
    /** @brief Stores @p progress (held within 0 to 1) and redraws. */
    void setProgress(double progress);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_progress = 0;
};
