// The entries of the dialog library, shared by the library and the programs that load it.
// Each takes the texts as NUL-terminated Windows-1251 strings and, after every buffer it
// writes, that buffer's size in bytes; it never writes past the size it is given.
#pragma once

#include <cstdint>

namespace kivdialogs {

// Message box: 1 when the first button closed it, 2 for the second, 0 for the window frame.
using KivDlgBox1Fn = std::int32_t (*)(const char *caption, const char *text, const char *button1,
                                      const char *button2, std::int32_t textColor,
                                      std::int32_t backColor, const char *icon);
// Input box: as the message box; the edit starts with `value` and its text is written back
// into it (at most valueSize - 1 bytes and a 0) when the first button closed the box.
using KivDlgInBox1Fn = std::int32_t (*)(const char *caption, const char *text,
                                        const char *button1, const char *button2,
                                        std::int32_t textColor, std::int32_t backColor,
                                        const char *icon, char *value, std::int32_t valueSize);
// Described dialog: the code of the button that closed it; fields outside the data block are
// ignored. The block is written only after a close with code 1.
using ParamDialogFn = std::int32_t (*)(const char *caption, const char *description, void *data,
                                       std::int32_t dataSize, std::int32_t width,
                                       std::int32_t height);
// Settings store: 1 when the value was stored.
using SetSettingParamValueFn = std::int32_t (*)(const char *key, const char *name,
                                                const char *value);
// Writes the stored value ("" when none), cut to bufferSize - 1 bytes; returns its length.
using GetSettingParamValueFn = std::int32_t (*)(const char *key, const char *name, char *buffer,
                                                std::int32_t bufferSize);
// Writes the library's version text; returns its length.
using DllInfoFn = std::int32_t (*)(char *buffer, std::int32_t bufferSize);

inline constexpr char kKivDlgBox1[] = "_KivDlgBox1";
inline constexpr char kKivDlgInBox1[] = "_KivDlgInBox1";
inline constexpr char kParamDialog[] = "_ParamDialog";
inline constexpr char kSetSettingParamValue[] = "_SetSettingParamValue";
inline constexpr char kGetSettingParamValue[] = "_GetSettingParamValue";
inline constexpr char kDllInfo[] = "_kivdialogsdllinfo";

// The library's file name in the program's folder.
inline constexpr char kLibraryFileName[] = "kivdialogs.so";

} // namespace kivdialogs
