#include "framework_editor/ImageResource.h"

#include <cstring>
#include <limits>

#include "vstgui/iplatform.h"

namespace quorelle {

namespace {

// The decoded picture of the first row named `name`, or null.
VSTGUI::PlatformBitmapPtr decodeRow(const ImageResource* table, const char* name) {
    if (!table || !name) return nullptr;

    // The first row with this name is the one; later rows of the same name are never reached.
    const ImageResource* row = table;
    while (row->name && std::strcmp(row->name, name) != 0) ++row;
    if (!row->name) return nullptr;

    if (!row->data || row->size == 0) return nullptr;
    // The decoder takes a 32-bit length; a longer row cannot be handed over whole.
    if (row->size > std::numeric_limits<uint32_t>::max()) return nullptr;

    return VSTGUI::getPlatformFactory().createBitmapFromMemory(row->data, static_cast<uint32_t>(row->size));
}

}  // namespace

VSTGUI::SharedPointer<VSTGUI::CBitmap> findImage(const ImageResource* table, const char* name) {
    VSTGUI::PlatformBitmapPtr platformBitmap = decodeRow(table, name);
    if (!platformBitmap) return nullptr;
    return VSTGUI::makeOwned<VSTGUI::CBitmap>(platformBitmap);
}

bool addDoubleSizeImage(VSTGUI::CBitmap* bitmap, const ImageResource* table2x, const char* name) {
    if (!bitmap) return false;
    VSTGUI::PlatformBitmapPtr doubled = decodeRow(table2x, name);
    if (!doubled) return false;
    bitmap->addRepresentation(doubled, 2.0);
    return true;
}

}  // namespace quorelle
