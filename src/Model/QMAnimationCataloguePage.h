#pragma once

#include "Model/QMReAnimationEntity.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

/**
 * @brief One page of the web service's animation catalogue, read from its
 * JSON answer with every field type-checked.
 *
 * The answer's "data" holds "items" (clip objects) and "statistics"
 * ("total_count", "perpage_count", "current_page"). Only items whose file
 * address ends in ".mp4" (letter case counts) become clips; an item of
 * another file or of the wrong shape is left out with its reason in
 * `leftOut`, which the store logs. A missing
 * "statistics", or a number of the wrong kind, reads as 0. Any thread.
 */
class QMAnimationCataloguePage
{
public:
    /** @brief The page read from @p answer; `error` says why when it is no catalogue page. */
    static QMAnimationCataloguePage parse(const QJsonObject &answer);

    /**
     * @brief Whether the list is complete with this page when it was asked for
     * as page @p pageNumber (our own count, whatever the answer says): the
     * page had no items, or the stated total is within @p pageNumber pages.
     */
    bool isLastPage(qint64 pageNumber) const;

    QString error;
    QList<QMReAnimationEntityPtr> clips;
    QStringList leftOut;
    qint64 itemCount = 0;
    qint64 totalCount = 0;
    qint64 perPageCount = 0;
    qint64 currentPage = 0;
};
