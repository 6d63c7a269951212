// A short account of a document as the model opened it: its properties, pages, layers
// and libraries, as UTF-8 text.
#pragma once

#include <string>

class TMapDocument;

std::string SummarizeDocument(const TMapDocument &doc);
