#pragma once

#include "Panels/QMBasicEditView.h"

class QMAVBaseItem;

/**
 * @brief The sound rows of the video and audio panels: volume, fade-in and
 * fade-out, each a caption, a slider and its value text.
 *
 * The sliders hold the item's own values; the texts follow QMEditPanelRules
 * (volume × 200, fades in seconds). The panel connects the sliders to its
 * actions and tells the edit class when a row wrote into its item.
 */
class QMSoundSection
{
public:
    using ValueRow = QMBasicEditView::ValueRow;

    /** @brief The three rows, made in @p parent; each slider's user moves call its action. */
    QMSoundSection(QWidget *parent, QObject *context, std::function<void()> volumeMoved,
                   std::function<void()> fadeInMoved, std::function<void()> fadeOutMoved);

    const ValueRow &volumeRow() const { return m_volume; }
    const ValueRow &fadeInRow() const { return m_fadeIn; }
    const ValueRow &fadeOutRow() const { return m_fadeOut; }

    void retitle();
    /** @brief The sliders at @p item's values, then the fade texts and the volume text. */
    void load(const QMAVBaseItem &item);
    /** @brief Puts the rows one under the other from @p y; answers the y below them. */
    int place(int left, int right, int y) const;

    /** @brief Each writes its slider into @p item (when there is one) and shows the slider's value; true when written. */
    bool writeVolume(QMAVBaseItem *item);
    bool writeFadeIn(QMAVBaseItem *item);
    bool writeFadeOut(QMAVBaseItem *item);

private:
    ValueRow m_volume;
    ValueRow m_fadeIn;
    ValueRow m_fadeOut;
};
