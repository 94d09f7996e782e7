#pragma once

#include "Panels/QMBasicEditView.h"
#include "Panels/QMSoundSection.h"

#include <memory>

class QLabel;
class QMEditFooter;
class QMHoverButton;

/**
 * @brief The edit panel of an audio clip (also the separated sound of a
 * video): speed with the pitch kept, volume, fade-in and fade-out, written
 * into the live item at once. Reset and Cancel put back the state of binding;
 * a speed change goes through the timeline's edit class, which re-packs the
 * audio tracks (so do Reset and Cancel when they put a rate back).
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
    const ValueRow &volumeRow() const { return m_sound->volumeRow(); }
    const ValueRow &fadeInRow() const { return m_sound->fadeInRow(); }
    const ValueRow &fadeOutRow() const { return m_sound->fadeOutRow(); }
    QMHoverButton *resetBtn() const;
    QMHoverButton *cancelBtn() const;
    QMHoverButton *sureBtn() const;

protected:
    void buildInterface() override;
    void awakeFromNib() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void luangrageChange();
    void loadUI();
    void loadValues();
    void clearValue();
    void restoreValues() override;
    QStringList reloadNames() const override;
    bool resetMovesBoxes() const override { return false; }
    void layoutParts();

    QLabel *m_titleLabel = nullptr;
    QMEditFooter *m_footer = nullptr;
    ValueRow m_speed;
    std::unique_ptr<QMSoundSection> m_sound;
};
