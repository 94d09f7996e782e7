/*
 * A frameless top-level window, or a panel inside a parent, that has its own title bar with close,
 * minimise and zoom buttons, drag-to-move and edge resizing. The content view fills the widget,
 * and the title bar lies over its top with the visible buttons packed from the right; layoutParts
 * redoes this on every resize. Title-bar drags go through beginMove, continueMove and endMove,
 * which hand the move to the system where they can and otherwise move the widget by hand. Edge
 * resizing works the same way through a filter on the native window, installed when it is shown.
 * Many operations differ between a top-level window and a panel.
 */
#include "Widgets/QMWindow.h"

#include "Widgets/QMHoverButton.h"
#include "Widgets/QMWindowContentView.h"
#include "Widgets/QMWindowTitleBarView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

namespace {
// Each title-bar button is 40 pixels wide.
constexpr int kButtonWidth = 40;
// A pointer within 5 pixels of an edge counts as on that edge for resizing.
constexpr int kResizeMargin = 5;
constexpr qreal kGlyphSize = 10;

enum class Glyph { Close, Minimise, Zoom };

QPixmap glyphImage(Glyph glyph, const QColor &color)
{
    // The pixmap has twice the pixels at device pixel ratio 2, so drawing coordinates stay in the
    // 10-unit glyph space and stay sharp on dense screens.
    const qreal ratio = 2;
    QPixmap image(QSize(int(kGlyphSize * ratio), int(kGlyphSize * ratio)));
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 1.2, Qt::SolidLine, Qt::RoundCap));
    switch (glyph) {
    case Glyph::Close:
        painter.drawLine(QPointF(1, 1), QPointF(9, 9));
        painter.drawLine(QPointF(9, 1), QPointF(1, 9));
        break;
    case Glyph::Minimise:
        painter.drawLine(QPointF(1, 5), QPointF(9, 5));
        break;
    case Glyph::Zoom:
        painter.drawRect(QRectF(1.5, 1.5, 7, 7));
        break;
    }
    return image;
}

QMHoverButton *makeTitleBarButton(QWidget *parent, Glyph glyph, const QString &name, const QColor &hoverBackground)
{
    auto *button = new QMHoverButton(parent);
    button->setObjectName(name);
    button->setFocusPolicy(Qt::NoFocus);
    // The glyph is grey normally and white under the pointer, over the given hover background.
    button->setImage(glyphImage(glyph, QColor(170, 170, 170)));
    button->setHoverImage(glyphImage(glyph, Qt::white));
    button->setBackgroundHoverColor(hoverBackground);
    return button;
}

int clampInto(int value, int low, int high)
{
    // When the range is empty the low end wins. A panel larger than its parent is pinned at 0.
    return high < low ? low : qBound(low, value, high);
}
} // namespace

QMWindow::QMWindow(QWidget *parent)
    : QWidget(parent)
    , m_contextView(new QMWindowContentView(this))
    , m_titleBar(new QMWindowTitleBarView(this))
    , m_closeButton(makeTitleBarButton(m_titleBar, Glyph::Close, QStringLiteral("closeButton"), QColor(232, 17, 35)))
    , m_minButton(makeTitleBarButton(m_titleBar, Glyph::Minimise, QStringLiteral("minButton"), QColor(255, 255, 255, 30)))
    , m_zoomButton(makeTitleBarButton(m_titleBar, Glyph::Zoom, QStringLiteral("zoomButton"), QColor(255, 255, 255, 30)))
{
    // Only a widget without a parent becomes a frameless top-level window; with a parent it stays
    // a panel inside it.
    if (!parent)
        becomeTopLevelWindow();
    m_contextView->setColor(palette().color(QPalette::Window));
    m_titleBar->setOrientationRadius(QMColorView::TopCorners);
    // The title bar is kept above the content view, which fills the same area.
    m_titleBar->raise();

    m_closeButton->setAction([this](QMHoverButton *) { close(); });
    m_minButton->setAction([this](QMHoverButton *) { performMiniaturize(); });
    m_zoomButton->setAction([this](QMHoverButton *) { performZoom(); });
    // The filter catches each button's ShowToParent and HideToParent, so the bar is re-laid out
    // when a button is hidden or shown.
    for (QMHoverButton *button : {m_minButton, m_zoomButton, m_closeButton})
        button->installEventFilter(this);

    connect(m_titleBar, &QMWindowTitleBarView::titleChanged, this, &QWidget::setWindowTitle);
    connect(m_titleBar, &QMWindowTitleBarView::dragStarted, this, &QMWindow::beginMove);
    connect(m_titleBar, &QMWindowTitleBarView::dragMoved, this, &QMWindow::continueMove);
    connect(m_titleBar, &QMWindowTitleBarView::dragFinished, this, &QMWindow::endMove);
    // A double-click zooms only while the zoom button is not hidden.
    connect(m_titleBar, &QMWindowTitleBarView::doubleClicked, this, [this] {
        if (!m_zoomButton->isHidden())
            performZoom();
    });
    layoutParts();
}

