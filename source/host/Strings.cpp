/*
 * Converts text between the UTF-16 of VST3 interfaces and the UTF-8 used on the host side, and
 * class ids to and from hexadecimal text. Both converters go through a 32-bit code point: one
 * sequence is decoded, then encoded in the other form. copyToString128() builds on toUtf16() and
 * adds the length limit of the fixed field.
 */
#include "Strings.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace vsthost {

std::string toUtf8(const Steinberg::char16* text, size_t maxChars) {
    std::string out;
    if (!text) return out;
    for (size_t i = 0; i < maxChars && text[i] != 0; ++i) {
        // Going through uint16_t keeps the unit between 0 and 0xFFFF, with no sign extension.
        uint32_t c = static_cast<uint16_t>(text[i]);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < maxChars) {
            const uint32_t low = static_cast<uint16_t>(text[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
                // 0x1F600. The bound tested above keeps the look-ahead within maxChars.
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            // Two bytes carry 5 and 6 bits: 0xE9 becomes C3 A9. The longer forms below add further
            // groups of 6 bits, so 0x1F600 becomes F0 9F 98 80.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::u16string toUtf16(const std::string& text) {
    std::u16string out;
    size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        // What stays in place if no branch below matches: a stray continuation byte, or a lead
        // byte whose sequence runs past the end, gives one replacement character and advances by
        // one byte.
        uint32_t c = 0xFFFD;
        size_t len = 1;
        if (b < 0x80) {
            c = b;
        } else if ((b >> 5) == 0x6 && i + 1 < text.size()) {
            c = ((b & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
            len = 2;
        } else if ((b >> 4) == 0xE && i + 2 < text.size()) {
            c = ((b & 0x0Fu) << 12) | ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 6) |
                (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
            len = 3;
        } else if ((b >> 3) == 0x1E && i + 3 < text.size()) {
            c = ((b & 0x07u) << 18) | ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 12) |
                ((static_cast<unsigned char>(text[i + 2]) & 0x3Fu) << 6) |
                (static_cast<unsigned char>(text[i + 3]) & 0x3Fu);
            len = 4;
        }
        if (c >= 0x10000) {
            // Code points above 0xFFFF need two units: 0x1F600 less 0x10000 is 0xF600, whose upper
            // bits give D83D and whose lower ten give DE00.
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
        i += len;
    }
    return out;
}

void copyToString128(const std::string& text, Steinberg::Vst::String128 out) {
    const std::u16string wide = toUtf16(text);
    // String128 has 128 units, and the last is kept for the terminator. Units after the terminator
    // keep their old content.
    const size_t n = std::min<size_t>(wide.size(), 127);
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<Steinberg::char16>(wide[i]);
    out[n] = 0;
}

// Class ids in the SDK's text form: the four 32-bit words in hexadecimal. On
// Windows a TUID holds the first words in COM's byte order, so the text is
// made by the SDK's FUID, which knows the platform's layout.
std::string uidToString(const Steinberg::TUID uid) {
    // Room for 32 digits and the terminating zero.
    Steinberg::char8 text[33] = {};
    Steinberg::FUID::fromTUID(uid).toString(text);
    return std::string(text);
}

bool uidFromString(const std::string& text, Steinberg::TUID out) {
    // Length and digits are checked before the SDK parses the text, so braces or dashes are
    // refused. On false, out is left untouched.
    if (text.size() != 32) return false;
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    Steinberg::FUID uid;
    if (!uid.fromString(text.c_str())) return false;
    uid.toTUID(out);
    return true;
}

}  // namespace vsthost
