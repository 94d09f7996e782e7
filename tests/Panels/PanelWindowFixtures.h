#pragma once

// Common ground of the window tests of the edit panels: files put on the
// timeline as the library does, the clip views of the running main window,
// clicks, and picture comparisons.

#include "Widgets/QMNibView.h"
#include "Lanes/QMBasicTrackView.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "Shell/QMMainWindow.h"
#include "TestSupport/ProjectAccess.h"

#include <QImage>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace PanelWindowFixtures {

/** @brief The main window as the program shows it, with the edit panels' loaders it installs at start. */
inline QMMainWindow *showMainWindowWithPanels()
{
    QMMainWindow::installEditPanelLoaders();
    QMMainWindow *window = loadForNib<QMMainWindow>(nullptr);
    window->center();
    window->makeKeyAndOrderFront();
    return window;
}

/** @brief A library file of resource @p type put on the timeline, as "Add to Timeline" does. */
inline void postFile(quint64 type, const QString &path)
{
    NotificationCenter::defaultCenter().postNotificationName(
        NotificationNames::NotificationAddToTrack, QVariant(),
        {{NotificationKeys::resourceType, type}, {NotificationKeys::resourcePath, path}});
}

/** @brief Every item of class @p T on the timeline, track by track. */
template <typename T>
QList<std::shared_ptr<T>> itemsOf()
{
    QList<std::shared_ptr<T>> found;
    for (const QMTrackModelPtr &track : manager().tracklists()) {
        for (const QMAVBaseItemPtr &item : track->trackItems()) {
            if (auto typed = std::dynamic_pointer_cast<T>(item))
                found.append(typed);
        }
    }
    return found;
}

/** @brief The shown clip view of @p item in @p window, or null. */
inline QMBasicTrackView *clipViewOf(QWidget *window, const QMAVBaseItemPtr &item)
{
    for (QMBasicTrackView *view : window->findChildren<QMBasicTrackView *>()) {
        if (view->trackItem() == item && !view->isHidden())
            return view;
    }
    return nullptr;
}

/** @brief Mean difference per channel (0–255) of two pictures of one size, sampled every 4 pixels; 255 when they differ in size. */
inline double meanDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size() || a.isNull())
        return 255;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    int count = 0;
    for (int py = 0; py < x.height(); py += 4) {
        for (int px = 0; px < x.width(); px += 4) {
            const QRgb p = x.pixel(px, py);
            const QRgb q = y.pixel(px, py);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
            count += 3;
        }
    }
    return sum / std::max(1, count);
}

inline void click(QWidget *button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

} // namespace PanelWindowFixtures
