#pragma once

// Small readers of JSON values shared by the document sources. Internal to
// the document library.

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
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

// Equality of short texts such as member names without a library call.
inline bool sameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && (a.empty() || (a[0] == b[0] && std::memcmp(a.data(), b.data(), a.size()) == 0));
}

// Finds the members called nameAt(0) .. nameAt(count - 1) of an object in
// one pass over its members; found[i] is nullptr for an absent one. The
// search for each member starts after the previous match, so members that
// come in the order of the names (as written files have them) cost one
// comparison each.
template <typename NameAt>
void matchMembers(const Json& object, std::size_t count, NameAt nameAt, const Json** found) {
    for (std::size_t i = 0; i < count; ++i) found[i] = nullptr;
    if (!object.is_object() || count == 0) return;
    std::size_t hint = 0;
    for (const auto& [key, value] : object.get_ref<const Json::object_t&>()) {
        for (std::size_t k = 0; k < count; ++k) {
            const std::size_t i = hint + k < count ? hint + k : hint + k - count;
            const std::string_view name = nameAt(i);
            if (sameText(name, key)) {
                found[i] = &value;
                hint = i + 1 == count ? 0 : i + 1;
                break;
            }
        }
    }
}

template <std::size_t N>
std::array<const Json*, N> members(const Json& object, const std::array<std::string_view, N>& names) {
    std::array<const Json*, N> found{};
    matchMembers(
        object, N, [&](std::size_t i) { return names[i]; }, found.data());
    return found;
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
