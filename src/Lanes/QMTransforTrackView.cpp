/*
 * Draws a transition badge as a widget that paints only its border. Its picture view and
 * selection-border view are made lazily on first use, and setFrame resizes them afterwards. A left
 * press goes to the delegate first and then posts the cancel-selection notification. A right press
 * pops a one-item menu whose action asks the delegate to delete the transition. A free function
 * turns a transition code into its named picture and keeps each picture by name.
 */
#include "Lanes/QMTransforTrackView.h"

#include "Widgets/QMColorView.h"
#include "Widgets/QMMenu.h"
#include "Lanes/QMLaneMenus.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "Model/QMPlistHelper.h"
#include "Controls/QMDrawImageView.h"
#include "Utils/ResourceFolder.h"

#include <QCursor>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

const QColor kSelectedTransitionBorder = QColor::fromRgbF(1.0f, 0.99f, 0.61f, 1.0f);
const QColor kTileBorder(46, 55, 78);

} // namespace

QMTransforTrackView::QMTransforTrackView(QWidget *parent)
    : QWidget(parent)
{
}

QMDrawImageView *QMTransforTrackView::imageView()
{
    // This view is made on the first call and is transparent to the mouse, so presses reach the
    // badge itself.
    if (!m_imageView) {
        m_imageView = new QMDrawImageView(this);
        m_imageView->setGeometry(rect());
        m_imageView->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_imageView->show();
    }
    return m_imageView;
}

QMColorView *QMTransforTrackView::checBoardkView()
{
    if (!m_checBoardkView) {
        m_checBoardkView = new QMColorView(this);
        m_checBoardkView->setBorderColor(kSelectedTransitionBorder);
        m_checBoardkView->setBorderLineWith(2);
        m_checBoardkView->setGeometry(rect());
        m_checBoardkView->setAttribute(Qt::WA_TransparentForMouseEvents);
        // At creation it takes the stored m_checkView. setCheckView stores that value before
        // asking for the view, so the first state is not lost.
        m_checBoardkView->setVisible(m_checkView);
    }
    return m_checBoardkView;
}

void QMTransforTrackView::setImage(const QImage &image)
{
    m_image = image;
    imageView()->setImage(image);
}

void QMTransforTrackView::setCheckView(bool checkView)
{
    m_checkView = checkView;
    checBoardkView()->setVisible(checkView);
    update();
}

void QMTransforTrackView::setFrame(const QRectF &frame)
{
    m_frame = frame;
    // The integer geometry covers the whole double frame by flooring the origin and ceiling the
    // far edge. For example, x 10.4 with width 30 gives left 10 and width 31, since ceil(40.4) is
    // 41 and 41 minus 10 is 31.
    const int left = int(std::floor(frame.x()));
    const int top = int(std::floor(frame.y()));
    setGeometry(left, top, int(std::ceil(frame.x() + frame.width())) - left,
                int(std::ceil(frame.y() + frame.height())) - top);
    // The children follow only if they already exist, so setFrame never creates them.
    if (m_imageView)
        m_imageView->setGeometry(rect());
    if (m_checBoardkView)
        m_checBoardkView->setGeometry(rect());
}

void QMTransforTrackView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // A selected badge gets a 4-point highlight border, any other a 1-point tile border. The pen
    // is centred on the widget's edge, so about half its width is clipped away.
    QPen pen(m_checkView ? kSelectedTransitionBorder : kTileBorder, m_checkView ? 4.0 : 1.0);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.drawRect(QRectF(rect()));
}

void QMTransforTrackView::mousePressEvent(QMouseEvent *event)
{
    // A right press opens a freshly made menu at the pointer and does not change the selection.
    if (event->button() == Qt::RightButton) {
        makeMenu()->popMenuToMouseLocation(event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // Held while the selection changes: the host's look touches the badge.
    const QPointer<QMTransforTrackView> self(this);
    if (m_delegate)
        m_delegate->transforTrackViewPressed(this);
    // The delegate's selection change may delete this badge. The QPointer then reads null, and the
    // notification is not posted with a dangling object.
    if (self)
        NotificationCenter::defaultCenter().postNotificationName(NotificationNames::NtificationCancelItemSelected,
                                                                 QVariant::fromValue<QObject *>(this));
}

void QMTransforTrackView::mouseReleaseEvent(QMouseEvent *)
{
}

void QMTransforTrackView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double click is handled as one more press, which selects again or reopens the menu.
    mousePressEvent(event);
}

QMMenu *QMTransforTrackView::makeMenu()
{
    QMMenu *menu = QMLaneMenus::newMenu(this);
    const QPointer<QMTransforTrackView> self(this);
    // The action captures a QPointer, so a badge deleted while its menu is open is not touched.
    menu->addItem(QMLaneMenus::newItem(QStringLiteral("delete"), QStringLiteral("Del"), 1, [self](QMMenuItem *) {
        if (self)
            self->selectDeleteFile();
    }));
    return menu;
}

void QMTransforTrackView::selectDeleteFile()
{
    // Without a delegate the menu entry does nothing.
    if (m_delegate)
        m_delegate->transforTrackViewWithDeleteView(this);
}

QImage transitionImageForType(int transitionType)
{
    const QString name = QMPlistHelper::instance().getImageNameWithTransitionType(transitionType);
    // An empty name from the plist helper gives a null image, and nothing is stored for it.
    if (name.isEmpty())
        return QImage();
    // Every badge of a transition shows the same few pictures: each is read once (main thread).
    static QHash<QString, QImage> read;
    if (const auto it = read.constFind(name); it != read.constEnd())
        return *it;
    // A failed load is stored as well, as a null image, so the same name is never read again.
    const QImage image = ResourceFolder::imageNamed(name);
    read.insert(name, image);
    return image;
}
