// The tags of every chunk of the document file (kind in the high 16 bits, body version in
// the low 16 bits) and the file header's constants. Writers write the current tag of a
// kind; the "older" tags are the ones readers also accept.
#pragma once

#include <cstdint>

namespace chunktag {

constexpr std::uint32_t make(std::uint16_t kind, std::uint16_t version)
{
    return std::uint32_t(kind) << 16 | version;
}
constexpr std::uint16_t kindOf(std::uint32_t tag) { return std::uint16_t(tag >> 16); }
constexpr std::uint16_t versionOf(std::uint32_t tag) { return std::uint16_t(tag & 0xFFFF); }

constexpr std::uint32_t Param = 0x00010001;            // TParam
constexpr std::uint32_t Params = 0x00020001;           // TParams
constexpr std::uint32_t ObjectParam = 0x00030001;      // TObjectParam
constexpr std::uint32_t ObjectRaster = 0x00040001;     // map object type 0
constexpr std::uint32_t ObjectPolyline = 0x00040002;   // map object type 1
constexpr std::uint32_t ObjectMark = 0x00040003;       // map object type 2
constexpr std::uint32_t ObjectMultiState = 0x00040004; // map object type 3
constexpr std::uint32_t Layer = 0x00050001;            // TMapObjects
constexpr std::uint32_t Page = 0x00060002;             // TMapPage
constexpr std::uint32_t PageV1 = 0x00060001;
constexpr std::uint32_t Pages = 0x00070001; // TMapPages
constexpr std::uint32_t Comm = 0x00080003;  // TMapComm
constexpr std::uint32_t CommV1 = 0x00080001;
constexpr std::uint32_t CommV2 = 0x00080002;
constexpr std::uint32_t Comms = 0x00090001;      // TMapComms
constexpr std::uint32_t CommLevels = 0x00100001; // TMapCommLevels
constexpr std::uint32_t CommNode = 0x00110001;   // TMapCommNode
constexpr std::uint32_t Mark = 0x00120001;       // TMapMark
constexpr std::uint32_t Marks = 0x00130002;      // TMapMarks
constexpr std::uint32_t MarksV1 = 0x00130001;
constexpr std::uint32_t CommStatus = 0x00140001; // TMapCommStatus
constexpr std::uint32_t Function = 0x80010002;   // TMapFunction
constexpr std::uint32_t FunctionV1 = 0x80010001;
constexpr std::uint32_t Functions = 0x80020001; // TMapFunctions
constexpr std::uint32_t MenuItem = 0x80030001;  // TMapMenuItem
constexpr std::uint32_t Menu = 0x80040001;      // TMapMenu
constexpr std::uint32_t Menus = 0x80050001;     // TMapMenus
constexpr std::uint32_t ScriptData = 0x80060002; // TMapScriptData
constexpr std::uint32_t ScriptDataV1 = 0x80060001;
constexpr std::uint32_t Form = 0x80070002; // TMapForm
constexpr std::uint32_t FormV1 = 0x80070001;
constexpr std::uint32_t Forms = 0x80080001; // TMapForms

constexpr std::uint16_t ScriptDataKind = 0x8006;

// The kinds of the table above.
constexpr bool isKnownKind(std::uint16_t kind)
{
    return (kind >= 0x0001 && kind <= 0x0009) || (kind >= 0x0010 && kind <= 0x0014) ||
           (kind >= 0x8001 && kind <= 0x8008);
}

// Kinds that are parts of the element that holds them (its property schemas and values, its
// state table) rather than elements of their own.
constexpr bool isPart(std::uint16_t kind)
{
    return kind == kindOf(Param) || kind == kindOf(Params) || kind == kindOf(ObjectParam) ||
           kind == kindOf(CommStatus);
}

// Kinds whose chunks hold a list of elements (a schema, a layer, a page, the pages, ...).
// Read from a file cut short inside it, such a chunk keeps what lies before the cut; any
// other chunk that the cut runs through is one element, dropped whole.
constexpr bool holdsList(std::uint16_t kind)
{
    switch (kind) {
    case kindOf(Params): case kindOf(Layer): case kindOf(Page): case kindOf(Pages):
    case kindOf(Comms): case kindOf(CommLevels): case kindOf(Marks): case kindOf(Functions):
    case kindOf(Menus): case kindOf(ScriptData): case kindOf(Forms):
        return true;
    default:
        return false;
    }
}

} // namespace chunktag

namespace docfile {

constexpr std::uint32_t Magic = 0x766D6420; // file bytes 20 64 6D 76
constexpr std::int32_t VersionWritten = 3;
constexpr bool isReadableVersion(std::int32_t version) { return version >= 2 && version <= 4; }
constexpr std::int64_t HeaderSize = 12;
constexpr std::int64_t FrameSize = 8; // tag and body length

} // namespace docfile
