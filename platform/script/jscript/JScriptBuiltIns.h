// What the Windows engine's JScript 5 gives scripts beyond the standard language, and where its
// built-ins answer otherwise, added to the engine's global object before any code: Error
// (number, description), date texts in the engine's own forms, getYear, the ScriptEngine functions,
// "" for a group that took no part in a match, and the String HTML methods.
#pragma once

namespace jscript {

// A function of the global object; call it once with that object.
extern const char kJScriptBuiltIns[];

} // namespace jscript