QMWindow::~QMWindow()
{
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
}

void QMWindow::becomeTopLevelWindow()
{
    // Qt hides a widget whose window flags change, so the frameless flags are added here before
    // any show.
    setWindowFlags(windowFlags() | Qt::Window | Qt::FramelessWindowHint);
    // A translucent background lets the rounded corners show what lies behind.
    setAttribute(Qt::WA_TranslucentBackground);
}

void QMWindow::setTitle(const QString &title)
{
    m_titleBar->setTitle(title);
    // Edits made in the title bar come back through titleChanged to setWindowTitle.
    setWindowTitle(title);
}

QString QMWindow::title() const
{
    return m_titleBar->title();
}

void QMWindow::setTitleBarHeight(int height)
{
    // Negative heights become 0.
    m_titleBarHeight = qMax(0, height);
    layoutParts();
}

void QMWindow::setBorderRadius(qreal radius)
{
    m_borderRadius = qMax<qreal>(0, radius);
    m_contextView->setRadius(m_borderRadius);
    m_titleBar->setRadius(m_borderRadius);
    update();
}

void QMWindow::setKeyWindowEnable(bool enable)
{
    m_keyEnabled = enable;
    // A window that may not become key shows without activating. WindowDoesNotAcceptFocus is
    // changed only while the window is hidden, because changing flags hides a shown window.
    setAttribute(Qt::WA_ShowWithoutActivating, !enable);
    if (isWindow() && !isVisible())
        setWindowFlag(Qt::WindowDoesNotAcceptFocus, !enable);
}

void QMWindow::makeKeyWindow()
{
    if (!canBecomeKeyWindow())
        return;
    raise();
    if (isWindow()) {
        // A top-level window is simply activated.
        activateWindow();
        return;
    }
    if (isKeyWindow())
        return;
    // A panel walks the focus chain and focuses the first descendant that takes Tab focus, is
    // enabled and is visible. With none, the panel takes focus itself.
    for (QWidget *candidate = nextInFocusChain(); candidate && candidate != this;
         candidate = candidate->nextInFocusChain()) {
        if (isAncestorOf(candidate) && (candidate->focusPolicy() & Qt::TabFocus) && candidate->isEnabled()
            && candidate->isVisibleTo(this)) {
            candidate->setFocus(Qt::ActiveWindowFocusReason);
            return;
        }
    }
    setFocus(Qt::ActiveWindowFocusReason);
}

void QMWindow::makeKeyAndOrderFront()
{
    show();
    makeKeyWindow();
}

void QMWindow::returnKeyboardTo(QWidget *window, const QWidget *closing)
{
    QWidget *top = window ? window->window() : nullptr;
    // Nothing happens when the target's top-level window is missing, hidden or is the one closing.
    if (!top || !top->isVisible() || top == closing)
        return;
    top->activateWindow();
    QWidget *focus = top->focusWidget();
    // Its focus widget is restored, or the window itself when that widget is hidden, disabled or
    // inside the closing widget.
    if (!focus || !focus->isVisible() || !focus->isEnabled() || (closing && closing->isAncestorOf(focus)))
        focus = top;
    focus->setFocus(Qt::ActiveWindowFocusReason);
}

bool QMWindow::isKeyWindow() const
{
    if (isWindow())
        return isActiveWindow();
    // A panel is key when the application's focus widget is the panel or lies inside it.
    const QWidget *focus = QApplication::focusWidget();
    return focus && (focus == this || isAncestorOf(focus));
}

void QMWindow::center()
{
    QRect area;
    if (isWindow()) {
        // A window with no screen of its own uses the primary screen, and with no screen at all it
        // stays where it is.
        const QScreen *shown = screen() ? screen() : QGuiApplication::primaryScreen();
        if (!shown)
            return;
        area = shown->availableGeometry();
    } else if (parentWidget()) {
        area = parentWidget()->rect();
    } else {
        return;
    }
    // Only the position changes; the size is kept.
    QRect frame = geometry();
    frame.moveCenter(area.center());
    move(frame.topLeft());
}

void QMWindow::placeSheet(QWidget *sheet) const
{
    sheet->adjustSize();
    // The sheet's own size, cut to the window's, is centred across the window just below the title
    // bar in global coordinates. A 300-wide sheet on an 800-wide window sits 250 in.
    QRect rect(QPoint(), sheet->size().boundedTo(size()));
    rect.moveTopLeft(mapToGlobal(QPoint((width() - rect.width()) / 2, m_titleBar->height())));
    sheet->setGeometry(rect);
}

