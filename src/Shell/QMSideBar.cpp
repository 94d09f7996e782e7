/*
 * Shows a column of checkable tabs inside a child "matrix" widget, with an exclusive button group
 * so one tab is on at a time. Each tab comes from a replaceable factory and gets the bar's border
 * width. Its group id equals its row in m_cells, so checkedId() is also the selected row. A click
 * runs the tab's own action when it has a live target and action, else tells the delegate.
 * resizeMatrix() stacks the rows at a fixed height in the matrix and runs after each add, height
 * change and resize.
 */
#include "Shell/QMSideBar.h"

#include "Shell/QMSideBarButtonCell.h"
#include "Shell/QMSideBarDelegate.h"

#include <QButtonGroup>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace {
// The matrix stands this much above the bar's top edge.
constexpr int kMatrixRaise = 2;
} // namespace

QMSideBar::QMSideBar(QWidget *parent)
    : QWidget(parent)
    , m_matrix(new QWidget(this))
    , m_group(new QButtonGroup(this))
{
    m_matrix->setObjectName(QStringLiteral("matrix"));
    m_matrix->setAutoFillBackground(false);
    m_group->setExclusive(true);
    m_cellFactory = [](QWidget *matrix) { return new QMSideBarButtonCell(matrix); };
    // Also sizes the matrix; with no tabs yet it gets height 0.
    setButtonsHeight(80);
}

QMSideBar::~QMSideBar() = default;

QMSideBarButtonCell *QMSideBar::addButtonWithTitle(const QString &title)
{
    return addButtonWithTitle_image_alternateImage(title, QImage(), QImage());
}

QMSideBarButtonCell *QMSideBar::addButtonWithTitle_image(const QString &title, const QImage &image)
{
    return addButtonWithTitle_image_alternateImage(title, image, QImage());
}

QMSideBarButtonCell *QMSideBar::addButtonWithTitle_image_alternateImage(const QString &title, const QImage &image,
                                                                        const QImage &alternateImage)
{
    // A factory may return null; then nothing is added and the caller gets null.
    QMSideBarButtonCell *cell = m_cellFactory(m_matrix);
    if (!cell)
        return nullptr;
    cell->setParent(m_matrix);
    cell->setCheckable(true);
    cell->setFocusPolicy(Qt::NoFocus);
    cell->setBorderWidth(m_borderWidth);
    cell->setText(title);
    cell->setImage(image);
    cell->setAlternateImage(alternateImage);
    // The id is the row the tab is about to take, so the third tab gets id 2 and checkedId()
    // indexes m_cells directly.
    m_group->addButton(cell, int(m_cells.size()));
    m_cells.append(cell);
    updateGeometry();
    // QAbstractButton toggles a checkable button before it emits clicked, so buttonClicked already
    // finds this tab checked.
    connect(cell, &QAbstractButton::clicked, this, [this] { buttonClicked(m_matrix); });
    cell->show();
    resizeMatrix();
    return cell;
}

void QMSideBar::selectButtonAtRow(int index)
{
    if (m_cells.isEmpty())
        return;
    // An out-of-range index falls back to the first tab: index 5 with 3 tabs selects tab 0.
    if (index < 0 || index >= m_cells.size())
        index = 0;
    // The exclusive group unchecks the others; setChecked emits no clicked, so neither a tab
    // action nor the delegate runs.
    m_cells.at(index)->setChecked(true);
}

int QMSideBar::selectedIndex() const
{
    return m_group->checkedId();
}

QMSideBarButtonCell *QMSideBar::cellForItem(int index) const
{
    return (index >= 0 && index < m_cells.size()) ? m_cells.at(index) : nullptr;
}

void QMSideBar::setTarget_withSelector_atIndex(QObject *target, std::function<void(QMSideBar *)> action, int index)
{
    if (QMSideBarButtonCell *cell = cellForItem(index)) {
        cell->setRealTarget(target);
        cell->setRealAction(std::move(action));
    }
}

void QMSideBar::updateUIWithTitleArray(const QStringList &titles)
{
    // Stops at the shorter list: extra titles are ignored and extra rows keep their text.
    for (qsizetype row = 0; row < m_cells.size() && row < titles.size(); ++row)
        m_cells.at(row)->setText(titles.at(row));
}

void QMSideBar::setButtonsHeight(double height)
{
    m_buttonsHeight = height;
    updateGeometry();
    resizeMatrix();
}

void QMSideBar::setCellClass(CellFactory factory)
{
    // An empty factory is ignored and the previous one stays.
    if (factory)
        m_cellFactory = std::move(factory);
}

void QMSideBar::setBackgroundColor(const QColor &color)
{
    m_backgroundColor = color;
    update();
}

void QMSideBar::setBorderWidth(double width)
{
    m_borderWidth = width;
    // Tabs already made take the new width as well.
    for (QMSideBarButtonCell *cell : std::as_const(m_cells))
        cell->setBorderWidth(width);
    update();
}

void QMSideBar::buttonClicked(QWidget *)
{
    const int row = selectedIndex();
    QMSideBarButtonCell *cell = cellForItem(row);
    if (!cell)
        return;
    // A tab's own action replaces the delegate call; it does not add to it.
    if (cell->hasRealTargetAction()) {
        const auto action = cell->realAction();
        action(this);
        return;
    }
    if (m_sidebarDelegate)
        m_sidebarDelegate->sideBar_didSelectButton(this, row);
}

void QMSideBar::resizeMatrix()
{
    // Rows use the rounded height: 80.4 gives 80, so 3 tabs make a 240-high matrix at y = -2.
    const int rowHeight = qRound(m_buttonsHeight);
    const int matrixHeight = int(m_cells.size()) * rowHeight;
    m_matrix->setGeometry(0, -kMatrixRaise, width(), matrixHeight);
    for (qsizetype row = 0; row < m_cells.size(); ++row)
        m_cells.at(row)->setGeometry(0, int(row) * rowHeight, width(), rowHeight);
}

QSize QMSideBar::minimumSizeHint() const
{
    const int rows = int(m_cells.size());
    // Three 80-high rows need 240 - 2 = 238, because the matrix starts above the top edge; no rows
    // gives 0 rather than -2.
    return QSize(0, std::max(0, rows * qRound(m_buttonsHeight) - kMatrixRaise));
}

void QMSideBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    resizeMatrix();
}

void QMSideBar::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), m_backgroundColor);
    // Centring the pen half its width inside the right edge keeps the stroke inside the widget:
    // width 100 and border 2 put the line at x 99, covering 98 to 100.
    const qreal x = width() - m_borderWidth / 2;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(15, 15, 15), m_borderWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Starting at half the border width keeps the round cap from sticking out above the top edge.
    painter.drawLine(QPointF(x, m_borderWidth / 2), QPointF(x, height()));
}
