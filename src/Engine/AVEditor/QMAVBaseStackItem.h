#pragma once

#include "Engine/AVEditor/QMAVBaseItem.h"

#include <QRectF>

/**
 * @brief A layer drawn over the picture: an overlaid video or picture, or a
 * text or picture layer of a title.
 *
 * `frame` is the layer's rectangle in points of the picture
 * (QMAVDefaultSettings::playFrameSize of the ratio, origin at the bottom
 * left). A new layer with a picture source is centred and fitted, with the
 * source's proportions, into half the picture's width and height; without a
 * known picture size it takes that half-size rectangle itself.
 */
class QMAVBaseStackItem : public QMAVBaseItem
{
public:
    QMAVTrackCode trackCode() const override { return QMAVTrackCode::OverlayPicture; }

    QRectF frame() const { return m_frame; }
    /** @brief A rectangle with a coordinate that is not a number is refused. */
    void setFrame(const QRectF &frame);
    /** @brief Name of the mask picture (a mask template's source name); empty for none. */
    QString maskImageName() const { return m_maskImageName; }
    void setMaskImageName(const QString &name) { m_maskImageName = name; bumpRevision(); }
    /** @brief Motion preset (QMAVEffectCodes::Motion); 0 for none. */
    int animationType() const { return m_animationType; }
    void setAnimationType(int animationType) { m_animationType = animationType; bumpRevision(); }

    void encodeWithCoder(KeyedArchiver &coder) const override;

    /** @brief The frame a new layer of a picture of @p naturalSize gets (see the class comment). */
    static QRectF defaultFrameForSize(const QSizeF &naturalSize);

protected:
    QMAVBaseStackItem();
    QMAVBaseStackItem(const QMAVBaseStackItem &other) = default;
    QMAVBaseStackItem &operator=(const QMAVBaseStackItem &other) = default;
    void decodeWithCoder(const KeyedUnarchiver &coder) override;
    void sourceDidChange() override;

private:
    QRectF m_frame;
    QString m_maskImageName;
    int m_animationType = 0;
};
