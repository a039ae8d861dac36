#!/usr/bin/env python3
"""Writes a self-contained page: an HTML template whose placeholders are
replaced by the page's script, its workers' scripts (a WebAssembly module's
JavaScript, which carries the module, and the worker's own) and data (a file
as base64), under a Content-Security-Policy that allows only what is inside
the page: no request can leave it.

usage: inline.py [--limit BYTES] [--images] TEMPLATE OUT KEY=SOURCE...

--images lets the page show pictures it makes itself (blob: addresses).

Each KEY (as @PAGE@) must appear once in TEMPLATE. SOURCE is FILE or
FILE+FILE... (scripts joined), or base64:FILE (a file's bytes as base64).
@PAGE@ is the page's script, the only one allowed to run (by its hash);
@CSP@ is filled in here.
"""
import base64
import hashlib
import re
import sys


def script_text(text):
    # Nothing in a script may close its element early.
    return text.replace("</script", "<\\/script").replace("<!--", "<\\!--")


def main():
    args = sys.argv[1:]
    limit = None
    images = "'none'"
    while args[:1] in (["--limit"], ["--images"]):
        if args[0] == "--limit":
            limit = int(args[1])
            args = args[2:]
        else:
            images = "blob:"
            args = args[1:]
    template, out, *pairs = args
    read = lambda path: open(path, encoding="utf-8").read()
    values = {}
    for pair in pairs:
        key, source = pair.split("=", 1)
        if source.startswith("base64:"):
            values[key] = base64.b64encode(open(source[7:], "rb").read()).decode()
        else:
            values[key] = script_text("\n".join(read(p) for p in source.split("+")))
    digest = base64.b64encode(hashlib.sha256(values["@PAGE@"].encode("utf-8")).digest()).decode()
    values["@CSP@"] = ("default-src 'none'; "
                       f"script-src 'sha256-{digest}' 'wasm-unsafe-eval'; "
                       f"worker-src blob:; style-src 'unsafe-inline'; img-src {images}; "
                       "connect-src 'none'; form-action 'none'; base-uri 'none'")
    html = read(template)
    for key, value in values.items():
        if html.count(key) != 1:
            sys.exit(f"inline.py: {key} must appear once in {template}")
    # One pass, so that no value's text is taken for a placeholder.
    pattern = re.compile("|".join(re.escape(key) for key in values))
    data = pattern.sub(lambda m: values[m.group(0)], html).encode("utf-8")
    if limit is not None and len(data) > limit:
        sys.exit(f"inline.py: the page is {len(data)} bytes, over its limit of {limit}")
    with open(out, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
