/*
 * Draws the drop-down box and opens its list. The icon, text and arrow labels are made lazily by
 * their getters, each placed at once by layoutParts, which runs again on every resize and
 * re-elides the shown text to the label's width. The colour setters repaint only when they match
 * the current enabled state, so the background always follows the enabled flag. A left click calls
 * popMenu, which reuses an undismissed list or loads one into the host window, places it below or
 * above the box, and hands it a block that updates the title, calls the user's block and restores
 * the closed look.
 */
#include "Controls/QMComboBox.h"

#include "Platform/Dispatch.h"
#include "Controls/QMDialogLook.h"
#include "Utils/ResourceFolder.h"

#include <QLabel>
#include <QMouseEvent>

namespace {
// The icon and arrow are 14-pixel squares centred vertically; the text starts 29 pixels in when
// entries have icons (8 + 14, leaving 7 pixels after the icon) and 8 pixels in without.
constexpr int kImageSize = 14;
constexpr int kIconLeft = 8;
constexpr int kArrowRightInset = 14;
constexpr int kTextHeight = 18;
constexpr int kTextGap = 8;
constexpr int kLeadingWithIcons = 29;
constexpr int kLeadingWithoutIcons = 8;

QPixmap pixmapNamed(const QString &name)
{
    // An empty name yields a null pixmap, which clears the label instead of loading a resource.
    return name.isEmpty() ? QPixmap() : QPixmap::fromImage(ResourceFolder::imageNamed(name));
}
} // namespace

QMComboBox::QMComboBox(QWidget *parent)
    : QMColorView(parent)
    , m_titleFont(QMDialogLook::systemFont(14))
{
}

QMComboBox::~QMComboBox()
{
    // The list's parent is the host window, not this box, so deleting the box does not delete it;
    // it is closed here so it does not stay open without its box.
    if (m_menuView)
        m_menuView->dismissWindow();
}

void QMComboBox::awakeFromNib()
{
    QMColorView::awakeFromNib();
    setupUI();
}

void QMComboBox::setupUI()
{
    setBorderColor(m_normalBorderColor);
    setBorderLineWith(1);
    setRadius(4);
    setColor(QColor(243, 247, 250));
    // setEnable(true) repaints with m_enableColor, so the colour set just above stands only while
    // the two are equal, as they are by default.
    setEnable(true);
    // Icon, text field, arrow, in this order.
    iconImageView();
    textfield();
    arrowImageView();
    layoutParts();
}

QLabel *QMComboBox::iconImageView()
{
    if (!m_iconImageView) {
        m_iconImageView = new QLabel(this);
        m_iconImageView->setScaledContents(true);
        m_iconImageView->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Hidden until an image list is set; setImageList shows or hides it.
        m_iconImageView->setVisible(!m_imageList.isEmpty());
        layoutParts();
    }
    return m_iconImageView;
}

QLabel *QMComboBox::textfield()
{
    if (!m_textfield) {
        m_textfield = QMDialogLook::plainLabel(this, 14, m_titleColor);
        m_textfield->setFont(m_titleFont);
        m_textfield->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_textfield->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_textfield->show();
        layoutParts();
    }
    return m_textfield;
}

QLabel *QMComboBox::arrowImageView()
{
    if (!m_arrowImageView) {
        m_arrowImageView = new QLabel(this);
        m_arrowImageView->setScaledContents(true);
        m_arrowImageView->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_arrowImageView->show();
        layoutParts();
    }
    return m_arrowImageView;
}

QWidget *QMComboBox::listHost() const
{
    // The list goes into the top-level window of superWindow when one is set, otherwise into the
    // box's own window; a box that is itself top-level has no host, so no list is made.
    if (m_superWindow)
        return m_superWindow->window();
    return window() == this ? nullptr : window();
}

QMMenuTableView *QMComboBox::existingMenuView() const
{
    // A closed list is deleted soon; it is never shown again.
    return (m_menuView && !m_menuView->isDismissed()) ? m_menuView.data() : nullptr;
}

QMMenuTableView *QMComboBox::menuView()
{
    if (QMMenuTableView *open = existingMenuView()) {
        // If superWindow changed after the list was made, the open list moves to the new host so
        // the coordinates popMenu computes match its parent.
        if (QWidget *host = listHost(); host && open->parentWidget() != host)
            open->setParent(host);
        return open;
    }
    QWidget *host = listHost();
    if (!host)
        return nullptr;
    m_menuView = loadForNib<QMMenuTableView>(host);
    // Resets the border and arrow whenever the list closes, by any means, even without a choice.
    connect(m_menuView, &QMBaseWindow::windowClosed, this, &QMComboBox::restoreClosedLook);
    return m_menuView;
}

void QMComboBox::layoutParts()
{
    // For a 200 × 30 box: icon at (8, 8), arrow at x = 200 − 14 − 14 = 172, text from
    // m_textLeading to 172 − 8 = 164, 18 high at y = 6; a box too narrow gives the text zero
    // width, never a negative one.
    const int h = height();
    if (m_iconImageView)
        m_iconImageView->setGeometry(kIconLeft, (h - kImageSize) / 2, kImageSize, kImageSize);
    const int arrowX = width() - kArrowRightInset - kImageSize;
    if (m_arrowImageView)
        m_arrowImageView->setGeometry(arrowX, (h - kImageSize) / 2, kImageSize, kImageSize);
    if (m_textfield) {
        const int right = arrowX - kTextGap;
        m_textfield->setGeometry(m_textLeading, (h - kTextHeight) / 2, qMax(0, right - m_textLeading), kTextHeight);
        // Re-elides the stored text, because the label's width may have changed.
        showText(m_shownText);
    }
}