void QMWindow::performMiniaturize()
{
    // Even a panel minimises the top-level window that holds it.
    window()->showMinimized();
}

void QMWindow::performZoom()
{
    if (isWindow()) {
        if (isMaximized())
            showNormal();
        else
            showMaximized();
        return;
    }
    // A panel zooms by filling its parent and remembering its old geometry. The next call restores
    // that geometry and clears it, and isZoomed reads the same state.
    if (m_geometryBeforeZoom.isValid()) {
        setGeometry(m_geometryBeforeZoom);
        m_geometryBeforeZoom = QRect();
    } else if (parentWidget()) {
        m_geometryBeforeZoom = geometry();
        setGeometry(parentWidget()->rect());
    }
}

bool QMWindow::isZoomed() const
{
    return isWindow() ? isMaximized() : m_geometryBeforeZoom.isValid();
}

void QMWindow::layoutParts()
{
    m_contextView->setGeometry(rect());
    m_titleBar->setGeometry(0, 0, width(), m_titleBarHeight);
    m_titleBar->raise();
    layoutTitleBarButtons();
}

void QMWindow::layoutTitleBarButtons()
{
    int right = m_titleBar->width();
    // Buttons are packed right to left as close, zoom, minimise, and hidden ones are skipped. With
    // all three shown on a 400-wide bar, close sits at 360, zoom at 320 and minimise at 280.
    for (QMHoverButton *button : {m_closeButton, m_zoomButton, m_minButton}) {
        if (button->isHidden())
            continue;
        right -= kButtonWidth;
        button->setGeometry(right, 0, kButtonWidth, m_titleBarHeight);
    }
}

void QMWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutParts();
}

void QMWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The native window handle exists only once shown, so the watch is checked on every show.
    watchWindowHandle();
}

void QMWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A widget that loses its parent and is not yet frameless becomes a frameless top-level
    // window. m_changingParent stops the ParentChange that setWindowFlags itself sends from
    // re-entering.
    if (event->type() == QEvent::ParentChange && !m_changingParent && !parentWidget()
        && !(windowFlags() & Qt::FramelessWindowHint)) {
        m_changingParent = true;
        becomeTopLevelWindow();
        m_changingParent = false;
    }
}

void QMWindow::watchWindowHandle()
{
    // A panel has no native window of its own, so any watch is dropped.
    QWindow *handle = isWindow() ? windowHandle() : nullptr;
    if (handle == m_watchedWindow)
        return;
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
    m_watchedWindow = handle;
    if (handle)
        handle->installEventFilter(this);
}

void QMWindow::beginMove(const QPointF &globalPos)
{
    // Each press resets the move state. An unmovable window keeps it empty, so its later moves do
    // nothing.
    m_move = MoveState();
    if (!m_movable)
        return;
    m_move.pending = true;
    m_move.startGlobal = globalPos;
    m_move.startPos = pos();
}

void QMWindow::continueMove(const QPointF &globalPos)
{
    if (m_move.pending) {
        // Nothing moves until the pointer passes the drag distance, so plain clicks on the title
        // bar leave the window still.
        if ((globalPos - m_move.startGlobal).manhattanLength() < QApplication::startDragDistance())
            return;
        m_move.pending = false;
        if (isWindow()) {
            // A maximised or full-screen window does not move. manual stays false, so the rest of
            // that drag is ignored.
            if (isMaximized() || isFullScreen())
                return;
            // Wayland lets only the compositor place windows; X11 window managers prefer it too.
            if (QWindow *handle = windowHandle(); handle && handle->startSystemMove())
                return;
        }
        // The move is done by hand for panels, and for windows the system would not move.
        m_move.manual = true;
    }
    if (!m_move.manual)
        return;
    // The target is the start position plus the pointer's travel. A start at (100, 50) with the
    // pointer moved by (30, −10) gives (130, 40).
    QPoint target = m_move.startPos + (globalPos - m_move.startGlobal).toPoint();
    // A panel is kept inside its parent.
    if (!isWindow() && parentWidget()) {
        const QSize room = parentWidget()->size();
        target.setX(clampInto(target.x(), 0, room.width() - width()));
        target.setY(clampInto(target.y(), 0, room.height() - height()));
    }
    move(target);
}

void QMWindow::endMove()
{
    m_move = MoveState();
}

void QMWindow::mousePressEvent(QMouseEvent *event)
{
    // A window takes every press that reaches it: presses on a panel's
    // background must not fall through to the window behind it.
    event->accept();
    // A press on the background starts a move only when the window is movable by its background.
    if (event->button() == Qt::LeftButton && m_movableByBackground)
        beginMove(event->globalPosition());
}

void QMWindow::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    if (event->buttons() & Qt::LeftButton)
        continueMove(event->globalPosition());
}

