/*
 * Turns a document into indented JSON text and reads such text back. Writing goes through
 * FileWriter, which appends directly to one string and tracks commas and indentation, so no JSON
 * tree of the whole document is built first. The record functions decide which members appear and
 * in what order, and they must pair each open with its close. Reading parses the text and passes
 * the result through full document validation.
 */
#include "document/DocumentFile.h"

#include "document/JsonReader.h"
#include "document/JsonText.h"
#include "document/Validation.h"

namespace quillory {

namespace {

// Writes one record after another straight into the text.
class FileWriter {
public:
    // Keeps only a reference, so the string must outlive the writer.
    explicit FileWriter(std::string& out) : out_(out) {}

    void openObject() { open('{'); }
    void closeObject() { close('}'); }
    void openArray() { open('['); }
    void closeArray() { close(']'); }

    // Writes the separator, the name and the colon. Exactly one value must follow, either from a
    // value method or from an opened container; values add no comma of their own.
    void key(std::string_view name) {
        next();
        appendQuoted(out_, name);
        out_ += ": ";
    }

    // Starts the next list element.
    void element() { next(); }

    // A list element's value.
    void textValue(std::string_view text) { appendQuoted(out_, text); }
    // Passing the current depth lets nested lines of a free-form value be indented to match the
    // text around it.
    void jsonValue(const Json& json) { appendPretty(out_, json, depth_); }

    void text(std::string_view name, std::string_view value) {
        key(name);
        appendQuoted(out_, value);
    }

    void number(std::string_view name, double value) {
        key(name);
        appendNumber(out_, value);
    }

    void integer(std::string_view name, std::int64_t value) {
        key(name);
        out_ += std::to_string(value);
    }

    void boolean(std::string_view name, bool value) {
        key(name);
        out_ += value ? "true" : "false";
    }

    void optionalText(std::string_view name, const std::optional<std::string>& value) {
        if (value) text(name, *value);
    }

    void optionalNumber(std::string_view name, const std::optional<double>& value) {
        if (value) number(name, *value);
    }

    void json(std::string_view name, const Json& value) {
        key(name);
        appendPretty(out_, value, depth_);
    }

    void point(std::string_view name, const Point& p) {
        key(name);
        pointValue(p);
    }

    // Separate from point() because control points are list elements and have no name; there,
    // element() takes the place of key().
    void pointValue(const Point& p) {
        openObject();
        number("x", p.x);
        number("y", p.y);
        closeObject();
    }

    void size(std::string_view name, const Size& s) {
        key(name);
        openObject();
        number("width", s.width);
        number("height", s.height);
        closeObject();
    }

private:
    // A single flag serves all levels. It is set here because the new container has no members
    // yet, and close() clears it again for the parent.
    void open(char bracket) {
        out_ += bracket;
        ++depth_;
        first_ = true;
    }

    // The comma goes before an item, not after it, so the last item never leaves a trailing one.
    // At depth 1 the first member gets a line break and two spaces; the second gets a comma first.
    void next() {
        if (!first_) out_ += ',';
        first_ = false;
        out_ += '\n';
        out_.append(static_cast<std::size_t>(depth_) * 2, ' ');
    }

    // Empty containers close on their own line: [] and {}.
    void close(char bracket) {
        // Lowered before indenting, so that the bracket lines up with the line that opened the
        // container.
        --depth_;
        if (!first_) {
            out_ += '\n';
            out_.append(static_cast<std::size_t>(depth_) * 2, ' ');
        }
        out_ += bracket;
        // The container just closed is itself an item of its parent, so the parent is no longer
        // empty and its next item needs a comma.
        first_ = false;
    }