void QMComboBox::resizeEvent(QResizeEvent *event)
{
    QMColorView::resizeEvent(event);
    layoutParts();
}

void QMComboBox::showText(const QString &text)
{
    m_shownText = text;
    if (!m_textfield)
        return;
    const QFontMetrics metrics(m_textfield->font());
    m_textfield->setText(metrics.elidedText(text, Qt::ElideRight, m_textfield->width()));
    // The tooltip carries the full text only when elision cut it.
    m_textfield->setToolTip(m_textfield->text() == text ? QString() : text);
}

void QMComboBox::showArrow(const QString &name)
{
    arrowImageView()->setPixmap(pixmapNamed(name));
}

void QMComboBox::setEnable(bool enable)
{
    m_enable = enable;
    setColor(enable ? m_enableColor : m_unEnableColor);
    // Drops the open-hand cursor that enterEvent set.
    if (!enable)
        unsetCursor();
}

void QMComboBox::setEnableColor(const QColor &color)
{
    m_enableColor = color;
    if (m_enable)
        setColor(color);
}

void QMComboBox::setUnEnableColor(const QColor &color)
{
    m_unEnableColor = color;
    if (!m_enable)
        setColor(color);
}

void QMComboBox::setArrowImageName(const QString &name)
{
    m_arrowImageName = name;
    showArrow(name);
}

void QMComboBox::setTitle(const QString &title)
{
    m_title = title;
    textfield();
    showText(title);
}

void QMComboBox::setIconImage(const QString &name)
{
    m_iconImage = name;
    iconImageView()->setPixmap(pixmapNamed(name));
}

void QMComboBox::setNormalBorderColor(const QColor &color)
{
    m_normalBorderColor = color;
    setBorderColor(color);
}

void QMComboBox::setTitleColor(const QColor &color)
{
    m_titleColor = color;
    QPalette palette = textfield()->palette();
    palette.setColor(QPalette::WindowText, color);
    m_textfield->setPalette(palette);
}

void QMComboBox::setTitleFont(const QFont &font)
{
    m_titleFont = font;
    textfield()->setFont(font);
    showText(m_shownText);
}

void QMComboBox::setSelectedIndex(qint64 index)
{
    // A negative index, or one at or past the end of the text list, leaves the selection and the
    // text unchanged.
    if (index < 0 || index >= m_textList.size())
        return;
    m_selectedIndex = index;
    // Makes sure the label exists; otherwise showText would only record the text.
    textfield();
    showText(m_textList.at(qsizetype(index)));
}

void QMComboBox::setImageList(const QStringList &imageList)
{
    m_imageList = imageList;
    iconImageView()->setVisible(!imageList.isEmpty());
    // The leading and relayout run later through dispatchAsyncMain, with this box as context, and
    // read m_imageList at that time, so several calls in a row settle on the last list.
    dispatchAsyncMain(this, [this] {
        m_textLeading = m_imageList.isEmpty() ? kLeadingWithoutIcons : kLeadingWithIcons;
        layoutParts();
    });
}

void QMComboBox::enterEvent(QEnterEvent *event)
{
    QMColorView::enterEvent(event);
    if (m_enable)
        setCursor(Qt::OpenHandCursor);
}

void QMComboBox::leaveEvent(QEvent *event)
{
    QMColorView::leaveEvent(event);
    unsetCursor();
}

void QMComboBox::mousePressEvent(QMouseEvent *event)
{
    // Always accepted, so the press never propagates to the parent, even while the box is
    // disabled.
    event->accept();
    if (m_enable && event->button() == Qt::LeftButton)
        popMenu();
}

void QMComboBox::restoreClosedLook()
{
    setBorderColor(m_normalBorderColor);
    showArrow(m_arrowImageName);
}

void QMComboBox::popMenu()
{
    if (!m_enable || !parentWidget())
        return;
    QMMenuTableView *list = menuView();
    if (!list)
        return;
    setBorderColor(m_hoverBorderColor);
    showArrow(m_hoverArrowImageName);

    QWidget *host = list->parentWidget();
    // Maps through global coordinates because the host is an ancestor window, not necessarily the
    // direct parent.
    const QPoint topLeft = host->mapFromGlobal(mapToGlobal(QPoint(0, 0)));
    const int h = QMMenuTableView::heightForEntryCount(int(m_textList.size()));
    // Opens below; flips above only when below overflows the host and above fits. A box at y =
    // 500, 30 high, in a 600-high host with a 130-pixel list: 530 + 130 > 600 and 500 − 130 ≥ 0,
    // so y = 370.
    int y = topLeft.y() + height();
    if (y + h > host->height() && topLeft.y() - h >= 0)
        y = topLeft.y() - h;
    list->setFrame_display(QRect(topLeft.x(), y, width(), h), true);
    list->setTextList(m_textList);
    list->setImageList(m_imageList);
    list->show();
    list->raise();
    list->makeKeyWindow();

    // The list may answer after the box is gone, so the block holds a QPointer and checks it
    // before each use, since setTitle and the user's block may delete the box.
    const QPointer<QMComboBox> box(this);
    list->setSelectedBlock([box](const QString &text, const QString &imageName) {
        if (!box)
            return;
        // A null text leaves the title alone and skips the user's block.
        if (!text.isNull()) {
            box->setTitle(text);
            if (box->m_selectedBlock) {
                // Copied before the call so the block stays alive even if it replaces
                // m_selectedBlock while running.
                const SelectedBlock block = box->m_selectedBlock;
                block(text, imageName);
            }
        }
        if (box && !imageName.isNull())
            box->iconImageView()->setPixmap(pixmapNamed(imageName));
        if (box)
            box->restoreClosedLook();
    });
}
