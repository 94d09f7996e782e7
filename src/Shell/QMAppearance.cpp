/*
 * Sets the program-wide look on the application: its window icon, the Fusion style, a fixed dark
 * palette and a 13-pixel font. It then installs the shared handlers for scroll, table and image
 * views. apply uses programIconFile to find the icon file, and falls back to the desktop's icon
 * theme when none is found.
 */
#include "Shell/QMAppearance.h"

#include "Controls/NSImageViewExtension.h"
#include "Controls/NSScrollViewExtention.h"
#include "Controls/NSTableViewExtention.h"

#include "Utils/ResourceFolder.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QIcon>
#include <QPalette>
#include <QStyleFactory>

QString QMAppearance::programIconFile(const QString &resourceFolder)
{
    // An empty folder gives no icon, rather than a search of the current directory, which a QDir
    // of an empty path would mean.
    if (resourceFolder.isEmpty())
        return {};
    const QDir folder(resourceFolder);
    // The build-tree path is tried first, then the installed one; for a folder /usr/share/app,
    // cleanPath turns the second into /usr/share/icons/hicolor/scalable/apps/ plus the icon file.
    for (const QString &relative : {QStringLiteral("desktop/ovrin.svg"),
                                    QStringLiteral("../icons/hicolor/scalable/apps/ovrin.svg")}) {
        const QFileInfo file(folder.filePath(relative));
        if (file.isFile())
            return QDir::cleanPath(file.absoluteFilePath());
    }
    return {};
}

void QMAppearance::apply(QApplication &app)
{
    const QString iconFile = programIconFile(ResourceFolder::path());
    app.setWindowIcon(iconFile.isEmpty() ? QIcon::fromTheme(QStringLiteral("ovrin")) : QIcon(iconFile));

    // When the Fusion style cannot be made, the platform's default style stays.
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        app.setStyle(fusion);

    const QColor window(36, 36, 38);
    const QColor base(24, 24, 25);
    const QColor text(222, 222, 226);
    const QColor dimmed(120, 120, 126);
    const QColor accent(24, 119, 225);

    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, QColor(30, 30, 32));
    palette.setColor(QPalette::ToolTipBase, QColor(46, 46, 47));
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, dimmed);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(46, 46, 48));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::Highlight, accent);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, QColor(118, 191, 243));
    palette.setColor(QPalette::Light, QColor(60, 60, 64));
    palette.setColor(QPalette::Midlight, QColor(50, 50, 54));
    palette.setColor(QPalette::Mid, QColor(34, 34, 36));
    palette.setColor(QPalette::Dark, QColor(15, 15, 15));
    palette.setColor(QPalette::Shadow, Qt::black);
    // Disabled text of every kind gets the dimmed grey, so greyed-out labels and buttons read as
    // unavailable.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, dimmed);
    app.setPalette(palette);

    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    app.setFont(font);

    // Every scroll view and table view of the program gets the shared look
    // and drag handling, every image view the shared event handling, as it is
    // first shown.
    NSScrollViewExtention::installEverywhere();
    NSTableViewExtention::installEverywhere();
    NSImageViewExtension::installEverywhere();
}
