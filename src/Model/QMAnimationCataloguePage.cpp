/*
 * Turns one page of an animation catalogue answer into clips, a line for each item left out with
 * its index and reason, and the page's statistics. A missing "data" object, or "items" that is
 * present but not a list, sets error and returns an otherwise empty page. Each item must be an
 * object whose "file" is text ending in .mp4, and it must build a clip. isLastPage uses the counts
 * to decide whether a page number reaches the end.
 */
#include "Model/QMAnimationCataloguePage.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QUrl>

#include <cmath>

namespace {
/** Statistics beyond this are no real catalogue's. */
constexpr double kMaxStatistic = 1e9;

// Missing, non-numeric, non-finite, negative or oversized values all read as 0. A fraction is cut
// off, so 12.7 gives 12.
qint64 statistic(const QJsonObject &statistics, const char *key)
{
    const QJsonValue value = statistics.value(QLatin1String(key));
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    if (!std::isfinite(number) || number < 0 || number > kMaxStatistic)
        return 0;
    return qint64(number);
}
} // namespace

QMAnimationCataloguePage QMAnimationCataloguePage::parse(const QJsonObject &answer)
{
    QMAnimationCataloguePage page;
    const QJsonValue data = answer.value(QLatin1String("data"));
    if (!data.isObject()) {
        page.error = QStringLiteral("the answer has no \"data\" object");
        return page;
    }
    const QJsonObject dataObject = data.toObject();
    const QJsonValue items = dataObject.value(QLatin1String("items"));
    // A missing or null "items" is an empty page rather than an error, because toArray gives an
    // empty list for both.
    if (!items.isUndefined() && !items.isNull() && !items.isArray()) {
        page.error = QStringLiteral("the answer's \"items\" is no list");
        return page;
    }
    const QJsonArray list = items.toArray();
    // itemCount counts every item, including those left out, so a page whose items all failed is
    // still not treated as empty by isLastPage.
    page.itemCount = list.size();
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (!list.at(i).isObject()) {
            page.leftOut.append(QStringLiteral("item %1 is no object").arg(i));
            continue;
        }
        const QJsonObject item = list.at(i).toObject();
        const QJsonValue file = item.value(QLatin1String("file"));
        if (!file.isString()) {
            page.leftOut.append(QStringLiteral("item %1: its \"file\" is no text").arg(i));
            continue;
        }
        const QUrl address(file.toString());
        // Only the path is checked, so "…/a.mp4?x=1" passes; the check is case-sensitive, so
        // ".MP4" is left out.
        if (!address.path().endsWith(QLatin1String(".mp4"), Qt::CaseSensitive)) {
            // Not an MP4 clip: passed over, and the log says which and why.
            page.leftOut.append(QStringLiteral("item %1: its \"file\" %2 is no MP4 clip (the address must end in .mp4)")
                                    .arg(i)
                                    .arg(address.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery).left(200)));
            continue;
        }
        QString why;
        if (QMReAnimationEntityPtr clip = QMReAnimationEntity::initWithDictionary(item, &why))
            page.clips.append(clip);
        else
            page.leftOut.append(QStringLiteral("item %1: %2").arg(i).arg(why));
    }
    // A missing or non-object "statistics" gives an empty object, so all three values read 0.
    const QJsonObject statistics = dataObject.value(QLatin1String("statistics")).toObject();
    page.totalCount = statistic(statistics, "total_count");
    page.perPageCount = statistic(statistics, "perpage_count");
    page.currentPage = statistic(statistics, "current_page");
    return page;
}

bool QMAnimationCataloguePage::isLastPage(qint64 pageNumber) const
{
    // For example, with a total of 45 and 20 per page, page 2 gives 45 <= 40 (not last) and page 3
    // gives 45 <= 60 (last). A page with no items is always last.
    return itemCount == 0 || totalCount <= pageNumber * perPageCount;
}
