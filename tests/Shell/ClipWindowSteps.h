#pragma once

// The steps of the window tests that work on clips: the main window with its
// edit panels, the clips of a kind, a clip's view once it is shown, clicks as
// the pointer makes them, and the faults of the tracks and the timeline.

#include "ShellFixtures.h"

#include "Engine/AVEditor/QMAVBuilder.h"
#include "Lanes/QMBasicTrackView.h"
#include "Lanes/QMDragView.h"
#include "Shell/QMMainWindow.h"
#include "TestSupport/EditPanelLoaders.h"
#include "TestSupport/ProjectAccess.h"
#include "Project/QMTimelineCheck.h"
#include "Timeline/QMTrackView.h"

#include <QtTest>

namespace ClipWindowSteps {

/** @brief The main window with the edit panels' loaders, shown at 1280 × 800. */
inline QMMainWindow *showEditingWindow()
{
    QMMainWindow::installEditPanelLoaders();
    QMMainWindow *window = ShellFixtures::showMainWindow();
    window->resize(1280, 800);
    return window;
}

/** @brief The items of every track of @p code, track by track. */
inline QList<QMAVBaseItemPtr> itemsOf(QMAVTrackCode code)
{
    QList<QMAVBaseItemPtr> items;
    for (const QMTrackModelPtr &track : manager().tracklists())
        if (track->trackCode() == code)
            items += track->trackItems();
    return items;
}

/** @brief The visible clip view of @p item in @p window once there is one; null (and a failure) when none comes. */
inline QMBasicTrackView *shownClip(QWidget *window, const QMAVBaseItemPtr &item)
{
    const auto visibleView = [window, &item]() -> QMBasicTrackView * {
        for (QMBasicTrackView *view : window->findChildren<QMBasicTrackView *>())
            if (view->trackItem() == item && view->isVisible())
                return view;
        return nullptr;
    };
    QMBasicTrackView *clip = nullptr;
    [&] { QTRY_VERIFY((clip = visibleView()) != nullptr); }();
    return clip;
}

/** @brief A press and release on the clip's grab area, as the pointer makes them. */
inline void clickClip(QMBasicTrackView *clip, Qt::MouseButton button = Qt::LeftButton)
{
    QWidget *grab = clip->dragView();
    const QPoint at = grab->rect().center();
    QTest::mousePress(grab, button, Qt::NoModifier, at);
    QTest::mouseRelease(grab, button, Qt::NoModifier, at);
}

inline void clickButton(QWidget *button)
{
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
}

/** @brief What the tracks' check and the timeline's own check find wrong; empty when all agree. */
inline QStringList allFaults(QMTrackView *timeline)
{
    return QMTimelineCheck::faults(manager().tracklists(), QMAVBuilder::sharedInstance())
        + timeline->consistencyFaults();
}

} // namespace ClipWindowSteps

#define VERIFY_CLIPS_CONSISTENT(timeline)                                                                            \
    QTRY_VERIFY2(ClipWindowSteps::allFaults(timeline).isEmpty(),                                                     \
                 qPrintable(ClipWindowSteps::allFaults(timeline).join('\n')))
