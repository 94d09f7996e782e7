/*
 * Base for the side-bar library panes. It is a dark colour view with a localized bold title strip,
 * a rule under it, an optional faded empty picture, and at most one tile grid in a scroll area
 * below. A subclass's awakeFromNib calls installTileGrid with its tile looks, and its data source
 * then gets tiles in those looks from reusableTile. The title comes from titleKey and reloads on
 * every language change; the empty image comes from emptyImageName, read once at wake.
 */
#include "Library/QMLibraryPaneView.h"

#include "Widgets/QMMenuItem.h"
#include "Library/GVGridView.h"
#include "Library/GVGridViewItem.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "Utils/AppSettings.h"
#include "Utils/ResourceFolder.h"

#include <QLabel>
#include <QPainter>
#include <QScrollArea>

namespace {
const QColor kPaneColor(24, 24, 25);
const QColor kTitleColor(205, 205, 208);
const QColor kRuleColor(15, 15, 15);
} // namespace

QMLibraryPaneView::QMLibraryPaneView(QWidget *parent)
    : QMColorView(parent)
{
}

QMLibraryPaneView::~QMLibraryPaneView() = default;

void QMLibraryPaneView::buildInterface()
{
    QMColorView::buildInterface();
    // The label lets mouse events through to the pane.
    m_titleLabel = new QLabel(this);
    m_titleLabel->setObjectName(QStringLiteral("libraryTitle"));
    m_titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(14);
    font.setBold(true);
    m_titleLabel->setFont(font);
    QPalette palette = m_titleLabel->palette();
    palette.setColor(QPalette::WindowText, kTitleColor);
    m_titleLabel->setPalette(palette);
}

void QMLibraryPaneView::awakeFromNib()
{
    QMColorView::awakeFromNib();
    setColor(kPaneColor);
    // This is called at wake, not in the constructor, so the subclass's emptyImageName override is
    // the one used.
    m_emptyImage = ResourceFolder::imageNamed(emptyImageName());
    reloadTitle();
    NotificationCenter::defaultCenter().addObserver(this, NotificationNames::NotificationLangrageChange,
                                                    [this](const Notification &) { reloadTitle(); });
}

QString QMLibraryPaneView::titleText() const
{
    // Empty until buildInterface has made the label.
    return m_titleLabel ? m_titleLabel->text() : QString();
}

void QMLibraryPaneView::reloadTitle()
{
    // Does nothing before buildInterface, so an early language change is harmless.
    if (m_titleLabel)
        m_titleLabel->setText(AppSettings::GetAppLang(titleKey()));
}

void QMLibraryPaneView::setShowsEmptyPicture(bool shows)
{
    // An unchanged flag skips the repaint.
    if (m_showsEmptyPicture == shows)
        return;
    m_showsEmptyPicture = shows;
    update();
}

void QMLibraryPaneView::resizeEvent(QResizeEvent *event)
{
    QMColorView::resizeEvent(event);
    if (m_titleLabel)
        m_titleLabel->setGeometry(16, 0, qMax(0, width() - 32), kTitleHeight);
    if (m_scrollArea)
        m_scrollArea->setGeometry(0, gridTop(), width(), qMax(0, height() - gridTop()));
}

GVGridView *QMLibraryPaneView::installGridView(int topMargin)
{
    // A second call returns the existing grid and ignores the new topMargin.
    if (m_gridView)
        return m_gridView;
    m_gridTopMargin = topMargin;
    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setObjectName(QStringLiteral("libraryGridScrollView"));
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->viewport()->setAutoFillBackground(false);
    m_scrollArea->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    // The grid is made with no parent and then handed to the scroll area.
    m_gridView = loadForNib<GVGridView>(nullptr);
    m_gridView->setObjectName(QStringLiteral("libraryGrid"));
    m_gridView->setScrollArea(m_scrollArea);
    // The geometry is set here because the pane may already have had its last resize.
    m_scrollArea->setGeometry(0, gridTop(), width(), qMax(0, height() - gridTop()));
    m_scrollArea->show();
    // Installing a grid hides the empty picture, so a subclass that wants it must set it
    // afterwards.
    setShowsEmptyPicture(false);
    return m_gridView;
}

