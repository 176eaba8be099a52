#!/usr/bin/env python3
"""Writes a synthetic drainage network exchange file of about the given size,
or with the given number of pipes:
gen_exchange.py qlx|txt BYTES OUTPUT
gen_exchange.py qlx|txt --pipes COUNT OUTPUT
Pipes form branches of a tree joined at shared manholes; one pipe in fifty
has an unnamed end."""
import random
import sys


def pipes(count, rnd):
    # Each pipe runs from manhole i+1 to a manhole with a smaller number,
    # so manholes are shared by several pipes.
    for i in range(count):
        us = f"MH{i + 1}"
        ds = f"MH{max(0, i - rnd.randint(0, 3))}"
        usil = 50.0 - i * 0.001 + rnd.random()
        yield {
            "number": f"{i // 100 + 1}.{i % 100}",
            "name": f"{i // 100 + 1}.{i % 100:03d}",
            "us": None if i % 50 == 49 else us,
            "ds": None if i % 50 == 25 else ds,
            "usil": usil,
            "fall": 0.2 + rnd.random() * 0.5,
            "diameter": rnd.choice([150, 225, 300, 375, 450, 600]),
            "shape": rnd.choice([0, 0, 0, 10, 12]),
            "e": 500000.0 + i * 7.5,
            "n": 6700000.0 + (i % 97) * 3.25,
        }


def manhole_xml(tag, name, p):
    attrs = f'Diameter="1200" Easting="{p["e"]:.3f}" Northing="{p["n"]:.3f}" CoverLevel="{p["usil"] + 2:.3f}"'
    if name is None:
        return f'      <{tag} {attrs}/>\n'
    return f'      <{tag} Name="{name}" {attrs}/>\n'


def write_xml(out, size, count, rnd):
    head = ('<?xml version="1.0" encoding="windows-1252"?>\n<Quenlow>\n <Site>\n  <Networks>\n'
            '   <Network Name="Bench" PipePrefix="B-">\n    <Pipes>\n')
    tail = '    </Pipes>\n   </Network>\n  </Networks>\n </Site>\n</Quenlow>\n'
    out.write(head)
    written = len(head) + len(tail)
    for p in pipes(count, rnd):
        text = (f'     <Pipe PipeNumber="{p["number"]}" USIL="{p["usil"]:.3f}" Fall="{p["fall"]:.3f}" '
                f'Diameter="{p["diameter"]}">\n'
                + manhole_xml("USManhole", p["us"], p) + manhole_xml("DSManhole", p["ds"], p)
                + '     </Pipe>\n')
        if written + len(text) > size:
            break
        out.write(text)
        written += len(text)
    out.write(tail)


def write_text(out, size, count, rnd):
    head = "INTERNATIONAL SWS-FWS\n" + "".join(f"header {n}\n" for n in range(2, 31))
    out.write(head)
    written = len(head)
    for p in pipes(count, rnd):
        lines = [f"{rnd.random() * 100:.3f}" for _ in range(102)]
        lines[2] = p["name"]
        lines[6] = str(p["diameter"])
        lines[18] = f'{p["usil"]:.3f}'
        lines[25] = f'{p["usil"] - p["fall"]:.3f}'
        lines[27] = p["us"] or ""
        lines[28] = p["ds"] or ""
        lines[97] = str(p["shape"])
        text = "\n".join(lines) + "\n"
        if written + len(text) > size:
            break
        out.write(text)
        written += len(text)


def main():
    args = sys.argv[1:]
    by_count = len(args) == 4 and args[1] == "--pipes"
    if by_count:
        args = [args[0], args[2], args[3]]
    if len(args) != 3 or args[0] not in ("qlx", "txt"):
        sys.exit("usage: gen_exchange.py qlx|txt BYTES|--pipes COUNT OUTPUT")
    size, count = (10 ** 12, int(args[1])) if by_count else (int(args[1]), 10 ** 9)
    rnd = random.Random(20261218)
    with open(args[2], "w", encoding="cp1252", newline="\n") as out:
        (write_xml if args[0] == "qlx" else write_text)(out, size, count, rnd)


if __name__ == "__main__":
    main()
