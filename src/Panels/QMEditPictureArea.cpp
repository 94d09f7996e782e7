/*
 * Shows a clip's picture fitted into the area and converts rectangles between area pixels and the
 * stored picture units the engine measures crops in. setItem takes the first picture, either a
 * video frame at the playhead or a photo file. For videos it then follows the player's
 * pictureShown signal. followPlayhead records the wanted source second. requestWanted throttles
 * and lets only one asynchronous thumbnail request run at a time, and the request's completion
 * shows the image and sends the next wish. showPicture and resizeEvent both end in place, which
 * positions the image view and emits pictureFrameChanged when the area or picture size changed.
 * Conversions go stored y-up, then y-down, then turned, then y-up again.
 */
#include "Panels/QMEditPictureArea.h"

#include "Engine/AVEditor/Media/QMAVAssetThumb.h"
#include "Engine/AVEditor/Media/QMAVStillImage.h"
#include "Engine/AVEditor/QMAVPhotoItem.h"
#include "Engine/AVEditor/QMAVPhotoLayerItem.h"
#include "Engine/AVEditor/QMAVVideoItem.h"
#include "Engine/AVEditor/QMAVVideoPlayer.h"
#include "Engine/AVEditor/QMAVVideoStackItem.h"
#include "Panels/QMBasicEditView.h"
#include "Preview/QMDragBoxGeometry.h"
#include "Controls/QMDialogLook.h"
#include "Controls/QMDrawImageView.h"

#include <QLabel>

#include <algorithm>
#include <cmath>

namespace {

// The amount outsetFrame grows the picture frame on each side. It makes kHandleRoom 12.
constexpr double kInset = 4.0;
// A box's margin (kInset) and half of one of its 8-point handles, with as much again to spare.
constexpr double kHandleRoom = 2 * kInset + 4.0;

} // namespace

QMEditPictureArea::QMEditPictureArea(QWidget *parent)
    : QMColorView(parent)
{
    // Single-shot: when a wish comes too soon after the last request, this timer fires
    // requestWanted once the interval is over.
    m_followTimer.setSingleShot(true);
    connect(&m_followTimer, &QTimer::timeout, this, [this] { requestWanted(); });
    setColor(QMBasicEditView::panelColor());
    m_placeholder = QMDialogLook::plainLabel(this, 13, QMBasicEditView::captionColor());
    m_placeholder->setAlignment(Qt::AlignCenter);
    m_placeholder->setWordWrap(true);
    m_placeholder->hide();
    retitle();
}

QMEditPictureArea::~QMEditPictureArea() = default;

void QMEditPictureArea::retitle()
{
    m_placeholder->setText(QMBasicEditView::lang("no_picture"));
}

QRectF QMEditPictureArea::pictureFrameFor(const QSizeF &area, const QSizeF &picture)
{
    const double w0 = picture.width();
    const double h0 = picture.height();
    // Room on every side for a box's margin and the half of its handles that
    // lies outside the picture, so no handle reaches under the panel's border.
    const double roomW = area.width() - 2 * kHandleRoom;
    const double roomH = area.height() - 2 * kHandleRoom;
    // Written as !(x > 0) so that NaN sizes, as well as zero or negative ones, return an empty
    // frame.
    if (!(w0 > 0) || !(h0 > 0) || !(roomW > 0) || !(roomH > 0))
        return {};
    // The larger ratio makes both sides fit. For an area of 300×200 and a 1920×1080 picture, room
    // is 276×176, the ratios are 6.96 and 6.14, so s = 6.96 and the picture shows as 276×155.25.
    const double s = std::max(w0 / roomW, h0 / roomH);
    const double w = w0 / s;
    const double h = h0 / s;
    // y is the bottom edge (y-up), so the picture's top lies kHandleRoom below the area's top and
    // any spare height is left below it. In the example the frame is (12, 32.75, 276, 155.25) and
    // its top is at 188 = 200 − 12.
    return QRectF((area.width() - w) * 0.5, area.height() - h - kHandleRoom, w, h);
}

