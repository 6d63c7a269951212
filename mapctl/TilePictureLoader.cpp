#include "mapctl/TilePictureLoader.h"

#include "mapctl/TTilewire.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <algorithm>
#include <optional>

struct TilePictureLoader::Shared {
    Loaded running;
    std::optional<std::pair<Request, Loaded>> waiting;

    // Starts the waiting request unless a call runs.
    static void startNext(const std::shared_ptr<Shared> &shared);
};

void TilePictureLoader::Shared::startNext(const std::shared_ptr<Shared> &shared)
{
    if (shared->running || !shared->waiting) return;
    auto [request, loaded] = std::move(*shared->waiting);
    shared->waiting.reset();
    shared->running = std::move(loaded);
    const std::weak_ptr<Shared> owner = shared;
    QThreadPool::globalInstance()->start([request = std::move(request), owner] {
        Result result = build(request);
        QCoreApplication *application = QCoreApplication::instance();
        if (!application) return;
        QMetaObject::invokeMethod(
            application,
            [owner, result = std::move(result)]() mutable {
                const std::shared_ptr<Shared> shared = owner.lock();
                if (!shared) return;
                const Loaded loaded = std::exchange(shared->running, nullptr);
                startNext(shared);
                loaded(std::move(result));
            },
            Qt::QueuedConnection);
    });
}

TilePictureLoader::TilePictureLoader() : shared_(std::make_shared<Shared>()) {}

TilePictureLoader::~TilePictureLoader() = default;

void TilePictureLoader::load(Request request, Loaded loaded)
{
    shared_->waiting.emplace(std::move(request), std::move(loaded));
    Shared::startNext(shared_);
}

bool TilePictureLoader::busy() const
{
    return shared_->running || shared_->waiting;
}

namespace {

// The picture seen through `shown`-sized pixels, each taking the picture pixel under it.
QImage resampled(const QImage &picture, QSize shown, double step)
{
    QImage image(shown, QImage::Format_RGB32);
    if (image.isNull() || picture.isNull()) return image;
    const auto sourceOf = [step](int i, int limit) { return std::min(int((i + 0.5) * step), limit - 1); };
    for (int j = 0; j < shown.height(); ++j) {
        const auto *from = reinterpret_cast<const QRgb *>(picture.constScanLine(sourceOf(j, picture.height())));
        auto *to = reinterpret_cast<QRgb *>(image.scanLine(j));
        for (int i = 0; i < shown.width(); ++i) to[i] = from[sourceOf(i, picture.width())];
    }
    return image;
}

} // namespace

TilePictureLoader::Result TilePictureLoader::build(const Request &request)
{
    Result result;
    QImage picture(request.pictureWidth, request.pictureHeight, QImage::Format_RGB32);
    picture.fill(Qt::white);
    tilebridge::TileBitmap bitmap = TTilewire::BitmapOf(picture);
    result.code = !request.entry ? tilebridge::kTileBadArgument
                                 : request.entry(request.latitude, request.longitude, request.pictureWidth,
                                                 request.pictureHeight, request.cmPerPixel, request.level,
                                                 request.cache, request.cachePath.constData(), tilebridge::kStreetMap,
                                                 &bitmap, request.download ? 0 : 1, request.caching ? 1 : 0,
                                                 request.proxy.c_str());
    result.tilesMissing = bitmap.tilesMissing;
    const QSize shown(request.width, request.height);
    result.image = picture.size() == shown && request.pictureStep == 1 ? std::move(picture)
                                                                       : resampled(picture, shown, request.pictureStep);
    return result;
}
