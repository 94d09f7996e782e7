/*
 * Runs HTTP GET transfers, for a JSON answer, raw data or a file, through one lazily created
 * network manager, under size, time and redirect limits. Each request becomes a Transfer kept in
 * m_transfers by id while it runs. The reply's signals and the two timers reach it only through
 * weak pointers. Bytes flow readyRead → readSome → finished → finish → complete, and fail can end
 * any step early. complete is the single exit: it is guarded by done, so the first outcome wins.
 * It detaches the reply, settles the file and queues the caller's callbacks onto the event loop.
 */
#include "Engine/Comm/QMHTTPClient.h"

#include "Platform/Dispatch.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>

namespace {
Q_LOGGING_CATEGORY(lcHttp, "ovrin.comm.http")

std::unique_ptr<QMHTTPClient> g_client;

// The number of redirect hops one request may follow; each hop is also checked by isFetchableUrl.
constexpr int kMaxRedirects = 5;

// While OVRIN_TESTING is set, isFetchableUrl refuses every host that is not on this machine.
bool loopbackOnly()
{
    return qEnvironmentVariableIsSet("OVRIN_TESTING");
}

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// Formats a byte count for the error texts, e.g. 1024 gives "1024 bytes".
QString limitText(qint64 bytes)
{
    return QStringLiteral("%1 bytes").arg(bytes);
}
} // namespace

// The state of one request from start to end. While it runs, m_transfers owns it; after it ends,
// the callback queued in complete holds it.
struct QMHTTPClient::Transfer {
    quint64 id = 0;
    QUrl url;
    Limits limits{};
    // A QPointer, so it turns null by itself if the reply is deleted; complete also clears it.
    QPointer<QNetworkReply> reply;
    QTimer deadline;
    QTimer stall;
    QByteArray body;
    QByteArray piece; ///< one piece of the answer on its way to the file
    std::unique_ptr<QSaveFile> file;
    // Bytes taken from the reply so far, checked against limits.maxBytes.
    qint64 received = 0;
    // The Content-Length of the final answer, or -1 until one arrives.
    qint64 announced = -1;
    // The size the caller expects for a download, or -1 when unknown; any mismatch fails the
    // transfer.
    qint64 expected = -1;
    // Set only by complete; every handler returns early once it is set.
    bool done = false;
    DataCompletion onData;
    ProgressBlock onProgress;
};

// One client per process, created on first use. resetForTests destroys it, and its destructor ends
// every running transfer.
QMHTTPClient &QMHTTPClient::sharedClient()
{
    if (!g_client)
        g_client.reset(new QMHTTPClient);
    return *g_client;
}

void QMHTTPClient::resetForTests()
{
    g_client.reset();
}

QMHTTPClient::QMHTTPClient() = default;

QMHTTPClient::~QMHTTPClient()
{
    // The values are copied first because complete removes each transfer from m_transfers. The
    // callbacks are cleared so no caller code runs for these transfers.
    const auto transfers = m_transfers.values();
    for (const auto &transfer : transfers) {
        transfer->onData = nullptr;
        transfer->onProgress = nullptr;
        complete(transfer, QStringLiteral("cancelled"));
    }
}

// Created on the first request and parented to the client, so it is deleted with the client.
QNetworkAccessManager *QMHTTPClient::manager()
{
    if (!m_manager)
        m_manager = new QNetworkAccessManager(this);
    return m_manager;
}

// Gives the limits for a download whose size is listed in advance. The byte limit becomes the
// listed size plus a margin: 64 KiB or a sixteenth of the size, whichever is larger, never above
// kDownloadLimits.maxBytes. Example: 1,000,000 listed bytes give a margin of max(65,536, 62,500) =
// 65,536, so the limit is 1,065,536. A negative size, or one at or above the default limit, keeps
// the defaults.
QMHTTPClient::Limits QMHTTPClient::downloadLimitsForListedSize(qint64 listedBytes)
{
    Limits limits = kDownloadLimits;
    if (listedBytes >= 0 && listedBytes < kDownloadLimits.maxBytes) {
        const qint64 margin = std::max<qint64>(64 * 1024, listedBytes / 16);
        limits.maxBytes = std::min(kDownloadLimits.maxBytes, listedBytes + margin);
    }
    return limits;
}

