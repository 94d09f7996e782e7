/*
 * Builds the rotation and mirror buttons and four value rows on a parent widget, and converts
 * between slider units and item units by a per-value factor chosen by Scale. When a slider moves,
 * write reads it, divides by the factor if the slider holds the shown value, sets the item and
 * refreshes the text. load goes the other way, from item to slider to text. wire asks the item
 * getter on every action, so a newly bound item is picked up without rewiring, and a null item
 * means nothing is written and no change is reported.
 */
#include "Panels/QMLookSection.h"

#include "Engine/AVEditor/QMAVMainItem.h"
#include "Widgets/QMHoverButton2.h"
#include "Widgets/QMSlider.h"
#include "Panels/QMEditPanelRules.h"

#include <QLabel>

#include <numbers>

QMLookSection::QMLookSection(QWidget *parent, Scale scale)
    : m_scale(scale)
{
    using R = QMEditPanelRules;
    // The sliders' ranges: the item's 0–2 and −1–1, shown or held as such.
    const bool scaled = scale == Scale::SliderShowsScaled;
    // With SliderShowsScaled, a range is multiplied by its factor; for example, a factor of 50
    // gives contrast a slider range of 0–100. Otherwise the slider spans the item's own range.
    const auto range = [scaled](double itemUnits, double factor) { return scaled ? itemUnits * factor : itemUnits; };
    m_rotateLabel = QMBasicEditView::makeCaption(parent);
    m_rotateLeftBtn = QMBasicEditView::makeIconButton(parent, QStringLiteral("editRotateLeft"));
    m_rotateRightBtn = QMBasicEditView::makeIconButton(parent, QStringLiteral("editRotateRight"));
    m_mirrorHBtn = QMBasicEditView::makeIconButton(parent, QStringLiteral("editMirrorH"));
    m_mirrorVBtn = QMBasicEditView::makeIconButton(parent, QStringLiteral("editMirrorV"));
    m_contrast = QMBasicEditView::makeValueRow(parent, 0, range(2, R::kContrastFactor));
    m_saturation = QMBasicEditView::makeValueRow(parent, 0, range(2, R::kSaturationFactor));
    // Brightness and hue ranges are symmetric around zero.
    m_brightness = QMBasicEditView::makeValueRow(parent, -range(1, R::kBrightnessFactor), range(1, R::kBrightnessFactor));
    m_hue = QMBasicEditView::makeValueRow(parent, -range(1, R::kHueFactor), range(1, R::kHueFactor));
}

void QMLookSection::wire(QObject *context, std::function<QMAVMainItem *()> item, std::function<void()> changed)
{
    // Each button runs a static action with its flag, and changed is called only when that action
    // reports a write.
    const auto button = [item, changed](QMHoverButton2 *each, bool (*act)(QMAVMainItem *, bool), bool which) {
        each->setAction([item, changed, act, which](QMHoverButton *) {
            if (act(item(), which))
                changed();
        });
    };
    button(m_rotateLeftBtn, &QMLookSection::rotate, true);
    button(m_rotateRightBtn, &QMLookSection::rotate, false);
    button(m_mirrorHBtn, &QMLookSection::mirror, true);
    button(m_mirrorVBtn, &QMLookSection::mirror, false);
    for (const Value value : {Value::Contrast, Value::Saturation, Value::Brightness, Value::Hue})
        QObject::connect(row(value).slider, &QMSlider::valueChangedByUser, context, [this, value, item, changed] {
            if (write(value, item()))
                changed();
        });
}

const QMLookSection::ValueRow &QMLookSection::row(Value value) const
{
    // Hue falls through to the shared return after the switch.
    switch (value) {
    case Value::Contrast: return m_contrast;
    case Value::Saturation: return m_saturation;
    case Value::Brightness: return m_brightness;
    case Value::Hue: break;
    }
    return m_hue;
}

