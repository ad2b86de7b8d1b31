#!/usr/bin/env python3
"""Every class or struct defined in a GUI header or source lies inside the namespace of its library.

Scans gui/**/*.h and gui/**/*.cpp under the given root: comments, strings and preprocessor lines
are blanked, then a brace-depth walk tracks the namespaces that enclose each position. A definition (`class X {`,
`class X : ...`, `struct X {`) of gui/<library>/ that is not inside `namespace zoral::<library>` (or a
namespace nested in it) is printed as file:line: name, and the script fails. Forward declarations
(`class X;`) are not definitions and are not named. Moc's and uic's `Ui::` forms stay in namespace Ui
and are allowed.
"""
import pathlib
import re
import sys

DEFINITION = re.compile(
    r"\b(class|struct)\s+(?:[A-Z_][A-Z0-9_]*_EXPORT\s+)?(?:alignas\s*\([^)]*\)\s*)?([A-Za-z_]\w*)"
    r"(\s+final)?\s*(?=[:{])")
NAMESPACE = re.compile(r"\bnamespace\s*([A-Za-z_][\w:]*)?\s*(?=\{)")


def blank(text):
    """Comments, string and character literals and preprocessor lines become spaces (newlines kept)."""
    out = []
    i, n = 0, len(text)
    line_start = True
    while i < n:
        c = text[i]
        if line_start and c == "#":
            # a preprocessor line, with its continuations
            while i < n and text[i] != "\n":
                if text[i] == "\\" and i + 1 < n and text[i + 1] == "\n":
                    out.append(" \n")
                    i += 2
                    continue
                out.append(" ")
                i += 1
            continue
        if text.startswith("//", i):
            while i < n and text[i] != "\n":
                out.append(" ")
                i += 1
            continue
        if text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append(re.sub(r"[^\n]", " ", text[i:end]))
            i = end
            continue
        if c == 'R' and text.startswith('R"', i):
            m = re.match(r'R"([^(]*)\(', text[i:])
            if m:
                close = ")" + m.group(1) + '"'
                end = text.find(close, i)
                end = n if end < 0 else end + len(close)
                out.append(re.sub(r"[^\n]", " ", text[i:end]))
                i = end
                continue
        if c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(" " * (min(j + 1, n) - i))
            i = j + 1
            continue
        if c == "\n":
            line_start = True
        elif not c.isspace():
            line_start = False
        out.append(c)
        i += 1
    return "".join(out)


def offenders(path, library):
    text = blank(path.read_text(encoding="utf-8", errors="replace"))
    found = []
    # stack of the blocks open at each position: a namespace name, or None for any other brace
    stack = []
    pending_namespace = {}  # position of a namespace's "{" -> its name
    for m in NAMESPACE.finditer(text):
        pending_namespace[m.end()] = m.group(1) or ""
    definitions = {}
    for m in DEFINITION.finditer(text):
        # `enum class X : int {` is an enumeration, not a class
        if re.search(r"\benum\s*$", text[: m.start()]):
            continue
        # a friend or an elaborated type in a template argument is not a definition
        if re.search(r"\b(friend|template\s*<[^>]*)\s*$", text[max(0, m.start() - 40): m.start()]) and \
                not re.search(r"template\s*<[^>]*>\s*$", text[max(0, m.start() - 200): m.start()]):
            continue
        definitions[m.start()] = (m.group(2), text.count("\n", 0, m.start()) + 1)
    for i, c in enumerate(text):
        if i in definitions:
            name, line = definitions[i]
            enclosing = "::".join(ns for ns in stack if ns)
            own = "zoral::" + library
            inside = enclosing == own or enclosing.startswith(own + "::")
            if not inside and not enclosing.startswith("Ui"):
                found.append((line, name))
        if c == "{":
            stack.append(pending_namespace.get(i))
        elif c == "}" and stack:
            stack.pop()
    return found


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    bad = []
    for header in sorted([*(root / "gui").rglob("*.h"), *(root / "gui").rglob("*.cpp")]):
        relative = header.relative_to(root)
        library = relative.parts[1] if len(relative.parts) > 2 else ""
        for line, name in offenders(header, library):
            bad.append(f"{relative.as_posix()}:{line}: {name} is declared outside namespace zoral::{library}")
    for entry in bad:
        print(entry)
    if bad:
        print(f"{len(bad)} GUI classes outside the namespace of their library")
        return 1
    print("every GUI class lies inside the namespace of its library")
    return 0


if __name__ == "__main__":
    sys.exit(main())
