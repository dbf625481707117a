#!/usr/bin/env python3
"""Disassembly scan of the library's own objects.

Rules:
  1. No object holds an instruction newer than SSE3 (SSSE3, SSE4.x, SSE4a, AVX and later, ...).
  2. CPU type 0 code holds no SSE3 instruction. Type 0 code is every object whose source lies
     outside a kernels/sse3, kernels/ssse3 or kernels/sse42 folder and is not a family 10h file
     (a file under kernels/def whose name contains "amd").
  3. No type 0 object uses a weak (inline or template) function of which an SSE3 object holds a
     copy with SSE3 in it: the linker keeps one copy of such a function for the whole module, and
     it may keep that one.

Objects are found under <build>/src/CMakeFiles/<target>.dir/, where their path mirrors the source
path below src/. Usage: scan_isa.py [--objdump TOOL] [--nm TOOL] [--no-weak-check] BUILD_DIR...
"""

import argparse
import concurrent.futures
import os
import re
import subprocess
import sys

TARGETS = ("qel_objects.dir", "qel_kernel_objects.dir")

SSE3 = {"addsubpd", "addsubps", "haddpd", "haddps", "hsubpd", "hsubps", "lddqu", "movddup", "movshdup",
        "movsldup", "fisttp", "fisttps", "fisttpl", "fisttpll", "fisttpq", "monitor", "mwait"}

NEWER = set("""
pabsb pabsw pabsd palignr phaddw phaddd phaddsw phsubw phsubd phsubsw pmaddubsw pmulhrsw pshufb
psignb psignw psignd
blendpd blendps blendvpd blendvps dppd dpps extractps insertps movntdqa mpsadbw packusdw pblendvb
pblendw pcmpeqq pextrb pextrd pextrq pinsrb pinsrd pinsrq phminposuw pmaxsb pmaxsd pmaxud pmaxuw
pminsb pminsd pminud pminuw pmovsxbw pmovsxbd pmovsxbq pmovsxwd pmovsxwq pmovsxdq pmovzxbw pmovzxbd
pmovzxbq pmovzxwd pmovzxwq pmovzxdq pmuldq pmulld ptest roundpd roundps roundsd roundss
crc32 crc32b crc32w crc32l crc32q pcmpestri pcmpestrm pcmpistri pcmpistrm pcmpgtq popcnt popcntw
popcntl popcntq
extrq insertq movntsd movntss
aesenc aesenclast aesdec aesdeclast aesimc aeskeygenassist pclmulqdq pclmullqlqdq pclmulhqlqdq
pclmullqhqdq pclmulhqhqdq sha1rnds4 sha1nexte sha1msg1 sha1msg2 sha256rnds2 sha256msg1 sha256msg2
andn bextr blsi blsmsk blsr bzhi mulx pdep pext rorx sarx shlx shrx adcx adox lzcnt movbe rdrand
rdseed xsave xsaveopt xrstor xgetbv
""".split())

# Mnemonics that begin with "v" but are no vector extension.
NOT_VECTOR = {"verr", "verw", "vmcall", "vmlaunch", "vmresume", "vmxoff", "vmxon", "vmread", "vmwrite",
              "vmptrld", "vmptrst", "vmclear", "vmfunc"}
PREFIXES = {"rep", "repz", "repe", "repnz", "repne", "lock", "data16", "addr32", "notrack", "bnd", "cs",
            "ds", "es", "ss", "fs", "gs", "rex", "rex.w", "rex.b", "rex.x", "rex.r", "rex.wb"}

FUNC = re.compile(r"^[0-9a-f]+ <(.+)>:$")
INSN = re.compile(r"^\s*[0-9a-f]+:\s+(.*)$")


def classify(rel):
    """True when the object of source `rel` (relative to src/) may hold SSE3."""
    parts = rel.replace("\\", "/").split("/")
    for i in range(len(parts) - 1):
        if parts[i] == "kernels" and parts[i + 1] in ("sse3", "ssse3", "sse42") and i + 2 < len(parts):
            return True
        if parts[i] == "kernels" and parts[i + 1] == "def" and "amd" in parts[-1]:
            return True
    return False


def objects(build):
    found = []
    root = os.path.join(build, "src", "CMakeFiles")
    for target in TARGETS:
        top = os.path.join(root, target)
        for dirpath, _, files in os.walk(top):
            for f in files:
                if f.endswith(".o") or f.endswith(".obj"):
                    path = os.path.join(dirpath, f)
                    rel = os.path.relpath(path, top)
                    rel = re.sub(r"\.(o|obj)$", "", rel)
                    found.append((path, rel))
    return sorted(found)


