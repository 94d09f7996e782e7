/*
 * Shows a title in which the first occurrence of the link text is formatted as a link. The
 * document is rebuilt from scratch whenever the title, the link, a colour or a font changes.
 * Clicks arrive through anchorClicked, are checked again with isOpenableUrl and handed to
 * SystemServices, and linkOpened reports the result. Text goes in through insertText, so it is
 * never parsed as HTML.
 */
#include "Widgets/QMUrlTextView.h"

#include "Platform/SystemServices.h"

#include <QAbstractTextDocumentLayout>
#include <QTextCursor>
#include <QTextDocument>

QMUrlTextView::QMUrlTextView(QWidget *parent)
    : QTextBrowser(parent)
    , m_titleFont(font())
    , m_linkFont(font())
{
    // The browser never follows links itself; anchorClicked only reaches openLink.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setReadOnly(true);
    setFrameShape(QFrame::NoFrame);
    // No scrollbars are shown, because sizeHint reports the whole document.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::TextSelectableByMouse);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QTextBrowser { background: transparent; }"));
    // A zero margin keeps sizeHint equal to the text's own extent.
    document()->setDocumentMargin(0);
    connect(this, &QTextBrowser::anchorClicked, this, &QMUrlTextView::openLink);
}

void QMUrlTextView::setTitle(const QString &title)
{
    m_title = title;
    rebuild();
}

void QMUrlTextView::replaceURL_forString(const QUrl &url, const QString &text)
{
    m_url = url;
    m_linkText = text;
    rebuild();
}

void QMUrlTextView::setNormalColor(const QColor &color)
{
    m_normalColor = color;
    rebuild();
}

void QMUrlTextView::setLinkColor(const QColor &color)
{
    m_linkColor = color;
    rebuild();
}

void QMUrlTextView::setTitleFont(const QFont &font)
{
    m_titleFont = font;
    rebuild();
}

void QMUrlTextView::setLinkFont(const QFont &font)
{
    m_linkFont = font;
    rebuild();
}

bool QMUrlTextView::isOpenableUrl(const QUrl &url)
{
    // A URL with no host, such as "http:page", is refused even when its scheme would pass.
    if (!url.isValid() || url.host().isEmpty())
        return false;
    // The scheme is lowered before comparing, so "HTTPS" passes too.
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

void QMUrlTextView::openLink(const QUrl &url)
{
    // Only openable links are made clickable, but check again at the door:
    // the address may come from a translation or a settings file.
    if (!isOpenableUrl(url))
        return;
    const bool opened = SystemServices::instance().openUrl(url);
    emit linkOpened(url, opened);
}

void QMUrlTextView::rebuild()
{
    QTextDocument *doc = document();
    doc->clear();
    QTextCursor cursor(doc);

    QTextCharFormat plain;
    plain.setFont(m_titleFont);
    plain.setForeground(m_normalColor);

    // An empty link text would match at index 0, so it counts as no link. When the text is not in
    // the title, the whole title is plain.
    const qsizetype at = m_linkText.isEmpty() ? -1 : m_title.indexOf(m_linkText);
    if (at < 0) {
        cursor.insertText(m_title, plain);
    } else {
        QTextCharFormat link;
        link.setFont(m_linkFont);
        link.setForeground(m_linkColor);
        // A URL that cannot be opened keeps the link colour and font, but gets no anchor or
        // underline, so it cannot be clicked.
        if (isOpenableUrl(m_url)) {
            link.setAnchor(true);
            link.setAnchorHref(m_url.toString(QUrl::FullyEncoded));
            link.setFontUnderline(true);
        }
        cursor.insertText(m_title.left(at), plain);
        cursor.insertText(m_linkText, link);
        // For the title "Visit us: a.com" with link text "a.com", at is 10. That gives plain
        // "Visit us: ", the link "a.com" and an empty plain tail.
        cursor.insertText(m_title.mid(at + m_linkText.size()), plain);
    }
    // Makes layouts ask sizeHint again now that the text has changed.
    updateGeometry();
}

QSize QMUrlTextView::sizeHint() const
{
    // The layout's size is rounded up so no text is clipped.
    const QSizeF size = document()->documentLayout()->documentSize();
    return QSize(qCeil(size.width()), qCeil(size.height()));
}
