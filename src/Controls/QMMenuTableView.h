#pragma once

#include "Controls/QMBaseWindow.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <functional>

class QMMenuTableCellView;
class QScrollArea;
class QVBoxLayout;

/**
 * @brief The drop-down list of a combo box (and of the text panel's colour
 * button): a borderless panel of 30-pixel rows, one per text or, in colour
 * mode, one colour swatch per colour.
 *
 * A click on a row reports it through selectedBlock (text and icon name; no
 * text in colour mode), then in colour mode through selectedColorBlock, and
 * closes the list. While the list is open, a mouse press anywhere outside it
 * closes it and goes on to where it was aimed. The list is in colour mode
 * while its colour list is not empty. Made with loadForNib(); main thread only.
 */
class QMMenuTableView : public QMBaseWindow
{
    Q_OBJECT
public:
    using SelectedBlock = std::function<void(const QString &text, const QString &imageName)>;
    using SelectedColorBlock = std::function<void(const QColor &color)>;

    static constexpr int kRowHeight = 30;
    /** @brief Height of the list for @p entries rows: 30 per row plus 10, at most 300. */
    static int heightForEntryCount(int entries);

    explicit QMMenuTableView(QWidget *parent = nullptr);
    ~QMMenuTableView() override;

    /** @brief The scrolling column of rows. */
    QScrollArea *tableView() const { return m_tableView; }

    void setTextList(const QStringList &textList);
    QStringList textList() const { return m_textList; }
    void setColorList(const QList<QColor> &colorList);
    QList<QColor> colorList() const { return m_colorList; }
    /** @brief Icon names parallel to the texts; an empty list means no icons. */
    void setImageList(const QStringList &imageList);
    QStringList imageList() const { return m_imageList; }
    bool isColorMode() const { return !m_colorList.isEmpty(); }

    void setSelectedBlock(SelectedBlock block) { m_selectedBlock = std::move(block); }
    void setSelectedColorBlock(SelectedColorBlock block) { m_selectedColorBlock = std::move(block); }

    int numberOfRowsInTableView() const;
    static double tableView_heightOfRow(int row);
    /** @brief The row's cell, filled for the current lists; null for a row outside the list. */
    QMMenuTableCellView *tableView_viewForTableColumn_row(int row);
    /** @brief Selects @p row as a click would; -1 clears the selection. */
    void selectRow(int row);
    int selectedRow() const { return m_selectedRow; }
    /** @brief Reports the selected row and closes the list; nothing happens without a selection. */
    void tableViewSelectionDidChange();

protected:
    void buildInterface() override;
    void awakeFromNib() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void reloadData();
    void layoutTable();

    QScrollArea *m_tableView = nullptr;
    QWidget *m_rowsView = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
    QList<QPointer<QMMenuTableCellView>> m_cells;
    QStringList m_textList;
    QList<QColor> m_colorList;
    QStringList m_imageList;
    SelectedBlock m_selectedBlock;
    SelectedColorBlock m_selectedColorBlock;
    int m_selectedRow = -1;
};
