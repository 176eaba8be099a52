#!/usr/bin/env python3
"""Writes a synthetic drainage network exchange file of about the given size,
or with the given number of pipes:
gen_exchange.py [--lf] [--non-ascii-names PERCENT] qlx|txt BYTES OUTPUT
gen_exchange.py [--lf] [--non-ascii-names PERCENT] qlx|txt --pipes COUNT OUTPUT
Pipes form branches of a tree joined at shared manholes; one pipe in fifty
has an unnamed end. Lines end with CR LF, as the design program's exports
do, or with LF alone (--lf); --non-ascii-names gives that share of the
manhole names a windows-1252 letter above 127."""
import argparse
import random


# Street names that manholes are named after when a name is not plain ASCII.
NON_ASCII_STREETS = ["Mühlweg", "Gärtnerstraße", "Côte", "Öhlerweg", "Brückenplatz", "Señora"]


def manhole_name(number, non_ascii_percent):
    # The same manhole always gets the same name, so that pipes sharing it agree.
    if non_ascii_percent and (number * 37) % 100 < non_ascii_percent:
        return f"{NON_ASCII_STREETS[number % len(NON_ASCII_STREETS)]} S{number // 10}.{number % 10}"
    return f"S{number // 10}.{number % 10}"


def pipes(count, rnd, non_ascii_percent=0):
    # Each pipe runs from manhole i+1 to a manhole with a smaller number,
    # so manholes are shared by several pipes.
    for i in range(count):
        us = manhole_name(i + 1, non_ascii_percent)
        ds = manhole_name(max(0, i - rnd.randint(0, 3)), non_ascii_percent)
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
            "e": 500000.0 + i * 7.5 + rnd.random() * 40,
            "n": 6700000.0 + (i % 97) * 3.25 + rnd.random() * 40,
        }


def manhole_xml(tag, name, p):
    attrs = (f'Diameter="{1200 if p["diameter"] < 450 else 1500}" Easting="{p["e"]:.2f}" '
             f'Northing="{p["n"]:.2f}" CoverLevel="{p["usil"] + 1.4 + p["fall"]:.2f}"')
    if name is None:
        return f'      <{tag} {attrs}/>\n'
    return f'      <{tag} Name="{name}" {attrs}/>\n'


def write_xml(out, size, count, rnd, non_ascii_percent, newline_bytes):
    head = ('<?xml version="1.0" encoding="windows-1252"?>\n'
            '<!-- Storm drainage of the bench estate, exported for the site drawing. -->\n'
            '<Quenlow Version="2.4">\n <Site Name="Bench Site">\n  <Networks>\n'
            '   <Network Name="Bench Estate" PipePrefix="B-">\n    <Pipes>\n')
    tail = '    </Pipes>\n   </Network>\n  </Networks>\n </Site>\n</Quenlow>\n'
    out.write(head)
    def size_of(text):  # in bytes of the file
        return len(text) + (newline_bytes - 1) * text.count("\n")
    written = size_of(head) + size_of(tail)
    for p in pipes(count, rnd, non_ascii_percent):
        text = (f'     <Pipe PipeNumber="{p["number"]}" USIL="{p["usil"]:.3f}" Fall="{p["fall"]:.3f}" '
                f'Diameter="{p["diameter"]}">\n'
                + manhole_xml("USManhole", p["us"], p) + manhole_xml("DSManhole", p["ds"], p)
                + '     </Pipe>\n')
        if written + size_of(text) > size:
            break
        out.write(text)
        written += size_of(text)
    out.write(tail)


def write_text(out, size, count, rnd, non_ascii_percent, newline_bytes):
    head = "INTERNATIONAL SWS-FWS\n" + "".join(f"header {n}\n" for n in range(2, 31))
    out.write(head)
    def size_of(text):  # in bytes of the file
        return len(text) + (newline_bytes - 1) * text.count("\n")
    written = size_of(head)
    for p in pipes(count, rnd, non_ascii_percent):
        lines = [f"{rnd.random() * 100:.3f}" for _ in range(102)]
        lines[2] = p["name"]
        lines[6] = str(p["diameter"])
        lines[18] = f'{p["usil"]:.3f}'
        lines[25] = f'{p["usil"] - p["fall"]:.3f}'
        lines[27] = p["us"] or ""
        lines[28] = p["ds"] or ""
        lines[97] = str(p["shape"])
        text = "\n".join(lines) + "\n"
        if written + size_of(text) > size:
            break
        out.write(text)
        written += size_of(text)


def main():
    parser = argparse.ArgumentParser(description="Writes a synthetic exchange file.")
    parser.add_argument("--lf", action="store_true", help="end lines with LF alone")
    parser.add_argument("--non-ascii-names", type=int, default=0, metavar="PERCENT")
    parser.add_argument("--pipes", type=int, help="the number of pipes instead of a size")
    parser.add_argument("format", choices=["qlx", "txt"])
    parser.add_argument("size", nargs="?", type=int)
    parser.add_argument("output")
    args = parser.parse_args()
    if (args.pipes is None) == (args.size is None):
        parser.error("give either BYTES or --pipes COUNT")
    size, count = (10 ** 12, args.pipes) if args.pipes is not None else (args.size, 10 ** 9)
    rnd = random.Random(20261218)
    newline = "\n" if args.lf else "\r\n"
    with open(args.output, "w", encoding="cp1252", newline=newline) as out:
        writer = write_xml if args.format == "qlx" else write_text
        writer(out, size, count, rnd, args.non_ascii_names, len(newline))


if __name__ == "__main__":
    main()
