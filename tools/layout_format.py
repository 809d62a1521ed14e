#!/usr/bin/env python3
"""Writes the layout files in the one shape the project keeps them in, so that a diff of a layout shows
what changed and little else: two spaces a level, and every number array and every small leaf object (one
whose members are all plain values or arrays of them) on a line of its own when it fits in 120 columns.
Members keep their order and numbers their spelling.

    python3 tools/layout_format.py [--check] [FILE ...]

Without files it takes every layout under assets/layouts. With --check it writes nothing and fails, naming
each file, when one is not in that shape.
"""
import json
import pathlib
import sys

WIDTH = 120
INDENT = "  "


class Number(str):
    """A number as it is spelled in the file, so that 1.0 stays 1.0 and 0.125 never becomes 0.12500001."""


def read(text):
    return json.loads(text, parse_int=Number, parse_float=Number, object_pairs_hook=list_of_pairs)


class Members(list):
    """An object's members in their order (a layout may rely on the order in which members are read)."""


def list_of_pairs(pairs):
    return Members(pairs)


def is_plain(value):
    return not isinstance(value, (list, dict))


def is_leaf(value):
    if isinstance(value, Members):
        return all(is_plain(v) or (isinstance(v, list) and not isinstance(v, Members) and all(map(is_plain, v)))
                   for _, v in value)
    if isinstance(value, list):
        return all(map(is_plain, value))
    return True


def plain(value):
    if isinstance(value, Number):
        return str(value)
    return json.dumps(value, ensure_ascii=False)


def one_line(value):
    if isinstance(value, Members):
        if not value:
            return "{}"
        return "{ " + ", ".join(f"{plain(k)}: {one_line(v)}" for k, v in value) + " }"
    if isinstance(value, list):
        return "[" + ", ".join(one_line(v) for v in value) + "]"
    return plain(value)


def write(value, depth, prefix):
    """The value's text at this depth, after `prefix` (its key, or nothing) on its first line."""
    pad = INDENT * depth
    if is_leaf(value):
        line = one_line(value)
        if len(pad) + len(prefix) + len(line) + 1 <= WIDTH:  # the 1: a comma after it
            return line
    if isinstance(value, Members):
        if not value:
            return "{}"
        inner = INDENT * (depth + 1)
        members = [f"{inner}{plain(k)}: {write(v, depth + 1, plain(k) + ': ')}" for k, v in value]
        return "{\n" + ",\n".join(members) + "\n" + pad + "}"
    if isinstance(value, list):
        if not value:
            return "[]"
        inner = INDENT * (depth + 1)
        items = [inner + write(v, depth + 1, "") for v in value]
        return "[\n" + ",\n".join(items) + "\n" + pad + "]"
    return plain(value)


def formatted(text):
    return write(read(text), 0, "") + "\n"


def layout_files(root):
    return sorted((root / "assets" / "layouts").rglob("*.json"))


def main(arguments):
    check = "--check" in arguments
    files = [pathlib.Path(a) for a in arguments if a != "--check"]
    if not files:
        files = layout_files(pathlib.Path(__file__).resolve().parent.parent)
    unformatted = []
    for path in files:
        text = path.read_text(encoding="utf-8")
        try:
            shaped = formatted(text)
        except json.JSONDecodeError as error:
            print(f"{path}: not JSON: {error}", file=sys.stderr)
            return 1
        if shaped == text:
            continue
        unformatted.append(path)
        if not check:
            path.write_text(shaped, encoding="utf-8")
    if check and unformatted:
        for path in unformatted:
            print(f"{path}: not in the layouts' shape (python3 tools/layout_format.py {path})", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
