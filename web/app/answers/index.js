// Page functions of the answers screens. Export them here: they appear as velmora.answers.* and
// under /app/answers.js; add every name the C++ side calls to web/names.json.
export {};