double QMEditPictureArea::sourceSecondsAt(const QMAVBaseItem &item, double seconds)
{
    const CMTimeRange source = item.sourceRange();
    const double in = CMTimeGetSeconds(source.start);
    const double length = CMTimeGetSeconds(source.duration);
    // A playhead before the clip's start counts as the clip's start.
    const double local = std::max(0.0, seconds - CMTimeGetSeconds(item.startTime()));
    // Example: in-point 10, length 5, start 2, speed 2. A playhead at 4 gives 10 + 2 × 2 = 14. A
    // playhead at 10 gives 26, which is clamped to 10 + 5 − 1/600.
    const double at = in + local * item.speed();
    // The last picture of the clip for a playhead at or past its end.
    const double last = in + std::max(0.0, length - 1.0 / 600.0);
    return std::clamp(at, in, std::max(in, last));
}

QRectF QMEditPictureArea::pictureFrame() const
{
    return hasPicture() ? pictureFrameFor(QSizeF(size()), uprightSize()) : QRectF();
}

QRectF QMEditPictureArea::outsetFrame() const
{
    const QRectF frame = pictureFrame();
    return frame.isEmpty() ? QRectF() : frame.adjusted(-kInset, -kInset, kInset, kInset);
}

double QMEditPictureArea::scale() const
{
    const QRectF frame = pictureFrame();
    // View pixels per picture unit, e.g. 276 / 1920 = 0.14375 in the example above.
    return frame.isEmpty() ? 0.0 : frame.width() / uprightSize().width();
}

std::optional<QRectF> QMEditPictureArea::areaRectForPictureRect(const QRectF &rect) const
{
    const QRectF frame = pictureFrame();
    const double k = scale();
    if (frame.isEmpty() || !(k > 0))
        return std::nullopt;
    // The stored rectangle is turned upright first, then scaled and moved by the frame's origin.
    // Both are y-up, so no flip is needed here.
    const QRectF u = uprightRectForStoredRect(rect, pictureSize(), m_rotation);
    return QRectF(frame.x() + u.x() * k, frame.y() + u.y() * k, u.width() * k, u.height() * k);
}

std::optional<QRectF> QMEditPictureArea::pictureRectForAreaRect(const QRectF &rect) const
{
    const QRectF frame = pictureFrame();
    const double k = scale();
    if (frame.isEmpty() || !(k > 0))
        return std::nullopt;
    // The reverse order: remove the frame's origin, divide by the scale, then turn back to stored
    // units.
    const QRectF u((rect.x() - frame.x()) / k, (rect.y() - frame.y()) / k, rect.width() / k, rect.height() / k);
    return storedRectForUprightRect(u, pictureSize(), m_rotation);
}

namespace {

int quarterTurn(int rotation)
{
    // Normalises any angle into 0…359, so −90 becomes 270. Anything that is not a quarter turn
    // counts as 0.
    const int r = ((rotation % 360) + 360) % 360;
    return r == 90 || r == 180 || r == 270 ? r : 0;
}

} // namespace

QSizeF QMEditPictureArea::pictureSize() const
{
    const QSizeF upright = uprightSize();
    // With a quarter turn the stored picture has width and height swapped: an upright 1080×1920
    // picture at 90° is stored as 1920×1080.
    return m_rotation == 90 || m_rotation == 270 ? upright.transposed() : upright;
}

