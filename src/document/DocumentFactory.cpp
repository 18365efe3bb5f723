/*
 * Builds new documents, nodes and edges by assembling a JSON object with the defaults filled in,
 * checking it against the rules, and only then turning it into a record. The overloads that take
 * typed fields convert what is set to JSON and hand it to the JSON overloads, so the node and edge
 * defaults live in one place. Generated IDs and timestamps come from helpers here that read the
 * system's random source and clock.
 */
#include "document/DocumentFactory.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>

#include "document/DocumentJson.h"
#include "document/DocumentSchema.h"
#include "document/JsonMembers.h"
#include "document/Validation.h"

namespace quillory {

namespace {

// Fills `bytes` from the kernel's secure random source; false when none is
// available.
bool secureRandom(std::uint8_t* bytes, std::size_t count) {
    // getrandom may deliver fewer bytes than asked for, so the loop continues from `filled` until
    // the buffer is complete.
    std::size_t filled = 0;
    while (filled < count) {
        const ssize_t n = ::getrandom(bytes + filled, count - filled, 0);
        if (n < 0) {
            // A signal that interrupts the call is no failure, so the read is tried again. Other
            // errors leave the loop for the device file below.
            if (errno == EINTR) continue;
            break;
        }
        filled += static_cast<std::size_t>(n);
    }
    if (filled == count) return true;
    // This reads the full count again from the start of the buffer, overwriting whatever part
    // getrandom had filled.
    std::ifstream urandom("/dev/urandom", std::ios::binary);
    return urandom && urandom.read(reinterpret_cast<char*>(bytes), static_cast<std::streamsize>(count)) &&
           urandom.gcount() == static_cast<std::streamsize>(count);
}

std::int64_t nowMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Digits are produced from the lowest up and inserted at the front: 36 gives "0", then "1" before
// it, so "10". The do-while makes zero come out as "0" instead of an empty string.
std::string base36(std::uint64_t value) {
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string out;
    do {
        out.insert(out.begin(), kDigits[value % 36]);
        value /= 36;
    } while (value != 0);
    return out;
}

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void civilFromDays(std::int64_t days, std::int64_t& year, unsigned& month, unsigned& day) {
    // Shifts the count to start at 1 March of year 0, which puts the leap day at the end of each
    // counted year. Day 0 becomes 719468, which is era 4, year 369 of that era, day 306 of that
    // year, and so 1 January 1970.
    days += 719468;
    // An era is 400 years, or 146097 days. The adjustment rounds downwards for negative counts, so
    // that dayOfEra stays within 0 to 146096.
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months are counted from March as 0, so 10 and 11 are January and February. Day 306 gives 10,
    // which becomes month 1 below.
    const unsigned mp = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    // January and February close a year that began in March, so they belong to the next calendar
    // year: 369 + 1600 + 1 = 1970.
    year = static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
}

// Gathers every schema issue into one exception, so a caller sees all reported faults at once.
[[noreturn]] void throwIssues(const std::vector<SchemaIssue>& issues) {
    std::vector<ValidationIssue> converted;
    for (const auto& issue : issues) converted.push_back(toValidationIssue(issue));
    throw DiagramValidationError(std::move(converted));
}

// A missing member stays missing in the target instead of becoming null, so the schema sees the
// field as not given.
void copyMember(const Json& from, Json& to, const char* name) {
    if (const Json* value = internal::member(from, name)) to[name] = *value;
}

}  // namespace

std::string generateId(std::string_view prefix) {
    std::string id(prefix);
    id += '_';
    std::array<std::uint8_t, 16> bytes{};
    if (secureRandom(bytes.data(), bytes.size())) {
        // Keeps the low four bits and sets the high four to 4, so 0xAB becomes 0x4B. This must
        // happen before the bytes are turned into text.
        bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
        bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
        static constexpr char kHex[] = "0123456789abcdef";
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            // Hyphens go before these bytes, giving groups of 8, 4, 4, 4 and 12 digits.
            if (i == 4 || i == 6 || i == 8 || i == 10) id += '-';
            id += kHex[bytes[i] >> 4];
            id += kHex[bytes[i] & 0x0F];
        }
        return id;
    }
    id += base36(static_cast<std::uint64_t>(nowMilliseconds()));
    id += '_';
    // Seeded once, on the first use of the fallback. Later calls continue the same sequence, so
    // IDs made within one millisecond still draw different numbers.
    static std::mt19937_64 fallback(static_cast<std::uint64_t>(nowMilliseconds()) ^
                                    reinterpret_cast<std::uintptr_t>(&id));
    // substr stops at the end of the text, so a small random value simply gives fewer digits.
    std::string digits = base36(fallback());
    id += digits.substr(0, 8);
    return id;
}

