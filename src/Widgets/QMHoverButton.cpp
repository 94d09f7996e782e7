/*
 * Draws a push button in one of four looks: normal, hover, pressed or disabled. Each look's
 * colours and images fall back to the normal ones when they are not set. Every setter and every
 * mouse, key, enable or hover change goes through refreshLook(), which stores the three drawn
 * colours, gives the current image to a QLabel image view if there is one, and schedules a
 * repaint. paintEvent() only reads those stored values. Hover is tracked in _isEnter rather than
 * through Qt's hover attribute, and is recomputed by hand while a press holds the mouse.
 */
#include "Widgets/QMHoverButton.h"

#include "Widgets/QMColorView.h"
#include "Widgets/QMElidedToolTip.h"

#include <QEnterEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace {
// Unset QColor fields are invalid, so this is how every hover, down and disable colour falls back
// to its normal one.
QColor pick(const QColor &preferred, const QColor &fallback)
{
    return preferred.isValid() ? preferred : fallback;
}

// Halves only the alpha and keeps the RGB, so an opaque title colour becomes half transparent.
// Used as the disabled title colour when no disable colour is set.
QColor dimmed(QColor color)
{
    color.setAlphaF(color.alphaF() * 0.5f);
    return color;
}

// Gap in pixels between the image and the title. sizeHint() and paintEvent() add it only when both
// are present.
constexpr int kImageTitleSpacing = 6;
// Painter opacity for the whole button while it is disabled through setEnabledToAlpha(false).
constexpr qreal kDimmedOpacity = 0.5;
} // namespace

QMHoverButton::QMHoverButton(QWidget *parent)
    : QAbstractButton(parent)
{
    // Tab focus only: a mouse click does not give the button keyboard focus.
    setFocusPolicy(Qt::TabFocus);
    // Qt's hover attribute is off. Hover is tracked by enterEvent() and leaveEvent() into _isEnter
    // instead.
    setAttribute(Qt::WA_Hover, false);
    // The click is marked as sent before the action runs. mouseReleaseEvent() clears the flag
    // before calling the base handler, so it can tell whether this release produced a click.
    connect(this, &QAbstractButton::clicked, this, [this] {
        m_actionSent = true;
        if (m_action) {
            const Action action = m_action; // the action may replace itself
            action(this);
        }
    });
    // Derives the drawn colours from the current state at once, before the first paint.
    refreshLook();
}

QMHoverButton::~QMHoverButton() = default;

void QMHoverButton::setAction(Action action)
{
    m_action = std::move(action);
}

void QMHoverButton::setTitleFont(const QFont &font)
{
    setFont(font);
    // The font changes the title advance and line height that sizeHint() reports, so layouts must
    // ask again.
    updateGeometry();
    update();
}

void QMHoverButton::setBackgroundColor(const QColor &color)
{
    _backgroundColor = color;
    refreshLook();
}

void QMHoverButton::setBackgroundHoverColor(const QColor &color)
{
    _backgroundHoverColor = color;
    refreshLook();
}

void QMHoverButton::setBackgroundDownColor(const QColor &color)
{
    _backgroundDownColor = color;
    refreshLook();
}

void QMHoverButton::setBackgroundDisableColor(const QColor &color)
{
    _backgroundDisableColor = color;
    refreshLook();
}

void QMHoverButton::setBorderColor(const QColor &color)
{
    _borderColor = color;
    refreshLook();
}

void QMHoverButton::setBorderHoverColor(const QColor &color)
{
    _borderHoverColor = color;
    refreshLook();
}

void QMHoverButton::setBorderDownColor(const QColor &color)
{
    _borderDownColor = color;
    refreshLook();
}

void QMHoverButton::setBorderRadius(qreal radius)
{
    // Negative radii are clamped to 0, which gives square corners.
    m_borderRadius = qMax<qreal>(0, radius);
    update();
}

void QMHoverButton::setBorderLineWith(qreal width)
{
    // Clamped at 0. A width of 0 turns the border off in paintEvent() even with
    // setHasBorder(true).
    m_borderWidth = qMax<qreal>(0, width);
    update();
}

void QMHoverButton::setHasBorder(bool hasBorder)
{
    m_hasBorder = hasBorder;
    update();
}

void QMHoverButton::setTitleColor(const QColor &color)
{
    _titleColor = color;
    refreshLook();
}

