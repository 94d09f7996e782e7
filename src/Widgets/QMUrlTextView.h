#pragma once

#include <QColor>
#include <QFont>
#include <QTextBrowser>
#include <QUrl>

/**
 * @brief Read-only line of text in which one part is a web link.
 *
 *     view->setTitle(tr("Visit us: %1").arg(address));
 *     view->replaceURL_forString(QUrl(address), address);
 *
 * The plain text uses the normal colour and the title font, the link the link
 * colour and the link font, underlined. Clicking the link opens it through
 * SystemServices, and only when it is an http or https address with a host;
 * any other address is shown as plain text and never opened. The text is
 * never read as markup.
 */
class QMUrlTextView : public QTextBrowser
{
    Q_OBJECT
public:
    explicit QMUrlTextView(QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const { return m_title; }
    /** @brief Makes the first occurrence of @p text in the title a link to @p url. */
    void replaceURL_forString(const QUrl &url, const QString &text);
    QUrl linkUrl() const { return m_url; }
    QString linkText() const { return m_linkText; }

    void setNormalColor(const QColor &color);
    void setLinkColor(const QColor &color);
    void setTitleFont(const QFont &font);
    void setLinkFont(const QFont &font);

    /** @brief Whether a link to @p url may be opened: http or https with a host. */
    static bool isOpenableUrl(const QUrl &url);

    QSize sizeHint() const override;

signals:
    /** @brief A link was clicked and handed to the system; @p opened is the system's answer. */
    void linkOpened(const QUrl &url, bool opened);

private:
    void openLink(const QUrl &url);
    void rebuild();

    QString m_title;
    QString m_linkText;
    QUrl m_url;
    QColor m_normalColor = QColor(51, 51, 51);
    QColor m_linkColor = QColor(27, 141, 247);
    QFont m_titleFont;
    QFont m_linkFont;
};
