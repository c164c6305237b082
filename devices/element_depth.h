// The nesting depth TinyXML reaches when it parses a text.
//
// TinyXML parses the children of an element by recursion, a few stack frames
// per level, so a document nested a few hundred thousand levels deep
// overflows the stack before TinyXML finds anything wrong with it. The reader
// measures the depth first with a walk that follows TinyXML's parser (2.6.2)
// step by step but keeps the open elements in a list instead of on the stack.
#pragma once

#include <cstddef>

namespace lorvane {

// The largest number of elements TinyXML has open at once while it parses
// `text`, counted up to the point where it stops (at an error, or at the
// first top-level text after the root). Markup that is not an element is
// skipped the way TinyXML skips it: comments up to "-->", CDATA up to "]]>",
// declarations attribute by attribute, any other "<!" or "<?" up to the first
// ">", attribute values up to their closing quote, text with its entities
// (which in TinyXML may span a "<"), and once the document is UTF-8 (byte
// order mark, or a declaration whose encoding is empty or UTF-8) whole
// multi-byte characters.
//
// `text` ends at its first NUL byte and must not end inside a multi-byte
// character (see endsInsideUtf8Sequence); characters are classified as in
// the "C" locale, which is the program's.
std::size_t elementDepth(const char* text);

}  // namespace lorvane
