/*
 * Runs the media library pane: a grid of imported records that can be narrowed by category, sorted
 * by key and direction, imported into by menu or by drop, and acted on through a context menu.
 * Every list operation goes through m_library, and the pane then reloads its grid. The grid calls
 * back into the gridView_ methods, which read records() by index. Language, delete and reload
 * notifications keep the pane in step with the rest of the program. Records picked by right-click
 * are kept by id, so a reload between the click and the command cannot point it at another record.
 */
#include "Library/QMMediaLibraryView.h"

#include "Engine/AVEditor/QMAVEditTools.h"
#include "Engine/AVEditor/QMAVTrackCode.h"
#include "Engine/AVEditor/QMAVVideoPlayer.h"
#include "Widgets/QMHoverButton.h"
#include "Widgets/QMMenu.h"
#include "Widgets/QMMenuItem.h"
#include "Widgets/QMMenuSeparatorItem.h"
#include "Widgets/QMWindow.h"
#include "Widgets/QMWindowContentView.h"
#include "Library/GVGridView.h"
#include "Library/GVGridViewItem.h"
#include "Library/QMMediaEmptyView.h"
#include "Library/QMMediaInfoWindow.h"
#include "Library/QMSourceImportController.h"
#include "Model/QMDatabaseUtil.h"
#include "Model/QMReAudioEntity.h"
#include "Model/QMReImageEntity.h"
#include "Model/QMReVideoEntity.h"
#include "Platform/Dispatch.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "Project/QMTimelineCommands.h"
#include "Project/QMTrackManager.h"
#include "Utils/AppSettings.h"
#include "Utils/NSStringExtension.h"
#include "Utils/ResourceFolder.h"
#include "Utils/ToolFile.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QRegularExpression>

namespace {
// Hover background of every menu row here, and hover title colour of the import button.
const QColor kMenuHover(92, 159, 228);
// Height of the button row under the title strip. It is passed as the grid's top margin, so
// gridTop() is 40 + 44 = 84.
constexpr int kButtonRow = 44;

QString lang(const char *key)
{
    return AppSettings::GetAppLang(QString::fromLatin1(key));
}

QFont menuFont()
{
    QFont font;
    font.setPixelSize(12);
    return font;
}

// Every menu here has 40-point rows and the 12-pixel font. Callers choose only the corner radius
// and background.
QMMenu *newMenu(QWidget *owner, qreal radius, const QColor &background)
{
    QMMenu *menu = QMMenu::NewMenu(owner);
    menu->setRowHeight(40);
    menu->setRadius(radius);
    menu->setItemFont(menuFont());
    menu->setBackgroundColor(background);
    return menu;
}

// When the hover image is missing, the normal image is used for hover and press as well, so the
// button never goes blank.
void configButton(QMHoverButton *button, const QColor &title, const QColor &titleHover, const QString &image,
                  const QString &hoverImage)
{
    button->setTitleColor(title);
    button->setTitleHoverColor(titleHover);
    button->setTitleDownColor(titleHover);
    const QPixmap normal = QPixmap::fromImage(ResourceFolder::imageNamed(image));
    const QPixmap hover = QPixmap::fromImage(ResourceFolder::imageNamed(hoverImage));
    button->setImage(normal);
    button->setHoverImage(hover.isNull() ? normal : hover);
    button->setDownImage(hover.isNull() ? normal : hover);
}

// Panels are laid over the content view of the pane's top-level window when that is a QMWindow,
// otherwise over the top-level widget itself.
QWidget *contentViewOf(QWidget *view)
{
    QWidget *top = view->window();
    if (auto *window = qobject_cast<QMWindow *>(top))
        return window->contextView();
    return top;
}
} // namespace

QMMediaLibraryView::QMMediaLibraryView(QWidget *parent)
    : QMLibraryPaneView(parent)
{
}

QMMediaLibraryView::~QMMediaLibraryView() = default;

