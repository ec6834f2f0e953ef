#!/usr/bin/env python3
"""List the functions of libzepcrt.so that programs run, in the order they
first run, as the input-section lines of runtime/startup_text.ld.

    tools/startup_text.py BUILD_DIR > list.txt

tools/startup_text_sample.c is built with BUILD_DIR/bin/zepcc and run under
gdb in its steps (start-up and exit; the heap, also on the exact path; a
formatted line), with a breakpoint on every function of the library, each
removed at its first hit.  A function is listed once, where it first runs.
Paste the output into runtime/startup_text.ld in place of the list there.
"""
import os
import subprocess
import sys
import tempfile

GDB_SCRIPT = r'''
import gdb
gdb.execute('set pagination off')
gdb.execute('set breakpoint pending on')
offsets = [int(l, 16) for l in open(OFFSETS)]
gdb.execute('catch load libzepcrt')
gdb.execute('run')
base = None
for line in open('/proc/%d/maps' % gdb.selected_inferior().pid):
    p = line.split()
    if len(p) >= 6 and p[5].endswith('libzepcrt.so') and p[2] == '00000000':
        base = int(p[0].split('-')[0], 16)
        break
hits = []
class First(gdb.Breakpoint):
    def stop(self):
        hits.append(self.offset)
        self.enabled = False
        return False
for a in offsets:
    First('*0x%x' % (base + a), internal=True).offset = a
gdb.execute('continue')
with open(OUT, 'w') as out:
    out.write(''.join('%x\n' % h for h in hits))
'''


def functions(lib):
    """Offset -> section name (.text.<symbol>) of every function."""
    names = {}
    nm = subprocess.run(['nm', '--defined-only', lib], capture_output=True, text=True, check=True)
    for line in nm.stdout.splitlines():
        parts = line.split()
        if len(parts) != 3 or parts[1] not in 'tTwW' or parts[2].endswith('.localalias'):
            continue
        names.setdefault(int(parts[0], 16), parts[2])
    return names


STEPS = [([], {}), (['heap'], {}), (['heap'], {'ZEPCRT_HEAP_EXACT': '1'}), (['print'], {})]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    build = sys.argv[1]
    names = functions(os.path.join(build, 'lib', 'libzepcrt.so'))
    listed = set()
    with tempfile.TemporaryDirectory() as tmp:
        program = os.path.join(tmp, 'sample')
        source = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'startup_text_sample.c')
        subprocess.run([os.path.join(build, 'bin', 'zepcc'), '-O2', '-o', program, source], check=True)
        offsets = os.path.join(tmp, 'offsets')
        with open(offsets, 'w') as f:
            f.write(''.join('%x\n' % a for a in sorted(names)))
        for args, env in STEPS:
            out = os.path.join(tmp, 'hits')
            script = os.path.join(tmp, 'first_hits.py')
            with open(script, 'w') as f:
                f.write('OFFSETS = %r\nOUT = %r\n' % (offsets, out) + GDB_SCRIPT)
            subprocess.run(['gdb', '-q', '-batch', '-x', script, '--args', program] + args,
                           env=dict(os.environ, **env), stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, check=False)
            for line in open(out):
                name = names.get(int(line, 16))
                if name and name not in listed:
                    listed.add(name)
                    print('    *(.text.%s)' % name)


if __name__ == '__main__':
    main()