std::string formatTimestamp(std::int64_t ms) {
    std::int64_t days = ms / 86400000;
    std::int64_t rest = ms % 86400000;
    // Division truncates towards zero, so times before 1970 leave a negative remainder. For -1,
    // rest becomes 86399999 and days becomes -1, which prints as 1969-12-31T23:59:59.999Z.
    if (rest < 0) {
        rest += 86400000;
        --days;
    }
    std::int64_t year = 0;
    unsigned month = 0, day = 0;
    civilFromDays(days, year, month, day);
    const auto msOfDay = static_cast<unsigned>(rest);
    std::array<char, 64> buf{};
    // The fields are cut from the milliseconds of the day: 34200000 gives hour 9, then 570 % 60 =
    // minute 30, so 09:30:00.000.
    std::snprintf(buf.data(), buf.size(), "%04lld-%02u-%02uT%02u:%02u:%02u.%03uZ", static_cast<long long>(year), month,
                  day, msOfDay / 3600000, msOfDay / 60000 % 60, msOfDay / 1000 % 60, msOfDay % 1000);
    return std::string(buf.data());
}

std::string currentTimestamp() { return formatTimestamp(nowMilliseconds()); }

Document newDocument(const NewDocumentFields& fields, std::optional<std::string> timestamp) {
    // Read once, so that createdAt and updatedAt are identical in a new document.
    const std::string time = timestamp ? *timestamp : currentTimestamp();
    Json value = Json::object();
    value["schemaVersion"] = Document::kSchemaVersion;
    value["id"] = fields.id ? *fields.id : generateId("diagram");
    value["title"] = fields.title;
    if (fields.description) value["description"] = *fields.description;
    value["createdAt"] = time;
    value["updatedAt"] = time;
    value["revision"] = 0;
    value["appearance"] = toJson(fields.appearance.value_or(Appearance{}));
    value["nodes"] = Json::array();
    value["edges"] = Json::array();
    value["groups"] = Json::array();
    value["metadata"] = Json::object();
    // Nothing above checks the caller's fields; a bad title, ID or timestamp is caught here, by
    // the same validation that reads files.
    return validateDocument(value);
}

// Starts from an empty object and picks out known members by name, which is how unknown members
// get dropped. A member that is present is taken as it stands, even when its value is wrong, and
// left for the schema to judge.
DiagramNode newNode(const Json& fields) {
    Json value = Json::object();
    const Json* id = internal::member(fields, "id");
    value["id"] = id ? *id : Json(generateId("node"));
    const Json* type = internal::member(fields, "type");
    value["type"] = type ? *type : Json("rectangle");
    copyMember(fields, value, "label");
    copyMember(fields, value, "description");
    const Json* position = internal::member(fields, "position");
    value["position"] = position ? *position : toJson(Point{0, 0});
    const Json* size = internal::member(fields, "size");
    value["size"] = size ? *size : toJson(Size{180, 90});
    copyMember(fields, value, "parentId");
    const Json* style = internal::member(fields, "style");
    value["style"] = style ? *style : Json::object();
    const Json* data = internal::member(fields, "data");
    value["data"] = data ? *data : Json::object();

    std::vector<SchemaIssue> issues;
    // nodeFromJson runs only on a value the schema has accepted, so keep this check ahead of it.
    if (!nodeSchema().check(value, issues)) throwIssues(issues);
    return nodeFromJson(value);
}

