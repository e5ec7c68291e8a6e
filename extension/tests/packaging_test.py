#!/usr/bin/env python3
"""The store packages of the extension (extension/packaging.py): the manifest's version is the product's,
and each package holds the files the manifest names, with the manifest at its root, and nothing else; the
host's manifest for Firefox allows the extension of the manifest's gecko id alone."""

import json
import os
import sys
import tempfile
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "tests", "support"))
import packaging  # noqa: E402
from checks import Failure, check, check_equal  # noqa: E402

# The files a browser loads of the extension: its manifest, background and content scripts, and the module
# the background imports.
EXPECTED = ["content/page_api.js", "content/relay.js", "manifest.json", "secure_page.js", "service_worker.js"]


def version_is_the_products():
    check_equal(packaging.manifest()["version"], packaging.product_version(),
                "the manifest's version and source/control/ProductVersion.h's")
    check_equal(packaging.version_mismatch(), None, "the packaging's account of the versions")


def packages_hold_the_extension():
    with tempfile.TemporaryDirectory() as out:
        for kind in ("zip", "xpi"):
            path = os.path.join(out, "extension." + kind)
            packaging.write(path)
            with zipfile.ZipFile(path) as package:
                check_equal(sorted(package.namelist()), EXPECTED, "the files of the .%s" % kind)
                check_equal(json.loads(package.read("manifest.json")), packaging.manifest(),
                            "the .%s's manifest" % kind)
                with open(os.path.join(packaging.EXTENSION, "content", "relay.js"), "rb") as f:
                    check_equal(package.read("content/relay.js"), f.read(), "the .%s's relay" % kind)


def typings_beside_the_packages():
    with tempfile.TemporaryDirectory() as out:
        path = packaging.write_typings(out, "9.8.7")
        check_equal(os.path.basename(path), "zorActiveX-extension-9.8.7.d.ts", "the typings' name")
        with open(path, "rb") as written, open(os.path.join(packaging.EXTENSION, "types", "zor.d.ts"), "rb") as f:
            check_equal(written.read(), f.read(), "the typings as written")


def firefox_host_manifest_names_the_extension():
    with open(os.path.join(packaging.EXTENSION, "host-manifest-firefox.json.in"), encoding="utf-8") as f:
        manifest = json.load(f)
    check_equal(manifest["allowed_extensions"], [packaging.gecko_id()], "the extensions Firefox lets start the host")
    check("allowed_origins" not in manifest, "Firefox's host manifest names no Chromium origins")


def main():
    failed = []
    for case in (version_is_the_products, packages_hold_the_extension, typings_beside_the_packages,
                 firefox_host_manifest_names_the_extension):
        try:
            case()
        except Failure as failure:
            print("FAILED: %s: %s" % (case.__name__, failure), file=sys.stderr)
            failed.append(case.__name__)
    if failed:
        return 1
    print("packaging ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
