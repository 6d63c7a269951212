/*
 * Holds script source, as text, that patches a JScript engine's global object when JScriptEngine's
 * constructor evaluates it and calls the resulting function. Each wrapper first captures the
 * native function it replaces and then delegates to it, so a second call would wrap the wrappers.
 * Date construction from a string and Date.parse share one path: the native parser first, the
 * JScript rules only when that gives NaN. The constructor lists the global names after this has
 * run, so JScriptEngine's procedure lookup counts the functions added here as built-ins, not as a
 * script's own, until a script assigns another function to the name.
 */
#include "platform/script/jscript/JScriptBuiltIns.h"

namespace jscript {

// Properties made by define are not enumerable, so for-in loops do not list them. Bare numbers in
// a date wait until the whole text is scanned, because the month name may follow the day: "20 Jan
// 2009 09:30:00 UTC+0130" collects 20 and 2009, then takes 20 as the day and 2009 as the year. The
// offset 130 splits into 1 * 60 + 30 = 90 minutes, which are subtracted, giving 08:00 UTC. A
// further bare number, or a missing day, month or year, gives NaN. With AM or PM the hour must be
// 1 to 12, and hour % 12 turns 12 AM into 0 and 12 PM into 12.
const char kJScriptBuiltIns[] = R"js(
(function (global) {
    "use strict";
    function define(target, name, value) {
        Object.defineProperty(target, name, { value: value, writable: true, configurable: true });
    }
    // A constructor standing in for a built-in one: the same prototype, so instanceof and the
    // built-in's own objects work as before.
    function replaceConstructor(name, native, replacement) {
        replacement.prototype = native.prototype;
        define(native.prototype, "constructor", replacement);
        define(global, name, replacement);
    }

    // new Error(number, description) as JScript takes it; new Error(description) as before.
    const NativeError = global.Error;
    replaceConstructor("Error", NativeError, function Error(number, description) {
        const numbered = arguments.length > 1 || typeof number === "number";
        const args = numbered ? [description === undefined ? "" : String(description)]
                              : Array.prototype.slice.call(arguments, 0, 1);
        const e = Reflect.construct(NativeError, args, new.target || Error);
        if (numbered) define(e, "number", Number(number));
        return e;
    });

    // Date texts: what the engine reads itself, then JScript's rules, which read the forms
    // the Windows engine writes ("Tue Jan 20 10:30:00 UTC+0100 2009", "Tue, 20 Jan 2009
    // 09:30:00 UTC") and "month/day/year" dates: month names (three letters or more), day
    // names (ignored), h:m[:s], AM and PM, UTC or GMT with a +hhmm or -hhmm offset, the US
    // zone names, text in parentheses ignored; a bare number is the day after a month name,
    // otherwise the year (below 100: 19xx); no zone is local time.
    const NativeDate = global.Date;
    const nativeParse = NativeDate.parse;
    const MONTHS = ["january", "february", "march", "april", "may", "june", "july", "august",
                    "september", "october", "november", "december"];
    const DAYS = ["sunday", "monday", "tuesday", "wednesday", "thursday", "friday", "saturday"];
    const ZONES = { est: -300, edt: -240, cst: -360, cdt: -300, mst: -420, mdt: -360, pst: -480, pdt: -420 };
    function named(list, word) {
        return word.length >= 3 ? list.findIndex(name => name.startsWith(word)) : -1;
    }
    function parseJScriptDate(text) {
        const t = String(text).replace(/\([^)]*\)/g, " ").match(/[A-Za-z]+\.?|\d+|[+\-:\/,]/g) || [];
        let year, month, day, hour = 0, minute = 0, second = 0, offset, pm;
        const numbers = [];
        const digits = tok => tok !== undefined && /^\d+$/.test(tok);
        for (let i = 0; i < t.length; ++i) {
            const tok = t[i];
            if (/^[A-Za-z]/.test(tok)) {
                const word = tok.replace(".", "").toLowerCase();
                if (word === "am" || word === "a" || word === "pm" || word === "p") {
                    pm = word[0] === "p";
                } else if (word === "utc" || word === "gmt" || word === "z") {
                    offset = 0;
                    if ((t[i + 1] === "+" || t[i + 1] === "-") && digits(t[i + 2])) {
                        const n = Number(t[i + 2]);
                        const minutes = t[i + 2].length <= 2 ? n * 60 : Math.floor(n / 100) * 60 + n % 100;
                        offset = t[i + 1] === "-" ? -minutes : minutes;
                        i += 2;
                    }
                } else if (ZONES[word] !== undefined) {
                    offset = ZONES[word];
                } else if (named(MONTHS, word) >= 0) {
                    month = named(MONTHS, word);
                } else if (named(DAYS, word) < 0) {
                    return NaN;
                }
            } else if (digits(tok)) {
                if (t[i + 1] === ":" && digits(t[i + 2])) {
                    hour = Number(tok);
                    minute = Number(t[i + 2]);
                    i += 2;
                    if (t[i + 1] === ":" && digits(t[i + 2])) {
                        second = Number(t[i + 2]);
                        i += 2;
                    }
                } else if (t[i + 1] === "/" && digits(t[i + 2])) {
                    month = Number(tok) - 1;
                    day = Number(t[i + 2]);
                    i += 2;
                    if (t[i + 1] === "/" && digits(t[i + 2])) {
                        year = Number(t[i + 2]);
                        i += 2;
                    }
                } else {
                    numbers.push(Number(tok));
                }
            }
        }
        for (const n of numbers) {
            if (day === undefined && month !== undefined && n >= 1 && n <= 31) day = n;
            else if (year === undefined) year = n;
            else return NaN;
        }
        if (year === undefined || month === undefined || day === undefined) return NaN;
        if (year < 100) year += 1900;
        if (pm !== undefined) {
            if (hour < 1 || hour > 12) return NaN;
            hour = hour % 12 + (pm ? 12 : 0);
        }
        if (offset === undefined) return new NativeDate(year, month, day, hour, minute, second).getTime();
        return NativeDate.UTC(year, month, day, hour, minute, second) - offset * 60000;
    }
    function parse(text) {
        const time = nativeParse(text);
        return time === time ? time : parseJScriptDate(text);
    }
    replaceConstructor("Date", NativeDate, function Date(...args) {
        if (new.target === undefined) return NativeDate();
        if (args.length === 1 && typeof args[0] === "string") args[0] = parse(args[0]);
        return Reflect.construct(NativeDate, args, new.target);
    });
    define(global.Date, "parse", parse);
    define(global.Date, "UTC", NativeDate.UTC);
    define(global.Date, "now", NativeDate.now);
    // The year less 1900 for the years 1900 to 1999, the full year for any other.
    define(NativeDate.prototype, "getYear", function getYear() {
        const year = NativeDate.prototype.getFullYear.call(this);
        return year >= 1900 && year <= 1999 ? year - 1900 : year;
    });

    // The version check of scripts written for the Windows engine.
    define(global, "ScriptEngine", function ScriptEngine() { return "JScript"; });
    define(global, "ScriptEngineMajorVersion", function ScriptEngineMajorVersion() { return 5; });
    define(global, "ScriptEngineMinorVersion", function ScriptEngineMinorVersion() { return 8; });
    define(global, "ScriptEngineBuildVersion", function ScriptEngineBuildVersion() { return 16384; });

    // A group that took no part in a match is "" (exec, match and replace's callback).
    function filled(parts) {
        if (parts) for (let k = 1; k < parts.length; ++k) if (parts[k] === undefined) parts[k] = "";
        return parts;
    }
    const nativeExec = RegExp.prototype.exec;
    define(RegExp.prototype, "exec", function exec(text) { return filled(nativeExec.call(this, text)); });
    const nativeMatch = String.prototype.match;
    define(String.prototype, "match", function match(pattern) { return filled(nativeMatch.call(this, pattern)); });
    const nativeReplace = String.prototype.replace;
    define(String.prototype, "replace", function replace(pattern, replacement) {
        if (typeof replacement !== "function") return nativeReplace.call(this, pattern, replacement);
        return nativeReplace.call(this, pattern, function (...parts) { return replacement.apply(this, filled(parts)); });
    });

    // The HTML methods, with JScript's upper-case tags; a quote in an attribute is &quot;.
    const HTML = { anchor: ["A", "NAME"], big: ["BIG"], blink: ["BLINK"], bold: ["B"], fixed: ["TT"],
                   fontcolor: ["FONT", "COLOR"], fontsize: ["FONT", "SIZE"], italics: ["I"],
                   link: ["A", "HREF"], small: ["SMALL"], strike: ["STRIKE"], sub: ["SUB"], sup: ["SUP"] };
    for (const name of Object.keys(HTML)) {
        const [tag, attribute] = HTML[name];
        define(String.prototype, name, function (value) {
            const open = attribute ? tag + " " + attribute + "=\"" + String(value).replace(/"/g, "&quot;") + "\"" : tag;
            return "<" + open + ">" + String(this) + "</" + tag + ">";
        });
    }
})
)js";

} // namespace jscript
