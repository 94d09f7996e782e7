/*
 * Draws one tile of the library grid: its picture fitted above a title strip, a title wrapped to
 * at most kTitleLines lines, a corner badge, a centre button and an install progress view. Three
 * layout pointers (default, hover, selection) feed m_currentLayout, which is picked from the hover
 * and selection state and drives layoutParts and paintEvent. A rename runs in the line edit:
 * finishEditing hands the typed name to QMDatabaseUtil when a resource record is set. Tiles come
 * from reusableItem, which dequeues from the grid before making a new one, and prepareForReuse
 * clears what belonged to the last item shown.
 */
#include "Library/GVGridViewItem.h"

#include "Library/GVGridView.h"
#include "Library/QMInstallView.h"

#include "Widgets/QMHoverButton.h"
#include "Model/QMDatabaseUtil.h"
#include "Utils/ResourceFolder.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QToolTip>

#include <algorithm>
#include <optional>

namespace {
// Pixel sizes: the strip kept below the picture for the title, the title rect's height, the centre
// button's side and the badge's default side.
constexpr int kTitleStrip = 26;
constexpr int kTitleHeight = 20;
constexpr int kButtonSide = 20;
constexpr int kBadgeSide = 28;
} // namespace

// All three layouts start as the default one until initWithLayout_reuseIdentifier or the setters
// replace them; the field starts read-only and transparent to the mouse so clicks reach the tile.
GVGridViewItem::GVGridViewItem(QWidget *parent)
    : GVGridViewItemBase(parent)
    , m_defaultLayout(GVGridViewItemLayout::defaultLayout())
    , m_hoverLayout(GVGridViewItemLayout::defaultLayout())
    , m_selectionLayout(GVGridViewItemLayout::defaultLayout())
    , m_currentLayout(m_defaultLayout)
{
    m_textField = new QLineEdit(this);
    m_textField->setObjectName(QStringLiteral("itemTextField"));
    m_textField->setFrame(false);
    m_textField->setAlignment(Qt::AlignCenter);
    m_textField->setReadOnly(true);
    m_textField->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_textField->setFocusPolicy(Qt::NoFocus);
    QFont font = m_textField->font();
    font.setPixelSize(12);
    m_textField->setFont(font);
    m_textField->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: white; border: none; }"));
    // Keeps m_itemTitle in step with typing, so a showTitle during a rename finds the field
    // already equal to the title and leaves the typed text alone.
    connect(m_textField, &QLineEdit::textEdited, this, [this](const QString &text) { m_itemTitle = text; });
    connect(m_textField, &QLineEdit::editingFinished, this, [this] { finishEditing(); });

    m_smallImageView = new QLabel(this);
    m_smallImageView->setObjectName(QStringLiteral("smallImageView"));
    m_smallImageView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_smallImageView->setScaledContents(true);
    m_smallImageView->setPixmap(QPixmap::fromImage(ResourceFolder::imageNamed(QStringLiteral("fillterDownloading"))));
    m_smallImageView->resize(kBadgeSide, kBadgeSide);
    m_smallImageView->hide();

    m_centerButton = new QMHoverButton(this);
    m_centerButton->setObjectName(QStringLiteral("centerButton"));
    m_centerButton->setFocusPolicy(Qt::NoFocus);
    m_centerButton->resize(kButtonSide, kButtonSide);
    // The picture shown inside the centre button; a click on the button runs onClickItem and so
    // the click block.
    m_centerImageView = new QLabel;
    m_centerImageView->setScaledContents(true);
    m_centerImageView->resize(kButtonSide, kButtonSide);
    m_centerButton->setImageView(m_centerImageView);
    m_centerButton->setAction([this](QMHoverButton *) { onClickItem(); });
    m_centerButton->hide();
}

GVGridViewItem::~GVGridViewItem() = default;

// All four layout pointers get @p layout; reusableItem then sets the hover and selection layouts
// of its own.
GVGridViewItem *GVGridViewItem::initWithLayout_reuseIdentifier(const GVGridViewItemLayoutPtr &layout,
                                                               const QString &identifier)
{
    auto *item = loadForNib<GVGridViewItem>(nullptr);
    item->m_defaultLayout = layout;
    item->m_hoverLayout = layout;
    item->m_selectionLayout = layout;
    item->m_currentLayout = layout;
    item->setReuseIdentifier(identifier);
    return item;
}

void GVGridViewItem::awakeFromNib()
{
    GVGridViewItemBase::awakeFromNib();
    setMouseTracking(true);
}

