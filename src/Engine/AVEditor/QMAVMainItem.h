#pragma once

#include "Engine/AVEditor/QMAVBaseItem.h"

#include <QList>
#include <QRectF>
#include <QSizeF>

/**
 * @brief A clip of the main video track: a video (QMAVVideoItem) or a still (QMAVPhotoItem).
 *
 * Adds the picture settings of the main track: the transition after the
 * clip, rotation and mirroring, the four colour values, the crop, the blur
 * areas and the motion preset. The builder keeps registered main items side
 * by side from time 0 in their track order.
 *
 * Units: `radians` turn the picture counter-clockwise (a quarter turn left
 * adds π/2, and values are not wrapped); `defaultRadians` is the turn that
 * shows the source upright. `contrast` and `saturation` run 0–2 with 1
 * neutral, `brightness` and `hue` −1–1 with 0 neutral; values outside are
 * clamped. `cropFrame` is in picture units from the picture's lower-left
 * corner, all zero for no crop; `scaleSize` is the picture size the crop was
 * measured in divided by `defaultSize`, per axis. `gaussAreas` are rectangles
 * in picture units of the whole, unrotated picture (an empty list: no blur);
 * `gaussLevel` is the blur strength 0–100 (percent).
 */
class QMAVMainItem : public QMAVBaseItem
{
public:
    QMAVTrackCode trackCode() const override { return QMAVTrackCode::MainVideo; }

    int transitionType() const { return m_transitionType; }
    /** @brief The transition played after this clip; 0 for none. */
    void updateTransitionType(int transitionType);
    void setTransitionType(int transitionType) { updateTransitionType(transitionType); }

    double radians() const { return m_radians; }
    void setRadians(double radians);
    double defaultRadians() const { return m_defaultRadians; }
    bool flipHorizontal() const { return m_flipHorizontal; }
    void setFlipHorizontal(bool flip) { m_flipHorizontal = flip; bumpRevision(); }
    bool flipVertical() const { return m_flipVertical; }
    void setFlipVertical(bool flip) { m_flipVertical = flip; bumpRevision(); }

    double contrast() const { return m_contrast; }
    void setContrast(double contrast);
    double saturation() const { return m_saturation; }
    void setSaturation(double saturation);
    double brightness() const { return m_brightness; }
    void setBrightness(double brightness);
    double hue() const { return m_hue; }
    void setHue(double hue);

    QRectF cropFrame() const { return m_cropFrame; }
    void setCropFrame(const QRectF &cropFrame);
    /** @brief The picture size the engine works with: the source's stored size in pixels. */
    QSizeF defaultSize() const { return QSizeF(asset().naturalSize); }
    QSizeF scaleSize() const { return m_scaleSize; }
    void setScaleSize(const QSizeF &scaleSize);
    bool keepAspectRatio() const { return m_keepAspectRatio; }
    void setKeepAspectRatio(bool keep) { m_keepAspectRatio = keep; bumpRevision(); }

    QList<QRectF> gaussAreas() const { return m_gaussAreas; }
    /** @brief Areas with a coordinate that is not a number are left out. */
    void setGaussAreas(const QList<QRectF> &areas);
    double gaussLevel() const { return m_gaussLevel; }
    void setGaussLevel(double level);

    /** @brief Motion preset (QMAVEffectCodes::Motion); 0 for none. */
    int animationType() const { return m_animationType; }
    void setAnimationType(int animationType) { m_animationType = animationType; bumpRevision(); }

    void encodeWithCoder(KeyedArchiver &coder) const override;

    static constexpr double kDefaultGaussLevel = 50.0;

protected:
    QMAVMainItem();
    QMAVMainItem(const QMAVMainItem &other) = default;
    QMAVMainItem &operator=(const QMAVMainItem &other) = default;
    void decodeWithCoder(const KeyedUnarchiver &coder) override;
    void sourceDidChange() override;

private:
    int m_transitionType = 0;
    double m_radians = 0.0;
    double m_defaultRadians = 0.0;
    bool m_flipHorizontal = false;
    bool m_flipVertical = false;
    double m_contrast = 1.0;
    double m_saturation = 1.0;
    double m_brightness = 0.0;
    double m_hue = 0.0;
    QRectF m_cropFrame;
    QSizeF m_scaleSize{1.0, 1.0};
    bool m_keepAspectRatio = false;
    QList<QRectF> m_gaussAreas;
    double m_gaussLevel = kDefaultGaussLevel;
    int m_animationType = 0;
};