    std::string& out_;
    int depth_ = 0;
    bool first_ = true;
};

// Members are written in a fixed order, so equal nodes give equal text. Optional fields without a
// value are left out instead of written as null.
void writeNode(FileWriter& w, const DiagramNode& node) {
    w.openObject();
    w.text("id", node.id);
    w.text("type", toString(node.type));
    w.text("label", node.label);
    w.optionalText("description", node.description);
    w.point("position", node.position);
    w.size("size", node.size);
    w.optionalText("parentId", node.parentId);
    w.key("style");
    w.openObject();
    w.optionalText("fill", node.style.fill);
    w.optionalText("stroke", node.style.stroke);
    w.optionalNumber("strokeWidth", node.style.strokeWidth);
    w.optionalText("textColor", node.style.textColor);
    w.optionalNumber("fontSize", node.style.fontSize);
    w.closeObject();
    w.key("data");
    w.openObject();
    w.optionalNumber("cornerRadius", node.data.cornerRadius);
    if (node.data.stackCount) w.integer("stackCount", *node.data.stackCount);
    // get_ref throws when the value is not an object, so the type is tested first.
    if (node.data.extra.is_object()) {
        for (const auto& [key, value] : node.data.extra.get_ref<const Json::object_t&>()) {
            // These two names belong to the typed fields above. Skipping them here keeps a key
            // from appearing twice in the object.
            if (key != "cornerRadius" && key != "stackCount") w.json(key, value);
        }
    }
    w.closeObject();
    w.closeObject();
}

void writeEdge(FileWriter& w, const DiagramEdge& edge) {
    w.openObject();
    w.text("id", edge.id);
    w.optionalText("sourceNodeId", edge.sourceNodeId);
    w.optionalText("targetNodeId", edge.targetNodeId);
    w.optionalText("sourceHandle", edge.sourceHandle);
    w.optionalText("targetHandle", edge.targetHandle);
    if (edge.sourcePoint) w.point("sourcePoint", *edge.sourcePoint);
    if (edge.targetPoint) w.point("targetPoint", *edge.targetPoint);
    w.optionalText("label", edge.label);
    w.text("direction", toString(edge.direction));
    w.text("lineType", toString(edge.lineType));
    // An empty list is still written, as [], so it is not confused with an edge that has no
    // control points.
    if (edge.controlPoints) {
        w.key("controlPoints");
        w.openArray();
        for (const auto& point : *edge.controlPoints) {
            w.element();
            w.pointValue(point);
        }
        w.closeArray();
    }
    w.key("style");
    w.openObject();
    w.optionalText("stroke", edge.style.stroke);
    w.optionalNumber("strokeWidth", edge.style.strokeWidth);
    if (edge.style.dashed) w.boolean("dashed", *edge.style.dashed);
    w.closeObject();
    // Edge data has no typed members, so it is written whole, whereas node data is merged key by
    // key.
    w.json("data", edge.data);
    w.closeObject();
}

// A group stores only the IDs of its nodes, written in their stored order; the nodes themselves go
// into the document's own list.
void writeGroup(FileWriter& w, const DiagramGroup& group) {
    w.openObject();
    w.text("id", group.id);
    w.text("label", group.label);
    w.key("nodeIds");
    w.openArray();
    for (const auto& id : group.nodeIds) {
        w.element();
        w.textValue(id);
    }
    w.closeArray();
    w.key("style");
    w.openObject();
    w.optionalText("fill", group.style.fill);
    w.optionalText("stroke", group.style.stroke);
    w.closeObject();
    w.closeObject();
}

// Shared by nodes, edges and groups, with the record's writer passed in. A null pointer is written
// as a JSON null, so the entries after it keep their positions.
template <typename Ptr, typename WriteRecord>
void writeList(FileWriter& w, std::string_view name, const std::vector<Ptr>& records, WriteRecord writeRecord) {
    w.key(name);
    w.openArray();
    for (const auto& record : records) {
        w.element();
        if (record)
            writeRecord(w, *record);
        else
            w.jsonValue(Json());
    }
    w.closeArray();
}

}  // namespace

std::string writeDocumentFile(const Document& document) {
    std::string out;
    // A rough size estimate that only saves reallocations; longer text still grows the string. Ten
    // nodes and five edges reserve 1024 + 4800 + 1600 = 7424 bytes.
    out.reserve(1024 + document.nodes.size() * 480 + document.edges.size() * 320 + document.groups.size() * 256);
    FileWriter w(out);
    w.openObject();
    w.integer("schemaVersion", Document::kSchemaVersion);
    w.text("id", document.id);
    w.text("title", document.title);
    w.optionalText("description", document.description);
    w.text("createdAt", document.createdAt);
    w.text("updatedAt", document.updatedAt);
    w.integer("revision", document.revision);
    w.key("appearance");
    w.openObject();
    w.text("theme", toString(document.appearance.theme));
    w.key("background");
    w.openObject();
    w.text("type", toString(document.appearance.background.type));
    // A colour left over from an earlier custom background is not written for the other types.
    if (document.appearance.background.type == BackgroundType::Custom)
        w.text("color", document.appearance.background.color);
    w.closeObject();
    w.closeObject();
    if (document.viewport) {
        w.key("viewport");
        w.openObject();
        w.number("x", document.viewport->x);
        w.number("y", document.viewport->y);
        w.number("zoom", document.viewport->zoom);
        w.closeObject();
    }
    writeList(w, "nodes", document.nodes, writeNode);
    writeList(w, "edges", document.edges, writeEdge);
    writeList(w, "groups", document.groups, writeGroup);
    w.json("metadata", document.metadata);
    w.closeObject();
    // Added after the outermost object has closed, so the text ends with a line feed.
    out += '\n';
    return out;
}

// Parsing alone settles only that the text is JSON; validateDocument then applies the document's
// rules and builds the records.
Document readDocumentText(std::string_view text) { return validateDocument(parseJson(text)); }

}  // namespace quillory
