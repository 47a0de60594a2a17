#!/usr/bin/env python3
"""Writes components/README.md: one row per type of the component factory.

The rows come from the factory table (network/ComponentFactory.cpp) and from
the class headers under components/: the header that defines each class, its
source file, and the system file or example its header comment names.

    tools/component_index.py           write components/README.md
    tools/component_index.py --check   exit 1 when the file is not current

The suite checks the written table against the factory and the files
(tests/components/ComponentIndexTest.cpp), so the index cannot drift.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
FACTORY = ROOT / "network" / "ComponentFactory.cpp"
OUT = ROOT / "components" / "README.md"

ROW = re.compile(r'\{\s*(-?\d+),\s*"(\w+)",\s*(&Make<\w+>|nullptr)\s*\}')
RUNNABLE = re.compile(r"((?:tests/fixtures|examples)/[\w./-]+\.sys)")


def factory_rows():
    text = FACTORY.read_text()
    table = text[text.index("kTypes[]"):]
    table = table[: table.index("};")]
    return [(int(t), name, maker != "nullptr") for t, name, maker in ROW.findall(table)]


def headers():
    found = {}
    for path in sorted((ROOT / "components").rglob("*.h")):
        lines = path.read_text().splitlines()
        for i, line in enumerate(lines):
            m = re.match(r"\s*(?:class|struct)\s+(\w+)\b(?:\s+final)?\s*[:{]", line)
            if m:
                found.setdefault(m.group(1), (path, lines, i))
    return found


def comment_text(lines):
    return " ".join(l.lstrip("/ ").strip() for l in lines if l.lstrip().startswith("//"))


def name_block(name, lines):
    """The comment paragraph that opens with the class's name."""
    for i, line in enumerate(lines):
        if re.match(r"//\s+" + re.escape(name) + r"\s+\(", line):
            end = i + 1
            while end < len(lines) and lines[end].startswith("//") and lines[end].strip() != "//":
                end += 1
            return lines[i:end]
    return []


def runs_type(path, type_number):
    """Whether the system file has a C row of the type."""
    file = ROOT / path
    if not file.is_file():
        return False
    row = re.compile(r"^C[ \t,]+\d+[ \t,]+" + str(type_number) + r"(?:[ \t,!]|$)")
    return any(row.match(line) for line in file.read_text(errors="replace").splitlines())


def runnable_file(name, type_number, lines, at, classes):
    """The system file or example the class's header names for it, in this
    order: one whose file name starts with the class's name, one the text
    tags with the class's name in brackets, those of the class's own
    paragraph and of the comment right above its definition, then the rest
    (files named after another class last); the first of them that runs the
    type."""
    text = comment_text(lines)
    named = RUNNABLE.findall(text)
    order = [p for p in named if pathlib.PurePosixPath(p).name.startswith(name)]
    for m in RUNNABLE.finditer(text):
        if re.match(r"\s*\((?:[^)]*\b)?" + re.escape(name) + r"\b", text[m.end():]):
            order.append(m.group(1))
    start = at
    while start > 0 and lines[start - 1].lstrip().startswith("//"):
        start -= 1
    for block in (name_block(name, lines), lines[start:at]):
        order += RUNNABLE.findall(comment_text(block))
    other = lambda p: any(pathlib.PurePosixPath(p).name.startswith(c) for c in classes if c != name)
    order += [p for p in named if not other(p)] + [p for p in named if other(p)]
    for path in order:
        if runs_type(path, type_number):
            return path
    return order[0] if order else ""


def rows():
    defined = headers()
    classes = [name for _, name, _ in factory_rows()]
    out = []
    for type_number, name, built in factory_rows():
        if not built:
            out.append((type_number, name, "", "", "not built"))
            continue
        if name not in defined:
            raise SystemExit(f"component_index: no header under components/ defines {name} (type {type_number})")
        path, lines, at = defined[name]
        header = path.relative_to(ROOT).as_posix()
        source = path.with_suffix(".cpp")
        source_text = source.relative_to(ROOT).as_posix() if source.exists() else ""
        runnable = runnable_file(name, type_number, lines, at, classes)
        out.append((type_number, name, header, source_text, runnable))
    return out


def render():
    built = rows()
    lines = [
        "# Component index",
        "",
        "Every type the component factory knows (network/ComponentFactory.cpp): the",
        "class, the header whose opening comment gives its ports, equations,",
        "parameters and variables, its source file, and a system file or example",
        "that runs it. Written by `tools/component_index.py` from the factory table",
        "and the headers; a test checks it against both, so regenerate it when a",
        "type is added or moved.",
        "",
        "| type | class | header | source | system file or example |",
        "|---:|---|---|---|---|",
    ]
    for type_number, name, header, source, runnable in built:
        cell = lambda s: f"`{s}`" if s and s != "not built" else s
        lines.append(f"| {type_number} | {name} | {cell(header)} | {cell(source)} | {cell(runnable)} |")
    return "\n".join(lines) + "\n"


def main(argv):
    text = render()
    if "--check" in argv:
        if not OUT.exists() or OUT.read_text() != text:
            print("components/README.md is not current: run tools/component_index.py", file=sys.stderr)
            return 1
        return 0
    OUT.write_text(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