// Unset fields are left out of the object, which is what makes the JSON overload supply their
// defaults.
DiagramNode newNode(const NewNodeFields& fields) {
    Json value = Json::object();
    if (fields.id) value["id"] = *fields.id;
    if (fields.type) value["type"] = toString(*fields.type);
    value["label"] = fields.label;
    if (fields.description) value["description"] = *fields.description;
    if (fields.position) value["position"] = toJson(*fields.position);
    if (fields.size) value["size"] = toJson(*fields.size);
    if (fields.parentId) value["parentId"] = *fields.parentId;
    if (fields.style) value["style"] = toJson(*fields.style);
    if (fields.data) value["data"] = toJson(*fields.data);
    return newNode(value);
}

// Whether an end is attached depends only on its node ID being given. No document is at hand here,
// so the ID is not looked up among existing nodes.
DiagramEdge newEdge(const Json& fields) {
    Json value = Json::object();
    const Json* id = internal::member(fields, "id");
    value["id"] = id ? *id : Json(generateId("edge"));
    const Json* sourceNodeId = internal::member(fields, "sourceNodeId");
    const Json* targetNodeId = internal::member(fields, "targetNodeId");
    copyMember(fields, value, "sourceNodeId");
    copyMember(fields, value, "targetNodeId");
    copyMember(fields, value, "sourceHandle");
    copyMember(fields, value, "targetHandle");
    // Only a free end receives a point. With a sourceNodeId and a sourcePoint of (5, 5), the point
    // is left out; with neither, the edge starts at (0, 0).
    if (!sourceNodeId) {
        const Json* point = internal::member(fields, "sourcePoint");
        value["sourcePoint"] = point ? *point : toJson(Point{0, 0});
    }
    if (!targetNodeId) {
        const Json* point = internal::member(fields, "targetPoint");
        value["targetPoint"] = point ? *point : toJson(Point{180, 0});
    }
    copyMember(fields, value, "label");
    const Json* direction = internal::member(fields, "direction");
    value["direction"] = direction ? *direction : Json("forward");
    const Json* lineType = internal::member(fields, "lineType");
    value["lineType"] = lineType ? *lineType : Json("smoothStep");
    copyMember(fields, value, "controlPoints");
    const Json* style = internal::member(fields, "style");
    value["style"] = style ? *style : Json::object();
    const Json* data = internal::member(fields, "data");
    value["data"] = data ? *data : Json::object();

    std::vector<SchemaIssue> issues;
    if (!edgeSchema().check(value, issues)) throwIssues(issues);
    return edgeFromJson(value);
}

DiagramEdge newEdge(const NewEdgeFields& fields) {
    Json value = Json::object();
    if (fields.id) value["id"] = *fields.id;
    if (fields.sourceNodeId) value["sourceNodeId"] = *fields.sourceNodeId;
    if (fields.targetNodeId) value["targetNodeId"] = *fields.targetNodeId;
    if (fields.sourceHandle) value["sourceHandle"] = *fields.sourceHandle;
    if (fields.targetHandle) value["targetHandle"] = *fields.targetHandle;
    if (fields.sourcePoint) value["sourcePoint"] = toJson(*fields.sourcePoint);
    if (fields.targetPoint) value["targetPoint"] = toJson(*fields.targetPoint);
    if (fields.label) value["label"] = *fields.label;
    if (fields.direction) value["direction"] = toString(*fields.direction);
    if (fields.lineType) value["lineType"] = toString(*fields.lineType);
    // A list that is set but empty is written as an empty array, which stays distinct from no list
    // at all.
    if (fields.controlPoints) {
        Json points = Json::array();
        for (const auto& point : *fields.controlPoints) points.push_back(toJson(point));
        value["controlPoints"] = std::move(points);
    }
    if (fields.style) value["style"] = toJson(*fields.style);
    // Edge data is already JSON, so unlike a node's data it needs no conversion.
    if (fields.data) value["data"] = *fields.data;
    return newEdge(value);
}

}  // namespace quillory
