/*
 * Builds and drives three value rows for volume, fade-in and fade-out, each made by
 * QMBasicEditView::makeValueRow as a caption, a slider and a value label. The constructor connects
 * each slider's user moves to the action its owner passes in, with context as the receiver. load
 * copies an item's values into the sliders and then refreshes the labels from the sliders. The
 * write methods go the other way: they push one slider's value into an item when there is one.
 * place stacks the rows downward and returns the next free y.
 */
#include "Panels/QMSoundSection.h"

#include "Engine/AVEditor/QMAVBaseItem.h"
#include "Widgets/QMSlider.h"
#include "Panels/QMEditPanelRules.h"

#include <QLabel>

QMSoundSection::QMSoundSection(QWidget *parent, QObject *context, std::function<void()> volumeMoved,
                               std::function<void()> fadeInMoved, std::function<void()> fadeOutMoved)
    : m_volume(QMBasicEditView::makeValueRow(parent, 0, 1))
    , m_fadeIn(QMBasicEditView::makeValueRow(parent, 0, 5))
    , m_fadeOut(QMBasicEditView::makeValueRow(parent, 0, 5))
{
    // With context as the receiver, Qt drops these connections once context is destroyed, so a
    // moved slider never calls into a panel that is gone.
    QObject::connect(m_volume.slider, &QMSlider::valueChangedByUser, context, std::move(volumeMoved));
    QObject::connect(m_fadeIn.slider, &QMSlider::valueChangedByUser, context, std::move(fadeInMoved));
    QObject::connect(m_fadeOut.slider, &QMSlider::valueChangedByUser, context, std::move(fadeOutMoved));
}

void QMSoundSection::retitle()
{
    m_volume.caption->setText(QMBasicEditView::lang("volume"));
    m_fadeIn.caption->setText(QMBasicEditView::lang("fade_in"));
    m_fadeOut.caption->setText(QMBasicEditView::lang("fade_out"));
}

void QMSoundSection::load(const QMAVBaseItem &item)
{
    m_volume.slider->setDoubleValue(item.volume());
    m_fadeIn.slider->setDoubleValue(item.fadeIn());
    m_fadeOut.slider->setDoubleValue(item.fadeOut());
    // The labels read the slider back rather than the item, so the text always matches what the
    // slider ends up holding.
    m_fadeIn.value->setText(QMEditPanelRules::fadeText(m_fadeIn.slider->doubleValue()));
    m_fadeOut.value->setText(QMEditPanelRules::fadeText(m_fadeOut.slider->doubleValue()));
    m_volume.value->setText(QMEditPanelRules::volumeText(m_volume.slider->doubleValue()));
}

int QMSoundSection::place(int left, int right, int y) const
{
    // Each row's bottom becomes the next row's top, so the rows come out in the order volume,
    // fade-in, fade-out.
    for (const ValueRow *row : {&m_volume, &m_fadeIn, &m_fadeOut})
        y = QMBasicEditView::placeValueRow(*row, left, right, y);
    return y;
}

bool QMSoundSection::writeVolume(QMAVBaseItem *item)
{
    if (item)
        item->setVolume(m_volume.slider->doubleValue());
    // The label follows the slider even with no item; the return value tells the caller whether a
    // live change happened that needs noting.
    m_volume.value->setText(QMEditPanelRules::volumeText(m_volume.slider->doubleValue()));
    return item != nullptr;
}

bool QMSoundSection::writeFadeIn(QMAVBaseItem *item)
{
    if (item)
        item->setFadeIn(m_fadeIn.slider->doubleValue());
    m_fadeIn.value->setText(QMEditPanelRules::fadeText(m_fadeIn.slider->doubleValue()));
    return item != nullptr;
}

bool QMSoundSection::writeFadeOut(QMAVBaseItem *item)
{
    if (item)
        item->setFadeOut(m_fadeOut.slider->doubleValue());
    m_fadeOut.value->setText(QMEditPanelRules::fadeText(m_fadeOut.slider->doubleValue()));
    return item != nullptr;
}