def mnemonic(text):
    tokens = text.split()
    while tokens and tokens[0] in PREFIXES:
        tokens = tokens[1:]
    if not tokens:
        return "", ""
    return tokens[0], " ".join(tokens[1:])


def newer_than_sse3(name, operands):
    if name in NEWER:
        return True
    if name.startswith("v") and name not in NOT_VECTOR:
        return True
    if "%ymm" in operands or "%zmm" in operands or re.search(r"%k[0-7]\b", operands):
        return True
    # pextrw into memory is the SSE4.1 form; into a register it is SSE2.
    if name == "pextrw" and "(" in operands.split(",")[-1]:
        return True
    return False


def disassemble(objdump, path):
    """{function: [(mnemonic, line)]} of the SSE3 and newer instructions of one object."""
    out = subprocess.run([objdump, "-d", "--no-show-raw-insn", path], check=True, capture_output=True,
                         text=True).stdout
    found = {}
    func = "?"
    for line in out.splitlines():
        m = FUNC.match(line)
        if m:
            func = m.group(1)
            continue
        m = INSN.match(line)
        if not m:
            continue
        name, operands = mnemonic(m.group(1))
        if name in SSE3:
            found.setdefault(func, []).append(("sse3", m.group(1).strip()))
        elif newer_than_sse3(name, operands):
            found.setdefault(func, []).append(("newer", m.group(1).strip()))
    return found


def symbols(nm, path):
    """(weak definitions, references) of one object."""
    out = subprocess.run([nm, "-P", path], check=True, capture_output=True, text=True).stdout
    weak, refs = set(), set()
    for line in out.splitlines():
        fields = line.split()
        if len(fields) < 2:
            continue
        name, kind = fields[0], fields[1]
        if kind in ("W", "V", "u"):
            weak.add(name)
        elif kind in ("U", "w", "v"):
            refs.add(name)
    return weak, refs


def demangle(names):
    try:
        out = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True, text=True).stdout
        return out.splitlines()
    except OSError:
        return list(names)


def scan(builds, objdump, nm, weak_check):
    objs = [(p, r) for b in builds for (p, r) in objects(b)]
    if not objs:
        print("no objects found under " + ", ".join(builds))
        return 1
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        listings = list(pool.map(lambda o: disassemble(objdump, o[0]), objs))
        syms = list(pool.map(lambda o: symbols(nm, o[0]), objs)) if weak_check else None

    faults = []
    for (path, rel), found in zip(objs, listings):
        sse3_ok = classify(rel)
        for func, insns in found.items():
            for kind, text in insns:
                if kind == "newer":
                    faults.append((rel, func, "instruction newer than SSE3: " + text))
                elif not sse3_ok:
                    faults.append((rel, func, "SSE3 in CPU type 0 code: " + text))

    if weak_check:
        # Weak functions with SSE3 in an object that may hold it, and who defines them.
        tainted = {}
        for (path, rel), found, (weak, _) in zip(objs, listings, syms):
            if classify(rel):
                for func in found:
                    if func in weak and any(k == "sse3" for k, _ in found[func]):
                        tainted.setdefault(func, rel)
        for (path, rel), (weak, refs) in zip(objs, syms):
            if classify(rel):
                continue
            for func in sorted((weak | refs) & tainted.keys()):
                faults.append((rel, func, "shares a weak function whose copy in %s holds SSE3" % tainted[func]))

    if faults:
        names = demangle([f for _, f, _ in faults])
        for (rel, _, what), name in zip(faults, names):
            print("%s: %s: %s" % (rel, name, what))
        print("%d fault(s) in %d object(s)" % (len(faults), len(objs)))
        return 1
    print("%d objects: nothing newer than SSE3, no SSE3 in CPU type 0 code" % len(objs))
    return 0


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--objdump", default="objdump")
    ap.add_argument("--nm", default="nm")
    ap.add_argument("--no-weak-check", action="store_true", help="skip rule 3 (for COFF objects)")
    ap.add_argument("builds", nargs="+")
    a = ap.parse_args()
    return scan(a.builds, a.objdump, a.nm, not a.no_weak_check)


if __name__ == "__main__":
    sys.exit(main())
