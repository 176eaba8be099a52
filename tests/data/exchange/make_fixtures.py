#!/usr/bin/env python3
"""Writes the exchange-file fixtures of this folder: one small drainage
network in both formats, and broken variants of each. Run it from any
directory; the files are written beside this script."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))

# name: (diameter mm, width mm, easting, northing, cover level)
MANHOLES = {
    "S1": (1200, 0, 512100.00, 6734200.00, 48.20),
    "S2": (1200, 0, 512140.50, 6734185.25, 47.90),
    "S3": (1500, 0, 512180.00, 6734170.00, 47.60),
    "S4": (2000, 1500, 512225.00, 6734150.00, 47.30),
    "S5": (1800, 0, 512270.00, 6734130.00, 47.00),
    "B1": (1200, 0, 512150.00, 6734250.00, 48.50),
    "B2": (1200, 0, 512165.00, 6734210.00, 48.00),
    "C1": (1000, 0, 512230.00, 6734210.00, 48.10),
    "C2": (1000, 0, 512228.00, 6734180.00, 47.70),
    "D0": (1050, 0, 512120.00, 6734290.00, 49.10),
    "D1": (1050, 0, 512140.00, 6734270.00, 48.80),
    "P9": (1200, 0, 512300.00, 6734180.00, 47.40),
}

# number in the XML file, name in the text file, upstream, downstream
# (None: no name in the file), upstream invert, fall, diameter or width mm,
# text shape code
PIPES = [
    ("1.0", "1.000", "S1", "S2", 46.50, 0.30, 300, 0),
    ("1.1", "1.001", "S2", "S3", 46.15, 0.30, 375, 0),
    ("2.0", "2.000", "B1", "B2", 46.90, 0.40, 225, 0),
    ("2.1", "2.001", "B2", "S3", 46.45, 0.25, 225, 0),
    ("1.2", "1.002", "S3", "S4", 45.80, 0.35, 1200, 12),
    ("3.0", "3.000", "C1", "C2", 46.70, 0.30, 150, 0),
    ("3.1", "3.001", "C2", "S4", 46.35, 0.40, 225, 0),
    ("1.3", "1.003", "S4", "S5", 45.40, 0.30, 900, 10),
    ("4", "4.000", None, "S5", 46.00, 0.50, 150, 0),
    ("1.4", "1.004", "S5", None, 45.05, 0.20, 525, 17),
    ("5.125", "5.000", "D0", "D1", 47.40, 0.30, 150, 0),
    ("5.10", "5.001", "D1", "B2", 47.00, 0.40, 150, 0),
]


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def manhole_xml(tag, name, override=None):
    if name is None:
        return f'      <{tag} Diameter="1200" Easting="512320.00" Northing="6734170.00" CoverLevel="46.90"/>\n'
    d, _w, e, n, c = MANHOLES[name]
    if override:
        d, e = override
    return (f'      <{tag} Name="{name}" Diameter="{d}" Easting="{e:.2f}" Northing="{n:.2f}" '
            f'CoverLevel="{c:.2f}"/>\n')


def network_xml(root="Quenlow", pipes_inner_extra=None):
    out = ['<?xml version="1.0" encoding="windows-1252"?>\n',
           '<!-- Exported drainage network -->\n',
           f'<{root} Version="2.4">\n',
           '  <Site Name="Harbour Road">\n',
           '    <Networks>\n',
           '      <Network Name="Storm A" PipePrefix="SW-">\n',
           '        <Pipes>\n']
    for i, (number, _t, us, ds, usil, fall, dia, _shape) in enumerate(PIPES):
        out.append(f'    <Pipe PipeNumber="{number}" USIL="{usil:.3f}" Fall="{fall:.3f}" Diameter="{dia}">\n')
        # The second mention of S3 carries other data: the first one wins.
        out.append(manhole_xml("USManhole", us))
        out.append(manhole_xml("DSManhole", ds, (9999, 1.0) if (ds == "S3" and i > 1) else None))
        out.append('    </Pipe>\n')
        if pipes_inner_extra and i == 2:
            out.append(pipes_inner_extra)
    out += ['        </Pipes>\n', '      </Network>\n', '    </Networks>\n', '  </Site>\n', f'</{root}>\n']
    return "".join(out)


def text_record(pipe):
    number, name, us, ds, usil, fall, dia, shape = pipe
    lines = [f"{n}.5" for n in range(1, 103)]  # every unused line holds its own number

    def put(n, v):
        lines[n - 1] = v

    dsil = usil - fall
    put(3, f"  {name}  ")
    put(7, f"{dia}")
    put(19, f"{usil:.3f}")
    put(26, f"{dsil:.3f}")
    put(98, f"{shape}")
    for end, (nameline, cover, diam, width, east, north) in (
            (us, (28, 23, 32, 34, 43, 44)), (ds, (29, 27, 33, 35, 45, 46))):
        if end is None:
            put(nameline, "")
            for n in (cover, diam, width, east, north):
                put(n, "0")
            continue
        d, w, e, n_, c = MANHOLES[end]
        put(nameline, end)
        put(cover, f"{c:.2f}")
        put(diam, f"{d}")
        put(width, f"{w}")
        put(east, f"{e:.2f}")
        put(north, f"{n_:.2f}")
    return lines


def network_text(header="INTERNATIONAL SWS-FWS"):
    lines = [header] + [f"header line {n}" for n in range(2, 31)]
    for pipe in PIPES:
        lines += text_record(pipe)
    return lines


def main():
    good = network_xml()
    write("network.qlx", good.encode("cp1252"))
    cut = good.index('<Pipe PipeNumber="1.3"')
    cut = good.index('Fall=', cut)
    write("cut_off.qlx", good[:cut].encode("cp1252"))
    write("wrong_root.qlx", network_xml(root="Drainage").encode("cp1252"))
    write("no_site.qlx", good.replace("<Site ", "<Place ").replace("</Site>", "</Place>").encode("cp1252"))
    write("no_networks.qlx", good.replace("Networks>", "Nets>").encode("cp1252"))
    write("no_network.qlx", good.replace("<Network ", "<Net ").replace("</Network>", "</Net>").encode("cp1252"))
    write("no_pipes.qlx", good.replace("Pipes>", "Conduits>").encode("cp1252"))
    write("comment_in_pipes.qlx", network_xml(pipes_inner_extra="    <!-- pipe 2.1 joins the main line -->\n")
          .encode("cp1252"))
    write("case_names.qlx", (
        '<quenlow><SITE><networks><NETWORK Name="Case" PipePrefix="C">\n<pipes>\n'
        '<pipe PipeNumber="1" USIL="10"><usmanhole Name="MH1" Diameter="1000"/></pipe>\n'
        '<PIPE PipeNumber="2" USIL="9"><USMANHOLE Name="mh1" Diameter="1200"/></PIPE>\n'
        '</pipes></NETWORK></networks></SITE></quenlow>\n').encode("cp1252"))
    write("high_bytes.qlx", b"\xef\xbb\xbf" + (
        '<Quenlow><Site><Networks><Network Name="Stra\u00dfe \u00c4" PipePrefix="\u00e9-">'
        '<Pipes><Pipe PipeNumber="7.5" USIL="3.5" Fall="0.5">'
        '<USManhole Name="Sch\u00e4cht 1"/><DSManhole Name="\u00d8st"/></Pipe>'
        '</Pipes></Network></Networks></Site></Quenlow>').encode("cp1252"))
    write("utf16.qlx", good.encode("utf-16"))

    text = network_text()
    write("network.txt", ("\n".join(text) + "\n").encode("cp1252"))
    write("crlf.txt", ("\r\n".join(text) + "\r\n").encode("cp1252"))
    write("header_case.txt", ("\n".join(["   international sws-fws \t"] + text[1:]) + "\n").encode("cp1252"))
    write("wrong_header.txt", ("\n".join(["INTERNATIONAL SWS"] + text[1:]) + "\n").encode("cp1252"))
    partial = text + text_record(PIPES[0])[:60]
    write("partial_record.txt", ("\n".join(partial) + "\n").encode("cp1252"))
    # A name line far longer than the record line buffer, and bytes above
    # 127 in names.
    long_text = list(text)
    first = 30
    long_text[first + 2] = "  1.000" + " " * 300 + "tail that is dropped"
    long_text[first + 27] = "S\u00e41"
    long_text[first + 102 + 27] = "S\u00e41"  # upstream of the second pipe: the same structure
    write("long_lines.txt", ("\n".join(long_text) + "\n").encode("cp1252"))


if __name__ == "__main__":
    main()
