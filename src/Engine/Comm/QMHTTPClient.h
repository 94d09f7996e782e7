#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>

class QNetworkAccessManager;

/**
 * @brief HTTP requests and file downloads of the utilities framework, over
 * Qt Network.
 *
 * Everything fetched is outside input: only http and https addresses are
 * asked for (redirects included), every answer has a byte limit, an overall
 * time limit and a limit on how long it may stall, and a failure is reported
 * with a plain message that also goes to the log. An answer is read in
 * pieces of at most kPieceBytes, with at most kReadBufferBytes waiting in the
 * network layer (the connection is not read further until those are taken),
 * so a download holds a few hundred kilobytes whatever it sends; every buffer
 * of a request is given up when it ends, fails or is cancelled. A download is written to a
 * temporary file beside its target and renamed into place only after a
 * complete 2xx answer whose length matches what was announced; anything else
 * leaves no file. Time limits are delays in the sense of Dispatch, so tests
 * can shorten them with its time scale.
 *
 * While the environment names OVRIN_TESTING, only addresses on
 * this machine (127.0.0.1, ::1, localhost) are asked for: the tests run so.
 *
 * Main thread only; every completion and progress call runs on the main
 * thread, never inside the call that started the request.
 */
class QMHTTPClient : public QObject
{
    Q_OBJECT
public:
    /** @brief How much an answer may be and how long it may take. */
    struct Limits {
        qint64 maxBytes;
        double timeoutSeconds; ///< the whole answer
        double stallSeconds;   ///< without a byte arriving
    };
    /** @brief JSON answers of the web API. */
    static constexpr Limits kAnswerLimits{4 * 1024 * 1024, 30, 15};
    /** @brief Small pictures. */
    static constexpr Limits kImageLimits{2 * 1024 * 1024, 30, 15};
    /** @brief Clip files. */
    static constexpr Limits kDownloadLimits{qint64(512) * 1024 * 1024, 30 * 60, 30};
    /** @brief Bytes of an answer read at a time. */
    static constexpr qint64 kPieceBytes = 64 * 1024;
    /** @brief Bytes of an answer the network layer holds before it stops reading the connection. */
    static constexpr qint64 kReadBufferBytes = 256 * 1024;

    /**
     * @brief A download's limits when its size is listed (@p listedBytes not
     * negative): the listed size with a small margin (a sixteenth, at least
     * 64 KB), within kDownloadLimits; kDownloadLimits otherwise.
     */
    static Limits downloadLimitsForListedSize(qint64 listedBytes);

    using JSONCompletion = std::function<void(const QString &error, const QJsonObject &answer)>;
    using DataCompletion = std::function<void(const QString &error, const QByteArray &data)>;
    /** @brief Progress 0 to 1; once with finished or a non-empty error at the end. */
    using ProgressBlock = std::function<void(float progress, bool finished, const QString &error)>;

    static QMHTTPClient &sharedClient();
    /** @brief Tests: cancels everything under way and forgets the shared client. */
    static void resetForTests();

    /**
     * @brief Whether @p url may be fetched: http or https with a host (and on
     * this machine when the loopback-only mode is on); @p why gets the reason.
     */
    static bool isFetchableUrl(const QUrl &url, QString *why = nullptr);

    /**
     * @brief A GET of @p url with @p parameters as its query (added to any
     * query the address has) and @p headers; @p completion gets an error text
     * or the answer's JSON object.
     */
    void GETtWithUrl_withDictionary_withHeaders_withRerturn(const QString &url, const QVariantMap &parameters,
                                                           const QVariantMap &headers, JSONCompletion completion,
                                                           const Limits &limits = kAnswerLimits);
    /** @brief A GET of @p url whose body goes to @p completion. */
    void getData(const QString &url, DataCompletion completion, const Limits &limits = kImageLimits);

    /**
     * @brief Downloads @p url into @p filePath (replacing nothing until it is
     * complete). When @p expectedBytes is not negative, an answer that
     * announces another length is refused before anything is written.
     * @return an id for cancel(); 0 when refused at once (the block is still
     * called, with the error).
     */
    quint64 downloadFile_withFilePath_withProgressBlcok(const QString &url, const QString &filePath,
                                                       ProgressBlock block, qint64 expectedBytes = -1,
                                                       const Limits &limits = kDownloadLimits);
    /** @brief Stops download or request @p id; its block is called with the error "cancelled". */
    void cancel(quint64 id);
    /** @brief The number of requests under way. */
    int activeCount() const { return int(m_transfers.size()); }
    /** @brief The most bytes of one answer seen waiting to be read at once, since the client was made. */
    qint64 peakUnreadBytes() const { return m_peakUnreadBytes; }

    ~QMHTTPClient() override;

private:
    struct Transfer;
    QMHTTPClient();
    QNetworkAccessManager *manager();
    quint64 start(const QUrl &url, const QVariantMap &headers, const Limits &limits,
                  std::shared_ptr<Transfer> transfer);
    void fail(const std::shared_ptr<Transfer> &transfer, const QString &error);
    void finish(const std::shared_ptr<Transfer> &transfer);
    void readSome(const std::shared_ptr<Transfer> &transfer);
    void complete(const std::shared_ptr<Transfer> &transfer, const QString &error);

    QNetworkAccessManager *m_manager = nullptr;
    QHash<quint64, std::shared_ptr<Transfer>> m_transfers;
    quint64 m_nextId = 1;
    qint64 m_peakUnreadBytes = 0;
};
