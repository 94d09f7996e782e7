#pragma once

#include "Engine/Widgets/QMNibView.h"
#include "Timeline/Project/QMTrackModel.h"

#include <QWidget>

#include <optional>

class QMCheckHoverButton;

/**
 * @brief The header cell of a track row (the timeline's first column, 64
 * points wide): an icon for the kind of track and, on the main video track and
 * on audio tracks, a mute button that switches the track's sound in the engine.
 *
 * The button shows the engine's state (QMAVBuilder::isAudioTrackMuted) each
 * time the header is given a track, so a reload of the timeline or a header
 * reused for another row never shows a stale state. The track model's Mute
 * flag is neither read nor written.
 *
 * Engine track of the button: the trackID of the track's first item; for an
 * empty track the one its kind starts on (QMAVTrackIDs). Made by the timeline with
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

    /** @brief The engine track the mute button switches for @p track; none for kinds without sound. */
    static std::optional<QMAVTrackID> engineTrackIdForTrack(const QMTrackModel &track);

    /** @brief The mute button's action: switches the engine track to the button's (already flipped) state. */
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
