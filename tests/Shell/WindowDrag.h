#pragma once

// A drag over a window as the window system hands it over: entered, moved,
// then dropped or given up. The window routes each event to the widget under
// the point, as it does for a drag from a file browser or from the library.

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <QWindow>

namespace ShellSteps {

class WindowDrag
{
public:
    WindowDrag(QWidget *window, const QStringList &paths)
        : m_window(window->windowHandle())
    {
        QList<QUrl> urls;
        for (const QString &path : paths)
            urls.append(QUrl::fromLocalFile(path));
        m_data.setUrls(urls);
    }
    ~WindowDrag()
    {
        if (m_inside)
            leave();
    }
    WindowDrag(const WindowDrag &) = delete;
    WindowDrag &operator=(const WindowDrag &) = delete;

    /** @brief Moves to @p point (window coordinates); true when the widget there takes the drop. */
    bool moveTo(QPoint point)
    {
        if (!m_inside) {
            QDragEnterEvent enter(point, Qt::CopyAction, &m_data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(m_window, &enter);
            m_inside = true;
        }
        QDragMoveEvent move(point, Qt::CopyAction, &m_data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_window, &move);
        return move.isAccepted() && move.dropAction() != Qt::IgnoreAction;
    }
    void dropAt(QPoint point)
    {
        QDropEvent drop(QPointF(point), Qt::CopyAction, &m_data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_window, &drop);
        m_inside = false;
    }
    void leave()
    {
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(m_window, &leave);
        m_inside = false;
    }

private:
    QWindow *m_window;
    QMimeData m_data;
    bool m_inside = false;
};

} // namespace ShellSteps
