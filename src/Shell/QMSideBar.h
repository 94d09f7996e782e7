#pragma once

#include "Widgets/QMNibView.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class QButtonGroup;
class QMSideBarButtonCell;
class QMSideBarDelegate;

/**
 * @brief The column of library tabs at the left of the main window: one tab
 * row per library, one selected at a time, the chosen index reported to the
 * delegate.
 *
 * The tabs hang from the bar's top edge in a column (the matrix) two pixels
 * taller than its rows, starting two pixels above the bar, so the first
 * tab's top outline is hidden. A tab with a target and action of its own
 * (setTarget_withSelector_atIndex) runs that instead of telling the
 * delegate. Set up when constructed, however it is made. Main thread only.
 */
class QMSideBar : public QWidget, public QMNibView
{
    Q_OBJECT
public:
    using CellFactory = std::function<QMSideBarButtonCell *(QWidget *matrix)>;

    explicit QMSideBar(QWidget *parent = nullptr);
    ~QMSideBar() override;

    QMSideBarButtonCell *addButtonWithTitle(const QString &title);
    QMSideBarButtonCell *addButtonWithTitle_image(const QString &title, const QImage &image);
    QMSideBarButtonCell *addButtonWithTitle_image_alternateImage(const QString &title, const QImage &image,
                                                                 const QImage &alternateImage);

    /** @brief Turns the tab at @p index on and the others off; an index outside the tabs selects tab 0. */
    void selectButtonAtRow(int index);
    /** @brief The selected tab; -1 before any was selected. */
    int selectedIndex() const;
    /** @brief The tab at @p index; null outside 0 … rows − 1. */
    QMSideBarButtonCell *cellForItem(int index) const;
    int numberOfRows() const { return int(m_cells.size()); }

    /** @brief Gives the tab at @p index its own action, run (while @p target lives) instead of the delegate. */
    void setTarget_withSelector_atIndex(QObject *target, std::function<void(QMSideBar *)> action, int index);
    /** @brief Retitles row i with titles[i] for every row that has an entry. */
    void updateUIWithTitleArray(const QStringList &titles);

    void setButtonsHeight(double height);
    double buttonsHeight() const { return m_buttonsHeight; }
    /** @brief How new tabs are made; the default makes a QMSideBarButtonCell. */
    void setCellClass(CellFactory factory);
    void setSidebarDelegate(QMSideBarDelegate *delegate) { m_sidebarDelegate = delegate; }
    QMSideBarDelegate *sidebarDelegate() const { return m_sidebarDelegate; }
    void setBackgroundColor(const QColor &color);
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBorderWidth(double width);
    double borderWidth() const { return m_borderWidth; }

    /** @brief The column holding the tabs. */
    QWidget *matrix() const { return m_matrix; }

    /** @brief What a click on a tab does: the tab's own action, else the delegate. */
    void buttonClicked(QWidget *matrix);
    void resizeMatrix();

    /** @brief At least as high as every tab needs, so that no tab is ever cut off. */
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_matrix;
    QButtonGroup *m_group;
    QList<QMSideBarButtonCell *> m_cells;
    CellFactory m_cellFactory;
    QMSideBarDelegate *m_sidebarDelegate = nullptr;
    QColor m_backgroundColor = QColor(15, 15, 15);
    double m_buttonsHeight = 80;
    double m_borderWidth = 2.0;
};
