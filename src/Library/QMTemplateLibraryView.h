#pragma once

#include "Engine/AVEditor/QMAVTrackCode.h"
#include "Library/GVGridViewDataSource.h"
#include "Library/GVGridViewDelegate.h"
#include "Library/QMLibraryPaneView.h"
#include "Model/QMMaterialEntity.h"

#include <QList>

class QMMenu;

/**
 * @brief Common part of the four template libraries (text, filters, overlays,
 * transitions): the templates of the library's kind in a grid of 110 × 110
 * tiles with single selection, read from the template store when the view
 * wakes. The animation library builds on it with its own list and tiles.
 *
 * A template goes to the timeline by its tile's add button, by the context
 * menu's "add_to_track" or by dragging its tile (the grid's drag-out), and is
 * previewed in the preview player by a double click or the menu's "preview".
 * Adding posts "NotificationAddToTrack" with no object and {"resourceType":
 * the kind's track code, "resourceIndex": the template's index in the store's
 * list of that code}; the timeline relies on the index lying within that
 * list, so an index outside it posts nothing.
 *
 * Each kind writes some of the grid's reports to the log (category
 * "ovrin.library.templates", logLines): "didDoubleClickItemAtIndex: <grid
 * index>", "rightMouseButtonClickedOnItemAtIndex: (<grid indexes>)",
 * "didSelectItemAtIndex: <grid index>" and "didDeselectItemAtIndex: <grid
 * index>". Main thread only.
 */
class QMTemplateLibraryView : public QMLibraryPaneView, public GVGridViewDataSource, public GVGridViewDelegate
{
    Q_OBJECT
public:
    explicit QMTemplateLibraryView(QWidget *parent = nullptr);
    ~QMTemplateLibraryView() override;

    /** @brief The track code of the library's kind (one of the template codes, text to transition). */
    virtual QMAVTrackCode trackCode() const = 0;

    /** @brief The number of templates of the kind, as read when the view woke. */
    qint64 templateCount() const { return m_templateCount; }
    /** @brief The templates shown, in catalogue order. */
    const QList<QMMaterialEntityPtr> &dataArray() const { return m_dataArray; }

    /** @brief The add command for template @p index; false (and nothing posted) for an index outside the list. */
    bool addTemplateAtIndex(qint64 index);
    /** @brief The context menu's "add_to_track": the grid's first selected tile. */
    virtual void onAddToTrack();
    /** @brief The context menu's "preview": the grid's first selected tile. */
    void onReview();
    /** @brief The context menu the grid shows on a right click. */
    QMMenu *makeContextMenu();

    /** @brief The number of templates the template store holds for @p trackCode; 0 for codes other than the template codes. */
    static qint64 storedTemplateCount(QMAVTrackCode trackCode);
    /** @brief The templates the template store holds for @p trackCode, in catalogue order. */
    static QList<QMMaterialEntityPtr> storedTemplates(QMAVTrackCode trackCode);

    qint64 gridView_numberOfItemsInSection(GVGridView *gridView, qint64 section) override;
    GVGridViewItem *gridView_itemAtIndex_inSection(GVGridView *gridView, qint64 index, qint64 section) override;
    void gridView_didDoubleClickItemAtIndex_inSection(GVGridView *gridView, qint64 index, qint64 section) override;
    void gridView_didActivateContextMenuWithIndexes_inSection(GVGridView *gridView, const QList<qint64> &indexes,
                                                              qint64 section) override;
    void gridView_didSelectItemAtIndex_inSection(GVGridView *gridView, qint64 index, qint64 section) override;
    void gridView_didDeselectItemAtIndex_inSection(GVGridView *gridView, qint64 index, qint64 section) override;

    /** @brief The grid's reports a kind writes to the log. */
    enum LogLine {
        LogDoubleClick = 0x1,
        LogContextMenu = 0x2,
        LogSelect = 0x4,
        LogDeselect = 0x8,
    };
    /** @brief The LogLine values of the kind; none here. */
    virtual int logLines() const { return 0; }

protected:
    void awakeFromNib() override;
    /** @brief Shows @p entity in the preview player; @p fromDoubleClick for the double click's own choice. */
    virtual bool previewTemplate(const QMMaterialEntityPtr &entity, bool fromDoubleClick);
    /** @brief The template of the grid's first selected tile; null when none. */
    QMMaterialEntityPtr firstSelectedTemplate() const;

private:
    void initGrid();

    qint64 m_templateCount = 0;
    QList<QMMaterialEntityPtr> m_dataArray;
};
