#pragma once

#include "Engine/AVEditor/QMAVTrackCode.h"
#include "Library/QMLibraryPaneView.h"

/**
 * @brief Common part of the four template libraries (text, filters, overlays,
 * transitions): the number of templates of the library's kind, read from the
 * template store when the view wakes, and the add command that hands one of
 * them to the timeline.
 *
 * The add command posts "NotificationAddToTrack" with no object and
 * {"resourceType": the kind's track code, "resourceIndex": the template's
 * index in the store's list of that code}. The timeline relies on the index
 * lying within that list, so an index outside it posts nothing. The template
 * grid that calls the command comes with the template libraries. Main thread
 * only.
 */
class QMTemplateLibraryView : public QMLibraryPaneView
{
    Q_OBJECT
public:
    explicit QMTemplateLibraryView(QWidget *parent = nullptr);
    ~QMTemplateLibraryView() override;

    /** @brief The track code of the library's kind (one of the template codes, text to transition). */
    virtual QMAVTrackCode trackCode() const = 0;

    /** @brief The number of templates of the kind, as read when the view woke. */
    qint64 templateCount() const { return m_templateCount; }

    /** @brief The add command for template @p index; false (and nothing posted) for an index outside the list. */
    bool addTemplateAtIndex(qint64 index);

    /** @brief The number of templates the template store holds for @p trackCode; 0 for codes other than the template codes. */
    static qint64 storedTemplateCount(QMAVTrackCode trackCode);

protected:
    void awakeFromNib() override;

private:
    qint64 m_templateCount = 0;
};
