/*
 * Keeps the picture settings of a main-track clip. Each setter drops non-finite or NaN input,
 * clamps the value to its range and calls bumpRevision; a transition change instead calls
 * compositionDidChange and only when the value differs. encodeWithCoder writes every field,
 * rectangles and sizes as text through QMAVItemArchive. decodeWithCoder reads each field back
 * through the typed readers and, for most fields, through the same setters, so archived values are
 * clamped like live ones and a missing field keeps its current value. sourceDidChange resets the
 * rotation from the new source.
 */
#include "Engine/AVEditor/QMAVMainItem.h"

#include "Engine/AVEditor/QMAVArchiveKeys.h"
#include "Engine/AVEditor/QMAVItemArchive.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// True only when all four of x, y, width and height are finite.
bool isFinite(const QRectF &rect)
{
    return std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width())
        && std::isfinite(rect.height());
}

} // namespace

QMAVMainItem::QMAVMainItem()
{
    setTrackID(QMAVTrackIDs::mainVideo);
}

void QMAVMainItem::sourceDidChange()
{
    // The source's rotation is negated and converted to radians, so 90 degrees gives about
    // −1.5708. The current turn is then reset, which drops any rotation made for the previous
    // source.
    m_defaultRadians = -double(asset().rotationDegrees) * std::numbers::pi / 180.0;
    m_radians = m_defaultRadians;
}

void QMAVMainItem::updateTransitionType(int transitionType)
{
    // An unchanged value returns early, so the composition is not rebuilt needlessly.
    if (transitionType == m_transitionType)
        return;
    m_transitionType = transitionType;
    // Unlike the picture setters, this signals compositionDidChange rather than bumpRevision.
    compositionDidChange();
}

void QMAVMainItem::setRadians(double radians)
{
    // A non-finite turn is ignored and leaves the revision alone. Finite values are kept without
    // wrapping.
    if (std::isfinite(radians)) {
        m_radians = radians;
        bumpRevision();
    }
}

void QMAVMainItem::setContrast(double contrast)
{
    // Only NaN is refused; infinities clamp to the bounds, so +inf and 3.5 both give 2.0.
    if (!std::isnan(contrast)) {
        m_contrast = std::clamp(contrast, 0.0, 2.0);
        bumpRevision();
    }
}

void QMAVMainItem::setSaturation(double saturation)
{
    if (!std::isnan(saturation)) {
        m_saturation = std::clamp(saturation, 0.0, 2.0);
        bumpRevision();
    }
}

void QMAVMainItem::setBrightness(double brightness)
{
    if (!std::isnan(brightness)) {
        // Brightness and hue share the range −1 to 1, so −4 becomes −1.
        m_brightness = std::clamp(brightness, -1.0, 1.0);
        bumpRevision();
    }
}

void QMAVMainItem::setHue(double hue)
{
    if (!std::isnan(hue)) {
        m_hue = std::clamp(hue, -1.0, 1.0);
        bumpRevision();
    }
}

void QMAVMainItem::setCropFrame(const QRectF &cropFrame)
{
    // A rectangle with any non-finite coordinate is ignored as a whole, and the old crop stays.
    if (isFinite(cropFrame)) {
        m_cropFrame = cropFrame;
        bumpRevision();
    }
}

void QMAVMainItem::setScaleSize(const QSizeF &scaleSize)
{
    if (std::isfinite(scaleSize.width()) && std::isfinite(scaleSize.height())) {
        m_scaleSize = scaleSize;
        bumpRevision();
    }
}

void QMAVMainItem::setGaussAreas(const QList<QRectF> &areas)
{
    // Replaces the list, leaving out non-finite areas, and bumps the revision even if the result
    // is empty or unchanged.
    m_gaussAreas.clear();
    for (const QRectF &area : areas)
        if (isFinite(area))
            m_gaussAreas.append(area);
    bumpRevision();
}

