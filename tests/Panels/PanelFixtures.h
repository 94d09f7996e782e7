#pragma once

// Common ground of the edit panel tests: recorded notifications, slider moves
// as a user makes them, and titles made from text elements.

#include "Engine/AVEditor/QMAVBaseItem.h"
#include "Engine/AVEditor/QMAVRichTextItem.h"
#include "Engine/AVEditor/QMAVTextItem.h"
#include "Widgets/QMSlider.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "Project/QMTimelineEdits.h"
#include "Project/QMTrackManager.h"

#include <QObject>
#include <QTest>

namespace PanelFixtures {

/** @brief Records the panels' notifications in order, with their objects. */
class Recorder : public QObject
{
public:
    Recorder()
    {
        const QStringList watched{NotificationNames::KNotificationEditReloadVideo,
                                  NotificationNames::KNotificationEditReloadAudio,
                                  NotificationNames::KNotificationEndEdit,
                                  NotificationNames::NotificationEditReset,
                                  NotificationNames::NotificationAddImageMask,
                                  NotificationNames::NotificationAddImageAnimation,
                                  NotificationNames::NotificationEidtTextChange};
        for (const QString &name : watched) {
            NotificationCenter::defaultCenter().addObserver(this, name, [this](const Notification &n) {
                names.append(n.name);
                objects.append(QMAVBaseItem::fromVariant(n.object));
            });
        }
    }
    void clear()
    {
        names.clear();
        objects.clear();
    }
    QStringList names;
    QList<QMAVBaseItemPtr> objects;
};

/** @brief Presses and releases the slider where @p value lies, as a user would; answers the value it took. */
inline double slide(QMSlider *slider, double value)
{
    const QPoint point = slider->pointForValue(value).toPoint();
    QTest::mousePress(slider, Qt::LeftButton, {}, point);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, point);
    return slider->doubleValue();
}

/**
 * @brief Puts @p item on the open project's timeline (the four tracks of a new
 * project when there are none), as the panels only ever edit clips there, and
 * leaves the project unchanged; answers @p item.
 */
template <typename Item>
inline std::shared_ptr<Item> onTimeline(const std::shared_ptr<Item> &item)
{
    QMTrackManager &manager = QMTrackManager::trackManager();
    QMTimelineEdits &edits = manager.edits();
    if (manager.tracklists().isEmpty())
        edits.replaceTracks(QMTimelineEdits::defaultTracks());
    if (item && !edits.trackOf(item)) {
        if (item->trackCode() == QMAVTrackCode::MainVideo)
            edits.placeMain(item);
        else
            edits.placeAt(item, item->startTime());
    }
    manager.setProjectChange(false);
    return item;
}

inline QMAVTextItemPtr textElement(const QString &text, double size)
{
    return QMAVTextItem::initWithDictionary({{QStringLiteral("text"), text},
                                             {QStringLiteral("fontSize"), size},
                                             {QStringLiteral("fontName"), QStringLiteral("DejaVu Sans")}});
}

/** @brief A title of two text layers (14.7 and 30 points) over a background picture. */
inline std::shared_ptr<QMAVRichTextItem> title(const QString &background = QStringLiteral("textbg_banner"))
{
    return QMAVRichTextItem::initWithTitle_bgImageName_textArray_atTime(
        QStringLiteral("Title"), background, {textElement(QStringLiteral("First"), 14.7), textElement(QStringLiteral("Second"), 30)},
        CMTimeMake(6000, 600));
}

} // namespace PanelFixtures
