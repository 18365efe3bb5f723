// The document reader: whatever the text, it is refused with a parse or
// validation error, or read into a document whose file text reads back to
// the same document and the same text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "document/DocumentFile.h"
#include "document/DocumentJson.h"
#include "document/JsonReader.h"
#include "document/Utf8.h"
#include "document/Validation.h"

using namespace quillory;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Document document;
    try {
        document = readDocumentText(text);
    } catch (const JsonParseError&) {
        return 0;
    } catch (const DiagramValidationError&) {
        return 0;
    }
    const std::string written = writeDocumentFile(document);
    fuzz::check(isValidUtf8(written), "the file text is UTF-8");
    const Document reread = readDocumentText(written);
    fuzz::check(toJson(reread) == toJson(document), "the file text reads back to the same document");
    fuzz::check(writeDocumentFile(reread) == written, "writing the document read back gives the same text");
    return 0;
}
