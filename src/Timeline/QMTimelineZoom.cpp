/*
 * Holds the timeline's zoom in seconds per tick and the content's extent and width. Every change
 * of scale goes through setTimeScale, which clamps the value, stores it here and in the track
 * manager, and recomputes the content through applyContent. It also keeps the playhead on its
 * time. Slider moves, button steps, start-up, project loads and added-video notifications all
 * enter here. The view learns of the results from the contentChanged, scaleApplied and rowsStale
 * signals.
 */
#include "Timeline/QMTimelineZoom.h"

#include "Widgets/QMSlider.h"
#include "Platform/Dispatch.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "Timeline/QMTimelinePlayhead.h"
#include "Timeline/QMTrackScrollView.h"
#include "Project/QMTimelineEdits.h"
#include "Project/QMTrackManager.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcTimelineZoom, "ovrin.timeline.zoom")

namespace {

using G = QMTimelineGeometry;

constexpr double kStartZoomDelay = 0.3;

QMTrackManager &zoomManager()
{
    return QMTrackManager::trackManager();
}

double projectEnd()
{
    return QMTrackManager::trackManager().edits().projectEndSeconds();
}

} // namespace

QMTimelineZoom::QMTimelineZoom(QMTrackScrollView *scrollView, QMSlider *slider, QMTimelinePlayhead *playhead,
                               QObject *parent)
    : QObject(parent)
    , m_scrollView(scrollView)
    , m_slider(slider)
    , m_playhead(playhead)
{
    // The observer is registered in the constructor and removed in the destructor, so the callback
    // never runs on a destroyed object. A notification without a number in AddMaxTime is logged
    // and ignored.
    NotificationCenter::defaultCenter().addObserver(
        this, NotificationNames::NotificationAddVideoFile, [this](const Notification &notification) {
            bool ok = false;
            const double end = notification.userInfo.value(NotificationKeys::AddMaxTime).toDouble(&ok);
            if (ok)
                growForClipEnd(end);
            else
                qCWarning(lcTimelineZoom) << "NotificationAddVideoFile without a usable end time";
        });
}

QMTimelineZoom::~QMTimelineZoom()
{
    NotificationCenter::defaultCenter().removeObserver(this);
}

double QMTimelineZoom::visibleLaneWidth() const
{
    // A viewport narrower than the header column gives 0 rather than a negative width.
    return std::max(0.0, double(m_scrollView->viewport()->width()) - G::kHeaderWidth);
}

void QMTimelineZoom::setTimeScale(double seconds)
{
    if (!std::isfinite(seconds) || seconds <= 0.0) {
        qCWarning(lcTimelineZoom) << "zoom refused:" << seconds;
        return;
    }
    const double timeScale = G::clampTimeScale(seconds);
    // The playhead keeps its time: read it at the old zoom, place it at the new one.
    const double oldScale = zoomManager().timeScale();
    // The playhead's time is read before the new scale is stored and restored after the content is
    // recomputed. That way it stays on the same second instead of the same pixel. With no earlier
    // scale it is reset to 0, and negative times become 0.
    const float playhead = oldScale > 0.0 ? std::max(0.0f, m_playhead->time()) : 0.0f;
    // m_timeScale must be set before applyContent, because contentAfter reads it to size the
    // content.
    m_timeScale = timeScale;
    zoomManager().setTimeScale(timeScale);
    applyContent(G::ContentChange::Zoom, projectEnd());
    // The scroll bar stays where it is (as far as the new width lets it).
    m_playhead->setTime(playhead);
    emit scaleApplied(timeScale);
    m_playhead->followPlayer(G::observerRate(timeScale));
}

void QMTimelineZoom::followSlider()
{
    setTimeScale(G::timeScaleForSliderValue(m_slider->doubleValue()));
    emit rowsStale();
}

void QMTimelineZoom::step(bool moreTime)
{
    // The slider's step is computed from the slider's current value. The scale is applied first,
    // and the slider is then moved to the stepped value.
    const double value = moreTime ? G::sliderValueAfterStepDown(m_slider->doubleValue())
                                  : G::sliderValueAfterStepUp(m_slider->doubleValue());
    setTimeScale(G::timeScaleForSliderValue(value));
    m_slider->setDoubleValue(value);
    emit rowsStale();
}

void QMTimelineZoom::fitContentToProject()
{
    applyContent(G::ContentChange::Fit, projectEnd());
}

bool QMTimelineZoom::applyContent(G::ContentChange change, double endSeconds)
{
    const G::Content next = G::contentAfter(change, m_content, endSeconds, visibleLaneWidth(), m_timeScale);
    // Reports growth so that growForClipEnd asks for a row rebuild only when the extent actually
    // got larger.
    const bool grew = next.totalTime > m_content.totalTime;
    m_content = next;
    emit contentChanged();
    return grew;
}

void QMTimelineZoom::growForClipEnd(double endSeconds)
{
    if (applyContent(G::ContentChange::Grow, endSeconds))
        emit rowsStale();
}

void QMTimelineZoom::start()
{
    // The start scale is written to the manager first, and setTimeScale then reapplies the
    // manager's value.
    zoomManager().setTimeScale(G::kStartTimeScale);
    m_slider->setDoubleValue(G::sliderValueForTimeScale(G::kStartTimeScale));
    setTimeScale(zoomManager().timeScale());
    // Makes sure the content at least fills the visible lane area at the start scale.
    m_content.totalTime = std::max(m_content.totalTime, G::timeForLaneWidth(visibleLaneWidth(), m_timeScale));
    // Deferred by kStartZoomDelay seconds. The step is skipped once applyLoadedZoom has set
    // m_projectLoaded.
    dispatchAfter(kStartZoomDelay, this, [this] {
        // A project loaded meanwhile has set its own zoom, which this step would undo.
        if (m_projectLoaded)
            return;
        m_content.totalTime = G::timeForLaneWidth(visibleLaneWidth(), m_timeScale);
        step(true);
    });
}

void QMTimelineZoom::applyLoadedZoom()
{
    m_projectLoaded = true;
    // The slider is moved before the scale is applied, so the two agree.
    m_slider->setDoubleValue(G::sliderValueForTimeScale(G::kLoadedTimeScale));
    setTimeScale(G::kLoadedTimeScale);
}
