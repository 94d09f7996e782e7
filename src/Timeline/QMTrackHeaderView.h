#pragma once

#include "Widgets/QMNibView.h"
#include "Project/QMTrackModel.h"

#include <QWidget>

class QMCheckHoverButton;

/**
 * @brief The header cell of a track row (the timeline's first column, 64
 * points wide): an icon for the kind of track and, on the main video track and
 * on audio tracks, a mute button.
 *
 * The button shows the track's Mute flag each time the header is given a
 * track, so a reload of the timeline or a header reused for another row never
 * shows a stale state. A press asks the timeline's edit class to mute or
 * unmute the track (QMTimelineEdits::setTrackMuted), which keeps the flag,
 * the project file and the engine's sound together. Made by the timeline with
 * loadForNib; main thread only.
 */
class QMTrackHeaderView : public QWidget, public QMNibView
{
    Q_OBJECT
public:
    explicit QMTrackHeaderView(QWidget *parent = nullptr);

    QMTrackModelPtr trackItem() const { return m_trackItem; }
    /** @brief Shows @p trackItem: its kind's icon and, for codes 1 and 3, the mute button. */
    void setTrackItem(const QMTrackModelPtr &trackItem);

    QMCheckHoverButton *musicBtn() const { return m_musicBtn; }
    /** @brief The name of the kind icon shown; empty for an unknown kind. */
    QString iconName() const { return m_iconName; }

    /** @brief The mute button's action: mutes or unmutes the track to the button's (already flipped) state. */
    void checkMusicBtn();

    /** @brief Retitles the tooltips in the current language. */
    void langrageChange();

protected:
    void buildInterface() override;
    void awakeFromNib() override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeButton();

    QMTrackModelPtr m_trackItem;
    QMCheckHoverButton *m_musicBtn = nullptr;
    QString m_iconName;
};
