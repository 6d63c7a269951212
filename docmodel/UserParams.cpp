#include "docmodel/UserParams.h"

#include "docmodel/TObjectParam.h"
#include "docmodel/TParams.h"

#include <algorithm>
#include <vector>

namespace userparams {

std::optional<std::int32_t> firstFreeId(const TParams &schema, std::int32_t first, std::int32_t last)
{
    std::vector<std::int32_t> used;
    for (int i = 0; i < schema.get_Count(); ++i) {
        const std::int32_t id = schema.get_Items(i)->id();
        if (id >= first && id <= last) used.push_back(id);
    }
    std::sort(used.begin(), used.end());
    std::int32_t candidate = first;
    for (std::int32_t id : used) {
        if (id > candidate) break;
        candidate = id + 1;
    }
    if (candidate > last) return std::nullopt;
    return candidate;
}

int add(TParams &schema, std::string_view name, std::int32_t type, const ForEachValues &elements)
{
    if (name.empty() || schema.IndexOfName(name) >= 0 || !isParamType(type)) return 0;
    const std::optional<std::int32_t> id = firstFreeId(schema, FirstUserId, LastNewUserId);
    if (!id) return 0;
    schema.Add(*id, name, type, "");
    elements([](TObjectParam &values) { values.EnsureValues(); });
    return 1;
}

int remove(TParams &schema, std::string_view name, const ForEachValues &elements)
{
    const int index = name.empty() ? -1 : schema.IndexOfName(name);
    if (index < 0) return 0;
    const std::int32_t id = schema.get_Items(index)->id();
    if (id < FirstUserId || id > LastUserId) return 0;
    elements([id](TObjectParam &values) {
        for (int i = 0; i < values.get_Count(); ++i) {
            if (values.get_ID(i) == id) {
                values.Delete(i);
                break;
            }
        }
    });
    schema.Delete(index);
    return 1;
}

} // namespace userparams
