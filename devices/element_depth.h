// SPDX-License-Identifier: GPL-3.0-or-later
// How deep the elements of a text nest, counted without recursion.
//
// TinyXML parses the children of an element by recursion, a few stack frames
// per level, so a document nested a few hundred thousand levels deep
// overflows the stack before TinyXML finds anything wrong with it. The reader
// measures the depth first with a flat scan and refuses deep documents.
#pragma once

#include <cstddef>

namespace lorvane {

// A depth never below the deepest nesting TinyXML (2.6.2) reaches while it
// parses `text`, and equal to it on plain markup: elements, end tags,
// comments, CDATA, "<!...>" and "<?...>" up to their ">", attribute values
// in quotes, text, entities, UTF-8 characters and declarations of the form
// <?xml name="value" ...?>. Where TinyXML might read the text otherwise (a
// numeric character reference other than "&#" letters and digits ";", a
// UTF-8 lead byte followed by an ASCII byte within its length, or some other
// kind of declaration), the scan stops closing elements and counts every
// element start from there on. Such text is refused as too deep more often
// than needed, which costs nothing: no well-formed device file contains it.
//
// `text` ends at its first NUL byte.
std::size_t elementDepth(const char* text);

}  // namespace lorvane
