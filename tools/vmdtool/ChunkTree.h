// The chunk tree of a document file as text: the header, then every chunk with its tag in
// hex, body version and length, children indented under their parent. Which bodies hold
// children, and where, comes from a table of the known layouts; any other body is shown
// as a leaf.
#pragma once

#include <cstdint>
#include <span>
#include <string>

// The text of the tree; the walk is bounded by the bytes and by a nesting limit.
std::string DumpChunkTree(std::span<const std::uint8_t> file);
