#pragma once

#include "Library/GVGridViewDataSource.h"
#include "Library/GVGridViewDelegate.h"
#include "Library/QMLibraryPaneView.h"
#include "Model/QMMediaLibrary.h"
#include "Model/QMResourceEntity.h"

#include <QList>
#include <QSet>
#include <QStringList>

class QLabel;
class QMHoverButton;
class QMMediaEmptyView;
class QMMenu;
class QMSourceImportController;
class QMimeData;

/**
 * @brief The media library in the side bar: one tile per imported media file
 * in a grid of 100 × 100 tiles with multiple and rubber-band selection, with
 * an import button, a category button (all, audio, video, image) and a sort
 * button (name, duration, type, import time; ascending or descending) above
 * it, and a dashed placeholder with a drop hint while the list is empty.
 *
 * The records, their kind and sort, their removal and what an import takes
 * are the headless library's (QMMediaLibrary); the view shows its list. The
 * list is read again on
 * "NotificationReloadResource" (deferred to the main queue, as the import may
 * post from its loop). On "NotificationDeleteLibary" (object: the path of a
 * missing file) the first listed record of that path is removed with its
 * database row, its frame thumbnails and its cover. A tile's add button and the
 * context menu's "add_to_track" add a record to the timeline: they post
 * "NotificationAddToTrack" with no object and {"resourceType": 3 for a file
 * with an audio extension, else 1; "resourcePath": the record's `filePath`},
 * which the timeline hands to its commands; a drag of its tile hands it to a lane. Files and folders dropped on the view, or chosen through the
 * import button's menu, go through the import sheet; the records an import
 * stored become the selection once it has ended. Commands of the context menu
 * act on the records the user right-clicked (by id), whatever a reload did to
 * the list meanwhile. Main thread only.
 */
class QMMediaLibraryView : public QMLibraryPaneView, public GVGridViewDataSource, public GVGridViewDelegate
{
    Q_OBJECT
public:
    explicit QMMediaLibraryView(QWidget *parent = nullptr);
    ~QMMediaLibraryView() override;

    QString titleKey() const override { return QStringLiteral("medias"); }
    QString emptyImageName() const override { return QStringLiteral("medias"); }

    /** @brief The listed records, in display order; tile i shows record i. */
    const QList<QMResourceEntityPtr> &records() const { return m_library.records(); }
    const QMMediaLibrary &library() const { return m_library; }
    int category() const { return m_library.category(); }
    int sortType() const { return m_library.sortKey(); }
    int sortMethod() const { return m_library.sortMethod(); }

    /** @brief Lists the records of @p kind (0 all, 1 audio, 2 video, 3 image) in table order. */
    void loadDataWithType(int kind);
    /** @brief Lists the records of the current category sorted by @p sortKey in the current direction. */
    void loadDataWithFilter(int sortKey);
    /** @brief Reads the records again at once, in the current category and sort. */
    void reloadRecords();
    /** @brief The "NotificationReloadResource" handler: reloadRecords() on the main queue. */
    void reloadData();

    /** @brief Deletes the first listed record of @p path with its row, thumbnails and cover; a path without a record changes nothing. */
    void deleteRecordForPath(const QString &path);
    /** @brief The add command for @p record; false (nothing asked) for a null record or one without a path. */
    bool addRecordToTrack(const QMResourceEntityPtr &record);

    // Menus and their choices
    QMMenu *makeCategoryMenu();
    QMMenu *makeSortMenu();
    QMMenu *makeImportMenu();
    QMMenu *makeContextMenu();
    void onSelectCategory(int tag, const QString &title);
    void onSelectFilter(int tag);
    void onSelectSortMethod(int tag);

    // Context-menu commands
    void onAddToTrack();
    void onReview();
    void onRename();
    void onDelete();
    void onJumpFile();
    void onShowInfo();
    /** @brief The ids of the records of the last context click. */
    QStringList contextRecordIds() const { return m_contextRecordIds; }

    // Imports
    /** @brief The import menu's choice: 0 files, 1 a folder; opens the file chooser as a sheet. */
    void onImportFile(int tag);
    /** @brief Imports @p paths as a list (the chosen files, or a folder's files). */
    QMSourceImportController *importFileList(const QStringList &paths);
    /** @brief What a drop of @p paths does: one sheet per accepted file and per folder. Returns the number of imports. */
    int importDroppedPaths(const QStringList &paths);
    /** @brief The paths in @p mime as local files. */
    static QStringList pathsFromMimeData(const QMimeData *mime);

    QMHoverButton *importButton() const { return m_importButton; }
    QMHoverButton *categoryButton() const { return m_categoryButton; }
    QMHoverButton *filterButton() const { return m_filterButton; }
    QMMediaEmptyView *emptyView() const { return m_emptyView; }
    QLabel *dragHint() const { return m_dragImportFileBtn; }

    qint64 gridView_numberOfItemsInSection(GVGridView *gridView, qint64 section) override;
    GVGridViewItem *gridView_itemAtIndex_inSection(GVGridView *gridView, qint64 index, qint64 section) override;
    /** @brief A record's id: the grid keeps the selection by record across reloads. */
    QString gridView_keyOfItemAtIndex(GVGridView *gridView, qint64 index) override;
    void gridView_didDoubleClickItemAtIndex_inSection(GVGridView *gridView, qint64 index, qint64 section) override;
    void gridView_didActivateContextMenuWithIndexes_inSection(GVGridView *gridView, const QList<qint64> &indexes,
                                                              qint64 section) override;

protected:
    void buildInterface() override;
    void awakeFromNib() override;
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void setupUI();
    void initGridView();
    void langrageChange();
    /** The grid shows the library's list again. */
    void showList();
    void importEnded(QMSourceImportController *controller);
    QMResourceEntityPtr firstSelectedRecord() const;
    QList<QMResourceEntityPtr> contextRecords() const;
    QMSourceImportController *newImportController();
    QString categoryTitle() const;

    QMHoverButton *m_importButton = nullptr;
    QMHoverButton *m_categoryButton = nullptr;
    QMHoverButton *m_filterButton = nullptr;
    QMMediaEmptyView *m_emptyView = nullptr;
    QLabel *m_dragImportFileBtn = nullptr;
    QMMediaLibrary m_library;
    QStringList m_contextRecordIds;
};
