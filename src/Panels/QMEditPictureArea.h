#pragma once

#include "Engine/AVEditor/QMAVBaseItem.h"
#include "Widgets/QMColorView.h"
#include "Controls/QMDrawImageView.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QTimer>

#include <optional>

class QLabel;
class QMAVAssetThumb;

/**
 * @brief The picture area of the crop and blur panels: the clip's picture,
 * fitted into the area, that the panel's region boxes lie over.
 *
 * The picture is the clip's source at the preview's playhead: for a video
 * the frame at in-point + (playhead − start) × speed, as the compositor
 * reads it, taken again (in the background, at most eight times a second)
 * whenever the preview shows a new picture; for a photo its file. It shows
 * upright, as the preview shows the clip at its default rotation. Rectangles
 * of the picture are in the units the engine's crop and blur areas are
 * measured in ("picture units"): pixels of the picture as the file stores
 * it, y-up from its lower-left corner; for a file stored turned the
 * conversions turn them.
 *
 * Geometry is y-up in the area's pixels, as the boxes keep their frames.
 * When no picture can be made (an unreadable file, a kind without one) the
 * area says so and has no picture frame: owners then place no box and write
 * nothing, since every conversion divides by the picture's size.
 * Main thread.
 */
class QMEditPictureArea : public QMColorView
{
    Q_OBJECT
public:
    explicit QMEditPictureArea(QWidget *parent = nullptr);
    ~QMEditPictureArea() override;

    /** @brief Shows @p item's picture at the playhead and follows the playhead from now on (videos). */
    void setItem(const QMAVBaseItemPtr &item);
    QMAVBaseItemPtr item() const { return m_item; }

    bool hasPicture() const { return !m_picture.isNull() && m_picture.width() > 0 && m_picture.height() > 0; }
    QImage picture() const { return m_picture; }
    /** @brief The picture's size in picture units (as stored); empty without a picture. */
    QSizeF pictureSize() const;
    /** @brief The size of the picture as it shows, upright; empty without a picture. */
    QSizeF uprightSize() const { return hasPicture() ? QSizeF(m_picture.size()) : QSizeF(); }
    /** @brief The clockwise turn (degrees) that shows the stored picture upright. */
    int rotationDegrees() const { return m_rotation; }
    /** @brief The source second the picture shows (0 for a photo). */
    double pictureSourceSeconds() const { return m_shownSourceSeconds; }

    /** @brief The picture view's frame (y-up, area pixels); empty without a picture. */
    QRectF pictureFrame() const;
    /** @brief The picture's frame grown by 4 on every side: the boxes' bounding frame. */
    QRectF outsetFrame() const;
    /** @brief View pixels per picture unit; 0 without a picture. */
    double scale() const;
    /** @brief Picture-unit rectangle @p rect as a rectangle of the area (y-up); nullopt without a picture. */
    std::optional<QRectF> areaRectForPictureRect(const QRectF &rect) const;
    /** @brief Area rectangle @p rect (y-up) in picture units; nullopt without a picture. */
    std::optional<QRectF> pictureRectForAreaRect(const QRectF &rect) const;

    /** @brief The picture view; null before a picture was shown. */
    QMDrawImageView *imageView() const { return m_imageView; }
    QLabel *placeholder() const { return m_placeholder; }

    // ---- Pure geometry
    /**
     * @brief Where a picture of @p picture units lies in an area of @p area
     * pixels: fitted into the area less 12 on every side with its proportions,
     * its top 12 below the area's top, centred across (y-up). The 12 leave room
     * for a box's margin and handles at the picture's edges.
     */
    static QRectF pictureFrameFor(const QSizeF &area, const QSizeF &picture);
    /**
     * @brief Stored-picture rectangle @p rect (y-up, @p stored units) as a
     * rectangle of the upright picture (y-up), for a file shown after a
     * clockwise turn of @p rotation degrees (0, 90, 180, 270; others as 0).
     */
    static QRectF uprightRectForStoredRect(const QRectF &rect, const QSizeF &stored, int rotation);
    /** @brief The inverse of uprightRectForStoredRect. */
    static QRectF storedRectForUprightRect(const QRectF &rect, const QSizeF &stored, int rotation);
    /** @brief The source second of @p item shown at timeline second @p seconds: in-point + (t − start) × speed, within the source range. */
    static double sourceSecondsAt(const QMAVBaseItem &item, double seconds);

    /** @brief The shortest time between two pictures taken while the playhead moves. */
    static constexpr qint64 kFollowIntervalMs = 125;

    /** @brief The text shown without a picture, in the current language. */
    void retitle();

signals:
    /** @brief The picture frame moved or changed size (a resize, a first picture): boxes are placed again. */
    void pictureFrameChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showPicture(const QImage &picture);
    void followPlayhead(double seconds);
    void requestSourceSeconds(double sourceSeconds);
    void requestWanted();
    void place();

    QMAVBaseItemPtr m_item;
    bool m_isVideo = false;
    int m_rotation = 0;
    QImage m_picture;
    double m_shownSourceSeconds = 0.0;
    std::optional<double> m_requestedSourceSeconds;
    std::optional<double> m_wantedSourceSeconds;
    QPointer<QMDrawImageView> m_imageView;
    QLabel *m_placeholder = nullptr;
    QMAVAssetThumb *m_thumb = nullptr;
    QElapsedTimer m_sinceRequest;
    QTimer m_followTimer;
    QSizeF m_placedAreaSize;
    QSizeF m_placedPictureSize;
};
