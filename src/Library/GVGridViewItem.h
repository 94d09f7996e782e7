#pragma once

#include "Library/GVGridViewItemBase.h"
#include "Library/GVGridViewItemLayout.h"
#include "Model/QMMaterialEntity.h"
#include "Model/QMResourceEntity.h"

#include <QImage>
#include <QRect>
#include <QStringList>
#include <functional>

class GVGridView;
class QLabel;
class QLineEdit;
class QMHoverButton;
class QMInstallView;

/**
 * @brief A tile of a library grid: the picture fitted whole above a one-line
 * title, the selection ring, a corner badge, a centre button under the
 * pointer, an in-place title editor that renames a media record, and the
 * progress of a clip download.
 *
 * The look follows the state: the hover layout under the pointer, else the
 * selection layout when selected, else the default layout. With
 * `needDownLoad` the badge shows at rest and gives way to the centre button
 * under the pointer. Presses outside the centre button and the title editor
 * go on to the grid. The tile's tool tip never covers its centre button: it
 * shows nowhere while the pointer is on the button, and elsewhere it moves
 * off the button (tipPlace), so the first click on the button reaches it.
 * Main thread only.
 */
class GVGridViewItem : public GVGridViewItemBase
{
    Q_OBJECT
public:
    using ClickBlock = std::function<void()>;

    explicit GVGridViewItem(QWidget *parent = nullptr);
    ~GVGridViewItem() override;

    /** @brief A tile whose three looks start as @p layout, pooled under @p identifier. */
    static GVGridViewItem *initWithLayout_reuseIdentifier(const GVGridViewItemLayoutPtr &layout,
                                                          const QString &identifier);

    /**
     * @brief A pooled tile of @p grid's default pool, or a new one in @p defaultLayout, given the
     * hover and selection looks: what each library's data source hands the grid.
     */
    static GVGridViewItem *reusableItem(GVGridView *grid, const GVGridViewItemLayoutPtr &defaultLayout,
                                        const GVGridViewItemLayoutPtr &hoverLayout,
                                        const GVGridViewItemLayoutPtr &selectionLayout);

    void prepareForReuse() override;
    void setHovered(bool hovered) override;
    void setSelected(bool selected) override;

    GVGridViewItemLayoutPtr defaultLayout() const { return m_defaultLayout; }
    void setDefaultLayout(const GVGridViewItemLayoutPtr &layout);
    GVGridViewItemLayoutPtr hoverLayout() const { return m_hoverLayout; }
    void setHoverLayout(const GVGridViewItemLayoutPtr &layout) { m_hoverLayout = layout; refreshLayout(); }
    GVGridViewItemLayoutPtr selectionLayout() const { return m_selectionLayout; }
    void setSelectionLayout(const GVGridViewItemLayoutPtr &layout) { m_selectionLayout = layout; refreshLayout(); }
    GVGridViewItemLayoutPtr currentLayout() const { return m_currentLayout; }

    QImage itemImage() const { return m_itemImage; }
    void setItemImage(const QImage &image);
    QString itemTitle() const { return m_itemTitle; }
    void setItemTitle(const QString &title);

    /** @brief The library item shown: a media record or a template. */
    QMResourceEntityPtr resourceModel() const { return m_resource; }
    QMMaterialEntityPtr materialModel() const { return m_material; }
    void setModel(const QMResourceEntityPtr &record);
    void setModel(const QMMaterialEntityPtr &entity);

    bool needDownLoad() const { return m_needDownLoad; }
    void setNeedDownLoad(bool need);
    QString hoverImageName() const { return m_hoverImageName; }
    void setHoverImageName(const QString &name);
    QString rightCornerImageName() const { return m_rightCornerImageName; }
    void setRightCornerImageName(const QString &name);
    void setClickBlock(ClickBlock block) { m_clickBlock = std::move(block); }
    /** @brief Runs the click block (the centre button's action). */
    void onClickItem();

