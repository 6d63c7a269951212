#include "docmodel/UserParams.h"

#include "docmodel/TObjectParam.h"
#include "docmodel/TParams.h"

namespace userparams {

int add(TParams &schema, std::string_view name, std::int32_t type, const ForEachValues &elements)
{
    if (name.empty() || schema.IndexOfName(name) >= 0 || !isParamType(type)) return 0;
    for (std::int32_t id = FirstUserId; id <= LastNewUserId; ++id) {
        if (schema.Find(id)) continue;
        schema.Add(id, name, type, "");
        elements([id](TObjectParam &values) {
            if (!values.HasValue(id)) values.Add(id, "");
        });
        return 1;
    }
    return 0;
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
