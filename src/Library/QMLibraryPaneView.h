#pragma once

#include "Widgets/QMColorView.h"
#include "Library/GVGridViewItemLayout.h"

#include <QImage>
#include <QString>
#include <functional>

class GVGridView;
class GVGridViewDataSource;
class GVGridViewDelegate;
class GVGridViewItem;
class QLabel;
class QMMenuItem;
class QScrollArea;

/**
 * @brief Common frame of the six library views of the side bar: a dark pane
 * with its localised title along the top and the library's picture in the
 * middle while the pane has nothing to show.
 *
 * A library view derives from it, names its title key and picture, and adds
 * its own content; the title follows "NotificationLangrageChange". Made with
 * loadForNib like every view; the main window pins it to the side-bar content
 * view and only hides or shows it.
 */
class QMLibraryPaneView : public QMColorView
{
    Q_OBJECT
public:
    /** @brief Height of the title strip. */
    static constexpr int kTitleHeight = 40;

    explicit QMLibraryPaneView(QWidget *parent = nullptr);
    ~QMLibraryPaneView() override;

    /** @brief The key of the pane's title in the language tables. */
    virtual QString titleKey() const = 0;
    /** @brief The resource image drawn faintly in the middle of an empty pane. */
    virtual QString emptyImageName() const = 0;

    /** @brief The title as shown now. */
    QString titleText() const;
    /** @brief Re-reads the title in the current language. */
    void reloadTitle();

    /** @brief The pane's grid; null until installGridView() made it. */
    GVGridView *gridView() const { return m_gridView; }

    /**
     * @brief A menu row of the libraries' pop-up menus: @p title in @p titleColor
     * (@p hoverTitleColor under the pointer and pressed), the named icon with
     * its "Hover" variant, @p hoverBackground under the pointer, and @p action.
     */
    static QMMenuItem *createMenuItemWithTitle_titleColor_hoverTitleColor_image_hoverBackgroundColor_action(
        const QString &title, const QColor &titleColor, const QColor &hoverTitleColor, const QString &imageName,
        const QColor &hoverBackground, std::function<void(QMMenuItem *)> action);

protected:
    void buildInterface() override;
    void awakeFromNib() override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    /** @brief Whether the pane shows its empty-state picture; content views turn it off. */
    void setShowsEmptyPicture(bool shows);
    /** @brief Makes the grid in its scroll area, @p topMargin below the title strip. */
    GVGridView *installGridView(int topMargin = 0);

    /** @brief The looks of a pane's tiles: at rest, under the pointer, selected. */
    struct TileLooks
    {
        GVGridViewItemLayoutPtr normal;
        GVGridViewItemLayoutPtr hover;
        GVGridViewItemLayoutPtr selection;
    };
    /** @brief The libraries' looks: a yellow ring on hover and selection; @p tinted adds their grey and blue backgrounds. */
    static TileLooks libraryTileLooks(bool tinted);
    /**
     * @brief installGridView() fed by @p source and told by @p delegate (the pane itself): transparent, elastic,
     * tiles of @p itemSize in @p looks, which reusableTile() hands out.
     */
    GVGridView *installTileGrid(GVGridViewDataSource *source, GVGridViewDelegate *delegate, QSizeF itemSize,
                                TileLooks looks, int topMargin = 0);
    /** @brief A pooled tile of @p grid in the looks installTileGrid() was given. */
    GVGridViewItem *reusableTile(GVGridView *grid) const;
    /** @brief Top of the area under the title strip and the margin given to installGridView(). */
    int gridTop() const { return kTitleHeight + m_gridTopMargin; }

private:
    QLabel *m_titleLabel = nullptr;
    QScrollArea *m_scrollArea = nullptr;
    GVGridView *m_gridView = nullptr;
    int m_gridTopMargin = 0;
    TileLooks m_tileLooks;
    QImage m_emptyImage;
    bool m_showsEmptyPicture = true;
};
