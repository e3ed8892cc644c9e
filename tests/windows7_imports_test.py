#!/usr/bin/env python3
"""Quantora.exe starts on Windows 7 SP1 as it ships, without later updates: the loader refuses
a program that imports a function the system lacks ("entry point not found") or that asks
for a newer subsystem. Reads the import table and the headers as objdump -p prints them.

Usage: windows7_imports_test.py OBJDUMP QUANTORA.EXE
"""
import re
import subprocess
import sys

# The system DLLs of Windows 7 SP1 that the program may import from.
WINDOWS7_DLLS = {
    "kernel32.dll", "user32.dll", "gdi32.dll", "msvcrt.dll", "advapi32.dll", "shell32.dll",
    "comctl32.dll", "comdlg32.dll", "ole32.dll", "oleaut32.dll", "imm32.dll", "version.dll",
}

# Functions of those DLLs that came with Windows 8 or later, or on Windows 7 only with an
# update (KB2533623: the default DLL directories): they must be looked up at run time.
LATER_FUNCTIONS = {
    "SetDefaultDllDirectories", "AddDllDirectory", "RemoveDllDirectory",
    "GetSystemTimePreciseAsFileTime", "CreateFile2", "CopyFile2", "GetCurrentThreadStackLimits",
    "WaitOnAddress", "WakeByAddressSingle", "WakeByAddressAll", "SetThreadDescription",
    "GetThreadDescription", "GetOverlappedResultEx", "PrefetchVirtualMemory",
    "DiscardVirtualMemory", "VirtualAlloc2", "MapViewOfFile3", "GetPackageFamilyName",
    "GetCurrentPackageFullName", "GetDpiForWindow", "GetDpiForSystem", "GetSystemMetricsForDpi",
    "SystemParametersInfoForDpi", "AdjustWindowRectExForDpi", "SetThreadDpiAwarenessContext",
    "GetThreadDpiAwarenessContext", "GetWindowDpiAwarenessContext",
    "GetAwarenessFromDpiAwarenessContext", "AreDpiAwarenessContextsEqual",
    "SetProcessDpiAwarenessContext", "EnableNonClientDpiScaling", "LogicalToPhysicalPointForPerMonitorDPI",
    "GetPointerType", "GetPointerInfo", "EnableMouseInPointer", "SetProcessDpiAwareness",
    "GetDpiForMonitor", "GetProcessDpiAwareness",
}


def imports(dump):
    """{dll: [function, ...]} from objdump -p's import tables."""
    table, dll = {}, None
    for line in dump.splitlines():
        named = re.match(r"\s*DLL Name: (\S+)", line)
        if named:
            dll = named.group(1).lower()
            table.setdefault(dll, [])
            continue
        entry = re.match(r"\s+[0-9a-f]+\s+\d+\s+(\S+)$", line)
        if dll and entry:
            table[dll].append(entry.group(1))
        elif not line.strip():
            dll = None if dll and table[dll] else dll
    return table


def header(dump, name):
    found = re.search(rf"^{name}\s+([0-9a-fA-F]+)", dump, re.MULTILINE)
    if not found:
        sys.exit(f"objdump -p shows no {name}")
    return found.group(1)


def main():
    objdump, exe = sys.argv[1:3]
    dump = subprocess.run([objdump, "-p", exe], check=True, capture_output=True, text=True).stdout
    problems = []
    table = imports(dump)
    if "kernel32.dll" not in table:
        problems.append("no imports read (objdump's format changed?)")
    for dll, functions in sorted(table.items()):
        if dll not in WINDOWS7_DLLS:
            problems.append(f"imports {dll}, which Windows 7 SP1 lacks or the program must not need")
        for function in functions:
            if function in LATER_FUNCTIONS:
                problems.append(f"imports {function} from {dll}: missing on Windows 7 SP1")
    for field in ("MajorSubsystemVersion", "MajorOSystemVersion"):
        minor = field.replace("Major", "Minor")
        version = (int(header(dump, field)), int(header(dump, minor)))
        if version > (6, 1):
            problems.append(f"{field} {version[0]}.{version[1]} is newer than Windows 7 (6.1)")
    # Linked with --tsaware: IMAGE_DLLCHARACTERISTICS_TERMINAL_SERVER_AWARE.
    if not int(header(dump, "DllCharacteristics"), 16) & 0x8000:
        problems.append("not marked terminal-server aware (link with --tsaware)")
    for problem in problems:
        print(f"{exe}: {problem}", file=sys.stderr)
    if problems:
        sys.exit(1)
    count = sum(len(f) for f in table.values())
    print(f"{exe}: {count} imports from {len(table)} DLLs, all on Windows 7 SP1")


if __name__ == "__main__":
    main()
