// Builds the map editor's tile pictures off the window's thread. The tile library's picture
// call may wait for downloads, so it runs on a worker of the global thread pool and its
// result comes back through the window thread's event loop, where the caller's handler runs.
// One call runs at a time (a cache handle serves one call at a time); a request made
// meanwhile waits, and a newer one replaces a waiting one, whose handler is then dropped.
#pragma once

#include "platform/tilebridge/TilebridgeEntries.h"

#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TilePictureLoader {
public:
    // Everything the call needs, as plain values: nothing of the window or the document
    // reaches the worker.
    struct Request {
        tilebridge::CreateRectangleBitmapDiscretFn entry = nullptr;
        float latitude = 0;
        float longitude = 0;
        // The picture the library draws, at cmPerPixel centimetres of ground per pixel...
        std::int32_t pictureWidth = 0;
        std::int32_t pictureHeight = 0;
        std::int32_t cmPerPixel = 0;
        // ...and the one handed back, width x height pixels that show picture pixels
        // (i + 0.5) * pictureStep (the nearest below; 1 takes the picture as it is).
        std::int32_t width = 0;
        std::int32_t height = 0;
        double pictureStep = 1;
        std::int32_t level = 0;
        void *cache = nullptr;
        QByteArray cachePath;
        bool download = false;
        bool caching = false;
        std::string proxy;
    };
    struct Result {
        QImage image;          // width x height; white where no tile was drawn
        std::int32_t code = 0; // the library's result: tiles drawn, or a failure code
        std::int32_t tilesMissing = 0;
    };
    using Loaded = std::function<void(Result)>;

    TilePictureLoader();
    // A call still running finishes on its worker; its handler is not run.
    ~TilePictureLoader();
    TilePictureLoader(const TilePictureLoader &) = delete;
    TilePictureLoader &operator=(const TilePictureLoader &) = delete;

    // `loaded` runs on this thread when the picture is built.
    void load(Request request, Loaded loaded);
    // A call runs or waits.
    bool busy() const;

    // The call itself, on the calling thread.
    static Result build(const Request &request);

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};