    float progress() const { return m_progress; }
    /** @brief Shows the download progress (0 to 1) as a pie over the picture; hides the badge and the button. */
    void setProgress(float progress);
    /** @brief The download pie; null until setProgress() made it. Hidden again when the tile is reused. */
    QMInstallView *installView() const { return m_installView; }

    bool editable() const { return m_editable; }
    /** @brief True starts an in-place edit of the title; its end renames the record. */
    void setEditable(bool editable);
    /** @brief The title field (the in-place editor). */
    QLineEdit *itemTextField() const { return m_textField; }

    QMHoverButton *centerButton() const { return m_centerButton; }
    QLabel *smallImageView() const { return m_smallImageView; }

    /** @brief How a title is drawn below the picture: its font size and lines. */
    struct TitleLayout
    {
        int pixelSize = 0;
        QStringList lines;
        bool elided = false; ///< the last line ends in an ellipsis: the title did not fit
        bool operator==(const TitleLayout &other) const = default;
    };
    /** @brief The title drawn at most on this many lines. */
    static constexpr int kTitleLines = 2;
    /** @brief A title too wide at the field's size is drawn down to this size before it is cut. */
    static constexpr int kSmallestTitlePixels = 9;
    /**
     * @brief The title @p title laid out in @p width at @p font's pixel size or
     * smaller: broken between words into at most kTitleLines lines at the
     * largest size from the font's down to kSmallestTitlePixels at which every
     * line fits; when none does, at the font's size with its last line ending
     * in an ellipsis.
     */
    static TitleLayout titleLayout(const QString &title, const QFont &font, double width);
    /** @brief The title as drawn now (empty while it is renamed in the field). */
    TitleLayout shownTitleLayout() const { return m_titleLayout; }
    /** @brief The strip the title is drawn in; a second line reaches below it, into the inset. */
    QRectF titleRect() const;

    /** @brief Where the picture is drawn for a picture of @p imageSize in a tile of @p tileSize with @p inset. */
    static QRectF pictureRect(const QSizeF &tileSize, int inset, const QSizeF &imageSize);
    /** @brief The centre of the centre button for @p hoverImageName in a tile of @p tileSize with @p inset. */
    static QPointF centerButtonCentre(const QSizeF &tileSize, int inset, const QString &hoverImageName);

    /** @brief Room kept between a tile's tool tip and its centre button, in points. */
    static constexpr int kTipClearance = 4;
    /**
     * @brief Where the tool tip @p tip (global, as the platform placed it under
     * the pointer) of a tile at @p tile shows so that it never covers the
     * tile's centre button @p button (a click there would land on the tip):
     * where it is when it does not; else below the tile, or above it when the
     * screen @p screen has no room below, or beside the button.
     */
    static QRect tipPlace(const QRect &tip, const QRect &tile, const QRect &button, const QRect &screen);
    /** @brief The centre button's place in the tile when the tile has one ("+", download), else empty. */
    QRect addButtonRect() const;

protected:
    bool event(QEvent *event) override;
    void awakeFromNib() override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void controlTextEndEditing() override;

private:
    void refreshLayout();
    void layoutParts();
    void finishEditing();
    /** @brief Shows the title: whole in the field while renamed, else drawn by the tile (titleLayout). */
    void showTitle();

    GVGridViewItemLayoutPtr m_defaultLayout;
    GVGridViewItemLayoutPtr m_hoverLayout;
    GVGridViewItemLayoutPtr m_selectionLayout;
    GVGridViewItemLayoutPtr m_currentLayout;
    QImage m_itemImage;

    QString m_itemTitle;
    TitleLayout m_titleLayout;
    QMResourceEntityPtr m_resource;
    QMMaterialEntityPtr m_material;
    bool m_needDownLoad = false;
    bool m_editable = false;
    float m_progress = 0;
    QString m_hoverImageName;
    QString m_rightCornerImageName;
    ClickBlock m_clickBlock;
    QLineEdit *m_textField = nullptr;
    QLabel *m_smallImageView = nullptr;
    QMHoverButton *m_centerButton = nullptr;
    QLabel *m_centerImageView = nullptr;
    QMInstallView *m_installView = nullptr;
};
