#pragma once

#include "Panels/QMBasicEditView.h"

#include <QList>

#include <functional>

class QMAVMainItem;

/**
 * @brief The picture rows of the video and image panels: rotation and the two
 * mirrors (a caption over four buttons), then contrast, saturation,
 * brightness and hue, each a caption, a slider and its value text.
 *
 * Both panels show a value as the item's value × 50 (contrast, saturation)
 * or × 100 (brightness, hue). The video panel's sliders hold the shown value
 * (SliderShowsScaled); the image panel's hold the item's own value and only
 * the text is scaled (SliderInItemUnits). The section wires its buttons and
 * sliders to the panel's item itself (wire); the panel tells the edit class
 * when a row wrote into that item.
 */
class QMLookSection
{
public:
    using ValueRow = QMBasicEditView::ValueRow;
    enum class Scale { SliderShowsScaled, SliderInItemUnits };
    enum class Value { Contrast, Saturation, Brightness, Hue };

    QMLookSection(QWidget *parent, Scale scale);

    /**
     * @brief The buttons and sliders write into the item @p item answers (none
     * when it answers null), then call @p changed; the connections live as
     * long as @p context.
     */
    void wire(QObject *context, std::function<QMAVMainItem *()> item, std::function<void()> changed);

    QLabel *rotateLabel() const { return m_rotateLabel; }
    QMHoverButton2 *rotateLeftBtn() const { return m_rotateLeftBtn; }
    QMHoverButton2 *rotateRightBtn() const { return m_rotateRightBtn; }
    QMHoverButton2 *mirrorHBtn() const { return m_mirrorHBtn; }
    QMHoverButton2 *mirrorVBtn() const { return m_mirrorVBtn; }
    const ValueRow &row(Value value) const;

    void retitle();
    /** @brief The sliders at @p item's values, then their texts. */
    void load(const QMAVMainItem &item);
    /** @brief The buttons' row, then the four value rows, from @p y; answers the y below them. */
    int place(int right, int y) const;

    /** @brief Writes the slider of @p value into @p item (when there is one) and shows its text; true when written. */
    bool write(Value value, QMAVMainItem *item);
    /** @brief A quarter turn (left adds π/2, not wrapped) or a mirror flipped; false without an item. */
    static bool rotate(QMAVMainItem *item, bool left);
    static bool mirror(QMAVMainItem *item, bool horizontal);

private:
    static double factor(Value value);
    ValueRow &rowOf(Value value);
    void showText(Value value);

    Scale m_scale;
    QLabel *m_rotateLabel = nullptr;
    QMHoverButton2 *m_rotateLeftBtn = nullptr;
    QMHoverButton2 *m_rotateRightBtn = nullptr;
    QMHoverButton2 *m_mirrorHBtn = nullptr;
    QMHoverButton2 *m_mirrorVBtn = nullptr;
    ValueRow m_contrast;
    ValueRow m_saturation;
    ValueRow m_brightness;
    ValueRow m_hue;
};
