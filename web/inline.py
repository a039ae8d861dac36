#!/usr/bin/env python3
"""Writes the self-contained player page: the HTML template with the worker's
script (the WebAssembly module's JavaScript, which carries the module, and
the worker's own) and the page's script inlined, under a Content-Security-
Policy that allows only what is inside the page: no request can leave it.

usage: inline.py TEMPLATE MODULE_JS WORKER_JS PAGE_JS OUT
"""
import base64
import hashlib
import sys

LIMIT = 1536 * 1024  # the page's size limit: 1.5 MB


def script_text(text):
    # Nothing in a script may close its element early.
    return text.replace("</script", "<\\/script").replace("<!--", "<\\!--")


def main():
    template, module_js, worker_js, page_js, out = sys.argv[1:]
    read = lambda path: open(path, encoding="utf-8").read()
    worker = script_text(read(module_js) + "\n" + read(worker_js))
    page = script_text(read(page_js))
    digest = base64.b64encode(hashlib.sha256(page.encode("utf-8")).digest()).decode()
    csp = ("default-src 'none'; "
           f"script-src 'sha256-{digest}' 'wasm-unsafe-eval'; "
           "worker-src blob:; style-src 'unsafe-inline'; img-src 'none'; "
           "connect-src 'none'; form-action 'none'; base-uri 'none'")
    html = read(template)
    for key, value in (("@CSP@", csp), ("@WORKER@", worker), ("@PAGE@", page)):
        if html.count(key) != 1:
            sys.exit(f"inline.py: {key} must appear once in {template}")
        html = html.replace(key, value)
    data = html.encode("utf-8")
    if len(data) > LIMIT:
        sys.exit(f"inline.py: the page is {len(data)} bytes, over its limit of {LIMIT}")
    with open(out, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