QMLookSection::ValueRow &QMLookSection::rowOf(Value value)
{
    // Casting away const is sound here because the rows are non-const members and this is called
    // on a non-const section.
    return const_cast<ValueRow &>(row(value));
}

double QMLookSection::factor(Value value)
{
    switch (value) {
    case Value::Contrast: return QMEditPanelRules::kContrastFactor;
    case Value::Saturation: return QMEditPanelRules::kSaturationFactor;
    case Value::Brightness: return QMEditPanelRules::kBrightnessFactor;
    case Value::Hue: break;
    }
    return QMEditPanelRules::kHueFactor;
}

void QMLookSection::retitle()
{
    m_rotateLabel->setText(QMBasicEditView::lang("rotate"));
    m_contrast.caption->setText(QMBasicEditView::lang("contracst"));
    m_saturation.caption->setText(QMBasicEditView::lang("saturation"));
    m_brightness.caption->setText(QMBasicEditView::lang("brightness"));
    m_hue.caption->setText(QMBasicEditView::lang("hue"));
}

void QMLookSection::showText(Value value)
{
    const ValueRow &shown = row(value);
    // The text is taken from the slider, so it shows the value as the slider's range limits it.
    const double scale = m_scale == Scale::SliderShowsScaled ? 1.0 : factor(value);
    shown.value->setText(QMEditPanelRules::scaledText(shown.slider->doubleValue(), scale));
}

void QMLookSection::load(const QMAVMainItem &item)
{
    const auto set = [this](Value value, double itemValue) {
        // For example, with SliderShowsScaled, contrast 1.2 and a factor of 50 set the slider to
        // 60.
        rowOf(value).slider->setDoubleValue(m_scale == Scale::SliderShowsScaled ? itemValue * factor(value) : itemValue);
        // The text is taken after the slider has applied its own range limits.
        showText(value);
    };
    set(Value::Contrast, item.contrast());
    set(Value::Brightness, item.brightness());
    set(Value::Saturation, item.saturation());
    set(Value::Hue, item.hue());
}

int QMLookSection::place(int right, int y) const
{
    // Each placement returns the next free y, so the rows stack downward without overlap.
    y = QMBasicEditView::placeButtonRow(m_rotateLabel, {m_rotateLeftBtn, m_rotateRightBtn, m_mirrorHBtn, m_mirrorVBtn},
                                        right, y);
    for (const ValueRow *each : {&m_contrast, &m_saturation, &m_brightness, &m_hue})
        y = QMBasicEditView::placeValueRow(*each, 0, right, y);
    return y;
}

bool QMLookSection::write(Value value, QMAVMainItem *item)
{
    if (item) {
        const double slider = row(value).slider->doubleValue();
        // This is the inverse of load's conversion: a scaled slider at 60 with a factor of 50
        // writes 1.2.
        const double itemValue = m_scale == Scale::SliderShowsScaled ? slider / factor(value) : slider;
        switch (value) {
        case Value::Contrast: item->setContrast(itemValue); break;
        case Value::Saturation: item->setSaturation(itemValue); break;
        case Value::Brightness: item->setBrightness(itemValue); break;
        case Value::Hue: item->setHue(itemValue); break;
        }
    }
    // The text is refreshed even when no item is written.
    showText(value);
    return item != nullptr;
}

bool QMLookSection::rotate(QMAVMainItem *item, bool left)
{
    if (!item)
        return false;
    // Left adds a quarter turn and right subtracts one, so a left followed by a right returns to
    // the starting angle.
    item->setRadians(item->radians() + (left ? std::numbers::pi / 2 : -std::numbers::pi / 2));
    return true;
}

bool QMLookSection::mirror(QMAVMainItem *item, bool horizontal)
{
    if (!item)
        return false;
    // Each press toggles the chosen flip.
    if (horizontal)
        item->setFlipHorizontal(!item->flipHorizontal());
    else
        item->setFlipVertical(!item->flipVertical());
    return true;
}