// Image and title are cleared so a reused tile never shows the previous item's picture or name
// before the data source sets its own.
void GVGridViewItem::prepareForReuse()
{
    GVGridViewItemBase::prepareForReuse();
    setItemImage(QImage());
    setItemTitle(QString());
    // Progress belongs to the item shown: the next one sets its own.
    m_progress = 0;
    if (m_installView)
        m_installView->hide();
}

// Hover wins over selection: a tile both hovered and selected takes the hover layout.
void GVGridViewItem::refreshLayout()
{
    if (hovered())
        m_currentLayout = m_hoverLayout;
    else if (selected())
        m_currentLayout = m_selectionLayout;
    else
        m_currentLayout = m_defaultLayout;
    layoutParts();
    update();
}

void GVGridViewItem::setHovered(bool hovered)
{
    GVGridViewItemBase::setHovered(hovered);
    // While a download is needed the badge gives way to the centre button, which layoutParts shows
    // only on a hovered tile.
    if (m_needDownLoad)
        m_smallImageView->setVisible(!hovered);
    refreshLayout();
}

void GVGridViewItem::setSelected(bool selected)
{
    // Unlike refreshLayout this ignores hover, so a hovered tile that becomes selected shows the
    // selection layout.
    GVGridViewItemBase::setSelected(selected);
    // The selection look wins over the hover look until the pointer moves again.
    m_currentLayout = selected ? m_selectionLayout : m_defaultLayout;
    layoutParts();
    update();
}

// The current layout is replaced whatever the state; parts move to the new inset only at the next
// layoutParts (resize, hover, selection).
void GVGridViewItem::setDefaultLayout(const GVGridViewItemLayoutPtr &layout)
{
    m_defaultLayout = layout;
    m_currentLayout = layout;
    update();
}

void GVGridViewItem::setItemImage(const QImage &image)
{
    m_itemImage = image;
    update();
}

void GVGridViewItem::setItemTitle(const QString &title)
{
    m_itemTitle = title;
    showTitle();
    update();
}

namespace {

// The title's words in at most maxLines lines no wider than width; none when a word or the lines do not fit.
std::optional<QStringList> wrapWords(const QStringList &words, const QFontMetricsF &metrics, double width, int maxLines)
{
    QStringList lines;
    QString line;
    for (const QString &word : words) {
        const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (metrics.horizontalAdvance(longer) <= width) {
            line = longer;
            continue;
        }
        if (line.isEmpty() || metrics.horizontalAdvance(word) > width)
            return std::nullopt;
        lines << line;
        line = word;
    }
    if (!line.isEmpty())
        lines << line;
    if (lines.size() > maxLines)
        return std::nullopt;
    return lines;
}

} // namespace

// Tries pixel sizes from the font's own (12 when the font has no pixel size) down to
// kSmallestTitlePixels; the first size at which wrapWords fits gives the lines. If the font is
// already below kSmallestTitlePixels, only its size is tried.
GVGridViewItem::TitleLayout GVGridViewItem::titleLayout(const QString &title, const QFont &font, double width)
{
    TitleLayout layout;
    const QStringList words = title.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const int largest = font.pixelSize() > 0 ? font.pixelSize() : 12;
    layout.pixelSize = largest;
    // An empty title or a zero width gives no lines, and paintEvent then draws no title.
    if (words.isEmpty() || !(width > 0))
        return layout;
    QFont sized = font;
    for (int pixels = largest; pixels >= std::min(largest, kSmallestTitlePixels); --pixels) {
        sized.setPixelSize(pixels);
        if (const auto lines = wrapWords(words, QFontMetricsF(sized), width, kTitleLines)) {
            layout.pixelSize = pixels;
            layout.lines = *lines;
            return layout;
        }
    }
    // Too long at every size: the font's size, whole words while they fit, the rest cut.
    sized.setPixelSize(largest);
    const QFontMetricsF metrics(sized);
    QString rest = words.join(QLatin1Char(' '));
    // Fills every line but the last with whole words, then elides the rest on the last line.
    // Example: rest "ab cd ef" where "ab cd" fits: used is 3 + 3 = 6 and rest becomes "ef".
    for (int line = 1; line < kTitleLines; ++line) {
        QString fitting;
        qsizetype used = 0;
        for (const QString &word : rest.split(QLatin1Char(' '))) {
            const QString longer = fitting.isEmpty() ? word : fitting + QLatin1Char(' ') + word;
            if (metrics.horizontalAdvance(longer) > width)
                break;
            fitting = longer;
            used += word.size() + 1;
        }
        // The next word alone is too wide: everything left goes to the elided last line.
        if (fitting.isEmpty())
            break;
        layout.lines << fitting;
        // used counts a space after the last word too; the min keeps mid inside the string when
        // all of rest fitted.
        rest = rest.mid(std::min(used, rest.size()));
    }
    layout.lines << metrics.elidedText(rest, Qt::ElideRight, width);
    layout.elided = true;
    return layout;
}