// Decides whether an address may be fetched at all and puts the reason in why when it may not. It
// is called before the request and again for each redirect target.
bool QMHTTPClient::isFetchableUrl(const QUrl &url, QString *why)
{
    auto refuse = [why](const QString &reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (!url.isValid())
        return refuse(QStringLiteral("the address is not valid"));
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return refuse(QStringLiteral("only http and https addresses are fetched"));
    if (url.host().isEmpty())
        return refuse(QStringLiteral("the address has no host"));
    if (loopbackOnly() && !isLoopbackHost(url.host()))
        return refuse(QStringLiteral("only addresses on this machine are fetched here"));
    return true;
}

void QMHTTPClient::GETtWithUrl_withDictionary_withHeaders_withRerturn(const QString &address,
                                                                     const QVariantMap &parameters,
                                                                     const QVariantMap &headers,
                                                                     JSONCompletion completion, const Limits &limits)
{
    // StrictMode makes a malformed address invalid, so start refuses it.
    QUrl url(address, QUrl::StrictMode);
    // Starts from the address's own query, so the parameters are added after any items it already
    // has. Each value goes through QVariant::toString.
    QUrlQuery query(url);
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
        query.addQueryItem(it.key(), it.value().toString());
    url.setQuery(query);
    auto transfer = std::make_shared<Transfer>();
    // Decoding runs in the callback that complete queues, after the transfer has ended. A
    // transport error is passed on with an empty object.
    transfer->onData = [completion = std::move(completion)](const QString &error, const QByteArray &data) {
        if (!completion)
            return;
        if (!error.isEmpty()) {
            completion(error, QJsonObject());
            return;
        }
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
        if (parseError.error != QJsonParseError::NoError) {
            const QString message = QStringLiteral("the answer is no JSON (%1 at byte %2)")
                                        .arg(parseError.errorString())
                                        .arg(parseError.offset);
            qCWarning(lcHttp).noquote() << message;
            completion(message, QJsonObject());
        } else if (!document.isObject()) {
            const QString message = QStringLiteral("the answer is no JSON object");
            qCWarning(lcHttp).noquote() << message;
            completion(message, QJsonObject());
        } else {
            completion(QString(), document.object());
        }
    };
    start(url, headers, limits, transfer);
}

// Fetches raw bytes with no extra headers. The completion gets the body, or an error with empty
// data.
void QMHTTPClient::getData(const QString &address, DataCompletion completion, const Limits &limits)
{
    auto transfer = std::make_shared<Transfer>();
    transfer->onData = std::move(completion);
    start(QUrl(address, QUrl::StrictMode), {}, limits, transfer);
}

// Streams the answer into a QSaveFile, which replaces filePath only when complete commits it.
// expectedBytes of -1 turns the size check off. Returns the id for cancel, or 0 when the request
// is refused at once.
quint64 QMHTTPClient::downloadFile_withFilePath_withProgressBlcok(const QString &address, const QString &filePath,
                                                                 ProgressBlock block, qint64 expectedBytes,
                                                                 const Limits &limits)
{
    auto transfer = std::make_shared<Transfer>();
    transfer->onProgress = std::move(block);
    transfer->expected = expectedBytes;
    transfer->file = std::make_unique<QSaveFile>(filePath);
    return start(QUrl(address, QUrl::StrictMode), {}, limits, transfer);
}

quint64 QMHTTPClient::start(const QUrl &url, const QVariantMap &headers, const Limits &limits,
                            std::shared_ptr<Transfer> transfer)
{
    // The transfer is registered before the checks, so fail, through complete, removes it the same
    // way as a running one.
    transfer->id = m_nextId++;
    transfer->url = url;
    transfer->limits = limits;
    m_transfers.insert(transfer->id, transfer);

    QString why;
    // A refused address or an unwritable file still reports through the queued callbacks, and the
    // caller gets 0 instead of an id.
    if (!isFetchableUrl(url, &why)) {
        fail(transfer, QStringLiteral("%1: %2").arg(why, url.toDisplayString()));
        return 0;
    }
    if (transfer->file && !transfer->file->open(QIODevice::WriteOnly)) {
        fail(transfer, QStringLiteral("cannot write %1: %2").arg(transfer->file->fileName(),
                                                                 transfer->file->errorString()));
        return 0;
    }

    QNetworkRequest request(url);
    // With user-verified redirects, the network layer waits for redirectAllowed, which the
    // redirected handler emits only for a fetchable target.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    // Answers are neither stored in the cache nor served from it, so each call reaches the server.
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        request.setRawHeader(it.key().toUtf8(), it.value().toString().toUtf8());

    QNetworkReply *reply = manager()->get(request);
    // The network layer stops reading the connection while this much waits: a
    // server that sends faster than the answer is written fills no memory.
    reply->setReadBufferSize(kReadBufferBytes);
    transfer->reply = reply;
    // The handlers hold only weak pointers, so they never keep a transfer alive, and each returns
    // once the transfer is done.
    std::weak_ptr<Transfer> weak = transfer;
    connect(reply, &QNetworkReply::redirected, this, [this, weak, reply](const QUrl &target) {
        const auto transfer = weak.lock();
        if (!transfer || transfer->done)
            return;
        QString why;
        if (!isFetchableUrl(target, &why)) {
            fail(transfer, QStringLiteral("redirected to an address that is not fetched (%1): %2")
                               .arg(why, target.toDisplayString()));
            return;
        }
        emit reply->redirectAllowed();
    });
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, weak, reply] {
        const auto transfer = weak.lock();
        if (!transfer || transfer->done)
            return;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid() && status.toInt() >= 300 && status.toInt() < 400)
            return; // a redirect: the next answer counts
        // Any other status outside 2xx fails as soon as the headers arrive, before the body is
        // read.
        if (status.isValid() && (status.toInt() < 200 || status.toInt() >= 300)) {
            fail(transfer, QStringLiteral("the server answered HTTP %1").arg(status.toInt()));
            return;
        }
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        // Without a Content-Length, the size is checked only while reading.
        if (!length.isValid())
            return;
        transfer->announced = length.toLongLong();
        // Example: an announced 2,000,000 bytes under a limit of 1,000,000 fails before any body
        // arrives. With expected set to 1,000, an announced 1,200 also fails.
        if (transfer->announced > transfer->limits.maxBytes) {
            fail(transfer, QStringLiteral("the answer announces %1, more than the limit of %2")
                               .arg(limitText(transfer->announced), limitText(transfer->limits.maxBytes)));
        } else if (transfer->expected >= 0 && transfer->announced != transfer->expected) {
            fail(transfer, QStringLiteral("the answer announces %1 where %2 were expected")
                               .arg(limitText(transfer->announced), limitText(transfer->expected)));
        }
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, weak] {
        if (const auto transfer = weak.lock())
            readSome(transfer);
    });
    connect(reply, &QNetworkReply::finished, this, [this, weak] {
        if (const auto transfer = weak.lock())
            finish(transfer);
    });

    // The deadline bounds the whole transfer. The stall timer bounds a silence between arrivals,
    // because readSome restarts it each time.
    transfer->deadline.setSingleShot(true);
    connect(&transfer->deadline, &QTimer::timeout, this, [this, weak] {
        if (const auto transfer = weak.lock())
            fail(transfer, QStringLiteral("no complete answer within %1 s").arg(transfer->limits.timeoutSeconds));
    });
    transfer->deadline.start(dispatchScaledMilliseconds(limits.timeoutSeconds));
    transfer->stall.setSingleShot(true);
    connect(&transfer->stall, &QTimer::timeout, this, [this, weak] {
        if (const auto transfer = weak.lock())
            fail(transfer, QStringLiteral("the server sent nothing for %1 s").arg(transfer->limits.stallSeconds));
    });
    transfer->stall.start(dispatchScaledMilliseconds(limits.stallSeconds));
    return transfer->id;
}

