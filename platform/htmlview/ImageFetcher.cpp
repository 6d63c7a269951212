#include "platform/htmlview/ImageFetcher.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>

ImageFetcher::ImageFetcher(std::function<void()> arrived, QObject *parent)
    : QObject(parent), arrived_(std::move(arrived))
{
}

ImageFetcher::~ImageFetcher()
{
    forget();
}

QImage ImageFetcher::image(const QUrl &url)
{
    if (const auto found = done_.constFind(url); found != done_.cend()) return *found;
    if (pending_.contains(url)) return {};
    if (!network_) {
        network_ = new QNetworkAccessManager(this);
        // The address is the loopback one: nothing may send it elsewhere.
        network_->setProxy(QNetworkProxy::NoProxy);
        network_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(kTimeoutMs);
    QNetworkReply *reply = network_->get(request);
    pending_.insert(url, reply);
    connect(reply, &QNetworkReply::downloadProgress, this, [reply](qint64 received, qint64 total) {
        if (received > kMaxImageBytes || total > kMaxImageBytes) reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finished(reply); });
    return {};
}

void ImageFetcher::finished(QNetworkReply *reply)
{
    reply->deleteLater();
    const QUrl url = pending_.key(reply);
    if (!pending_.remove(url)) return;
    QImage image;
    if (reply->error() == QNetworkReply::NoError &&
        reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200)
        image = QImage::fromData(reply->read(kMaxImageBytes));
    done_.insert(url, image);
    if (!image.isNull() && arrived_) arrived_();
}

void ImageFetcher::forget()
{
    done_.clear();
    const QHash<QUrl, QNetworkReply *> pending = std::exchange(pending_, {});
    for (QNetworkReply *reply : pending) {
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}
