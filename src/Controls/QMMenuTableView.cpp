/*
 * Builds and drives the drop-down list window. buildInterface puts a transparent scroll area
 * holding a column of row cells into the content view, and awakeFromNib turns the base window into
 * a fixed, title-less white panel with a blue outline. It also installs an application-wide press
 * monitor that dismisses the panel. Each list setter reloads the rows: cells are made lazily,
 * refilled for the current mode, and surplus ones are hidden. A cell click selects its index and
 * calls tableViewSelectionDidChange, which runs the stored callbacks and then dismisses the list
 * if it still exists.
 */
#include "Controls/QMMenuTableView.h"

#include "Widgets/QMHoverButton.h"
#include "Widgets/QMWindowContentView.h"
#include "Widgets/QMWindowTitleBarView.h"
#include "Controls/QMMenuTableCellView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Caps the list height so longer lists scroll; see heightForEntryCount.
constexpr int kMaximumHeight = 300;
constexpr int kExtraHeight = 10;
// The spare height lies half above and half below the rows.
constexpr int kInsetY = kExtraHeight / 2;
// The scroll area sits 1 pixel in from each side edge and kInsetY from the top and bottom edges
// (see layoutTable).
constexpr int kInsetX = 1;

// Watches every mouse press of the application while a list is open. A
// separate object, so the list's own event filter sees only its own parts.
class OutsidePressMonitor : public QObject
{
public:
    // Parented to the list, so it is deleted with it, and Qt then drops it from the application's
    // filters. Until then it sees presses aimed at any object in the application.
    OutsidePressMonitor(QMMenuTableView *list, std::function<void()> onOutsidePress)
        : QObject(list)
        , m_list(list)
        , m_onOutsidePress(std::move(onOutsidePress))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only presses on widgets count (the cast below relies on isWidgetType), and only while
        // the list is shown and not yet dismissed, so a closing list is not dismissed twice.
        if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType() && m_list->isVisible()
            && !m_list->isDismissed()) {
            auto *target = static_cast<QWidget *>(watched);
            // A press on the list or on any descendant, such as a row cell or the scroll bar, is
            // handled by the list itself; any other widget dismisses it.
            if (target != m_list && !m_list->isAncestorOf(target))
                m_onOutsidePress();
        }
        return false; // the press goes on unchanged
    }

private:
    QMMenuTableView *m_list;
    std::function<void()> m_onOutsidePress;
};
} // namespace

int QMMenuTableView::heightForEntryCount(int entries)
{
    // Negative counts are treated as 0. Examples: 4 entries give 30·4+10 = 130; 0 entries give 10;
    // 12 entries give 370, capped to 300.
    return std::min(kRowHeight * std::max(0, entries) + kExtraHeight, kMaximumHeight);
}

QMMenuTableView::QMMenuTableView(QWidget *parent)
    : QMBaseWindow(parent)
{
}

QMMenuTableView::~QMMenuTableView() = default;

void QMMenuTableView::buildInterface()
{
    QMBaseWindow::buildInterface();
    // Placed by hand through layoutTable, not by a layout, inside the content view.
    m_tableView = new QScrollArea(contextView());
    m_tableView->setObjectName(QStringLiteral("tableView"));
    m_tableView->setFrameShape(QFrame::NoFrame);
    m_tableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With widgetResizable, m_rowsView tracks the viewport width, so rows span the whole list.
    m_tableView->setWidgetResizable(true);
    m_rowsView = new QWidget;
    m_rowsView->setAutoFillBackground(false);
    m_rowsLayout = new QVBoxLayout(m_rowsView);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    // The trailing stretch keeps the rows packed at the top when they are shorter than the
    // viewport. Cells are inserted before it, at their own index.
    m_rowsLayout->addStretch(1);
    m_tableView->setWidget(m_rowsView);
    // Viewport and scroll area are made transparent so the white content view shows behind the
    // rows.
    m_tableView->viewport()->setAutoFillBackground(false);
    m_tableView->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
}

void QMMenuTableView::awakeFromNib()
{
    QMBaseWindow::awakeFromNib();
    // A list is not a dialog: no title bar, and it stays where its box hung it.
    setMovableByWindowBackground(false);
    setMovable(false);
    setTitleBarHeight(0);
    titleBar()->hide();
    minButton()->hide();
    zoomButton()->hide();
    contextView()->setColor(Qt::white);
    contextView()->setBorderColor(QColor(95, 162, 226));
    contextView()->setBorderLineWith(0.5);
    // Owned by the list through its QObject parent.
    new OutsidePressMonitor(this, [this] { dismissWindow(); });
    // Lays the scroll area out once now, as the window may already have its final size.
    layoutTable();
}

void QMMenuTableView::resizeEvent(QResizeEvent *event)
{
    QMBaseWindow::resizeEvent(event);
    layoutTable();
}

