// The images of a page that come from the one origin the program allows (its own blob
// server on the loopback address): each address is fetched once over HTTP, within bounds
// (no proxy, no redirect followed, at most kMaxImageBytes, kTimeoutMs at most), and kept
// decoded until the page is replaced. A fetch that fails is kept as failed, so a page that
// lays itself out again never asks twice.
#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

class ImageFetcher : public QObject {
public:
    static constexpr qint64 kMaxImageBytes = 64 * 1024 * 1024;
    static constexpr int kTimeoutMs = 10000;

    // `arrived` is called after an image came in, for the page to lay itself out again.
    explicit ImageFetcher(std::function<void()> arrived, QObject *parent = nullptr);
    ~ImageFetcher() override;

    // The image for `url` when it has come; otherwise a null image, and the fetch begins
    // (once per address).
    QImage image(const QUrl &url);
    // Drops every image and every fetch under way.
    void forget();

private:
    void finished(QNetworkReply *reply);

    std::function<void()> arrived_;
    QNetworkAccessManager *network_ = nullptr; // made at the first fetch
    QHash<QUrl, QImage> done_;                 // a null image: the fetch failed
    QHash<QUrl, QNetworkReply *> pending_;
};