// Drains what the reply holds, in pieces of at most kPieceBytes. Data goes into the body, or
// through piece into the file, and maxBytes is enforced as it goes.
void QMHTTPClient::readSome(const std::shared_ptr<Transfer> &transfer)
{
    if (transfer->done || !transfer->reply)
        return;
    // Each arrival restarts the stall timer with its configured interval.
    transfer->stall.start();
    QNetworkReply *reply = transfer->reply;
    // Records the largest unread backlog seen on entry, across all transfers.
    m_peakUnreadBytes = std::max(m_peakUnreadBytes, reply->bytesAvailable());
    while (reply->bytesAvailable() > 0) {
        // One byte past the limit is enough to know it is exceeded.
        const qint64 room = transfer->limits.maxBytes - transfer->received + 1;
        // Example: with maxBytes 100 and 95 received, room is 6. Reading 6 bytes makes received
        // 101, which fails below.
        const qint64 wanted = std::min({reply->bytesAvailable(), room, kPieceBytes});
        qint64 read = 0;
        if (transfer->file) {
            // The piece keeps its full size so any wanted count fits; only the bytes actually read
            // are written to the file.
            transfer->piece.resize(qsizetype(kPieceBytes));
            read = reply->read(transfer->piece.data(), wanted);
        } else {
            const qsizetype before = transfer->body.size();
            // The body grows by the wanted count, then shrinks back to what was really read, which
            // is zero on a failed read.
            transfer->body.resize(before + qsizetype(wanted));
            read = reply->read(transfer->body.data() + before, wanted);
            transfer->body.resize(before + qsizetype(std::max<qint64>(0, read)));
        }
        // A negative result is a read error and 0 means nothing more is there for now; either ends
        // this round.
        if (read <= 0)
            break;
        transfer->received += read;
        if (transfer->received > transfer->limits.maxBytes) {
            fail(transfer, QStringLiteral("the answer is larger than the limit of %1")
                               .arg(limitText(transfer->limits.maxBytes)));
            return;
        }
        if (transfer->file && transfer->file->write(transfer->piece.constData(), read) != read) {
            fail(transfer, QStringLiteral("cannot write %1: %2").arg(transfer->file->fileName(),
                                                                     transfer->file->errorString()));
            return;
        }
    }
    // Progress uses the announced length, else the expected size; with neither, nothing is
    // reported. Example: 300 of 1,200 bytes gives 0.25, and bytes beyond the total stay at 1.
    const qint64 total = transfer->announced > 0 ? transfer->announced : transfer->expected;
    if (transfer->onProgress && total > 0) {
        const float progress = qBound(0.0f, float(double(transfer->received) / double(total)), 1.0f);
        // Queued so the callback never runs inside the reply's signal. It is dropped if the
        // transfer ends before it runs.
        QMetaObject::invokeMethod(
            this,
            [weak = std::weak_ptr<Transfer>(transfer), progress] {
                const auto transfer = weak.lock();
                if (transfer && !transfer->done && transfer->onProgress)
                    transfer->onProgress(progress, false, QString());
            },
            Qt::QueuedConnection);
    }
}

