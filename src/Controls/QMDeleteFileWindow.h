#pragma once

#include "Controls/QMBaseWindow.h"

#include <QPointer>
#include <QString>

class QLabel;
class QMColorView;
class QMHoverButton;

/**
 * @brief The missing-file dialog: tells that a media file used by a clip or
 * a library item is gone, shows its path, and on OK asks the media library
 * to drop its record by posting "NotificationDeleteLibary" with the path.
 *
 * Shown masked at 580 × 250 (showForPath does the whole opener sequence);
 * closing it from its title bar posts nothing. It gives no okAction answer.
 */
class QMDeleteFileWindow : public QMBaseWindow
{
    Q_OBJECT
public:
    static constexpr QSize kSize{580, 250};

    explicit QMDeleteFileWindow(QWidget *parent = nullptr);

    /** @brief Shows the dialog over the window of @p supView for @p path (the usual opener sequence). */
    static QMDeleteFileWindow *showForPath(QWidget *supView, const QString &path);

    /** @brief Stores the path and shows it. */
    void setPathString(const QString &path);
    QString pathString() const { return m_pathString; }

    /** @brief OK: closes the dialog, then posts "NotificationDeleteLibary" once with the path. */
    void clickForSure();

    QMHoverButton *sureBtn() const { return m_sureBtn; }
    QLabel *titleLabel() const { return m_titleLabel; }
    QLabel *pathLabel() const { return m_pathLabel; }
    QMColorView *bgView() const { return m_bgView; }

protected:
    void buildInterface() override;
    void awakeFromNib() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showPath();

    QMHoverButton *m_sureBtn = nullptr;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_pathLabel = nullptr;
    QMColorView *m_bgView = nullptr;
    QString m_pathString;
};
