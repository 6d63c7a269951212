#include "mapctl/THTTPEX.h"

#include "platform/files/AtomicFileWriter.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <algorithm>

THTTPEX::THTTPEX(const ProxySettings &proxy) : proxy_(proxy) {}

bool THTTPEX::Get(const QString &url, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error) *error = why;
        return false;
    };
    const QUrl address(url, QUrl::StrictMode);
    if (!address.isValid() || address.host().isEmpty() ||
        (address.scheme() != QLatin1String("http") && address.scheme() != QLatin1String("https")))
        return fail(QStringLiteral("not an http address"));
    if (target_.isEmpty()) return fail(QStringLiteral("no target file"));

    files::AtomicFileWriter out(target_);
    if (!out.open()) return fail(out.errorString());

    QNetworkAccessManager manager;
    manager.setProxy(proxy_.host.isEmpty()
                         ? QNetworkProxy(QNetworkProxy::NoProxy)
                         : QNetworkProxy(QNetworkProxy::HttpProxy, proxy_.host, quint16(proxy_.port),
                                         proxy_.user, proxy_.password));
    QNetworkRequest request(address);
    request.setTransferTimeout(timeoutMs_);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);

    if (OnAboutToSend) OnAboutToSend();
    QNetworkReply *reply = manager.get(request);
    QString problem;
    std::int64_t received = 0;
    std::int64_t total = 0;
    const auto stop = [&](const QString &why) {
        if (problem.isEmpty()) problem = why;
        reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid()) total = std::max<qlonglong>(0, length.toLongLong());
        if (total > maxBytes_) stop(QStringLiteral("document too large"));
    });
    QObject::connect(reply, &QNetworkReply::readyRead, [&] {
        const QByteArray data = reply->readAll();
        received += data.size();
        if (received > maxBytes_) stop(QStringLiteral("document too large"));
        else if (!out.write(data.constData(), data.size())) stop(out.errorString());
        else if (OnPacketRecvd) OnPacketRecvd(received, total);
    });
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (problem.isEmpty() && reply->error() != QNetworkReply::NoError) problem = reply->errorString();
    if (problem.isEmpty() && (status < 200 || status > 299)) problem = QStringLiteral("HTTP status %1").arg(status);
    if (problem.isEmpty()) {
        const QByteArray rest = reply->readAll();
        if (received + rest.size() > maxBytes_) problem = QStringLiteral("document too large");
        else if (!out.write(rest.constData(), rest.size())) problem = out.errorString();
    }
    delete reply;
    if (!problem.isEmpty()) return fail(problem); // the writer removes its new file
    if (!out.commit()) return fail(out.errorString());
    return true;
}