void QMWindow::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() == Qt::LeftButton)
        endMove();
}

Qt::Edges QMWindow::edgesAt(const QPoint &pos) const
{
    Qt::Edges edges;
    // Near a corner both edges are set. Left is tested before right, so on a widget narrower than
    // 10 pixels the left edge wins.
    if (pos.x() < kResizeMargin)
        edges |= Qt::LeftEdge;
    else if (pos.x() >= width() - kResizeMargin)
        edges |= Qt::RightEdge;
    if (pos.y() < kResizeMargin)
        edges |= Qt::TopEdge;
    else if (pos.y() >= height() - kResizeMargin)
        edges |= Qt::BottomEdge;
    return edges;
}

bool QMWindow::handleEdgeEvent(QEvent *event)
{
    // Only a top-level window whose minimum and maximum sizes differ, and that is neither
    // maximised nor full screen, resizes from its edges.
    const bool resizable = isWindow() && minimumSize() != maximumSize() && !isMaximized() && !isFullScreen();
    // eventFilter passes only mouse move, press and release here.
    auto *mouse = static_cast<QMouseEvent *>(event);
    switch (event->type()) {
    case QEvent::MouseMove: {
        if (m_resize.manual) {
            const QPointF delta = mouse->globalPosition() - m_resize.startGlobal;
            const QRect start = m_resize.startGeometry;
            const QSize low = minimumSize();
            const QSize high = maximumSize();
            QRect frame = start;
            if (m_resize.edges & Qt::LeftEdge) {
                // Dragging the left edge keeps the right edge fixed. A start width of 400 with the
                // pointer 50 to the left gives 450, bounded by the minimum and maximum, and the
                // left becomes right + 1 − 450.
                const int w = qBound(low.width(), start.width() - qRound(delta.x()), high.width());
                frame.setLeft(start.right() + 1 - w);
            } else if (m_resize.edges & Qt::RightEdge) {
                frame.setWidth(qBound(low.width(), start.width() + qRound(delta.x()), high.width()));
            }
            if (m_resize.edges & Qt::TopEdge) {
                const int h = qBound(low.height(), start.height() - qRound(delta.y()), high.height());
                frame.setTop(start.bottom() + 1 - h);
            } else if (m_resize.edges & Qt::BottomEdge) {
                frame.setHeight(qBound(low.height(), start.height() + qRound(delta.y()), high.height()));
            }
            setGeometry(frame);
            return true;
        }
        // Outside a manual resize, moves with a button held are left alone. Hover moves only
        // update the cursor.
        if (mouse->buttons() != Qt::NoButton)
            return false;
        const Qt::Edges edges = resizable ? edgesAt(mouse->position().toPoint()) : Qt::Edges();
        if (edges) {
            const bool diagonalDown = edges == (Qt::TopEdge | Qt::LeftEdge) || edges == (Qt::BottomEdge | Qt::RightEdge);
            const bool diagonalUp = edges == (Qt::TopEdge | Qt::RightEdge) || edges == (Qt::BottomEdge | Qt::LeftEdge);
            const Qt::CursorShape shape = diagonalDown ? Qt::SizeFDiagCursor
                                          : diagonalUp ? Qt::SizeBDiagCursor
                                          : (edges & (Qt::LeftEdge | Qt::RightEdge)) ? Qt::SizeHorCursor
                                                                                     : Qt::SizeVerCursor;
            setCursor(shape);
            m_resize.cursorSet = true;
        } else if (m_resize.cursorSet) {
            unsetCursor();
            m_resize.cursorSet = false;
        }
        return false;
    }
    case QEvent::MouseButtonPress: {
        if (!resizable || mouse->button() != Qt::LeftButton)
            return false;
        const Qt::Edges edges = edgesAt(mouse->position().toPoint());
        if (!edges)
            return false;
        // A system resize is tried first. When the platform refuses, the resize is tracked by hand
        // from the starting geometry.
        if (QWindow *handle = windowHandle(); handle && handle->startSystemResize(edges))
            return true;
        m_resize.manual = true;
        m_resize.edges = edges;
        m_resize.startGlobal = mouse->globalPosition();
        m_resize.startGeometry = geometry();
        return true;
    }
    case QEvent::MouseButtonRelease:
        // A release only ends a manual resize, and it is consumed then.
        if (!m_resize.manual)
            return false;
        m_resize.manual = false;
        return true;
    default:
        return false;
    }
}

bool QMWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Events on the native window are filtered for edge resizing; all others come from the
    // title-bar buttons.
    if (watched == m_watchedWindow) {
        switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
            return handleEdgeEvent(event);
        default:
            break;
        }
        return false;
    }
    // A button shown or hidden shifts the others along the title bar.
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)
        layoutTitleBarButtons();
    return QWidget::eventFilter(watched, event);
}
