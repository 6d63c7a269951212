// tileserver [port]: serves generated map tiles on 127.0.0.1 until stopped, and prints the
// address template to put into the tile library's settings.
#include "tools/tileserver/TileServer.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bool ok = true;
    const uint port = argc > 1 ? QByteArray(argv[1]).toUInt(&ok) : 0;
    if (!ok || port > 65535) {
        std::fprintf(stderr, "usage: tileserver [port]\n");
        return 2;
    }
    TileServer server{std::uint16_t(port)};
    if (!server.isListening()) {
        std::fprintf(stderr, "tileserver: cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }
    std::printf("%s\n", qPrintable(server.urlTemplate()));
    std::fflush(stdout);
    return app.exec();
}
