#pragma once

namespace Velmora::Runtime {

// How the codec names members and treats nulls. Two presets cover every use: Web() for server
// calls and script interop, Plain() where exact, case-sensitive member names are required.
// Enumerations are numbers and date-times ISO 8601 text in both.
struct JsonOptions {
    bool CamelCaseNames = false;        // write "userId" for a member UserId
    bool CaseInsensitiveNames = false;  // read "USERID", "userid", ... into UserId
    bool NumbersFromStrings = false;    // also read numbers written as JSON strings ("42")
    bool OmitNulls = false;             // leave out members whose value is null

    // Camel-case names written, names read without regard to case, numbers also read from
    // strings, every member written (nulls as null).
    static JsonOptions Web() { return {true, true, true, false}; }
    // Member names exactly as declared, matched case-sensitively; every member written.
    static JsonOptions Plain() { return {}; }
};

}  // namespace Velmora::Runtime