void QMMenuTableView::layoutTable()
{
    // Null before buildInterface, since resize events can arrive earlier. qMax keeps the size from
    // going negative on a panel smaller than the insets.
    if (m_tableView)
        m_tableView->setGeometry(kInsetX, kInsetY, qMax(0, width() - 2 * kInsetX), qMax(0, height() - 2 * kInsetY));
}

void QMMenuTableView::setTextList(const QStringList &textList)
{
    m_textList = textList;
    reloadData();
}

void QMMenuTableView::setColorList(const QList<QColor> &colorList)
{
    m_colorList = colorList;
    reloadData();
}

void QMMenuTableView::setImageList(const QStringList &imageList)
{
    m_imageList = imageList;
    reloadData();
}

int QMMenuTableView::numberOfRowsInTableView() const
{
    // The image list never sets the count; a non-empty colour list switches the count to colours
    // even when texts are set.
    return int(isColorMode() ? m_colorList.size() : m_textList.size());
}

double QMMenuTableView::tableView_heightOfRow(int)
{
    return kRowHeight;
}

QMMenuTableCellView *QMMenuTableView::tableView_viewForTableColumn_row(int row)
{
    // Null before buildInterface (no layout yet) and for rows outside the current list.
    if (row < 0 || row >= numberOfRowsInTableView() || !m_rowsLayout)
        return nullptr;
    // Cells are made up to the asked row and never deleted. Example: asking for row 3 with one
    // cell made creates cells 1, 2 and 3. The captured index ties each cell's click to its own
    // row.
    while (m_cells.size() <= row) {
        auto *cell = loadForNib<QMMenuTableCellView>(m_rowsView);
        cell->setFixedHeight(int(tableView_heightOfRow(int(m_cells.size()))));
        const int index = int(m_cells.size());
        connect(cell, &QMMenuTableCellView::clicked, this, [this, index] {
            selectRow(index);
            tableViewSelectionDidChange();
        });
        m_rowsLayout->insertWidget(index, cell);
        m_cells.append(cell);
    }
    QMMenuTableCellView *cell = m_cells.at(row);
    // Cells are reused across modes, so each branch clears the other mode's state. An invalid
    // colour puts the cell back into text mode.
    if (isColorMode()) {
        cell->setImageName(QString());
        cell->setHoverImageName(QString());
        cell->setText(QString());
        cell->setBackGroundColor(m_colorList.at(row));
    } else {
        // An image list shorter than the texts gives icons only to the first rows. The hover icon
        // name appends "Hover", so "star" becomes "starHover".
        const bool hasImage = !m_imageList.isEmpty() && row < m_imageList.size();
        cell->setBackGroundColor(QColor());
        cell->setText(m_textList.at(row));
        cell->setTextColor(QColor(51, 51, 51));
        cell->setTextHoverColor(QColor(95, 162, 226));
        cell->setImageName(hasImage ? m_imageList.at(row) : QString());
        cell->setHoverImageName(hasImage ? m_imageList.at(row) + QStringLiteral("Hover") : QString());
    }
    // Undoes the hiding done by an earlier reload with fewer rows.
    cell->show();
    return cell;
}

void QMMenuTableView::reloadData()
{
    const int rows = numberOfRowsInTableView();
    for (int row = 0; row < rows; ++row)
        tableView_viewForTableColumn_row(row);
    // Leftover cells from a longer earlier list are hidden, not deleted. The QPointer test skips
    // cells already destroyed.
    for (qsizetype extra = rows; extra < m_cells.size(); ++extra) {
        if (m_cells.at(extra))
            m_cells.at(extra)->hide();
    }
    // A selection inside the new range is kept even though its row's content may have changed.
    if (m_selectedRow >= rows)
        m_selectedRow = -1;
}

void QMMenuTableView::selectRow(int row)
{
    m_selectedRow = (row >= 0 && row < numberOfRowsInTableView()) ? row : -1;
}

void QMMenuTableView::tableViewSelectionDidChange()
{
    const int row = m_selectedRow;
    if (row < 0 || row >= numberOfRowsInTableView())
        return;
    // Bounds-checked because in colour mode the text list may be shorter than the colour list.
    const QString text = row < m_textList.size() ? m_textList.at(row) : QString();
    const QString imageName = (!m_imageList.isEmpty() && row < m_imageList.size()) ? m_imageList.at(row) : QString();
    // The blocks may close or replace the list; keep what is needed first.
    const QPointer<QMMenuTableView> self(this);
    const SelectedBlock selected = m_selectedBlock;
    const SelectedColorBlock selectedColor = m_selectedColorBlock;
    const bool colorMode = isColorMode();
    // Read before the callbacks run, since they may change the lists.
    const QColor color = colorMode ? m_colorList.at(row) : QColor();
    // In colour mode the text is empty but the image name, if any, is still passed.
    if (selected)
        selected(colorMode ? QString() : text, imageName);
    if (colorMode && selectedColor)
        selectedColor(color);
    if (self)
        dismissWindow();
}