// Only creates the widgets. Their looks and actions come later in awakeFromNib() through
// setupUI().
void QMMediaLibraryView::buildInterface()
{
    QMLibraryPaneView::buildInterface();
    m_importButton = new QMHoverButton(this);
    m_importButton->setObjectName(QStringLiteral("importButton"));
    m_categoryButton = new QMHoverButton(this);
    m_categoryButton->setObjectName(QStringLiteral("categoryButton"));
    m_filterButton = new QMHoverButton(this);
    m_filterButton->setObjectName(QStringLiteral("filterButton"));
    m_emptyView = new QMMediaEmptyView(this);
    m_emptyView->setObjectName(QStringLiteral("emptyView"));
    m_dragImportFileBtn = new QLabel(this);
    m_dragImportFileBtn->setObjectName(QStringLiteral("dragImportFileBtn"));
    m_dragImportFileBtn->setAlignment(Qt::AlignCenter);
    m_dragImportFileBtn->setWordWrap(true);
    // The drop hint lets mouse input through to the pane, which is the widget that accepts drops.
    m_dragImportFileBtn->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void QMMediaLibraryView::awakeFromNib()
{
    QMLibraryPaneView::awakeFromNib();
    setAcceptDrops(true);
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.addObserver(this, NotificationNames::NotificationLangrageChange,
                       [this](const Notification &) { langrageChange(); });
    // The notification's object carries the file path of the record to drop.
    center.addObserver(this, NotificationNames::NotificationDeleteLibary,
                       [this](const Notification &note) { deleteRecordForPath(note.object.toString()); });
    // setupUI() comes first because the grid install in initGridView() loads the first list, and
    // that list toggles the empty view built before it.
    setupUI();
    initGridView();
}

void QMMediaLibraryView::setupUI()
{
    m_categoryButton->setBackgroundColor(QColor(15, 15, 15));
    configButton(m_categoryButton, Qt::white, Qt::white, QStringLiteral("arrow-normal"), QStringLiteral("arrow-normal"));
    configButton(m_importButton, Qt::white, kMenuHover, QStringLiteral("import"), QStringLiteral("importHover"));
    configButton(m_filterButton, Qt::white, Qt::white, QStringLiteral("menu-normal"), QStringLiteral("menu-normal"));
    m_importButton->setBorderRadius(4);
    m_categoryButton->setBorderRadius(4);
    m_filterButton->setBorderRadius(4);
    m_filterButton->setTitle(QStringLiteral("\u2261"));
    // Each button press builds a fresh menu, but only while the view still exists.
    QPointer<QMMediaLibraryView> self(this);
    m_importButton->setAction([self](QMHoverButton *button) {
        if (QMMenu *menu = self ? self->makeImportMenu() : nullptr)
            menu->popMenuToView_offset_withJoinDirection(button, QPointF(0, 4), QMMenu::JoinBelow);
    });
    m_categoryButton->setAction([self](QMHoverButton *button) {
        if (QMMenu *menu = self ? self->makeCategoryMenu() : nullptr)
            menu->popMenuToView_offset_withJoinDirection(button, QPointF(0, 4), QMMenu::JoinBelow);
    });
    m_filterButton->setAction([self](QMHoverButton *button) {
        if (QMMenu *menu = self ? self->makeSortMenu() : nullptr)
            menu->popMenuToView_offset_withJoinDirection(button, QPointF(0, 4), QMMenu::JoinBelow);
    });
    // Sets the first titles, tooltips and hint text in the current language.
    langrageChange();
}

void QMMediaLibraryView::initGridView()
{
    // The import loop may post from its background thread; the bus then
    // delivers on the main thread already, the queued hop keeps the order of
    // a burst of posts.
    NotificationCenter::defaultCenter().addObserver(this, NotificationNames::NotificationReloadResource,
                                                    [this](const Notification &) { reloadData(); });
    // The pane is both the grid's data source and its delegate. Tiles are 100 × 100 in the tinted
    // library looks, and the grid starts below the button row.
    GVGridView *grid = installTileGrid(this, this, QSizeF(100, 100), libraryTileLooks(true), kButtonRow);
    grid->setContentInsets(0, 20, 0, 0);
    // Category 0 is the full list, the first entry of the category menu.
    loadDataWithType(0);
    grid->setAllowsMultipleSelection(true);
    grid->setAllowsMultipleSelectionWithDrag(true);
    QPointer<QMMediaLibraryView> self(this);
    // The right-click menu is built anew on each pop-up, after the grid has reported the clicked
    // indexes.
    grid->setPopupBlock([self]() -> QMMenu * { return self ? self->makeContextMenu() : nullptr; });
    // The grid's scroll area is made after the placeholder and the hint, so both are raised back
    // above it.
    m_emptyView->raise();
    m_dragImportFileBtn->raise();
}

void QMMediaLibraryView::resizeEvent(QResizeEvent *event)
{
    QMLibraryPaneView::resizeEvent(event);
    // The buttons sit 6 below the title strip. The category button fills the gap between the
    // import button (12 to 100) and the filter button, and is at least 60 wide. At width 300 it
    // spans 108 to 246, and the filter button spans 258 to 288.
    const int top = kTitleHeight + 6;
    m_importButton->setGeometry(12, top, 88, 30);
    m_categoryButton->setGeometry(108, top, qMax(60, width() - 108 - 54), 30);
    m_filterButton->setGeometry(width() - 42, top, 30, 30);
    // The placeholder covers the grid area, inset 12 at the sides, 4 below gridTop() and 16 above
    // the bottom, never below zero in size. The hint takes a further 16 from each side.
    const QRect area(12, gridTop() + 4, qMax(0, width() - 24), qMax(0, height() - gridTop() - 16));
    m_emptyView->setGeometry(area);
    m_dragImportFileBtn->setGeometry(area.adjusted(16, 0, -16, 0));
}

QString QMMediaLibraryView::categoryTitle() const
{
    // Category numbers follow the category menu's tags. Anything other than 1 to 3 shows as the
    // full list.
    switch (m_library.category()) {
    case 1:
        return lang("audio");
    case 2:
        return lang("enum_formattype_video");
    case 3:
        return lang("image");
    default:
        return lang("all");
    }
}

// Rebuilds every text shown in the pane in the new language, including the category button's title
// for the current category.
void QMMediaLibraryView::langrageChange()
{
    m_importButton->setTitle(lang("import"));
    m_importButton->setToolTip(lang("import"));
    m_filterButton->setToolTip(lang("type"));
    QFont hintFont(QStringLiteral("HelveticaNeue-Thin"));
    hintFont.setPixelSize(24);
    hintFont.setItalic(true);
    hintFont.setWeight(QFont::Thin);
    m_dragImportFileBtn->setFont(hintFont);
    m_dragImportFileBtn->setStyleSheet(QStringLiteral("color: rgb(98, 163, 223);"));
    m_dragImportFileBtn->setText(lang("drag_import_files"));
    m_categoryButton->setTitle(categoryTitle());
}

// ---- loading -----------------------------------------------------------------

void QMMediaLibraryView::showList()
{
    // Without a grid, the row count is still asked for once, so the placeholder and hint follow
    // the list.
    if (gridView())
        gridView()->reloadData();
    else
        gridView_numberOfItemsInSection(nullptr, 0);
}

// @p kind is 0 for all, 1 for audio, 2 for video and 3 for pictures, as in the category menu.
void QMMediaLibraryView::loadDataWithType(int kind)
{
    m_library.showCategory(kind);
    showList();
}

void QMMediaLibraryView::loadDataWithFilter(int sortKey)
{
    m_library.sortBy(sortKey);
    showList();
}

void QMMediaLibraryView::reloadRecords()
{
    m_library.reload();
    showList();
    // Indexes of the records from finished imports. When there are none, the selection is left as
    // the reload made it.
    const QList<qint64> imported = m_library.selectionAfterImports();
    if (!imported.isEmpty() && gridView()) {
        // After the grid's own pass has placed the fresh tiles.
        QPointer<GVGridView> grid(gridView());
        // The grid is held weakly, so a grid gone before the queued call is skipped.
        dispatchAsyncMain(this, [grid, imported] {
            if (!grid)
                return;
            grid->deselectAllItems();
            grid->selectItemsAtIndexes(imported);
        });
    }
}

void QMMediaLibraryView::reloadData()
{
    // Each reload request queues its own reloadRecords() on the main thread, so a burst of
    // requests runs one reload per request in order.
    dispatchAsyncMain(this, [this] { reloadRecords(); });
}

// ---- removal -----------------------------------------------------------------

void QMMediaLibraryView::deleteRecordForPath(const QString &path)
{
    // Only the first record with @p path is removed. When none has it, the grid is left untouched.
    if (!m_library.removeFirstWithPath(path))
        return;
    if (gridView()) {
        // The selection is cleared before the reload, so no selected index points past the
        // shortened list.
        gridView()->deselectAllItems();
        gridView()->reloadData();
    }
}

bool QMMediaLibraryView::addRecordToTrack(const QMResourceEntityPtr &record)
{
    // A null or pathless record posts nothing and returns false.
    if (!record || record->filePath().isEmpty())
        return false;
    // As every library adds: the timeline's observer has the commands add it
    // and follows their answer (the clip shown, a gone file asked about).
    NotificationCenter::defaultCenter().postNotificationName(
        NotificationNames::NotificationAddToTrack, QVariant(),
        {{NotificationKeys::resourceType,
          QVariant::fromValue<QMAVTrackCodeValue>(trackCodeValue(QMMediaLibrary::trackFor(record)))},
         {NotificationKeys::resourcePath, record->filePath()}});
    // True only says the request was posted; the timeline decides what becomes of it.
    return true;
}

// ---- menus ---------------------------------------------------------------------

QMMenu *QMMediaLibraryView::makeCategoryMenu()
{
    // Tags 0 to 3 are the category numbers. The chosen row's title goes with its tag, so the
    // button shows the wording the user picked.
    QMMenu *menu = newMenu(this, 0, QColor(15, 15, 15));
    const char *keys[] = {"all", "audio", "enum_formattype_video", "image"};
    QPointer<QMMediaLibraryView> self(this);
    for (int tag = 0; tag < 4; ++tag) {
        QMMenuItem *item = createMenuItemWithTitle_titleColor_hoverTitleColor_image_hoverBackgroundColor_action(
            lang(keys[tag]), Qt::white, Qt::white, QString(), kMenuHover, [self](QMMenuItem *chosen) {
                if (self)
                    self->onSelectCategory(chosen->tag(), chosen->title());
            });
        item->setTag(tag);
        item->setLabelX(0);
        menu->addItem(item);
    }
    return menu;
}

QMMenu *QMMediaLibraryView::makeSortMenu()
{
    QMMenu *menu = newMenu(this, 0, Qt::white);
    QPointer<QMMediaLibraryView> self(this);
    const char *keys[] = {"name", "duration", "type", "importtime"};
    for (int tag = 0; tag < 4; ++tag) {
        QMMenuItem *item = createMenuItemWithTitle_titleColor_hoverTitleColor_image_hoverBackgroundColor_action(
            lang(keys[tag]), Qt::black, Qt::black, QString(), kMenuHover, [self](QMMenuItem *chosen) {
                if (self)
                    self->onSelectFilter(chosen->tag());
            });
        item->setTag(tag);
        // The current sort key is marked. The menu is rebuilt on every press, so the mark always
        // matches m_library.
        item->setIsSelected(tag == m_library.sortKey());
        menu->addItem(item);
    }
    auto *separator = new QMMenuSeparatorItem;
    separator->setLineWidth(1.0);
    separator->setLineColor(Qt::black);
    menu->addItem(separator);
    const char *directions[] = {"ascending", "descending"};
    // Tag 0 is ascending and tag 1 descending, handed to setSortMethod().
    for (int tag = 0; tag < 2; ++tag) {
        QMMenuItem *item = createMenuItemWithTitle_titleColor_hoverTitleColor_image_hoverBackgroundColor_action(
            lang(directions[tag]), Qt::black, Qt::black, QString(), kMenuHover, [self](QMMenuItem *chosen) {
                if (self)
                    self->onSelectSortMethod(chosen->tag());
            });
        item->setTag(tag);
        item->setIsSelected(tag == m_library.sortMethod());
        menu->addItem(item);
    }
    return menu;
}

QMMenu *QMMediaLibraryView::makeImportMenu()
{
    QMMenu *menu = newMenu(this, 4, Qt::white);
    QPointer<QMMediaLibraryView> self(this);
    // Tag 0 opens the file picker and tag 1 the folder picker in onImportFile().
    const char *keys[] = {"import_file", "import_folder"};
    const char *icons[] = {"rightImportFiles", "rightImportFolder"};
    for (int tag = 0; tag < 2; ++tag) {
        QMMenuItem *item = createMenuItemWithTitle_titleColor_hoverTitleColor_image_hoverBackgroundColor_action(
            lang(keys[tag]), Qt::black, Qt::black, QString::fromLatin1(icons[tag]), kMenuHover,
            [self](QMMenuItem *chosen) {
                if (self)
                    self->onImportFile(chosen->tag());
            });
        item->setTag(tag);
        menu->addItem(item);
    }
    return menu;
}

QMMenu *QMMediaLibraryView::makeContextMenu()
{
    QMMenu *menu = newMenu(this, 6, Qt::white);
    QPointer<QMMediaLibraryView> self(this);
    // A row with tag −1 becomes a separator. Any other row runs its member command on the pane
    // when chosen.
    struct Row
    {
        int tag;
        const char *key;
        const char *icon;
        void (QMMediaLibraryView::*command)();
    };
    const Row rows[] = {{0, "add_to_track", "rightAddToTrack", &QMMediaLibraryView::onAddToTrack},
                        {1, "preview", "rightReview", &QMMediaLibraryView::onReview},
                        {-1, nullptr, nullptr, nullptr},
                        {2, "rename", "rightRename", &QMMediaLibraryView::onRename},
                        {3, "delete", "rightDelete", &QMMediaLibraryView::onDelete},
                        {-1, nullptr, nullptr, nullptr},
                        {4, "open_container_folder", "rightImportFolder", &QMMediaLibraryView::onJumpFile},
                        {5, "detail", "rightInfomation", &QMMediaLibraryView::onShowInfo}};
    for (const Row &row : rows) {
        if (row.tag < 0) {
            auto *separator = new QMMenuSeparatorItem;
            separator->setLineWidth(0.5);
            separator->setLineColor(QColor(225, 225, 225));
            separator->setTag(-1);
            menu->addItem(separator);
            continue;
        }
        auto command = row.command;
        QMMenuItem *item = createMenuItemWithTitle_titleColor_hoverTitleColor_image_hoverBackgroundColor_action(
            lang(row.key), Qt::black, Qt::black, QString::fromLatin1(row.icon), kMenuHover,
            [self, command](QMMenuItem *) {
                // The command is called through the weak pointer, and only while the pane still
                // exists.
                if (self)
                    (self.data()->*command)();
            });
        item->setTag(row.tag);
        menu->addItem(item);
    }
    return menu;
}

void QMMediaLibraryView::onSelectCategory(int tag, const QString &title)
{
    // Each handler ignores tags outside its menu's range.
    if (tag < 0 || tag > 3)
        return;
    m_categoryButton->setTitle(title);
    loadDataWithType(tag);
}

void QMMediaLibraryView::onSelectFilter(int tag)
{
    if (tag < 0 || tag > 3)
        return;
    loadDataWithFilter(tag);
}

void QMMediaLibraryView::onSelectSortMethod(int tag)
{
    if (tag < 0 || tag > 1)
        return;
    m_library.setSortMethod(tag);
    showList();
}

// ---- commands ----------------------------------------------------------------------

void QMMediaLibraryView::gridView_didActivateContextMenuWithIndexes_inSection(GVGridView *, const QList<qint64> &indexes,
                                                                             qint64)
{
    // The records the user right-clicked, by id: a reload before the command
    // may shift the indexes, never the records.
    m_contextRecordIds.clear();
    // Sorted, so the stored ids follow list order and the first is the lowest index. For example,
    // indexes {5, 2} with four records give {2, 5}: record 2's id is kept and 5 is dropped as out
    // of range.
    QList<qint64> sorted = indexes;
    std::sort(sorted.begin(), sorted.end());
    for (qint64 index : sorted) {
        if (index >= 0 && index < records().size())
            m_contextRecordIds.append(records().at(index)->fid());
    }
}

QList<QMResourceEntityPtr> QMMediaLibraryView::contextRecords() const
{
    // Looks the stored ids up in the library as it is now.
    return m_library.recordsWithIds(m_contextRecordIds);
}

QMResourceEntityPtr QMMediaLibraryView::firstSelectedRecord() const
{
    const QList<QMResourceEntityPtr> records = contextRecords();
    // The first of those records, or null when none is left.
    return records.isEmpty() ? nullptr : records.first();
}

void QMMediaLibraryView::onAddToTrack()
{
    addRecordToTrack(firstSelectedRecord());
}

void QMMediaLibraryView::onReview()
{
    if (const QMResourceEntityPtr record = firstSelectedRecord())
        QMAVVideoPlayer::sharedInstance().playWithPreViewSource_autoPlay(record->filePath(), true);
}

void QMMediaLibraryView::onRename()
{
    const QMResourceEntityPtr record = firstSelectedRecord();
    if (!record || !gridView())
        return;
    // Only tiles now placed on screen are searched, matched by record id. When the record's tile
    // is scrolled away, nothing becomes editable.
    for (qint64 index : gridView()->indexesForVisibleItems()) {
        GVGridViewItem *tile = gridView()->placedItemAtIndex(index);
        if (tile && tile->resourceModel() && tile->resourceModel()->fid() == record->fid()) {
            tile->setEditable(true);
            return;
        }
    }
}

void QMMediaLibraryView::onDelete()
{
    const QList<QMResourceEntityPtr> records = contextRecords();
    if (records.isEmpty())
        return;
    // The ids are cleared with the removal, so no later command acts on the removed records.
    m_library.remove(records);
    m_contextRecordIds.clear();
    if (gridView()) {
        gridView()->deselectAllItems();
        gridView()->reloadData();
    }
}

void QMMediaLibraryView::onJumpFile()
{
    if (const QMResourceEntityPtr record = firstSelectedRecord())
        ToolFile::showFileInFinder(record->filePath());
}

void QMMediaLibraryView::onShowInfo()
{
    const QMResourceEntityPtr record = firstSelectedRecord();
    if (!record)
        return;
    // A record counts as video by its file type or by its entity class. Video panels are 580 tall
    // to fit the second format block; others are 410.
    const bool video = record->fileType() == QMResourceEntity::FileTypeVideo
                       || std::dynamic_pointer_cast<QMReVideoEntity>(record) != nullptr;
    const QRectF frame(0, 0, 420, video ? 580 : 410);
    // The panel is laid over the window's content view behind a 60 % white mask. When no panel
    // comes back, nothing is shown.
    auto *panel = QMBaseWindow::windowWithSupView_withFram_withMaskColor<QMMediaInfoWindow>(
        contentViewOf(this), frame, QColor::fromRgbF(1, 1, 1, 0.6f));
    if (!panel)
        return;
    panel->setEntity(record);
    // The details panel offers no minimise or zoom.
    if (panel->minButton())
        panel->minButton()->hide();
    if (panel->zoomButton())
        panel->zoomButton()->hide();
}

// ---- imports ----------------------------------------------------------------------

QStringList QMMediaLibraryView::pathsFromMimeData(const QMimeData *mime)
{
    // Only local file URLs become paths. Data without URLs gives an empty list.
    QStringList paths;
    if (!mime || !mime->hasUrls())
        return paths;
    for (const QUrl &url : mime->urls()) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    return paths;
}

QMSourceImportController *QMMediaLibraryView::newImportController()
{
    auto *controller = new QMSourceImportController(this);
    // Each import is counted as started before it runs, so m_library can tell when the last
    // running import ends.
    m_library.importStarted();
    QPointer<QMMediaLibraryView> self(this);
    // The connection lives on the pane. The handler checks the weak pointer before handing the
    // controller back.
    connect(controller, &QMSourceImportController::importEnded, this, [self, controller] {
        if (self)
            self->importEnded(controller);
    });
    return controller;
}

void QMMediaLibraryView::importEnded(QMSourceImportController *controller)
{
    // True only for the last running import, so overlapping imports end in a single reload. The
    // controller is deleted later, because its own signal is still being delivered.
    const bool last = m_library.importEnded(controller->storedPaths());
    controller->deleteLater();
    if (last)
        reloadData();
}

QMSourceImportController *QMMediaLibraryView::importFileList(const QStringList &paths)
{
    QMSourceImportController *controller = newImportController();
    controller->showForWindow_importFiles_progressHandler_completion(window(), paths, nullptr, nullptr);
    return controller;
}

int QMMediaLibraryView::importDroppedPaths(const QStringList &paths)
{
    // The plan turns dropped paths into imports. A list import takes all its paths; any other
    // import takes its first path alone. The return value counts the imports, and zero makes the
    // drop refused.
    const QList<QMMediaLibrary::Import> imports = QMMediaLibrary::importPlan(paths);
    for (const QMMediaLibrary::Import &import : imports) {
        if (import.asList) {
            importFileList(import.paths);
        } else {
            QMSourceImportController *controller = newImportController();
            controller->showForWindow_importFilePath_progressHandler_completion(window(), import.paths.first(), nullptr,
                                                                                nullptr);
        }
    }
    return int(imports.size());
}

void QMMediaLibraryView::onImportFile(int tag)
{
    if (tag != 0 && tag != 1)
        return;
    QMAVEditTools::instance().setOpenWorkType(1);
    // The picker opens in the import start folder, blocks only its own window, deletes itself on
    // close, and returns at once from open().
    auto *panel = new QFileDialog(window(), QString(), AppSettings::importStartDir());
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setWindowModality(Qt::WindowModal);
    if (tag == 0) {
        panel->setFileMode(QFileDialog::ExistingFiles);
    } else {
        panel->setFileMode(QFileDialog::Directory);
        panel->setOption(QFileDialog::ShowDirsOnly, true);
    }
    QPointer<QMMediaLibraryView> self(this);
    // Whatever the outcome, keyboard focus goes back to the pane when the picker closes.
    connect(panel, &QFileDialog::finished, this, [self, panel] {
        if (self)
            QMWindow::returnKeyboardTo(self, panel);
    });
    connect(panel, &QFileDialog::accepted, this, [self, panel, tag] {
        if (!self)
            return;
        const QStringList chosen = panel->selectedFiles();
        if (chosen.isEmpty())
            return;
        // The remembered folder is the first file's folder for a file import, or the chosen folder
        // itself. A folder import takes every file that getAllFilesAtFolderPath() lists there.
        AppSettings::setLastImportFolder(tag == 0 ? QFileInfo(chosen.first()).absolutePath() : chosen.first());
        if (tag == 0)
            self->importFileList(chosen);
        else
            self->importFileList(AppSettings::getAllFilesAtFolderPath(chosen.first()));
    });
    panel->open();
}

void QMMediaLibraryView::dragEnterEvent(QDragEnterEvent *event)
{
    // A drag is accepted only when it is not a tile leaving a library and it carries at least one
    // usable file.
    if (!AppSettings::isSourceDraggingOut() && !QMMediaLibrary::usableFileList(pathsFromMimeData(event->mimeData())).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void QMMediaLibraryView::dragMoveEvent(QDragMoveEvent *event)
{
    // A library tile dragged back onto the library is refused.
    if (!AppSettings::isSourceDraggingOut() && !QMMediaLibrary::usableFileList(pathsFromMimeData(event->mimeData())).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void QMMediaLibraryView::dropEvent(QDropEvent *event)
{
    // A tile dragged out of a library is never imported when dropped back here.
    if (AppSettings::isSourceDraggingOut()) {
        event->ignore();
        return;
    }
    const QStringList paths = pathsFromMimeData(event->mimeData());
    if (importDroppedPaths(paths) > 0)
        event->acceptProposedAction();
    else
        event->ignore();
}

// ---- grid ---------------------------------------------------------------------------

qint64 QMMediaLibraryView::gridView_numberOfItemsInSection(GVGridView *, qint64)
{
    // Asking for the count also shows the placeholder and hint exactly while the list is empty.
    const bool empty = records().isEmpty();
    if (m_emptyView) {
        m_emptyView->setVisible(empty);
        m_dragImportFileBtn->setVisible(empty);
    }
    return records().size();
}

GVGridViewItem *QMMediaLibraryView::gridView_itemAtIndex_inSection(GVGridView *grid, qint64 index, qint64)
{
    // An index outside the list yields no tile.
    if (index < 0 || index >= records().size())
        return nullptr;
    GVGridViewItem *item = reusableTile(grid);
    const QMResourceEntityPtr record = records().at(index);
    item->setSelectable(true);
    item->setModel(record);
    // The tooltip's third line is the duration for video and sound, or the imagePix text for a
    // picture. It stays empty for any other kind.
    QString third;
    if (auto video = std::dynamic_pointer_cast<QMReVideoEntity>(record))
        third = video->duration();
    else if (auto audio = std::dynamic_pointer_cast<QMReAudioEntity>(record))
        third = audio->duration();
    else if (auto image = std::dynamic_pointer_cast<QMReImageEntity>(record))
        third = image->imagePix();
    item->setToolTip(QStringLiteral("%1\n%2\n%3").arg(record->fileName(), record->fileSize(), third));
    item->setItemTitle(record->fileName());
    // The cover file is used when there is one. Sound without a loadable cover falls back to the
    // music picture, and other kinds may stay without a picture.
    QImage picture;
    if (!record->coverPath().isEmpty())
        picture = QImage(record->coverPath());
    if (picture.isNull() && record->fileType() == QMResourceEntity::FileTypeAudio)
        picture = ResourceFolder::imageNamed(QStringLiteral("musicImage"));
    item->setItemImage(picture);
    item->setNeedDownLoad(true);
    // Video and sound get a corner badge. Pictures and other kinds get none.
    if (record->fileType() == QMResourceEntity::FileTypeVideo)
        item->setRightCornerImageName(QStringLiteral("videoTipIcon"));
    else if (record->fileType() == QMResourceEntity::FileTypeAudio)
        item->setRightCornerImageName(QStringLiteral("soundTipIcon"));
    else
        item->setRightCornerImageName(QString());
    item->setHoverImageName(QStringLiteral("addIcons"));
    QPointer<QMMediaLibraryView> self(this);
    // The click captures the record, not its index, so a reload before the click still adds the
    // same record.
    item->setClickBlock([self, record] {
        if (self)
            self->addRecordToTrack(record);
    });
    return item;
}

void QMMediaLibraryView::gridView_didDoubleClickItemAtIndex_inSection(GVGridView *, qint64 index, qint64)
{
    // A double-click previews the record and starts playing it at once.
    if (index >= 0 && index < records().size())
        QMAVVideoPlayer::sharedInstance().playWithPreViewSource_autoPlay(records().at(index)->filePath(), true);
}

QString QMMediaLibraryView::gridView_keyOfItemAtIndex(GVGridView *, qint64 index)
{
    // A tile's key is its record's id, or an empty string for an index outside the list or a null
    // record.
    return index >= 0 && index < records().size() && records().at(index) ? records().at(index)->fid() : QString();
}