// The title strip at the tile's bottom, inset c (12 without a layout). Example: a 120×140 tile
// with c = 12 gives (12, 108, 96, 20).
QRectF GVGridViewItem::titleRect() const
{
    const int c = m_currentLayout ? m_currentLayout->contentInset : 12;
    return QRectF(c, height() - c - kTitleHeight, std::max(0, width() - 2 * c), kTitleHeight);
}

void GVGridViewItem::showTitle()
{
    // While a rename runs the field holds the whole name; otherwise the tile
    // draws the title, on two lines or smaller when it must (the tile's tool
    // tip holds it whole when even that does not fit).
    const bool renaming = !m_textField->isReadOnly();
    if (renaming) {
        if (m_textField->text() != m_itemTitle)
            m_textField->setText(m_itemTitle);
        m_textField->setCursorPosition(0);
        // The field shows the name during a rename, so no drawn title may show under it.
        m_titleLayout = TitleLayout();
    } else {
        m_textField->setText(m_itemTitle);
        m_titleLayout = titleLayout(m_itemTitle, m_textField->font(), titleRect().width());
    }
    m_textField->setVisible(renaming);
    update();
}

// A tile holds either a resource or a material, never both: each overload clears the other.
void GVGridViewItem::setModel(const QMResourceEntityPtr &record)
{
    m_resource = record;
    m_material.reset();
}

void GVGridViewItem::setModel(const QMMaterialEntityPtr &entity)
{
    m_material = entity;
    m_resource.reset();
}

void GVGridViewItem::setNeedDownLoad(bool need)
{
    m_needDownLoad = need;
    // The badge shows only for an item that needs downloading and only while the tile is not
    // hovered.
    m_smallImageView->setVisible(need && !hovered());
    if (need && m_installView)
        m_installView->hide(); // badge and button are back: no download runs
    layoutParts();
    update();
}

void GVGridViewItem::setHoverImageName(const QString &name)
{
    m_hoverImageName = name;
    const QImage image = ResourceFolder::imageNamed(name);
    m_centerImageView->setPixmap(QPixmap::fromImage(image));
    layoutParts();
}

void GVGridViewItem::setRightCornerImageName(const QString &name)
{
    m_rightCornerImageName = name;
    if (name.isEmpty()) {
        m_smallImageView->setPixmap(QPixmap());
        return;
    }
    const QImage image = ResourceFolder::imageNamed(name);
    m_smallImageView->setPixmap(QPixmap::fromImage(image));
    // The badge is square, as wide as the image in device-independent pixels; a null image keeps
    // kBadgeSide and qMax stops a zero size.
    const int side = image.isNull() ? kBadgeSide : qMax(1, qRound(image.deviceIndependentSize().width()));
    m_smallImageView->resize(side, side);
    layoutParts();
}

void GVGridViewItem::onClickItem()
{
    if (m_clickBlock)
        m_clickBlock();
}

// Progress replaces the download state: badge and button go, and the install view is made once and
// kept over the other parts.
void GVGridViewItem::setProgress(float progress)
{
    m_progress = std::clamp(progress, 0.0f, 1.0f);
    setNeedDownLoad(false);
    if (!m_installView) {
        m_installView = new QMInstallView(this);
        m_installView->setObjectName(QStringLiteral("installView"));
        // setNeedDownLoad already ran layoutParts before the view existed, so this gives the new
        // view its geometry.
        layoutParts();
    }
    m_installView->setProgress(m_progress);
    m_installView->show();
    m_installView->raise();
}

// Editable means the field is shown, white, focused and takes the mouse with all text selected;
// read-only returns it to the transparent look so the drawn title shows again.
void GVGridViewItem::setEditable(bool editable)
{
    m_editable = editable;
    m_textField->setReadOnly(!editable);
    m_textField->setAttribute(Qt::WA_TransparentForMouseEvents, !editable);
    m_textField->setFocusPolicy(editable ? Qt::StrongFocus : Qt::NoFocus);
    m_textField->setStyleSheet(editable
        ? QStringLiteral("QLineEdit { background: white; color: black; border: none; }")
        : QStringLiteral("QLineEdit { background: transparent; color: white; border: none; }"));
    showTitle();
    if (editable) {
        m_textField->setFocus(Qt::OtherFocusReason);
        m_textField->selectAll();
    }
}