void QMAVMainItem::setGaussLevel(double level)
{
    if (!std::isnan(level)) {
        // Percent strength, so 150 becomes 100 and −5 becomes 0.
        m_gaussLevel = std::clamp(level, 0.0, 100.0);
        bumpRevision();
    }
}

void QMAVMainItem::encodeWithCoder(KeyedArchiver &coder) const
{
    namespace K = QMAVArchiveKeys;
    // The base fields go first, before this class's own fields.
    QMAVBaseItem::encodeWithCoder(coder);
    coder.encodeInt(K::transitionType, m_transitionType);
    coder.encodeDouble(K::radians, m_radians);
    coder.encodeDouble(K::defaultRadians, m_defaultRadians);
    coder.encodeBool(K::flipHorizontal, m_flipHorizontal);
    coder.encodeBool(K::flipVertical, m_flipVertical);
    coder.encodeDouble(K::contrast, m_contrast);
    coder.encodeDouble(K::saturation, m_saturation);
    coder.encodeDouble(K::brightness, m_brightness);
    coder.encodeDouble(K::hue, m_hue);
    coder.encodeString(K::cropFrame, QMAVItemArchive::rectToString(m_cropFrame));
    coder.encodeString(K::scaleSize, QMAVItemArchive::sizeToString(m_scaleSize));
    coder.encodeBool(K::keepAspectRatio, m_keepAspectRatio);
    // Written as a list of rectangle texts, the form readRectList reads back.
    QStringList areas;
    for (const QRectF &area : m_gaussAreas)
        areas.append(QMAVItemArchive::rectToString(area));
    coder.encodeValue(K::gaussAreas, QVariant(areas));
    coder.encodeDouble(K::gaussLevel, m_gaussLevel);
    coder.encodeInt(K::animationType, m_animationType);
}

void QMAVMainItem::decodeWithCoder(const KeyedUnarchiver &coder)
{
    namespace K = QMAVArchiveKeys;
    using A = QMAVItemArchive;
    QMAVBaseItem::decodeWithCoder(coder);
    // A value outside the 32-bit range, such as 2^32, is ignored rather than truncated, so the
    // current transition stays.
    if (const auto value = A::readInt(coder, K::transitionType); value && *value >= INT32_MIN && *value <= INT32_MAX)
        m_transitionType = int(*value);
    if (const auto value = A::readDouble(coder, K::defaultRadians))
        m_defaultRadians = *value;
    // The turn is reset to the default before radians is read. An archive without radians then
    // shows the source upright instead of keeping a stale turn.
    m_radians = m_defaultRadians;
    if (const auto value = A::readDouble(coder, K::radians))
        m_radians = *value;
    if (const auto value = A::readBool(coder, K::flipHorizontal))
        m_flipHorizontal = *value;
    if (const auto value = A::readBool(coder, K::flipVertical))
        m_flipVertical = *value;
    // Going through the setters clamps archived values, so a stored contrast of 5 becomes 2.
    if (const auto value = A::readDouble(coder, K::contrast))
        setContrast(*value);
    if (const auto value = A::readDouble(coder, K::saturation))
        setSaturation(*value);
    if (const auto value = A::readDouble(coder, K::brightness))
        setBrightness(*value);
    if (const auto value = A::readDouble(coder, K::hue))
        setHue(*value);
    if (const auto value = A::readRect(coder, K::cropFrame))
        setCropFrame(*value);
    if (const auto value = A::readSize(coder, K::scaleSize))
        setScaleSize(*value);
    if (const auto value = A::readBool(coder, K::keepAspectRatio))
        m_keepAspectRatio = *value;
    if (const auto value = A::readRectList(coder, K::gaussAreas))
        setGaussAreas(*value);
    if (const auto value = A::readDouble(coder, K::gaussLevel))
        setGaussLevel(*value);
    // The same 32-bit range check as for the transition.
    if (const auto value = A::readInt(coder, K::animationType); value && *value >= INT32_MIN && *value <= INT32_MAX)
        m_animationType = int(*value);
}
