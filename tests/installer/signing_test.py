#!/usr/bin/env python3
"""The packages signed as a deployer signs them: scripts/package's step with a throwaway code-signing certificate
made here (a CA of its own and a PKCS#12 file with a password). Both packages and every binary in them verify
against that CA; a changed byte fails verification; the password never shows; without a certificate nothing is
signed and the step says so."""

import argparse
import os
import secrets
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))
from checks import Failure, check  # noqa: E402

BINARIES = ("zorActiveX.dll", "zorbridge.exe", "tav.dll", "zorMek.dll", "zorsim-updater.exe")


def run(*command, **kwargs):
    return subprocess.run(list(command), check=True, capture_output=True, text=True, **kwargs)


def make_certificate(folder, password):
    """A CA and a code-signing certificate it issued, as a PKCS#12 file; answers (the CA's PEM, the PKCS#12)."""
    ca_key, ca, key, request, leaf, extensions, pkcs12 = (os.path.join(folder, name) for name in (
        "ca.key", "ca.pem", "signer.key", "signer.csr", "signer.pem", "signer.ext", "signer.p12"))
    run("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", ca_key, "-out", ca, "-days", "2",
        "-subj", "/CN=Throwaway test CA", "-addext", "basicConstraints=critical,CA:TRUE",
        "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    run("openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", request,
        "-subj", "/CN=Throwaway test signer")
    with open(extensions, "w") as f:
        f.write("basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=codeSigning\n")
    run("openssl", "x509", "-req", "-in", request, "-CA", ca, "-CAkey", ca_key, "-CAcreateserial", "-out", leaf,
        "-days", "1", "-extfile", extensions)
    run("openssl", "pkcs12", "-export", "-inkey", key, "-in", leaf, "-certfile", ca, "-out", pkcs12,
        "-passout", "pass:" + password)
    return ca, pkcs12


def verifies(path, ca):
    done = subprocess.run(["osslsigncode", "verify", "-CAfile", ca, "-in", path], capture_output=True, text=True)
    return done.returncode == 0


def package(args, out_dir, env):
    """scripts/package's step for these binaries into `out_dir`; answers its output and the two packages."""
    command = [sys.executable, os.path.join(ROOT, "installer", "package.py"),
               "--registration", args.registration, "--control", args.control, "--bridge", args.bridge,
               "--tav", args.tav, "--oath", args.oath, "--mek", args.mek, "--updater", args.updater,
               "--setting-owners", args.setting_owners, "--version-header", args.version_header,
               "--out-dir", out_dir]
    done = subprocess.run(command, capture_output=True, text=True, env=env)
    check(done.returncode == 0, "package.py failed: %s" % done.stderr)
    packages = sorted(os.path.join(out_dir, name) for name in os.listdir(out_dir) if name.endswith(".msi"))
    check(len(packages) == 2, "two packages: %s" % packages)
    return done.stdout + done.stderr, packages


def packaged_binaries(msi, folder):
    """The binaries a package installs, as msiextract takes them out of it, and the install actions it carries."""
    run("msiextract", "-C", folder, msi)
    binaries = [os.path.join(top, name) for top, _, names in os.walk(folder) for name in names if name in BINARIES]
    actions = os.path.join(folder, "install-actions.dll")
    with open(actions, "wb") as f:
        subprocess.run(["msiinfo", "extract", msi, "Binary.SettingOwners"], stdout=f, check=True)
    return binaries + [actions]


def changed(path, folder):
    """A copy of `path` with one byte of its contents flipped."""
    copy = os.path.join(folder, "changed-" + os.path.basename(path))
    shutil.copyfile(path, copy)
    with open(copy, "r+b") as f:
        f.seek(os.path.getsize(copy) // 3)
        byte = f.read(1)
        f.seek(-1, os.SEEK_CUR)
        f.write(bytes([byte[0] ^ 0x01]))
    return copy


def test(args, work):
    password = "pw-" + secrets.token_hex(12)
    ca, pkcs12 = make_certificate(work, password)
    env = dict(os.environ, ZOR_SIGN_PKCS12=pkcs12, ZOR_SIGN_PASSWORD=password)
    env.pop("ZOR_SIGN_TIMESTAMP", None)
    output, packages = package(args, os.path.join(work, "signed"), env)
    check(password not in output, "the password shows in the packaging step's output")
    binaries = []
    for msi in packages:
        check(verifies(msi, ca), "%s verifies against the certificate's CA" % msi)
        binaries += packaged_binaries(msi, os.path.join(work, "extracted", os.path.basename(msi)))
    check(sorted(os.path.basename(b) for b in binaries if not b.endswith("install-actions.dll")) == sorted(BINARIES),
          "the packages' binaries: %s" % binaries)
    for binary in binaries:
        check(verifies(binary, ca), "%s verifies against the certificate's CA" % binary)
    for signed in (binaries[0], packages[0]):
        check(not verifies(changed(signed, work), ca), "a changed byte of %s fails verification" % signed)

    unsigned_env = {k: v for k, v in os.environ.items() if not k.startswith("ZOR_SIGN_")}
    output, packages = package(args, os.path.join(work, "unsigned"), unsigned_env)
    check("unsigned" in output, "without a certificate the step says the packages are unsigned: %r" % output)
    for msi in packages:
        check(not verifies(msi, ca), "%s, made without a certificate, carries no signature" % msi)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    for name in ("registration", "control", "bridge", "tav", "oath", "mek", "updater", "setting-owners", "version-header"):
        parser.add_argument("--" + name, required=True)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as work:
        try:
            test(args, work)
        except Failure as failure:
            print("FAILED: %s" % failure, file=sys.stderr)
            return 1
    print("signing test ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
