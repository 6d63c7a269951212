#include "mapctl/TilePictureLoader.h"

#include "mapctl/TTilewire.h"

#include <QCoreApplication>
#include <QThreadPool>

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

TilePictureLoader::Result TilePictureLoader::build(const Request &request)
{
    Result result;
    result.image = QImage(request.width, request.height, QImage::Format_RGB32);
    result.image.fill(Qt::white);
    tilebridge::TileBitmap bitmap = TTilewire::BitmapOf(result.image);
    result.code = !request.entry ? tilebridge::kTileBadArgument
                                 : request.entry(request.latitude, request.longitude, request.width, request.height,
                                                 request.cmPerPixel, request.level, request.cache,
                                                 request.cachePath.constData(), tilebridge::kStreetMap, &bitmap,
                                                 request.download ? 0 : 1, request.caching ? 1 : 0,
                                                 request.proxy.c_str());
    result.tilesMissing = bitmap.tilesMissing;
    return result;
}
