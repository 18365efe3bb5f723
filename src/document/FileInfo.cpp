/*
 * Turns a file's modification time and length into an ordered JSON object.
 */
#include "document/FileInfo.h"

namespace quillory {

Json toJson(const FileInfo& info) {
    Json value = Json::object();
    value["modifiedMs"] = info.modifiedMs;
    value["size"] = info.size;
    return value;
}

}  // namespace quillory
