// Writes the binary seed inputs of corpus/ from elements built with the model's own API, so
// the seeds are what the program itself saves. Usage: fuzz_seed_writer <corpus folder>.
#include "docmodel/TMapMark.h"
#include "docmodel/TMapMarks.h"
#include "docmodel/TObjectParam.h"
#include "docmodel/TParams.h"
#include "platform/com/ComPtr.h"
#include "scriptbase/TXUMABitmap.h"
#include "scriptbase/VariantHelpers.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A 2 x 1 picture value as a script gives it.
VARIANT smallPicture()
{
    auto *object = new TXUMABitmap;
    object->bitmap()->SetSize(2, 1);
    VARIANT v;
    VariantFromDispatch(&v, object);
    return v;
}

void save(const fs::path &file, const std::vector<std::uint8_t> &bytes)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

void writeParams(const fs::path &dir)
{
    auto schema = ComPtr<TParams>::adopt(new TParams);
    schema->Add(0, "Name", ptString, "\xcd\xee\xe2\xfb\xe9"); // cp1251
    schema->Add(1, "Count", ptInteger, "12");
    schema->Add(2, "Scale", ptFloat, "0.5");
    schema->Add(3, "Colour", ptColor, "$FF");
    schema->Add(4, "Picture", ptPicture, "");
    auto values = ComPtr<TObjectParam>::adopt(new TObjectParam(schema.get()));
    values->EnsureValues();
    values->SetValue(0, "text value");
    values->SetValue(1, "-7");
    values->SetValue(2, "3.25");
    values->SetValue(3, "0x00FF00");
    VARIANT picture = smallPicture();
    values->SetVariant(4, picture);
    VariantClear(&picture);

    MemoryStream out;
    const std::int64_t next = schema->WriteChunk(out, 0);
    values->WriteChunk(out, next);
    save(dir / "params" / "all-types.bin", out.bytes());
}

void writeMarks(const fs::path &dir)
{
    auto marks = ComPtr<TMapMarks>::adopt(new TMapMarks);
    marks->AddParam(TMapMarks::kGuid, "GUID", ptString);
    TMapMark *figures = marks->get_Items(marks->Add());
    figures->AddFigure(ftLine, 0, 0, 10, 10, 0, 0, 0, 0, 0x0000FF, -1, 1);
    figures->AddFigure(ftRectangle, 2, 2, 12, 8, 0, 0, 0, 0, 0, 0x00FF00, 2);
    figures->AddFigure(ftEllipse, -4, -4, 4, 4, 0, 0, 0, 0, -1, 0xFF0000, 0);
    figures->AddFigure(ftQuadrilateral, 0, 0, 8, 0, 8, 8, 0, 8, 0x123456, 0x654321, 1);
    figures->AddFigure(ftTriangle, 0, 10, 5, 0, 10, 10, 0, 0, 0, -1, 3);
    figures->AddFigure(ftSector, 0, 0, 20, 20, 20, 10, 10, 0, 0, 0xABCDEF, 1);
    TMapMark *named = marks->get_Items(marks->Add());
    named->AddFigure(ftRectangle, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 1);
    named->values()->SetValue(TMapMarks::kMarkName, "Station");
    named->values()->SetValue(TMapMarks::kGuid, "{00000000-0000-0000-0000-000000000001}");

    MemoryStream out;
    marks->WriteChunk(out, 0);
    save(dir / "marks" / "figures-and-values.bin", out.bytes());
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const fs::path dir = argv[1];
    writeParams(dir);
    writeMarks(dir);
    return 0;
}
