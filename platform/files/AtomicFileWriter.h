// Writes a file so that it is replaced whole or not at all. The bytes go to a new file beside
// the target, unbuffered, so that every failed write is seen where it happens; the new file is
// synced to the disk and closed, every step checked, and only then renamed over the target.
// Any failure removes the new file and leaves the target as it was.
//
// Where the file system offers it the new file has no name until the commit links it in
// beside the target, so a save killed before has left nothing. Elsewhere it is named
// ".NAME.xxxxxxxx~" from the start and locked while the save runs: a program that ends on
// SIGTERM or SIGINT removes it (removeTemporariesOnTermination()), and the next save of the
// same target removes one that a killed save left, never one a running save still holds.
//
// A target that is a symbolic link is written through: the file the link points to is
// replaced and the link stays. A file saved over keeps its mode (and, where the process may
// give it, its owner). A target that nobody may write (no write bit in its mode), or that
// this process may not write, is refused: replacing it by rename would go round its mode.
// So is a target in a folder that nobody may write.
#pragma once

#include "platform/files/PendingTemporaries.h"

#include <QByteArrayView>
#include <QString>

class QImage;

#include <cstdint>
#include <sys/types.h>

namespace files {

// The mode of the written file: a file saved over keeps its own and a new one gets `bits`
// less the umask; a private file always gets `bits` exactly, whatever the old one had.
struct FileMode {
    mode_t bits = 0666;
    bool keepsOld = true;
    static FileMode privateToUser() { return {0600, false}; }
};

// The names of a target's temporaries: "." + its name + "." + eight hex digits + "~", in its
// folder.
class TemporaryNames {
public:
    TemporaryNames() = default;
    explicit TemporaryNames(const QByteArray &target);
    // A name not tried before, very likely.
    QByteArray fresh() const;
    // Whether an entry of the folder is one of them (also one of fewer digits).
    bool matches(const char *name) const;
    // Removes those that no save holds: what saves killed before their end left.
    void removeLeftOnes() const;

private:
    QByteArray folder_; // "" for the root
    QByteArray prefix_;
};

class AtomicFileWriter {
public:
    explicit AtomicFileWriter(const QString &path, FileMode mode = {});
    ~AtomicFileWriter(); // a writer not committed removes its new file
    AtomicFileWriter(const AtomicFileWriter &) = delete;
    AtomicFileWriter &operator=(const AtomicFileWriter &) = delete;

    // Creates the new file beside the target; false (and errorString()) when it cannot be.
    bool open();
    // Writes `count` bytes at the position; false once any write failed, and the new file is
    // then gone. A failure is kept for commit() to report.
    bool write(const void *data, std::int64_t count);
    // Moves the position, for writers that patch what they wrote; a write past the end fills
    // the gap with zeros.
    bool seek(std::int64_t position);
    std::int64_t position() const;
    std::int64_t size() const;
    // Puts the new file in place of the target; false when any step failed, the target then
    // left as it was.
    bool commit();
    // Why the writer failed, in words for the user (Russian); empty while nothing failed.
    const QString &errorString() const { return error_; }
    bool failed() const { return !error_.isEmpty(); }

private:
    bool fail(int errorNumber);
    bool fail(const QString &reason);
    void discard();
    // The new file without a name; false when the file system offers none.
    bool createUnnamed(const QByteArray &folder, mode_t mode);
    bool createNamed(mode_t mode);
    // Gives the unnamed file its temporary name beside the target, for the rename.
    bool linkIn();
    QByteArray procPath() const;

    QString path_;
    FileMode mode_;
    QByteArray target_; // the file that is replaced, symbolic links followed
    TemporaryNames names_;
    QByteArray temp_; // the new file's name; empty while it has none
    bool unnamed_ = false;
    PendingTemporary pending_;
    int fd_ = -1;
    QString error_;
};

// Writes `bytes` as the whole file `path`; on failure fills `error` (when given) with why.
bool writeFileAtomically(const QString &path, QByteArrayView bytes, QString *error = nullptr,
                         FileMode mode = {});

// Encodes `image` in `format` ("PNG", "BMP", as Qt names its codecs) and writes it as the whole
// file `path`; on failure fills `error` (when given) with why.
bool writeImageFile(const QString &path, const QImage &image, const char *format, QString *error = nullptr);

// Whether new files are made unnamed where the file system offers it (the default). Tests
// turn it off to see what a file system without unnamed files does.
void setUnnamedNewFiles(bool allowed);

// Why a call that set `errorNumber` failed, for the user (Russian).
QString reasonOf(int errorNumber);

} // namespace files
