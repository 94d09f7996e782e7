#pragma once

#include "Panels/QMBasicEditView.h"

class QLabel;
class QMHoverButton;

/**
 * @brief The edit panel of an audio clip (also the separated sound of a
 * video): speed with the pitch kept, volume, fade-in and fade-out, written
 * into the live item at once. Reset and Cancel put back the state of binding;
 * a speed change, Reset and Cancel ask the timeline to re-pack the audio tracks.
 */
class QMAudioEditView : public QMBasicEditView
{
    Q_OBJECT
public:
    explicit QMAudioEditView(QWidget *parent = nullptr);
    ~QMAudioEditView() override;

    void setBaseItem(const QMAVBaseItemPtr &item);

    void actionSpeedValuChange();
    void actionForVolumeChanged();
    void actionForFadeOutChanged();
    void actionForFadeInChanged();
    void actionForReset();
    void actionForCancel();
    void actionForSure();

    QLabel *titleLabel() const { return m_titleLabel; }
    const ValueRow &speedRow() const { return m_speed; }
    const ValueRow &volumeRow() const { return m_volume; }
    const ValueRow &fadeInRow() const { return m_fadeIn; }
    const ValueRow &fadeOutRow() const { return m_fadeOut; }
    QMHoverButton *resetBtn() const { return m_resetBtn; }
    QMHoverButton *cancelBtn() const { return m_cancelBtn; }
    QMHoverButton *sureBtn() const { return m_sureBtn; }

protected:
    void buildInterface() override;
    void awakeFromNib() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void luangrageChange();
    void loadUI();
    void loadValues();
    void clearValue();
    void layoutParts();

    QLabel *m_titleLabel = nullptr;
    QMColorView *m_footView = nullptr;
    QMHoverButton *m_resetBtn = nullptr;
    QMHoverButton *m_cancelBtn = nullptr;
    QMHoverButton *m_sureBtn = nullptr;
    ValueRow m_speed;
    ValueRow m_volume;
    ValueRow m_fadeIn;
    ValueRow m_fadeOut;
};