void GVGridViewItem::controlTextEndEditing()
{
    finishEditing();
}

void GVGridViewItem::finishEditing()
{
    // Only the tile whose title is being edited ends an edit; every other tile
    // hears the end of editing too and must leave its record alone.
    if (m_textField->isReadOnly())
        return;
    const QString typed = m_textField->text();
    m_itemTitle = typed;
    setEditable(false);
    m_editable = true; // the flag keeps the value last given to setEditable(true)
    m_textField->clearFocus();
    // Without a resource record the typed title is only shown; nothing is renamed.
    if (!m_resource) {
        setItemTitle(m_itemTitle);
        return;
    }
    // The name as typed, spaces and all.
    const QString &name = typed;
    if (name.isEmpty() || name == m_resource->fileName()) {
        // An empty name is refused: the tile shows the record's name again.
        setItemTitle(m_resource->fileName());
        return;
    }
    // The record takes the name only when the database rename succeeds; on failure the tile shows
    // the record's old name again.
    if (QMDatabaseUtil::instance().renameResource_newName(m_resource, name)) {
        m_resource->setFileName(name);
        setItemTitle(name);
    } else {
        setItemTitle(m_resource->fileName());
    }
}

// Fits the image, keeping its aspect, into the area above the title strip and centres it. Example:
// tile 120×140, inset 12, image 200×100: area 96×90, s = min(0.48, 0.9) = 0.48, picture 96×48 at
// (12, 33).
QRectF GVGridViewItem::pictureRect(const QSizeF &tile, int inset, const QSizeF &image)
{
    const double areaW = tile.width() - 2.0 * inset;
    const double areaH = tile.height() - 2.0 * inset - kTitleStrip;
    if (image.width() <= 0 || image.height() <= 0 || areaW <= 0 || areaH <= 0)
        return QRectF();
    const double s = std::min(areaW / image.width(), areaH / image.height());
    const double w = s * image.width();
    const double h = s * image.height();
    return QRectF(inset + (areaW - w) / 2.0, inset + (areaH - h) / 2.0, w, h);
}

// The "addIcons" button sits off centre; any other sits 13 px above the centre. Example: tile
// 120×140, inset 12: "addIcons" gives (60 + 39, 70 + 22) = (99, 92), others (60, 57).
QPointF GVGridViewItem::centerButtonCentre(const QSizeF &tile, int inset, const QString &hoverImageName)
{
    const QPointF centre(tile.width() / 2.0, tile.height() / 2.0);
    if (hoverImageName == QLatin1String("addIcons"))
        return centre + QPointF((tile.width() - 2.0 * inset) / 2.0 - 9, (tile.height() - 2.0 * inset) / 2.0 - 36);
    return centre - QPointF(0, 13);
}

// Leaves a tip alone unless it touches the button plus kTipClearance; otherwise moves it below the
// tile, then above it if below runs off the screen, then beside the button. With no screen rect,
// below is taken.
QRect GVGridViewItem::tipPlace(const QRect &tip, const QRect &tile, const QRect &button, const QRect &screen)
{
    // A little room around the button: the pointer on its edge is on it.
    const QRect kept = button.adjusted(-kTipClearance, -kTipClearance, kTipClearance, kTipClearance);
    if (button.isEmpty() || !tip.intersects(kept))
        return tip;
    QRect below = tip;
    below.moveTop(tile.bottom() + 1 + kTipClearance);
    if (screen.isEmpty() || below.bottom() <= screen.bottom())
        return below;
    QRect above = tip;
    above.moveBottom(tile.top() - 1 - kTipClearance);
    if (above.top() >= screen.top())
        return above;
    // No room above or below the tile: beside the button, on the side with room.
    QRect beside = tip;
    beside.moveLeft(kept.right() + 1);
    if (beside.right() > screen.right())
        beside.moveRight(kept.left() - 1);
    return beside;
}

// The button's geometry even while hidden, but only for tiles needing a download; empty otherwise.
QRect GVGridViewItem::addButtonRect() const
{
    return m_needDownLoad && m_centerButton ? m_centerButton->geometry() : QRect();
}

