#pragma once

// Small readers of JSON values shared by the document sources. Internal to
// the document library.

#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

#include "document/Document.h"

namespace quillory::internal {

// The member `name` of an object, or nullptr (also for non-objects).
inline const Json* member(const Json& object, std::string_view name) {
    if (!object.is_object()) return nullptr;
    for (const auto& entry : object.get_ref<const Json::object_t&>()) {
        if (entry.first == name) return &entry.second;
    }
    return nullptr;
}

// A JSON number as a double; integers beyond 2^53 round as in a script.
inline double numberValue(const Json& value) {
    switch (value.type()) {
        case Json::value_t::number_integer: return static_cast<double>(value.get<std::int64_t>());
        case Json::value_t::number_unsigned: return static_cast<double>(value.get<std::uint64_t>());
        default: return value.get<double>();
    }
}

// A JSON number as an integer, clamped to the range of int64 (values outside
// ±(2^53 − 1) never pass validation, but must not overflow on the way).
inline std::int64_t integerValue(const Json& value) {
    switch (value.type()) {
        case Json::value_t::number_integer: return value.get<std::int64_t>();
        case Json::value_t::number_unsigned: {
            const auto u = value.get<std::uint64_t>();
            return u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                       ? std::numeric_limits<std::int64_t>::max()
                       : static_cast<std::int64_t>(u);
        }
        default: {
            const double d = value.get<double>();
            if (!(d == d)) return 0;
            if (d >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
            if (d <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
            return static_cast<std::int64_t>(d);
        }
    }
}

}  // namespace quillory::internal