QMLibraryPaneView::TileLooks QMLibraryPaneView::libraryTileLooks(bool tinted)
{
    // Three separate objects, so changing one state's look leaves the others alone.
    TileLooks looks{GVGridViewItemLayout::defaultLayout(), GVGridViewItemLayout::defaultLayout(),
                    GVGridViewItemLayout::defaultLayout()};
    // The ring is invisible at rest and yellow under the pointer or when selected.
    looks.normal->selectionRingColor = Qt::transparent;
    looks.hover->selectionRingColor = Qt::yellow;
    looks.selection->selectionRingColor = Qt::yellow;
    if (tinted) {
        looks.hover->backgroundColor = QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.42f);
        looks.selection->backgroundColor = QColor::fromRgbF(0.542f, 0.699f, 0.807f, 0.42f);
    }
    return looks;
}

GVGridView *QMLibraryPaneView::installTileGrid(GVGridViewDataSource *source, GVGridViewDelegate *delegate,
                                               QSizeF itemSize, TileLooks looks, int topMargin)
{
    // The looks are stored before the grid exists, so reusableTile has them on the grid's first
    // request.
    m_tileLooks = std::move(looks);
    GVGridView *grid = installGridView(topMargin);
    grid->setDataSource(source);
    grid->setDelegate(delegate);
    grid->setBackgroundColor(Qt::transparent);
    grid->setItemSize(itemSize);
    grid->setScrollElasticity(true);
    return grid;
}

GVGridViewItem *QMLibraryPaneView::reusableTile(GVGridView *grid) const
{
    return GVGridViewItem::reusableItem(grid, m_tileLooks.normal, m_tileLooks.hover, m_tileLooks.selection);
}

QMMenuItem *QMLibraryPaneView::createMenuItemWithTitle_titleColor_hoverTitleColor_image_hoverBackgroundColor_action(
    const QString &title, const QColor &titleColor, const QColor &hoverTitleColor, const QString &imageName,
    const QColor &hoverBackground, std::function<void(QMMenuItem *)> action)
{
    QMMenuItem *item = QMMenuItem::NewMenuItem(title);
    // Without an image name the item has no icon. With one, the hover icon is the same name plus
    // "Hover".
    if (!imageName.isEmpty()) {
        item->setIconImage(QPixmap::fromImage(ResourceFolder::imageNamed(imageName)));
        item->setIconHoverImage(QPixmap::fromImage(ResourceFolder::imageNamed(imageName + QStringLiteral("Hover"))));
    }
    item->setHoverBackgroundColor(hoverBackground);
    item->setTitleColor(titleColor);
    item->setTitleHoverColor(hoverTitleColor);
    // A pressed title shows in the hover colour.
    item->setTitleDownColor(hoverTitleColor);
    item->setAction(std::move(action));
    return item;
}

void QMLibraryPaneView::paintEvent(QPaintEvent *event)
{
    QMColorView::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The rule sits on the title strip's last pixel row.
    painter.fillRect(QRect(0, kTitleHeight - 1, width(), 1), kRuleColor);
    if (!m_showsEmptyPicture || m_emptyImage.isNull())
        return;
    const QRect body(0, kTitleHeight, width(), height() - kTitleHeight);
    // The side is a third of the body's shorter side, capped at 72. For example, 300 × 200 gives
    // 66, 600 × 400 gives 72, and a 24-pixel body gives 8, which is skipped.
    const int side = qMin(72, qMin(body.width(), body.height()) / 3);
    if (side <= 8)
        return;
    const QRect target(body.center().x() - side / 2, body.center().y() - side / 2, side, side);
    // The picture is drawn faint, at 18 % opacity.
    painter.setOpacity(0.18);
    painter.drawImage(target, m_emptyImage);
}