QRectF QMEditPictureArea::uprightRectForStoredRect(const QRectF &rect, const QSizeF &stored, int rotation)
{
    const double nw = stored.width();
    const double nh = stored.height();
    // Through y-down rectangles, as the compositor turns the stored picture.
    const QRectF s(rect.x(), nh - rect.y() - rect.height(), rect.width(), rect.height());
    QRectF u;
    double uprightHeight = nh;
    switch (quarterTurn(rotation)) {
    case 90:
        // Example with stored size 1920×1080: a y-down box (0, 0, 100, 50) at the stored top-left
        // becomes (1030, 0, 50, 100). That is the top-right of the 1080-wide upright picture, as a
        // clockwise turn puts it.
        u = QRectF(nh - (s.y() + s.height()), s.x(), s.height(), s.width());
        uprightHeight = nw;
        break;
    case 180: u = QRectF(nw - (s.x() + s.width()), nh - (s.y() + s.height()), s.width(), s.height()); break;
    case 270:
        u = QRectF(s.y(), nw - (s.x() + s.width()), s.height(), s.width());
        uprightHeight = nw;
        break;
    default: u = s; break;
    }
    // Back to y-up, using the upright picture's height (nw after a quarter turn).
    return QRectF(u.x(), uprightHeight - u.y() - u.height(), u.width(), u.height());
}

QRectF QMEditPictureArea::storedRectForUprightRect(const QRectF &rect, const QSizeF &stored, int rotation)
{
    const double nw = stored.width();
    const double nh = stored.height();
    const int turn = quarterTurn(rotation);
    const double uprightHeight = turn == 90 || turn == 270 ? nw : nh;
    // Undoes the final flip of uprightRectForStoredRect, with the same upright height.
    const QRectF u(rect.x(), uprightHeight - rect.y() - rect.height(), rect.width(), rect.height());
    QRectF s;
    switch (turn) {
    // Inverse of the 90° case: u = (1030, 0, 50, 100) gives s = (0, 1080 − 1030 − 50, 100, 50) =
    // (0, 0, 100, 50).
    case 90: s = QRectF(u.y(), nh - u.x() - u.width(), u.height(), u.width()); break;
    case 180: s = QRectF(nw - u.x() - u.width(), nh - u.y() - u.height(), u.width(), u.height()); break;
    case 270: s = QRectF(nw - u.y() - u.height(), u.x(), u.height(), u.width()); break;
    default: s = u; break;
    }
    // Back to y-up within the stored height nh.
    return QRectF(s.x(), nh - s.y() - s.height(), s.width(), s.height());
}

void QMEditPictureArea::setItem(const QMAVBaseItemPtr &item)
{
    m_item = item;
    // A null item gets rotation 0 and neither the video nor the photo branch, so a null picture is
    // shown and the placeholder appears.
    m_rotation = item ? quarterTurn(item->asset().rotationDegrees) : 0;
    m_isVideo = dynamic_cast<QMAVVideoItem *>(item.get()) || dynamic_cast<QMAVVideoStackItem *>(item.get());
    const bool isPhoto = dynamic_cast<QMAVPhotoItem *>(item.get()) || dynamic_cast<QMAVPhotoLayerItem *>(item.get());
    QImage picture;
    if (m_isVideo) {
        QMAVVideoPlayer &player = QMAVVideoPlayer::sharedInstance();
        // The first frame is fetched synchronously at the player's current picture. Storing its
        // source second lets later requests for the same second be skipped.
        const double at = sourceSecondsAt(*item, player.currentPictureSeconds());
        picture = QMAVAssetThumb::copyImageAtTime(item->assetPath(), CMTimeMakeWithSeconds(at, 600), QSize());
        m_shownSourceSeconds = at;
        m_thumb = new QMAVAssetThumb(item->assetPath(), this);
        m_thumb->setMaximumSize(QSize());
        // Every picture the player shows from now on updates the wanted second.
        connect(&player, &QMAVVideoPlayer::pictureShown, this,
                [this](const QImage &, double seconds) { followPlayhead(seconds); });
    } else if (isPhoto) {
        picture = QMAVStillImage::load(item->assetPath());
    }
    showPicture(picture);
}

