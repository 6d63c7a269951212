// The document model's plain messages (load errors, what a damaged file lost): the program
// shows each in a message box of the dialog service, tests record them. Texts are
// Windows-1251.
#pragma once

#include "docmodel/ByteStream.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// While non-zero, opening a document and loading script data show their error messages.
// The non-visual document holder clears it for the time of its own open.
extern std::uint8_t ShowLoadErrors;

using MessageSink = std::function<void(std::string_view text)>;
// Replaces where messages go; an empty sink restores the default (standard error).
void SetMessageSink(MessageSink sink);
// Shows one message (unconditionally: callers test ShowLoadErrors where it applies).
void ShowMessage(std::string_view text);

// The message of a document loader's error: 1 the file cannot be opened, 2 unknown format,
// 3 unsupported version; empty for any other value.
std::string LoadErrorMessage(int error);

// What a damaged file that opened lost: whether it was cut short, and one line of the
// skipped elements counted by kind.
std::string LoadDamageMessage(const LoadDamage &damage);