void QMHoverButton::setTitleHoverColor(const QColor &color)
{
    _titleHoverColor = color;
    refreshLook();
}

void QMHoverButton::setTitleDownColor(const QColor &color)
{
    _titleDownColor = color;
    refreshLook();
}

void QMHoverButton::setTitleDisableColor(const QColor &color)
{
    _titleDisableColor = color;
    refreshLook();
}

void QMHoverButton::setImage(const QPixmap &image)
{
    m_image = image;
    // The image size is part of sizeHint(), so the layout is asked to recompute.
    updateGeometry();
    refreshLook();
}

void QMHoverButton::setHoverImage(const QPixmap &image)
{
    m_hoverImage = image;
    refreshLook();
}

void QMHoverButton::setDownImage(const QPixmap &image)
{
    m_downImage = image;
    refreshLook();
}

void QMHoverButton::setImageView(QWidget *imageView)
{
    if (m_imageView == imageView)
        return;
    // A replaced view is deleted later. Passing null removes the view, and the button goes back to
    // painting its own image.
    if (m_imageView)
        m_imageView->deleteLater();
    m_imageView = imageView;
    if (imageView) {
        imageView->setParent(this);
        // The view lets mouse events through, so presses and releases reach the button under it.
        imageView->setAttribute(Qt::WA_TransparentForMouseEvents);
        if (auto *label = qobject_cast<QLabel *>(imageView))
            label->setAlignment(Qt::AlignCenter);
        // The view covers the whole button; resizeEvent() keeps it that way.
        layoutImageView();
        imageView->show();
    }
    refreshLook();
}

void QMHoverButton::setEnabledToAlpha(bool enabled)
{
    // Only a disable through this setter turns on the half-opacity paint. changeEvent() clears the
    // flag again when the button is re-enabled by any path.
    m_dimmedWhileDisabled = !enabled;
    setEnabled(enabled);
    update();
}

void QMHoverButton::setIsHoverStateLock(bool locked)
{
    m_hoverLocked = locked;
    refreshLook();
}

void QMHoverButton::setContentAlignedLeft(bool left)
{
    m_alignLeft = left;
    update();
}

bool QMHoverButton::showsHoverLook() const
{
    // True while locked or while the mouse is inside, even when pressed. refreshLook() instead
    // shows a pressed button under the mouse in its down look.
    return m_hoverLocked || _isEnter;
}

// Picks one look in priority order: disabled, then hover (locked, or mouse inside and not
// pressed), then pressed, then normal. Example: pressed with no down colours set, the background
// falls back to the hover colour and then to the normal one.
void QMHoverButton::refreshLook()
{
    if (!isEnabled()) {
        _backgroundDrawColor = pick(_backgroundDisableColor, _backgroundColor);
        // The disabled border has no colour of its own and keeps the normal border colour.
        _borderDrawColor = _borderColor;
        _titleDrawColor = pick(_titleDisableColor, dimmed(_titleColor));
    } else if (m_hoverLocked || (_isEnter && !isDown())) {
        _backgroundDrawColor = pick(_backgroundHoverColor, _backgroundColor);
        _borderDrawColor = pick(_borderHoverColor, _borderColor);
        _titleDrawColor = pick(_titleHoverColor, _titleColor);
    } else if (isDown()) {
        // Down colours fall back through the hover colour before the normal one.
        _backgroundDrawColor = pick(_backgroundDownColor, pick(_backgroundHoverColor, _backgroundColor));
        _borderDrawColor = pick(_borderDownColor, pick(_borderHoverColor, _borderColor));
        _titleDrawColor = pick(_titleDownColor, pick(_titleHoverColor, _titleColor));
    } else {
        _backgroundDrawColor = _backgroundColor;
        _borderDrawColor = _borderColor;
        _titleDrawColor = _titleColor;
    }
    // Only a QLabel view is given the current image. A null image leaves the label's previous
    // pixmap in place.
    if (auto *label = qobject_cast<QLabel *>(m_imageView.data())) {
        const QPixmap image = currentImage();
        if (!image.isNull())
            label->setPixmap(image);
    }
    update();
}