bool GVGridViewItem::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return GVGridViewItemBase::event(event);
    const auto *help = static_cast<QHelpEvent *>(event);
    const QRect button = addButtonRect();
    // No tip over the "+" (its own tip is none), and none that a click on it would land on.
    if (toolTip().isEmpty() || button.contains(help->pos())) {
        QToolTip::hideText();
        return true;
    }
    QToolTip::showText(help->globalPos(), toolTip(), this, rect());
    if (button.isEmpty())
        return true;
    // Finds Qt's tool tip window by its object name and moves it with tipPlace, all in global
    // coordinates, so it never covers the button.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->objectName() != QLatin1String("qtooltip_label") || !top->isVisible())
            continue;
        const QScreen *screen = top->screen();
        const QRect placed = tipPlace(top->frameGeometry(), QRect(mapToGlobal(QPoint(0, 0)), size()),
                                      QRect(mapToGlobal(button.topLeft()), button.size()),
                                      screen ? screen->availableGeometry() : QRect());
        if (placed != top->frameGeometry())
            top->move(placed.topLeft());
    }
    return true;
}

void GVGridViewItem::resizeEvent(QResizeEvent *event)
{
    GVGridViewItemBase::resizeEvent(event);
    layoutParts();
}

// Places every part for the current size and layout; showTitle rewraps the title to the new strip
// width. The badge sits 12 px from the top right corner.
void GVGridViewItem::layoutParts()
{
    const int c = m_currentLayout ? m_currentLayout->contentInset : 12;
    m_textField->setGeometry(c, height() - c - kTitleHeight, qMax(0, width() - 2 * c), kTitleHeight);
    showTitle();
    m_smallImageView->move(width() - 12 - m_smallImageView->width(), 12);
    const QPointF centre = centerButtonCentre(size(), c, m_hoverImageName);
    m_centerButton->move(qRound(centre.x() - kButtonSide / 2.0), qRound(centre.y() - kButtonSide / 2.0));
    // The button shows only when a download is needed, the tile is hovered and the layout's mask
    // has both bits 0 and 1 set.
    m_centerButton->setVisible(m_needDownLoad && hovered() && m_currentLayout
                               && (m_currentLayout->visibleContentMask & 3) == 3);
    // Over the picture, leaving the title visible.
    if (m_installView)
        m_installView->setGeometry(2, 2, qMax(0, width() - 4), qMax(0, height() - 22));
}

// Nothing is drawn unless the layout's mask has both bits 0 and 1 set; the ring is then drawn for
// every state in the layout's own colour.
void GVGridViewItem::paintEvent(QPaintEvent *)
{
    const GVGridViewItemLayoutPtr layout = m_currentLayout ? m_currentLayout : m_defaultLayout;
    if (!layout || (layout->visibleContentMask & 3) != 3)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const int c = layout->contentInset;
    const QRectF content(c, c, width() - 2 * c, height() - 2 * c - kTitleStrip);
    if (!m_itemImage.isNull()) {
        const QRectF target = pictureRect(size(), c, m_itemImage.deviceIndependentSize());
        painter.drawImage(target, m_itemImage);
    }
    if (!m_titleLayout.lines.isEmpty()) {
        QFont font = m_textField->font();
        font.setPixelSize(m_titleLayout.pixelSize);
        painter.setFont(font);
        painter.setPen(Qt::white);
        const QRectF strip = titleRect();
        const double lineHeight = QFontMetricsF(font).height();
        // The first line where a single line stands, centred in the strip; a second one below it.
        double y = strip.top() + (strip.height() - lineHeight) / 2.0;
        for (const QString &line : m_titleLayout.lines) {
            painter.drawText(QRectF(strip.left(), y, strip.width(), lineHeight), Qt::AlignHCenter | Qt::AlignVCenter, line);
            y += lineHeight;
        }
    }
    QPen pen(layout->selectionRingColor, layout->selectionRingLineWidth);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Inset by half the pen width so the whole stroke stays inside the content rect.
    const double half = layout->selectionRingLineWidth / 2.0;
    painter.drawRoundedRect(content.adjusted(half, half, -half, -half), layout->itemBorderRadius,
                            layout->itemBorderRadius);
}

// Only a new tile takes @p defaultLayout; a dequeued one keeps its own, while hover and selection
// layouts are set on every tile handed out.
GVGridViewItem *GVGridViewItem::reusableItem(GVGridView *grid, const GVGridViewItemLayoutPtr &defaultLayout,
                                             const GVGridViewItemLayoutPtr &hoverLayout,
                                             const GVGridViewItemLayoutPtr &selectionLayout)
{
    GVGridViewItem *item = grid->dequeueReusableItemWithIdentifier(kDefaultReuseIdentifier);
    if (!item)
        item = initWithLayout_reuseIdentifier(defaultLayout, kDefaultReuseIdentifier);
    item->setHoverLayout(hoverLayout);
    item->setSelectionLayout(selectionLayout);
    return item;
}