// Runs on the reply's finished signal. It drains the last bytes first, so readSome's limit and
// write checks cover the tail, then judges the status and length.
void QMHTTPClient::finish(const std::shared_ptr<Transfer> &transfer)
{
    if (transfer->done || !transfer->reply)
        return;
    QNetworkReply *reply = transfer->reply;
    // On a network error, the waiting data is read first so a size-limit failure takes precedence.
    // A short answer reports how far it got.
    if (reply->error() != QNetworkReply::NoError) {
        readSome(transfer);
        if (transfer->done)
            return;
        if (transfer->announced >= 0 && transfer->received < transfer->announced)
            fail(transfer, QStringLiteral("the answer ended after %1 of %2 (%3)")
                               .arg(limitText(transfer->received), limitText(transfer->announced), reply->errorString()));
        else
            fail(transfer, reply->errorString());
        return;
    }
    readSome(transfer);
    if (transfer->done)
        return;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // An invalid status reads as 0, so an answer without an HTTP status fails as "HTTP 0".
    if (!status.isValid() || status.toInt() < 200 || status.toInt() >= 300) {
        fail(transfer, QStringLiteral("the server gave no successful answer (HTTP %1)").arg(status.toInt()));
        return;
    }
    // The received count must equal the announced size and the expected size wherever these are
    // known.
    if (transfer->announced >= 0 && transfer->received != transfer->announced) {
        fail(transfer, QStringLiteral("the answer ended after %1 of %2")
                           .arg(limitText(transfer->received), limitText(transfer->announced)));
        return;
    }
    if (transfer->expected >= 0 && transfer->received != transfer->expected) {
        fail(transfer, QStringLiteral("the answer has %1 where %2 were expected")
                           .arg(limitText(transfer->received), limitText(transfer->expected)));
        return;
    }
    complete(transfer, QString());
}

