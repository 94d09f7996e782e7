#pragma once

#include "Engine/AVEditor/QMAVBuilder.h"
#include "Lanes/QMLaneCells.h"
#include "Platform/Dispatch.h"
#include "Widgets/QMNibView.h"
#include "TestSupport/TestEnvironment.h"
#include "Project/QMTimelineGeometry.h"
#include "Project/QMTrackManager.h"
#include "Timeline/QMTrackView.h"

#include <QCoreApplication>
#include <QtTest>

#include <cmath>

/** The timeline view of the window tests: shown with its lanes on an empty project, then taken down. */
namespace ShownTimeline {

/**
 * @brief A fresh engine and project, and the timeline view shown at @p size with
 * the program's lanes, its start-up zoom step run (it would undo a zoom set
 * before it), then at 1 s per tick. Null when the view was not shown or the
 * step never came. The caller reloads the view once it has placed its clips.
 */
inline QMTrackView *show(const QSize &size)
{
    TestEnvironment::resetEngine();
    setDispatchTimeScale(0.001);
    QMAVBuilder::resetSharedInstanceForTests();
    QMTrackManager::resetForTests();
    QMTrackManager::trackManager().reloadData();
    auto *view = loadForNib<QMTrackView>(nullptr);
    view->resize(size);
    QMLaneCells::installInto(view);
    view->show();
    const bool started = QTest::qWaitForWindowExposed(view) && QTest::qWaitFor([view] {
        return std::abs(view->timeScale() - QMTimelineGeometry::kStartTimeScale) > 1e-9;
    });
    if (!started) {
        delete view;
        return nullptr;
    }
    view->setTimeScale(1.0);
    return view;
}

/** @brief Deletes @p view, runs what its parts queued and the deletions they asked for, then resets the project and engine. */
inline void takeDown(QWidget *view)
{
    delete view;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QMTrackManager::resetForTests();
    QMAVBuilder::resetSharedInstanceForTests();
    setDispatchTimeScale(1.0);
}

} // namespace ShownTimeline
