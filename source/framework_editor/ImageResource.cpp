#include "framework_editor/ImageResource.h"

#include <cstring>
#include <limits>

#include "vstgui/iplatform.h"

namespace quorelle {

VSTGUI::SharedPointer<VSTGUI::CBitmap> findImage(const ImageResource* table, const char* name) {
    if (!table || !name) return nullptr;

    // The first row with this name is the one; later rows of the same name are never reached.
    const ImageResource* row = table;
    while (row->name && std::strcmp(row->name, name) != 0) ++row;
    if (!row->name) return nullptr;

    if (!row->data || row->size == 0) return nullptr;
    // The decoder takes a 32-bit length; a longer row cannot be handed over whole.
    if (row->size > std::numeric_limits<uint32_t>::max()) return nullptr;

    VSTGUI::PlatformBitmapPtr platformBitmap =
        VSTGUI::getPlatformFactory().createBitmapFromMemory(row->data, static_cast<uint32_t>(row->size));
    if (!platformBitmap) return nullptr;
    return VSTGUI::makeOwned<VSTGUI::CBitmap>(platformBitmap);
}

}  // namespace quorelle