// Logs the failure once, without the query and user info of the address, then ends the transfer
// with the error.
void QMHTTPClient::fail(const std::shared_ptr<Transfer> &transfer, const QString &error)
{
    if (transfer->done)
        return;
    qCWarning(lcHttp).noquote() << (transfer->file ? "download of" : "request of")
                                << transfer->url.toDisplayString(QUrl::RemoveQuery | QUrl::RemoveUserInfo)
                                << "failed:" << error;
    complete(transfer, error);
}

// Ids not held in m_transfers, whether finished or never issued, are ignored. A cancelled transfer
// reports "cancelled" through its callbacks.
void QMHTTPClient::cancel(quint64 id)
{
    if (const auto transfer = m_transfers.value(id))
        fail(transfer, QStringLiteral("cancelled"));
}

// The one place a transfer ends. Because done makes later calls return at once, a timer, a signal
// and a cancel arriving for the same transfer report only once.
void QMHTTPClient::complete(const std::shared_ptr<Transfer> &transfer, const QString &failure)
{
    if (transfer->done)
        return;
    transfer->done = true;
    transfer->deadline.stop();
    transfer->stall.stop();
    m_transfers.remove(transfer->id);
    transfer->piece = QByteArray();
    if (QNetworkReply *reply = transfer->reply) {
        // Not aborted here: this may run inside one of the reply's own signals.
        // Deleting a running reply closes its connection; until then it reads no
        // more than its bounded buffer.
        disconnect(reply, nullptr, this, nullptr);
        reply->deleteLater();
        transfer->reply = nullptr;
    }
    QString error = failure;
    // On success the file is committed, and a failed commit turns the success into an error. On
    // failure the write is cancelled and filePath is left as it was.
    if (transfer->file) {
        if (error.isEmpty() && !transfer->file->commit()) {
            error = QStringLiteral("cannot put %1 in place: %2").arg(transfer->file->fileName(),
                                                                    transfer->file->errorString());
            qCWarning(lcHttp).noquote() << error;
        } else if (!error.isEmpty()) {
            transfer->file->cancelWriting(); // the temporary file goes with the object
        }
        transfer->file.reset();
    }
    // A failed request hands back no partial data.
    if (!error.isEmpty())
        transfer->body = QByteArray();
    // The lambda holds a strong copy, which keeps the transfer alive after its removal from
    // m_transfers until the callbacks have run. Queuing means no callback runs inside the caller's
    // call or inside a reply signal.
    QMetaObject::invokeMethod(
        this,
        [transfer, error] {
            // Success passes progress 1.0 with true; failure passes 0.0 with false and the error
            // text.
            if (transfer->onProgress)
                transfer->onProgress(error.isEmpty() ? 1.0f : 0.0f, error.isEmpty(), error);
            if (transfer->onData)
                transfer->onData(error, error.isEmpty() ? transfer->body : QByteArray());
            // What the request held goes now, not when the last copy of its handle does.
            transfer->body = QByteArray();
            transfer->onData = nullptr;
            transfer->onProgress = nullptr;
        },
        Qt::QueuedConnection);
}
