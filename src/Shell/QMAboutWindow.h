#pragma once

#include "Controls/QMBaseWindow.h"

#include <QUrl>

class QLabel;
class QMColorView;
class QMHoverButton2;
class QMUrlTextView;
class QMWindowTitleBarView;

/**
 * @brief The about dialog: product name and logo, version, the product's
 * web address as a link and as a button, and the copyright line.
 *
 * Shown masked at 580 × 440 (showOver); closed with its title bar; it gives
 * no answer. Its links open only web addresses fixed when the program was
 * built (the product, support and FAQ pages), and only over http or https;
 * any other address in the identity record is replaced by the home page.
 * Translated texts are shown as plain text, or escaped where they are set
 * into rich text, so a translation can never add markup or links.
 */
class QMAboutWindow : public QMBaseWindow
{
    Q_OBJECT
public:
    static constexpr QSize kSize{580, 440};

    explicit QMAboutWindow(QWidget *parent = nullptr);

    /** @brief Shows the dialog over the window of @p supView with its minimise and zoom buttons hidden. */
    static QMAboutWindow *showOver(QWidget *supView);

    /** @brief Opens the product address in the browser (through SystemServices); the dialog stays open. */
    void clickUrl();

    /** @brief The product address of the identity record when it is one of the build's own addresses, else the home page. */
    static QUrl productAddress();
    /** @brief True for an http or https address that is one of the build's own web addresses. */
    static bool isBuildTimeAddress(const QUrl &url);
    /** @brief "visit_remind" with the maker's name replaced by the brand's. */
    static QString visitText();

    QMColorView *backgroundView() const { return m_backgroundView; }
    QLabel *qqLabel() const { return m_qqLabel; }
    QLabel *versionLabel() const { return m_versionLabel; }
    QMUrlTextView *urlView() const { return m_urlView; }
    QMWindowTitleBarView *windowTitleBar() const;
    QLabel *bottomLabel() const { return m_bottomLabel; }
    QLabel *learnLabel() const { return m_learnLabel; }
    QMHoverButton2 *clickUrlBtn() const { return m_clickUrlBtn; }
    QLabel *titleLabel() const { return m_titleLabel; }
    QLabel *imageView() const { return m_imageView; }

protected:
    void buildInterface() override;
    void awakeFromNib() override;

private:
    QMColorView *m_backgroundView = nullptr;
    QLabel *m_qqLabel = nullptr;
    QLabel *m_versionLabel = nullptr;
    QMUrlTextView *m_urlView = nullptr;
    QLabel *m_bottomLabel = nullptr;
    QLabel *m_learnLabel = nullptr;
    QMHoverButton2 *m_clickUrlBtn = nullptr;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_imageView = nullptr;
};
