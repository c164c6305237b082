// SPDX-License-Identifier: GPL-3.0-or-later
#include "devices/element_depth.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstring>

namespace lorvane {

namespace {

bool isSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isAsciiAlnum(char c) {
    return isAsciiLetter(c) || (c >= '0' && c <= '9');
}

// TinyXML takes a letter, '_' or any byte from 127 up for the start of a name.
bool startsName(char c) {
    return isAsciiLetter(c) || c == '_' || static_cast<unsigned char>(c) >= 127;
}

bool startsWithIgnoringCase(const char* p, const char* lowerPrefix) {
    for (; *lowerPrefix != '\0'; ++p, ++lowerPrefix) {
        const char c = *p >= 'A' && *p <= 'Z' ? static_cast<char>(*p - 'A' + 'a') : *p;
        if (c != *lowerPrefix) return false;
    }
    return true;
}

// Just past the first `end` at or after `p`, or the end of the text. (Not
// strstr, which may measure the whole rest of the text on every call.)
const char* past(const char* p, const char* end) {
    const std::size_t length = std::strlen(end);
    for (; *p != '\0'; ++p) {
        if (std::strncmp(p, end, length) == 0) return p + length;
    }
    return p;
}

// Whether TinyXML may take the bytes from `p` on in a step that jumps over
// markup: a UTF-8 lead byte takes its next bytes whatever they are, and
// "&#" runs to the next ';' wherever that is. Valid UTF-8 and numeric
// references of letters and digits jump over nothing that matters here.
bool mayJumpOverMarkup(const char* p) {
    const int length = TiXmlBase::utf8ByteTable[static_cast<unsigned char>(*p)];
    for (int i = 1; i < length; ++i) {
        if (static_cast<unsigned char>(p[i]) < 0x80) return true;
    }
    if (p[0] != '&' || p[1] != '#' || p[2] == '\0') return false;
    const char* q = p + 2;
    while (isAsciiAlnum(*q)) ++q;
    return *q != ';';
}

// The end of a declaration "<?xml" (name = "value")* "?>" whose names and
// values hold no white space, quotes, "<", ">", "=" or "&" and only ASCII;
// TinyXML ends such a declaration at its first ">". Null for any other.
const char* plainDeclarationEnd(const char* p) {
    auto plain = [](char c) { return c > ' ' && c < 0x7F && std::strchr("\"'<>=&", c) == nullptr; };
    p += std::strlen("<?xml");
    for (;;) {
        while (isSpace(*p)) ++p;
        if (*p == '>') return p + 1;
        if (p[0] == '?' && p[1] == '>') return p + 2;
        if (!plain(*p)) return nullptr;
        while (plain(*p)) ++p;
        while (isSpace(*p)) ++p;
        if (*p++ != '=') return nullptr;
        while (isSpace(*p)) ++p;
        const char quote = *p++;
        if (quote != '"' && quote != '\'') return nullptr;
        while (plain(*p)) ++p;
        if (*p++ != quote) return nullptr;
    }
}

// Every place from `p` on where an element could start.
std::size_t elementStarts(const char* p) {
    std::size_t starts = 0;
    for (; *p != '\0'; ++p) starts += *p == '<' && startsName(p[1]);
    return starts;
}

class DepthScan {
public:
    explicit DepthScan(const char* text) : p_(text) {}

    std::size_t run() {
        while (*p_ != '\0' && !lost_) {
            if (*p_ != '<') {
                step();
            } else if (p_[1] == '/') {  // an end tag, or at the top TinyXML skips it
                if (depth_ > 0) --depth_;
                p_ = past(p_, ">");
            } else if (startsWithIgnoringCase(p_, "<?xml")) {
                const char* end = plainDeclarationEnd(p_);
                lost_ = end == nullptr;
                if (!lost_) p_ = end;
            } else if (std::strncmp(p_, "<!--", 4) == 0) {
                p_ = past(p_ + 4, "-->");
            } else if (std::strncmp(p_, "<![CDATA[", 9) == 0) {
                p_ = past(p_ + 9, "]]>");
            } else if (!startsName(p_[1])) {  // "<!...", "<?..." and stray "<"
                p_ = past(p_, ">");
            } else {
                startTag();
            }
        }
        // Lost: TinyXML may be anywhere from here on, and close nothing.
        if (lost_) deepest_ = std::max(deepest_, depth_ + elementStarts(p_));
        return deepest_;
    }

private:
    // One byte of text, a name or an attribute value.
    void step() {
        lost_ = mayJumpOverMarkup(p_);
        if (!lost_) ++p_;
    }

    // From the "<" to past the ">"; "/>" closes the element again.
    void startTag() {
        deepest_ = std::max(deepest_, ++depth_);
        ++p_;
        while (*p_ != '\0' && !lost_) {
            if (*p_ == '>') {
                ++p_;
                return;
            }
            if (p_[0] == '/' && p_[1] == '>') {
                --depth_;
                p_ += 2;
                return;
            }
            if (*p_ == '"' || *p_ == '\'') {
                const char quote = *p_++;
                while (*p_ != '\0' && *p_ != quote && !lost_) step();
                if (*p_ == quote) ++p_;
            } else {
                step();
            }
        }
    }

    const char* p_;
    bool lost_ = false;
    std::size_t depth_ = 0;
    std::size_t deepest_ = 0;
};

}  // namespace

std::size_t elementDepth(const char* text) {
    return DepthScan(text).run();
}

}  // namespace lorvane
