// Evaluates each expression line of a file with Node.js and prints one line
// per expression: the type, a colon and the value (numbers in their shortest
// exact form, texts with bytes below 32, above 126 and the backslash written
// as \xHH). Lines that are empty or start with // are skipped.
const fs = require("fs");
const lines = fs.readFileSync(process.argv[2], "latin1").split("\n");
function text(s) {
    return s.replace(/[\\\x00-\x1f\x7f-\uffff]/g, c => "\\x" + c.charCodeAt(0).toString(16).padStart(2, "0"));
}
for (const line of lines) {
    if (line.trim() === "" || line.startsWith("//"))
        continue;
    let value;
    try {
        value = (0, eval)("(" + line + ")");
    } catch (e) {
        console.log("error:" + e.name);
        continue;
    }
    let type = value === null ? "null" : typeof value;
    let shown = type === "string" ? text(value) : type === "number" ? String(value) : type === "object" ? "" : String(value);
    if (type === "function")
        shown = "";
    console.log(type + ":" + shown);
}
