#pragma once
// Images compiled into the module: each row of a table names one complete PNG
// file held as constant bytes. Nothing is read from disk at run time.

#include <cstdint>

#include "vstgui/cbitmap.h"

namespace quorelle {

/// One row of an image table. A table is a constant array of rows ending with
/// a row whose name, data and size are null, null and 0. Tables and the bytes
/// they point to live as long as the module and never change.
struct ImageResource {
    const char* name;           ///< image name; null marks the end of the table
    const unsigned char* data;  ///< the whole PNG file
    uint64_t size;              ///< number of bytes at data
};

/// Finds the first row of `table` whose name equals `name` exactly
/// (case-sensitive, whole text) and decodes its bytes into a new bitmap.
/// Answers null when the table or the name is null, when no row matches, when
/// the matching row has no bytes, or when the bytes do not decode. Every call
/// decodes afresh; the caller owns the one reference to the bitmap.
VSTGUI::SharedPointer<VSTGUI::CBitmap> findImage(const ImageResource* table, const char* name);

/// Gives `bitmap` the version of image `name` made at twice the size, from
/// `table2x` (a table of such versions under the same names), for
/// high-resolution screens. False, and the bitmap as it was, when there is none.
bool addDoubleSizeImage(VSTGUI::CBitmap* bitmap, const ImageResource* table2x, const char* name);

}  // namespace quorelle
