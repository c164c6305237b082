#include "devices/element_depth.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace lorvane {

namespace {

bool isSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// TinyXML takes every byte from 127 up for a letter.
bool isLetter(char c) {
    return isAsciiLetter(c) || static_cast<unsigned char>(c) >= 127;
}

bool startsName(char c) {
    return isLetter(c) || c == '_';
}

bool continuesName(char c) {
    return isLetter(c) || isDigit(c) || c == '_' || c == '-' || c == '.' || c == ':';
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool startsWith(const char* p, const char* prefix) {
    return std::strncmp(p, prefix, std::strlen(prefix)) == 0;
}

// `prefix` in lower case.
bool startsWithIgnoringCase(const char* p, const char* prefix) {
    for (; *prefix != '\0'; ++p, ++prefix) {
        if (*p == '\0' || lower(*p) != *prefix) return false;
    }
    return true;
}

int hexValue(char c) {
    if (isDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool atEnd(const char* p) {
    return p == nullptr || *p == '\0';
}

enum class Node { kNone, kDeclaration, kComment, kCData, kUnknown, kElement };

// One walk over one text. Every step takes the position TinyXML is at and
// returns where TinyXML goes on, or nullptr where it gives up.
class DepthWalk {
public:
    std::size_t run(const char* p);

private:
    bool utf8_ = false;
    bool encodingKnown_ = false;
    std::size_t depth_ = 0;
    std::size_t deepest_ = 0;

    // White space; in UTF-8 also the byte order mark and the two
    // non-characters EF BF BE and EF BF BF. Null at the end of the text.
    const char* skipSpace(const char* p) const {
        if (atEnd(p)) return nullptr;
        for (;;) {
            if (utf8_ && (startsWith(p, "\xEF\xBB\xBF") || startsWith(p, "\xEF\xBF\xBE") ||
                          startsWith(p, "\xEF\xBF\xBF"))) {
                p += 3;
            } else if (isSpace(*p)) {
                ++p;
            } else {
                return p;
            }
        }
    }

    static const char* name(const char* p) {
        if (atEnd(p) || !startsName(*p)) return nullptr;
        while (continuesName(*p)) ++p;
        return p;
    }

    // An entity at the '&'. A numeric one runs to the next ';' anywhere
    // ahead, and its digits are read backwards from there up to the last 'x'
    // (or '#'): whatever lies before that is swallowed unread, "<" included.
    // An unknown entity is dropped from the value. `value` collects the
    // characters as TinyXML decodes them before it knows the encoding.
    static const char* entity(const char* p, std::string* value) {
        if (p[1] == '#' && p[2] != '\0') {
            const bool hex = p[2] == 'x';
            if (hex && p[3] == '\0') return nullptr;
            const char* semicolon = std::strchr(p + (hex ? 3 : 2), ';');
            if (semicolon == nullptr) return nullptr;
            unsigned long code = 0;
            unsigned scale = 1;
            for (const char* q = semicolon - 1; *q != (hex ? 'x' : '#'); --q) {
                int digit = hex ? hexValue(*q) : (isDigit(*q) ? *q - '0' : -1);
                if (digit < 0) return nullptr;
                code += scale * static_cast<unsigned>(digit);
                scale *= hex ? 16 : 10;
            }
            if (value != nullptr) value->push_back(static_cast<char>(code));
            return semicolon + 1;
        }
        static const std::pair<const char*, char> kNamed[] = {
            {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
        for (const auto& named : kNamed) {
            if (startsWith(p, named.first)) {
                if (value != nullptr) value->push_back(named.second);
                return p + std::strlen(named.first);
            }
        }
        return p + 1;
    }

    // One character of text: an entity, or in UTF-8 a whole multi-byte
    // character, whatever its later bytes are.
    const char* character(const char* p, std::string* value) const {
        const int length = utf8_ ? TiXmlBase::utf8ByteTable[static_cast<unsigned char>(*p)] : 1;
        if (length == 1) {
            if (*p == '&') return entity(p, value);
            if (value != nullptr) value->push_back(*p);
            return p + 1;
        }
        // A character cut by the end of the text is refused before this walk
        // (endsInsideUtf8Sequence); stop rather than run past the end.
        if (std::memchr(p, '\0', static_cast<std::size_t>(length)) != nullptr) return nullptr;
        if (value != nullptr) value->append(p, static_cast<std::size_t>(length));
        return p + length;
    }

    // Text up to and past `end`; `condense` skips white space as TinyXML does
    // for element text. Null when the text ends before or right after `end`.
    const char* text(const char* p, const char* end, bool condense, std::string* value) const {
        if (condense) p = skipSpace(p);
        while (!atEnd(p) && !startsWith(p, end)) {
            p = condense && isSpace(*p) ? p + 1 : character(p, value);
        }
        if (atEnd(p)) return nullptr;
        p += std::strlen(end);
        return *p != '\0' ? p : nullptr;
    }

    // name = "value", name = 'value' or name = bare-value.
    const char* attribute(const char* p, std::string* value) const {
        p = skipSpace(p);
        p = name(p);
        if (atEnd(p)) return nullptr;
        p = skipSpace(p);
        if (atEnd(p) || *p != '=') return nullptr;
        p = skipSpace(p + 1);
        if (atEnd(p)) return nullptr;
        if (*p == '"') return text(p + 1, "\"", false, value);
        if (*p == '\'') return text(p + 1, "'", false, value);
        for (; *p != '\0' && !isSpace(*p) && *p != '/' && *p != '>'; ++p) {
            if (*p == '"' || *p == '\'') return nullptr;
            if (value != nullptr) value->push_back(*p);
        }
        return p;
    }

    // "<?xml" up to a ">" outside the version, encoding and standalone
    // values; anything else in it runs to white space or ">".
    const char* declaration(const char* p, std::string& encoding) const {
        p += std::strlen("<?xml");
        while (!atEnd(p)) {
            if (*p == '>') return p + 1;
            p = skipSpace(p);
            if (atEnd(p)) return nullptr;
            if (startsWithIgnoringCase(p, "encoding")) {
                encoding.clear();
                p = attribute(p, &encoding);
            } else if (startsWithIgnoringCase(p, "version") ||
                       startsWithIgnoringCase(p, "standalone")) {
                p = attribute(p, nullptr);
            } else {
                while (*p != '\0' && *p != '>' && !isSpace(*p)) ++p;
            }
        }
        return nullptr;
    }

    static const char* comment(const char* p) {
        p += std::strlen("<!--");
        while (*p != '\0' && !startsWith(p, "-->")) ++p;
        return *p != '\0' ? p + 3 : p;
    }

    const char* cdata(const char* p) const {
        p += std::strlen("<![CDATA[");
        while (*p != '\0' && !startsWith(p, "]]>")) ++p;
        return text(p, "]]>", false, nullptr);
    }

    // "<!..." and "<?..." other than the above, and "<" before anything that
    // cannot start a name: up to the first ">".
    static const char* unknown(const char* p) {
        ++p;
        while (*p != '\0' && *p != '>') ++p;
        return *p == '>' ? p + 1 : p;
    }

    Node identify(const char* p) const {
        p = skipSpace(p);
        if (atEnd(p) || *p != '<') return Node::kNone;
        if (startsWithIgnoringCase(p, "<?xml")) return Node::kDeclaration;
        if (startsWith(p, "<!--")) return Node::kComment;
        if (startsWith(p, "<![CDATA[")) return Node::kCData;
        if (startsWith(p, "<!")) return Node::kUnknown;
        if (startsName(p[1])) return Node::kElement;
        return Node::kUnknown;
    }

    // Any node but an element, at its "<".
    const char* leaf(Node kind, const char* p) const {
        std::string ignored;
        switch (kind) {
            case Node::kDeclaration:
                return declaration(p, ignored);
            case Node::kComment:
                return comment(p);
            case Node::kCData:
                return cdata(p);
            default:
                return unknown(p);
        }
    }

    // The content of an element up to its end tag ("</") or its next child
    // element, both returned at their "<"; null where TinyXML fails, also when
    // the text ends first.
    const char* content(const char* p) const {
        p = skipSpace(p);
        while (!atEnd(p)) {
            if (*p != '<') {
                p = text(p, "<", true, nullptr);
                if (p != nullptr) --p;  // back to the "<"
            } else if (p[1] == '/') {
                return p;
            } else {
                Node kind = identify(p);
                if (kind == Node::kElement) return p;
                p = leaf(kind, p);
            }
            p = skipSpace(p);
        }
        return nullptr;
    }

    void enter() {
        ++depth_;
        deepest_ = std::max(deepest_, depth_);
    }

    // An element with everything inside it, at its "<". TinyXML recurses
    // into each child element; here the names of the open ones wait in a
    // list for their end tags.
    const char* element(const char* p) {
        std::vector<std::pair<const char*, std::size_t>> open;
        for (;;) {
            enter();
            const char* start = skipSpace(p + 1);
            p = name(start);
            if (atEnd(p)) return nullptr;
            const std::size_t length = static_cast<std::size_t>(p - start);
            for (;;) {
                p = skipSpace(p);
                if (atEnd(p)) return nullptr;
                if (*p == '/') {
                    if (p[1] != '>') return nullptr;
                    p += 2;
                    --depth_;
                    break;
                }
                if (*p == '>') {
                    ++p;
                    open.emplace_back(start, length);
                    break;
                }
                p = attribute(p, nullptr);
                if (atEnd(p)) return nullptr;
            }
            // Content and end tags until a child element starts or the
            // outermost element is closed. TinyXML takes "</name" followed by
            // optional white space and ">".
            for (;;) {
                if (open.empty()) return p;
                p = content(p);
                if (p == nullptr) return nullptr;
                if (p[1] != '/') break;
                const auto [openName, openLength] = open.back();
                open.pop_back();
                if (std::strncmp(p + 2, openName, openLength) != 0) return nullptr;
                p = skipSpace(p + 2 + openLength);
                if (atEnd(p) || *p != '>') return nullptr;
                ++p;
                --depth_;
            }
        }
    }

    // The first top-level declaration decides the encoding unless a byte
    // order mark did: empty or starting with "UTF-8" or "UTF8" is UTF-8,
    // anything else a single-byte encoding.
    void settleEncoding(const std::string& declared) {
        if (encodingKnown_) return;
        encodingKnown_ = true;
        const char* e = declared.c_str();
        utf8_ =
            *e == '\0' || startsWithIgnoringCase(e, "utf-8") || startsWithIgnoringCase(e, "utf8");
    }
};

std::size_t DepthWalk::run(const char* p) {
    if (atEnd(p)) return 0;
    if (startsWith(p, "\xEF\xBB\xBF")) {
        utf8_ = true;
        encodingKnown_ = true;
    }
    p = skipSpace(p);
    while (!atEnd(p)) {
        Node kind = identify(p);
        if (kind == Node::kNone) break;  // top-level text: TinyXML stops here
        if (kind == Node::kElement) {
            p = element(p);
        } else if (kind == Node::kDeclaration) {
            std::string encoding;
            p = declaration(p, encoding);
            settleEncoding(encoding);
        } else {
            p = leaf(kind, p);
        }
        p = skipSpace(p);
    }
    return deepest_;
}

}  // namespace

std::size_t elementDepth(const char* text) {
    return DepthWalk().run(text);
}

}  // namespace lorvane
