// Damaged and cut files cost what their bytes cost, and say what they lost: the reads an
// open makes through the file's window are counted, so the bound holds on any machine.
#include "DocTestSupport.h"
#include "tests/docmodel/DamagedDocument.h"

#include "docmodel/ChunkTags.h"
#include "docmodel/LittleEndian.h"
#include "docmodel/ParallelRead.h"
#include "docmodel/TMapMenus.h"
#include "docmodel/TMapObjects.h"
#include "docmodel/TMapScriptData.h"
#include "platform/text/Cp1251.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

namespace {

using damaged::Bytes;

const std::uint16_t kObjects = chunktag::kindOf(chunktag::ObjectPolyline);

Bytes firstHalf(Bytes bytes)
{
    bytes.resize(bytes.size() / 2);
    return bytes;
}

// What opening `bytes` from a file read through a window cost, and what it said.
struct Opened {
    std::int64_t preads = 0;
    std::int64_t bytesRead = 0;
    std::chrono::steady_clock::duration took{};
    LoadDamage damage;
    std::string message;
    int objects = -1; // in the first layer, when there is one
};

Opened openFromFile(const Bytes &bytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("opened.vmd");
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    EXPECT_EQ(f.write(reinterpret_cast<const char *>(bytes.data()), qint64(bytes.size())), qint64(bytes.size()));
    f.close();
    const int descriptor = ::open(path.toLocal8Bit().constData(), O_RDONLY);
    EXPECT_GE(descriptor, 0);
    Opened opened;
    {
        const std::unique_ptr<FileWindow> window = FileWindow::over(descriptor, std::int64_t(bytes.size()));
        Owned<TMapDocument> doc(new TMapDocument);
        const auto start = std::chrono::steady_clock::now();
        doc->LoadFromStream(*window, 0);
        opened.took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(doc->lastLoadError(), TMapDocument::LoadOk);
        opened.preads = window->preads();
        opened.bytesRead = window->bytesRead();
        opened.damage = doc->lastLoadDamage();
        opened.message = cp1251::toUtf8(LoadDamageMessage(opened.damage));
        if (doc->pages()->get_Count() > 0 && doc->pages()->get_Page(0)->get_LayerCount() > 0)
            opened.objects = doc->pages()->get_Page(0)->get_Layer(0)->get_Count();
    }
    ::close(descriptor);
    return opened;
}

const char *const kDamaged = "Файл повреждён: открыто то, что удалось прочитать.\n";
const char *const kCut = "Файл обрезан: открыто то, что лежит в нём до места обрыва.\n";

// A file beside the whole one it was made from, and what opening it must say.
struct DamagedCase {
    std::string what;
    Bytes whole;
    Bytes bytes;
    std::map<std::uint16_t, int> skipped;
    std::set<std::uint16_t> restLost;
    bool cut = false;
    std::string message;
};

// A layer of `objects` whose second object's frame claims 0x7FFFFFFF bytes and whose last
// one is a byte short, and a menu nested `depth` deep cut in half.
std::vector<DamagedCase> damagedAndCut(int objects, int depth)
{
    const Bytes layer = damaged::layerOfCopies(objects);
    const Bytes menu = damaged::deepMenu(depth);
    const std::string lost = std::to_string(objects - 1);
    return {
        // The first object opens; the rest are counted by the frames of objects that lie
        // behind the bad one, though no row of them fills the layer.
        {std::to_string(objects) + " objects, no row of frames fills the rest", layer,
         damaged::layerWithNoRowBehindItsBadFrame(layer, objects), {{kObjects, objects - 1}}, {kObjects}, false,
         kDamaged + ("Пропущено — объекты карты: " + lost + ".\nПотерян остаток списка — объекты карты.")},
        // The menu the cut runs through is one element of the menu list, dropped whole.
        {"a menu " + std::to_string(depth) + " deep cut in half", menu, firstHalf(menu),
         {{chunktag::kindOf(chunktag::Menu), 1}}, {}, true, kCut + std::string("Пропущено — меню: 1.")},
    };
}

TEST(DamagedFiles, DamagedAndCutListsReadEachByteABoundedNumberOfTimes)
{
    // Larger than the file's window, which the search and the walk up the cut once moved
    // back and forth for every position and every level.
    std::vector<DamagedCase> cases = damagedAndCut(30'000, 60'000);
    // Functions 1 and 3 of 5 claim 0x7FFFFFFF bytes and the last is a byte short: only
    // functions 2 and 4 show behind the bad frame, but the list's stored count says three
    // were there.
    const Bytes five = damaged::nOfEach(5);
    Bytes functions = five;
    const size_t last = damaged::nthChunk(five, chunktag::Function, 4);
    damaged::setLength(functions, last, le::getU32(five.data() + last + 4) - 1);
    for (const int n : {1, 3}) damaged::setLength(functions, damaged::nthChunk(five, chunktag::Function, n), 0x7FFFFFFF);
    const std::uint16_t kFunctions = chunktag::kindOf(chunktag::Function);
    cases.push_back({"functions 1 and 3 of 5, the last a byte short", five, functions, {{kFunctions, 4}}, {kFunctions},
                     false, kDamaged + std::string("Пропущено — функции: 4.\nПотерян остаток списка — функции.")});
    for (const DamagedCase &c : cases) {
        SCOPED_TRACE(c.what);
        const Opened whole = openFromFile(c.whole);
        EXPECT_TRUE(whole.damage.empty());
        const Opened opened = openFromFile(c.bytes);
        EXPECT_EQ(opened.damage.skipped, c.skipped);
        EXPECT_EQ(opened.damage.restLost, c.restLost);
        EXPECT_EQ(opened.damage.cut, c.cut);
        EXPECT_EQ(opened.message, c.message);
        // Each byte is read a few times at most, in about as many reads as the whole file.
        const auto size = std::int64_t(c.bytes.size());
        EXPECT_LE(opened.bytesRead, 3 * size) << opened.bytesRead << " bytes read of " << size;
        EXPECT_LE(opened.preads, 3 * whole.preads + 8) << opened.preads << " reads, whole " << whole.preads;
    }
}

TEST(DamagedFiles, LargeDamagedAndCutFilesOpenWithinFiveTimesTheWholeOnes)
{
    for (const DamagedCase &c : damagedAndCut(300'000, 400'000)) {
        SCOPED_TRACE(c.what);
        const Opened whole = openFromFile(c.whole);
        const Opened opened = openFromFile(c.bytes);
        EXPECT_EQ(opened.damage.skipped, c.skipped);
        EXPECT_EQ(opened.message, c.message);
        EXPECT_LE(opened.took, 5 * whole.took) << std::chrono::duration<double>(opened.took).count() << " s, whole "
                                               << std::chrono::duration<double>(whole.took).count() << " s";
    }
}

// An entry of a layer that its object cannot read as what it claims (another kind's tag, an
// object version not known here) stays as an empty type-0 object at its place, so the
// objects after it keep their indexes, and it is counted as not opened: the first save asks.
TEST(DamagedFiles, AnEntryOfAnotherKindOrVersionStaysInItsPlaceAndIsCounted)
{
    const Bytes sound = damaged::layerOf(4);
    const std::vector<size_t> objects = damaged::objectChunks(sound, 4);
    auto retagged = [&](std::initializer_list<std::pair<int, std::uint32_t>> tags) {
        Bytes bytes = sound;
        for (const auto &[n, tag] : tags) le::putU32(bytes.data() + objects[size_t(n)], tag);
        return bytes;
    };
    const struct {
        const char *what;
        Bytes bytes;
        std::set<int> standIns; // the objects that are empty type-0 objects
    } cases[] = {
        {"a mark's tag", retagged({{1, chunktag::Mark}}), {1}},
        {"an object version not known", retagged({{2, chunktag::make(kObjects, 7)}}), {2}},
        {"both", retagged({{0, chunktag::Mark}, {3, chunktag::make(kObjects, 0x7FFF)}}), {0, 3}},
    };
    const size_t least = parallelread::minChildren();
    for (const auto &c : cases) {
        for (const size_t inParts : {least, size_t(1)}) {
            SCOPED_TRACE(std::string(c.what) + (inParts == 1 ? ", read in parts" : ""));
            parallelread::setMinChildren(inParts);
            const size_t rowsBefore = parallelread::rowsReadInParts();
            Owned<TMapDocument> doc(new TMapDocument);
            RecordedMessages messages;
            MemoryStream stream(c.bytes);
            doc->LoadFromStream(stream, 0);
            EXPECT_EQ(parallelread::rowsReadInParts() > rowsBefore, inParts == 1);
            TMapObjects *layer = doc->pages()->get_Page(0)->get_Layer(0);
            ASSERT_EQ(layer->get_Count(), 4);
            for (int i = 0; i < 4; ++i) {
                TMapObject *object = layer->get_MapObject(i);
                EXPECT_EQ(object->slot(), i);
                if (c.standIns.contains(i)) {
                    EXPECT_EQ(object->type(), TMapObject::Raster) << i;
                } else {
                    EXPECT_EQ(object->type(), TMapObject::Polyline) << i;
                    EXPECT_EQ(object->x(), i * 100) << i;
                }
            }
            EXPECT_EQ(doc->lastLoadDamage().skipped, (std::map<std::uint16_t, int>{{kObjects, int(c.standIns.size())}}));
            EXPECT_EQ(cp1251::toUtf8(LoadDamageMessage(doc->lastLoadDamage())),
                      "Файл повреждён: открыто то, что удалось прочитать.\nПропущено — объекты карты: " +
                          std::to_string(c.standIns.size()) + ".");
        }
    }
    parallelread::setMinChildren(least);
}

} // namespace