// A disabled button uses the normal image, and a hover lock takes priority over pressing. A
// pressed button falls back from the down image to the hover image to the normal image. The mouse
// inside uses the hover image only when it is set.
QPixmap QMHoverButton::currentImage() const
{
    if (!isEnabled())
        return m_image;
    if (m_hoverLocked)
        return !m_hoverImage.isNull() ? m_hoverImage : m_image;
    if (isDown()) {
        if (!m_downImage.isNull())
            return m_downImage;
        if (!m_hoverImage.isNull())
            return m_hoverImage;
        return m_image;
    }
    if (_isEnter && !m_hoverImage.isNull())
        return m_hoverImage;
    return m_image;
}

// Width is image, gap, title advance, and 16 px padding when there is a title. Height is the
// larger of the image and the font line plus 8. Example: a 20x20 image and a 50 px title with a 16
// px line give 20+6+50+16 = 92 by max(20, 24) = 24. With an image view the image adds nothing.
QSize QMHoverButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    const QPixmap image = m_imageView ? QPixmap() : currentImage();
    const QSize imageSize = image.isNull() ? QSize() : image.deviceIndependentSize().toSize();
    const int titleWidth = text().isEmpty() ? 0 : metrics.horizontalAdvance(text());
    const int spacing = (!image.isNull() && titleWidth > 0) ? kImageTitleSpacing : 0;
    const int padding = text().isEmpty() ? 0 : 16;
    return QSize(imageSize.width() + spacing + titleWidth + padding,
                 qMax(imageSize.height(), metrics.height() + 8));
}

// An image larger than the button in either direction is scaled down to fit with its aspect ratio
// kept. Smaller images are never enlarged. Example: a 40x20 image in a 30x30 button is drawn at
// 30x15.
QSizeF QMHoverButton::drawnImageSize(const QPixmap &image) const
{
    if (image.isNull())
        return {};
    QSizeF imageSize = image.deviceIndependentSize();
    if (imageSize.width() > width() || imageSize.height() > height())
        imageSize.scale(size(), Qt::KeepAspectRatio);
    return imageSize;
}

// The title gets the width left after the drawn image and the gap, never less than 0. A title
// wider than that is cut on the right with an ellipsis.
QString QMHoverButton::shownTitle() const
{
    const QString title = text();
    if (title.isEmpty())
        return title;
    const QPixmap image = m_imageView ? QPixmap() : currentImage();
    const int spacing = image.isNull() ? 0 : kImageTitleSpacing;
    const qreal roomForTitle = qMax<qreal>(0, width() - drawnImageSize(image).width() - spacing);
    return QFontMetrics(font()).elidedText(title, Qt::ElideRight, int(roomForTitle));
}

QString QMHoverButton::shownToolTip() const
{
    // A button without a tip of its own is named by its title, shortened or not.
    return QMElidedToolTip::shownToolTip(this, text(), true);
}

bool QMHoverButton::event(QEvent *event)
{
    // When the button has its own tool tip, handle() returns false and the base class shows that
    // tip as usual.
    if (event->type() == QEvent::ToolTip && QMElidedToolTip::handle(this, event, shownToolTip()))
        return true;
    return QAbstractButton::event(event);
}

void QMHoverButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Opacity is set before anything is drawn, so the background, border, image and title all fade
    // together.
    if (m_dimmedWhileDisabled && !isEnabled())
        painter.setOpacity(kDimmedOpacity);

    // The border is drawn only when enabled by setHasBorder(), wider than 0, and with a visible
    // drawn colour.
    const bool drawBorder = m_hasBorder && m_borderWidth > 0 && _borderDrawColor.isValid()
                            && _borderDrawColor.alpha() > 0;
    // The path is inset by half the pen width so the stroke, which is centred on the path, stays
    // inside the widget. Example: a width of 2 insets the path by 1 on each side.
    const qreal inset = drawBorder ? m_borderWidth / 2 : 0;
    const QPainterPath path = QMColorView::pathForRect(
        QRectF(rect()).adjusted(inset, inset, -inset, -inset), m_borderRadius);
    if (_backgroundDrawColor.isValid() && _backgroundDrawColor.alpha() > 0)
        painter.fillPath(path, _backgroundDrawColor);
    if (drawBorder)
        painter.strokePath(path, QPen(_borderDrawColor, m_borderWidth));

    // With an image view the button draws no image, so the title alone is placed.
    const QPixmap image = m_imageView ? QPixmap() : currentImage();
    const QSizeF imageSize = drawnImageSize(image);
    const QFontMetrics metrics(font());
    const int spacing = (!image.isNull() && !text().isEmpty()) ? kImageTitleSpacing : 0;
    const QString shownTitle = this->shownTitle();
    const qreal titleWidth = shownTitle.isEmpty() ? 0 : metrics.horizontalAdvance(shownTitle);
    const qreal total = imageSize.width() + spacing + titleWidth;
    // The image, gap and title are centred as one block; left alignment starts them at x 0.
    // Example: a width of 100 and a block of 60 give x = 20.
    qreal x = m_alignLeft ? 0 : (width() - total) / 2;
    if (!image.isNull()) {
        painter.drawPixmap(QRectF(QPointF(x, (height() - imageSize.height()) / 2), imageSize), image,
                           QRectF(image.rect()));
        x += imageSize.width() + spacing;
    }
    if (!shownTitle.isEmpty()) {
        painter.setPen(_titleDrawColor);
        painter.setFont(font());
        painter.drawText(QRectF(x, 0, titleWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, shownTitle);
    }
}

