/*
 * Writes a render stamp's fields as text, with "transparent" for a missing background.
 */
#include "canvas/model/RenderStamp.h"

namespace quillory {

RenderStampText toText(const RenderStamp& stamp) {
    return {stamp.documentId, std::to_string(stamp.revision), std::string(toString(stamp.theme)),
            stamp.background.value_or("transparent")};
}

}  // namespace quillory
