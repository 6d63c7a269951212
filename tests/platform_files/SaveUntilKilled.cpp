// A save that stops when its new file exists and waits to be killed, for the tests of what a
// killed save leaves: SaveUntilKilled TARGET WRITTEN unnamed|named. It writes WRITTEN bytes
// of the new file, then "ready" on its standard output, and waits.
#include "platform/files/AtomicFileWriter.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc != 4) return 2;
    files::setUnnamedNewFiles(std::strcmp(argv[3], "unnamed") == 0);
    files::removeTemporariesOnTermination();
    const QByteArray fresh(QByteArray(argv[2]).toLongLong(), 'n');
    files::AtomicFileWriter writer(QString::fromLocal8Bit(argv[1]));
    if (!writer.open() || !writer.write(fresh.constData(), fresh.size())) return 1;
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    for (;;) ::pause();
}
