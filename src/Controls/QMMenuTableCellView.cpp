/*
 * Builds a menu row from a background view, an optional 14-pixel icon and a title label, all
 * placed by layoutParts. applyLook restyles the row when the pointer enters or leaves, and the row
 * emits clicked on a left press and release inside it. Setters store their value first and update
 * the parts only once buildInterface has made them.
 */
#include "Controls/QMMenuTableCellView.h"

#include "Widgets/QMColorView.h"
#include "Controls/QMDialogLook.h"
#include "Utils/ResourceFolder.h"

#include <QLabel>
#include <QMouseEvent>

namespace {
constexpr int kIconSize = 14;
constexpr int kMenuIconLeft = 8;
// The title starts past the icon: 8 on the left, 14 for the icon, then 7 more.
constexpr int kLeadingWithIcon = 29;
constexpr int kLeadingWithoutIcon = 8;

QPixmap menuPixmapNamed(const QString &name)
{
    return name.isEmpty() ? QPixmap() : QPixmap::fromImage(ResourceFolder::imageNamed(name));
}
} // namespace

QMMenuTableCellView::QMMenuTableCellView(QWidget *parent)
    : QWidget(parent)
{
}

void QMMenuTableCellView::buildInterface()
{
    QMNibView::buildInterface();
    m_bgView = new QMColorView(this);
    m_bgView->setColor(Qt::white);
    m_iconImageView = new QLabel(this);
    m_iconImageView->setScaledContents(true);
    m_iconImageView->hide();
    m_titleLabel = QMDialogLook::plainLabel(this, 14, m_textColor);
    // The parts let the mouse through, so presses, hover and releases all reach the row itself.
    for (QWidget *part : {static_cast<QWidget *>(m_bgView), static_cast<QWidget *>(m_iconImageView),
                          static_cast<QWidget *>(m_titleLabel)})
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    layoutParts();
}

void QMMenuTableCellView::layoutParts()
{
    if (!m_bgView)
        return;
    m_bgView->setGeometry(rect());
    m_iconImageView->setGeometry(kMenuIconLeft, (height() - kIconSize) / 2, kIconSize, kIconSize);
    // Example: a 200-wide row with an icon puts the title at x 29 with width 200 − 29 − 8 = 163;
    // the width never drops below 0.
    m_titleLabel->setGeometry(m_titleLeading, 0, qMax(0, width() - m_titleLeading - 8), height());
}

void QMMenuTableCellView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_hoverBgColor = QColor(243, 247, 250);
    layoutParts();
}

void QMMenuTableCellView::setText(const QString &text)
{
    m_text = text;
    if (m_titleLabel)
        m_titleLabel->setText(text);
}

void QMMenuTableCellView::setTextColor(const QColor &color)
{
    m_textColor = color;
    applyLook();
}

void QMMenuTableCellView::setImageName(const QString &imageName)
{
    m_imageName = imageName;
    // Adding or removing the icon moves the title, so the parts are laid out again.
    m_titleLeading = imageName.isEmpty() ? kLeadingWithoutIcon : kLeadingWithIcon;
    showIcon(imageName);
    layoutParts();
}

void QMMenuTableCellView::setBackGroundColor(const QColor &color)
{
    m_backGroundColor = color;
    // An invalid colour resets the fill to white.
    if (m_bgView)
        m_bgView->setColor(color.isValid() ? color : QColor(Qt::white));
    applyLook();
}

void QMMenuTableCellView::showIcon(const QString &name)
{
    if (!m_iconImageView)
        return;
    const QPixmap image = menuPixmapNamed(name);
    m_iconImageView->setPixmap(image);
    m_iconImageView->setVisible(!name.isEmpty());
}

void QMMenuTableCellView::applyLook()
{
    if (!m_bgView)
        return;
    auto setLabelColor = [this](const QColor &color) {
        QPalette palette = m_titleLabel->palette();
        palette.setColor(QPalette::WindowText, color);
        m_titleLabel->setPalette(palette);
    };
    // With a background colour set, hovering only draws a one-pixel blue border; the icon, the
    // label colour and the fill stay as they are.
    if (m_backGroundColor.isValid()) {
        m_bgView->setBorderLineWith(1.0);
        m_bgView->setBorderColor(m_hovered ? QColor::fromRgbF(0.34f, 0.55f, 0.73f) : QColor(Qt::transparent));
        return;
    }
    // Without a background colour, hovering changes the fill and switches to the hover icon name
    // and the hover text colour.
    m_bgView->setColor(m_hovered ? m_hoverBgColor : QColor(Qt::white));
    showIcon(m_hovered ? m_hoverImageName : m_imageName);
    setLabelColor(m_hovered ? m_textHoverColor : m_textColor);
}

void QMMenuTableCellView::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    m_hovered = true;
    applyLook();
}

void QMMenuTableCellView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_hovered = false;
    applyLook();
}

void QMMenuTableCellView::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    // Only a left press arms the click.
    m_pressed = event->button() == Qt::LeftButton;
}

void QMMenuTableCellView::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    const bool wasPressed = m_pressed;
    m_pressed = false;
    // The press flag is cleared on every release, so a release outside the row or of another
    // button cancels the click.
    if (wasPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}
