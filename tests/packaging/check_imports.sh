#!/bin/sh
# Checks that a Windows program needs no DLL beyond Windows' own: it may import only KERNEL32,
# USER32, GDI32 and the C runtime (msvcrt, or the Universal CRT's api-ms-win-crt-* sets).
# A DLL of the compiler's (libstdc++, libgcc, libwinpthread) means it was not linked -static.
#   check_imports.sh OBJDUMP PROGRAM.exe
set -eu

if [ $# -ne 2 ]; then
  echo "usage: $0 OBJDUMP PROGRAM.exe" >&2
  exit 2
fi
objdump=$1
program=$2

dlls=$("$objdump" -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p' |
  tr '[:upper:]' '[:lower:]' | sort -u)
echo "$program imports: $(echo "$dlls" | tr '\n' ' ')"
status=0
if ! echo "$dlls" | grep -qx kernel32.dll; then
  echo "$0: no import of KERNEL32.dll found: is $program a Windows program?" >&2
  status=1
fi
for dll in $dlls; do
  case $dll in
    kernel32.dll | user32.dll | gdi32.dll | msvcrt.dll | api-ms-win-crt-*.dll) ;;
    *)
      echo "$0: $program imports $dll, which is not part of Windows" >&2
      status=1
      ;;
  esac
done
exit $status
