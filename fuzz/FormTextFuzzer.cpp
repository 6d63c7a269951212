// The form-description language as forms are shown and designed: the text builds live
// designer controls (font sizes, grid sizes and nesting are bounded, so no text exhausts
// memory or stalls), the controls paint, and what they write back reads again to the same
// text.
#include "FuzzCheck.h"

#include "scriptbase/FormText.h"

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

std::string readAndWrite(std::string_view text, bool design)
{
    QWidget form;
    form.resize(64, 48);
    (void)ReadFormText(&form, text, design, nullptr);
    QImage image(64, 48, QImage::Format_RGB32);
    form.render(&image);
    return WriteFormText(&form);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    (void)readAndWrite(text, false);
    const std::string written = readAndWrite(text, true);
    fuzz::check(readAndWrite(written, true) == written, "a written form reads again to the same text");
    return 0;
}