void QMHoverButton::enterEvent(QEnterEvent *event)
{
    // Sets the flag before the base handler and restyles after it; leaveEvent() does the same in
    // reverse.
    _isEnter = true;
    QAbstractButton::enterEvent(event);
    refreshLook();
}

void QMHoverButton::leaveEvent(QEvent *event)
{
    _isEnter = false;
    QAbstractButton::leaveEvent(event);
    refreshLook();
}

void QMHoverButton::mousePressEvent(QMouseEvent *event)
{
    // Marks a left press that began while enabled. mouseMoveEvent() uses it to track inside and
    // outside by hand.
    if (event->button() == Qt::LeftButton && isEnabled())
        _isMouseDown = true;
    QAbstractButton::mousePressEvent(event);
    refreshLook();
}

void QMHoverButton::mouseReleaseEvent(QMouseEvent *event)
{
    // The base release may emit clicked() and run the action, which can delete the button. The
    // guard stops the members from being touched after that.
    const QPointer<QMHoverButton> self(this);
    // Cleared first, so only a click emitted by this release sets it.
    m_actionSent = false;
    QAbstractButton::mouseReleaseEvent(event); // may send the action
    if (!self)
        return;
    if (event->button() == Qt::LeftButton)
        _isMouseDown = false;
    // With reset after action on, a click drops the hover state, so the normal look shows while
    // the mouse is still over the button. The next enter event sets it again.
    if (m_actionSent && m_resetAfterAction)
        _isEnter = false;
    m_actionSent = false;
    refreshLook();
}

void QMHoverButton::mouseMoveEvent(QMouseEvent *event)
{
    // Records the state before the base handler changes isDown() as the pointer crosses the edge,
    // so the button repaints only on a change.
    const bool wasDown = isDown();
    const bool wasInside = _isEnter;
    QAbstractButton::mouseMoveEvent(event);
    // While the button holds the mouse, Qt sends no leave or enter events.
    if (_isMouseDown)
        _isEnter = rect().contains(event->position().toPoint());
    if (wasDown != isDown() || wasInside != _isEnter)
        refreshLook();
}

void QMHoverButton::keyPressEvent(QKeyEvent *event)
{
    // A Space press makes the button down; restyling after the base handler shows that.
    QAbstractButton::keyPressEvent(event);
    refreshLook();
}

void QMHoverButton::keyReleaseEvent(QKeyEvent *event)
{
    // Releasing Space can click and run the action, which may delete the button. refreshLook()
    // runs only if the button survived.
    const QPointer<QMHoverButton> self(this);
    QAbstractButton::keyReleaseEvent(event);
    if (self)
        refreshLook();
}

void QMHoverButton::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    // A disable drops any pending left press. An enable by any path clears the half-opacity flag
    // set by setEnabledToAlpha(false).
    if (event->type() == QEvent::EnabledChange) {
        if (!isEnabled())
            _isMouseDown = false;
        else
            m_dimmedWhileDisabled = false;
        refreshLook();
    }
}

void QMHoverButton::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    // Keeps the image view covering the whole button.
    layoutImageView();
}

void QMHoverButton::layoutImageView()
{
    if (m_imageView)
        m_imageView->setGeometry(rect());
}
