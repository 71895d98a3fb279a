#pragma once
// Text helpers for the host side: UTF-16 <-> UTF-8 and class ids as text.

#include <string>

#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/vst/vsttypes.h"

namespace vsthost {

/// UTF-16 text (zero-terminated, at most maxChars units) as UTF-8.
std::string toUtf8(const Steinberg::char16* text, size_t maxChars = 0x7fffffff);
/// UTF-8 text as UTF-16.
std::u16string toUtf16(const std::string& text);
/// Copies UTF-8 text into a fixed UTF-16 field such as String128, always terminated.
void copyToString128(const std::string& text, Steinberg::Vst::String128 out);

/// A class id in the usual 32-hex-digit form (the 16 bytes in order, upper case).
std::string uidToString(const Steinberg::TUID uid);
/// Parses the 32-hex-digit form; false on anything else.
bool uidFromString(const std::string& text, Steinberg::TUID out);

}  // namespace vsthost
