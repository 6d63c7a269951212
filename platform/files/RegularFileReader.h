// Reads the whole of a regular file, up to a size cap, without ever waiting: the file is
// opened non-blocking and looked at through its descriptor before a byte is read, so a FIFO
// with no writer, a device or a socket is refused at once instead of holding the caller, and
// a file that is (or grows) larger than the cap is refused instead of filling the memory.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace files {

struct RegularFileRead {
    enum Status {
        Ok,
        // Missing, not permitted, a directory, a read error or no memory for it.
        Unreadable,
        // A FIFO, a device or a socket.
        NotRegular,
        // More bytes than the cap.
        TooLarge,
    };
    Status status = Unreadable;
    std::vector<std::uint8_t> bytes; // the whole file when Ok
};

RegularFileRead ReadRegularFile(const QString &fileName, std::uint64_t maxBytes);

} // namespace files
