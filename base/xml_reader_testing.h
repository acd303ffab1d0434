// Test seam of the XML reader: the parse with a caller's allocator, so a test can make an
// allocation fail and check that nothing leaks. Blocks must be releasable with std::free.
#pragma once

#include <cstddef>

#include "base/xml_reader.h"

struct XmlAllocator {
  void* (*allocate)(void* context, size_t size);
  void* context;
};

XmlNode* parseXmlBufferWithAllocator(const char* data, size_t size, char* errorText,
                                     size_t errorTextSize, XmlAllocator allocator);
