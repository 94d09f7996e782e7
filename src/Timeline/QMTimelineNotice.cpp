/*
 * Shows a text notice centred near the top of its parent and hides it after a delay unless
 * something newer came first. Each showText and takeAway bumps the counter m_shown. A delayed hide
 * acts only while the counter still holds the value it captured, so a later notice stays up for
 * its own full time.
 */
#include "Timeline/QMTimelineNotice.h"

#include "Platform/Dispatch.h"

#include <algorithm>

namespace {

// A timed notice stays this long, in seconds.
constexpr double kNoticeSeconds = 4.0;
constexpr int kMaximumWidth = 520;
constexpr int kSideMargin = 20;

} // namespace

QMTimelineNotice::QMTimelineNotice(QWidget *parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("timelineNotice"));
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    // It lies over the first rows: a drag or a click there is theirs.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setStyleSheet(QStringLiteral("QLabel { background: rgba(20, 20, 20, 230); color: white; border: 1px solid "
                                 "rgb(80, 110, 181); border-radius: 4px; padding: 6px 12px; }"));
    hide();
}

void QMTimelineNotice::showText(const QString &text, bool timed, int top)
{
    setText(text);
    place(top);
    show();
    raise();
    // Two notices within four seconds: the first one's pending hide sees a changed counter and
    // leaves the second one shown.
    const quint64 shown = ++m_shown;
    if (!timed)
        return;
    dispatchAfter(kNoticeSeconds, this, [this, shown] {
        if (shown == m_shown)
            hide();
    });
}

void QMTimelineNotice::takeAway()
{
    ++m_shown;
    hide();
}

void QMTimelineNotice::place(int top)
{
    const int parentWidth = parentWidget() ? parentWidget()->width() : 0;
    // A 400-wide parent gives min(360, 520) = 360 at x 20. A parent narrower than 40, or none,
    // gives width 0.
    const int w = std::min(std::max(0, parentWidth - 2 * kSideMargin), kMaximumWidth);
    setGeometry((parentWidth - w) / 2, top, w, heightForWidth(w));
}