void QMEditPictureArea::followPlayhead(double seconds)
{
    // Only videos get a thumb, so for photos this does nothing.
    if (!m_item || !m_thumb)
        return;
    m_wantedSourceSeconds = sourceSecondsAt(*m_item, seconds);
    requestWanted();
}

void QMEditPictureArea::requestWanted()
{
    // One request at a time, at most eight a second: the latest wish goes when its turn comes.
    if (m_requestedSourceSeconds || !m_wantedSourceSeconds)
        return;
    // Example: a wish 50 ms after the last request starts the timer for 75 ms. The isActive check
    // stops a stream of pictures from pushing that time further out.
    if (m_sinceRequest.isValid() && m_sinceRequest.elapsed() < kFollowIntervalMs) {
        if (!m_followTimer.isActive())
            m_followTimer.start(int(kFollowIntervalMs - m_sinceRequest.elapsed()));
        return;
    }
    // Taking the wish clears it, so the next playhead picture can set a new one. A second already
    // on screen (within 1e-6) is not requested again.
    const double wanted = *std::exchange(m_wantedSourceSeconds, std::nullopt);
    if (std::abs(wanted - m_shownSourceSeconds) > 1e-6)
        requestSourceSeconds(wanted);
}

void QMEditPictureArea::requestSourceSeconds(double sourceSeconds)
{
    // Marking the request as pending and restarting the clock before the asynchronous call lets
    // requestWanted hold back any wish until this request completes.
    m_requestedSourceSeconds = sourceSeconds;
    m_sinceRequest.start();
    // The handler may run after the area is gone; the QPointer turns that case into a no-op.
    const QPointer<QMEditPictureArea> self(this);
    m_thumb->getThunbAtTimeLists_completionHandler(
        {CMTimeMakeWithSeconds(sourceSeconds, 600)}, [self, sourceSeconds](const QMAVThumbResult &result) {
            if (!self)
                return;
            // Cleared on failure too, so the next wish can go. A failed or empty result leaves the
            // old picture and its source second in place.
            self->m_requestedSourceSeconds.reset();
            if (result.succeeded && !result.image.isNull()) {
                self->m_shownSourceSeconds = sourceSeconds;
                self->showPicture(result.image);
            }
            // Sends the wish that arrived while this request was pending, subject to the interval.
            self->requestWanted();
        });
}

void QMEditPictureArea::showPicture(const QImage &picture)
{
    m_picture = picture;
    // The image view is made on the first real picture and lowered beneath the boxes. It ignores
    // the mouse so drags reach the boxes.
    if (hasPicture() && !m_imageView) {
        m_imageView = new QMDrawImageView(this);
        m_imageView->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_imageView->lower();
        m_imageView->show();
    }
    if (m_imageView)
        m_imageView->setImage(m_picture);
    // The placeholder shows only when there is no picture.
    m_placeholder->setVisible(!hasPicture());
    place();
}

void QMEditPictureArea::resizeEvent(QResizeEvent *event)
{
    QMColorView::resizeEvent(event);
    place();
}

void QMEditPictureArea::place()
{
    m_placeholder->setGeometry(rect().adjusted(12, 12, -12, -12));
    const QRectF frame = pictureFrame();
    if (m_imageView) {
        m_imageView->setVisible(!frame.isEmpty());
        // y-up frame to Qt's y-down pixels.
        const QRectF view(frame.x(), height() - frame.y() - frame.height(), frame.width(), frame.height());
        m_imageView->setGeometry(view.toAlignedRect());
    }
    // Only a change of the frame places the boxes again: a new frame of the
    // same size (the playhead moved) leaves them alone.
    const QSizeF area(size());
    const QSizeF picture = pictureSize();
    // Sizes are compared, not frames. A new playhead picture keeps both sizes, so it emits
    // nothing.
    if (area != m_placedAreaSize || picture != m_placedPictureSize) {
        m_placedAreaSize = area;
        m_placedPictureSize = picture;
        emit pictureFrameChanged();
    }
}
