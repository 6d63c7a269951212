// User properties of a collection: the IDs a person adds to the schema of its elements'
// values, next to the fixed ones. Map layers and comm layers follow the same rules.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

class TObjectParam;
class TParams;

namespace userparams {

// New user properties take the first free ID of this range; IDs up to LastUserId count as
// user IDs when a property is deleted.
constexpr std::int32_t FirstUserId = 100000;
constexpr std::int32_t LastNewUserId = 199998;
constexpr std::int32_t LastUserId = 999999;

// The first ID in first..last that the schema does not hold.
std::optional<std::int32_t> firstFreeId(const TParams &schema, std::int32_t first, std::int32_t last);

// Visits the value store of every element of the collection.
using ForEachValues = std::function<void(const std::function<void(TObjectParam &)> &)>;

// 1 added with the first free user ID and an empty value for every element, 0 refused: an
// empty name, a name in use, a type that is no property type, or no free ID.
int add(TParams &schema, std::string_view name, std::int32_t type, const ForEachValues &elements);
// 1 deleted with every element's value for it, 0 refused: an empty or unknown name, or an
// ID that is not a user ID.
int remove(TParams &schema, std::string_view name, const ForEachValues &elements);

} // namespace userparams
