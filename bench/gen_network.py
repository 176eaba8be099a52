#!/usr/bin/env python3
"""Writes a synthetic dendritic storm network as an exchange file.

usage: gen_network.py [--format qlx|txt] [--seed N] [--name NAME] [--prefix P]
                      [--manhole-prefix M] [--offset D] [--shape tree|star|twin] PIPES OUTPUT

The network is a tree draining to one outfall: every new manhole lies 20 to
80 m upstream of a manhole already placed, so branches grow away from the
outfall and join at junctions of up to three incoming pipes. Pipes are
numbered per branch ("3.000" at the head of branch 3, counting downstream),
manholes after the pipe that leaves them ("S3.0"), the outfall is "O1".
Diameters grow with the number of pipes upstream; inverts fall towards the
outfall, soffits match at junctions, cover levels keep 1.2 to 5 m of depth.
The same seed gives the same file.

Other shapes test the drawing index: --shape star drains every pipe into
the outfall (one manhole with PIPES pipes), --shape twin puts every pipe
between two points (each pipe with a manhole of its own at either end, so
2 * PIPES manholes at two points). --manhole-prefix puts M before every
manhole name, --offset adds D to every easting and northing (1e15 puts the
network where doubles lie 0.125 apart)."""
import argparse
import math
import random

TEXT_RECORD_LINES = 102
TEXT_HEADER_LINES = 30  # the header line and 29 lines the reader skips

DIAMETERS = [(4, 150), (12, 225), (30, 300), (60, 375), (120, 450), (250, 600), (500, 750),
             (1000, 900), (2000, 1050)]
MAX_DIAMETER = 1200


class Node:
    def __init__(self, x, y, ground, downstream):
        self.x, self.y, self.ground = x, y, ground
        self.downstream = downstream  # index of the manhole this one drains to, None: outfall
        self.upstream = []            # manholes draining to this one
        self.name = None
        self.pipe = None              # number of the pipe leaving it
        self.invert = None            # invert of the pipe leaving it (outfall: its own invert)
        self.fall = 0.0               # of the pipe leaving it
        self.diameter = 0             # of the pipe leaving it
        self.cover = None


def grow(count, rnd):
    """count+1 manholes: the outfall and one per pipe."""
    nodes = [Node(5000.0, 5000.0, 100.0, None)]  # clear of the site drawing's network
    heading = rnd.uniform(0, 2 * math.pi)
    tips = [0]
    for _ in range(count):
        if rnd.random() < 0.75 and tips:
            at = rnd.choice(tips)
        else:
            at = rnd.randrange(len(nodes))
        while len(nodes[at].upstream) >= (1 if at == 0 else 3):
            at = nodes[at].upstream[rnd.randrange(len(nodes[at].upstream))]
        base = nodes[at]
        if at == 0:
            angle = heading
        else:
            down = nodes[base.downstream]
            angle = math.atan2(base.y - down.y, base.x - down.x)
            if base.upstream:  # a side branch leaves at an angle
                angle += rnd.choice([-1, 1]) * rnd.uniform(0.8, 1.5)
            else:
                angle += rnd.uniform(-0.5, 0.5)
        length = rnd.uniform(20.0, 80.0)
        node = Node(base.x + length * math.cos(angle), base.y + length * math.sin(angle),
                    base.ground + length * rnd.uniform(1 / 300, 1 / 120), at)
        nodes.append(node)
        base.upstream.append(len(nodes) - 1)
        if at in tips:
            tips.remove(at)
        tips.append(len(nodes) - 1)
    return nodes


def grow_star(count, rnd):
    """The outfall and count manholes around it, each draining straight to it."""
    nodes = [Node(5000.0, 5000.0, 100.0, None)]
    for i in range(count):
        angle = 2 * math.pi * i / count
        radius = 30.0 + 20.0 * (i % 7) + rnd.uniform(0, 5)
        node = Node(5000.0 + radius * math.cos(angle), 5000.0 + radius * math.sin(angle),
                    101.0, 0)
        nodes.append(node)
        nodes[0].upstream.append(len(nodes) - 1)
    return nodes


def order_upstream_first(nodes):
    """Manhole indexes with every manhole after all manholes upstream of it."""
    order, stack = [], [(0, False)]
    while stack:
        index, expanded = stack.pop()
        if expanded:
            order.append(index)
            continue
        stack.append((index, True))
        stack.extend((u, False) for u in nodes[index].upstream)
    return order


def size_pipes(nodes, order):
    pipes_upstream = [0] * len(nodes)
    height = [0] * len(nodes)  # longest run of pipes upstream
    for index in order:
        node = nodes[index]
        pipes_upstream[index] = sum(pipes_upstream[u] + 1 for u in node.upstream)
        height[index] = max((height[u] + 1 for u in node.upstream), default=0)
        served = pipes_upstream[index] + 1
        node.diameter = next((d for limit, d in DIAMETERS if served <= limit), MAX_DIAMETER)
    return height


def set_levels(nodes, order, rnd):
    outfall = nodes[0]
    outfall.invert = outfall.ground - 3.0
    outfall.cover = outfall.ground
    for index in reversed(order):  # downstream first
        node = nodes[index]
        if node.downstream is None:
            continue
        down = nodes[node.downstream]
        length = math.hypot(node.x - down.x, node.y - down.y)
        # Soffits match at the downstream manhole, with a small drop.
        soffit_drop = (down.diameter - node.diameter) / 1000.0 if down.downstream is not None else 0.0
        ds_invert = down.invert + max(0.0, soffit_drop) + rnd.uniform(0.0, 0.03)
        gradient = 1.0 / rnd.uniform(80.0, 250.0)
        node.fall = length * gradient
        node.invert = ds_invert + node.fall
        node.cover = min(max(node.ground, node.invert + 1.2 + rnd.uniform(0, 0.3)), node.invert + 5.0)


def name_branches(nodes, height):
    """Names pipes and manholes branch by branch; returns, per branch, its
    manholes from the head down to the one whose pipe ends the branch.
    Branches are numbered in the order they are met walking each branch
    from its head downstream."""
    branches = []
    queue = list(nodes[0].upstream)
    while queue:
        # A branch runs from where it joins up the longest run of pipes.
        at = queue.pop(0)
        path = [at]
        while nodes[at].upstream:
            at = max(nodes[at].upstream, key=lambda u: (height[u], -u))
            path.append(at)
        path.reverse()
        number = len(branches) + 1
        for k, index in enumerate(path):
            nodes[index].name = f"S{number}.{k}"
            nodes[index].pipe = f"{number}.{k:03d}"
        branches.append(path)
        for k, index in enumerate(path):
            on_branch = path[k - 1] if k > 0 else None
            queue.extend(u for u in nodes[index].upstream if u != on_branch)
    nodes[0].name = "O1"
    return branches


def manhole_diameter(node, nodes):
    largest = max([node.diameter] + [nodes[u].diameter for u in node.upstream])
    if largest <= 225:
        return 1050 if not node.upstream else 1200
    if largest <= 450:
        return 1200 if largest <= 300 else 1500
    return 1800 if largest <= 750 else 2400


def write_qlx(out, nodes, branches, name, prefix):
    out.write('<?xml version="1.0" encoding="windows-1252"?>\n'
              f'<!-- Synthetic dendritic network of {len(nodes) - 1} pipes (bench/gen_network.py). -->\n'
              '<Quenlow Version="2.4">\n <Site Name="Bench">\n  <Networks>\n'
              f'   <Network Name="{name}" PipePrefix="{prefix}">\n    <Pipes>\n')

    def manhole(tag, n):
        return (f'      <{tag} Name="{n.name}" Diameter="{manhole_diameter(n, nodes)}" '
                f'Easting="{n.x:.2f}" Northing="{n.y:.2f}" CoverLevel="{n.cover:.2f}"/>\n')

    for path in branches:
        for index in path:
            n = nodes[index]
            down = nodes[n.downstream]
            out.write(f'     <Pipe PipeNumber="{n.pipe}" USIL="{n.invert:.3f}" Fall="{n.fall:.3f}" '
                      f'Diameter="{n.diameter}">\n')
            out.write(manhole("USManhole", n))
            out.write(manhole("DSManhole", down))
            out.write('     </Pipe>\n')
    out.write('    </Pipes>\n   </Network>\n  </Networks>\n </Site>\n</Quenlow>\n')


def write_twin_qlx(out, count, name, prefix, manhole_prefix, offset):
    """count pipes, each from a manhole of its own at one point to one of its
    own at another."""
    out.write('<?xml version="1.0" encoding="windows-1252"?>\n'
              f'<!-- {count} pipes between two points (bench/gen_network.py --shape twin). -->\n'
              '<Quenlow Version="2.4">\n <Site Name="Bench">\n  <Networks>\n'
              f'   <Network Name="{name}" PipePrefix="{prefix}">\n    <Pipes>\n')
    a = (5000.0 + offset, 5000.0 + offset)
    b = (5040.0 + offset, 5030.0 + offset)
    for i in range(count):
        out.write(f'     <Pipe PipeNumber="1.{i:06d}" USIL="98.500" Fall="0.250" Diameter="300">\n')
        for tag, at, cover, kind in (("USManhole", a, 101.0, "U"), ("DSManhole", b, 100.8, "D")):
            out.write(f'      <{tag} Name="{manhole_prefix}{kind}{i}" Diameter="1200" '
                      f'Easting="{at[0]:.2f}" Northing="{at[1]:.2f}" CoverLevel="{cover:.2f}"/>\n')
        out.write('     </Pipe>\n')
    out.write('    </Pipes>\n   </Network>\n  </Networks>\n </Site>\n</Quenlow>\n')


def write_text(out, nodes, branches, name):
    out.write("INTERNATIONAL SWS-FWS\n" + name + "\n" + "\n" * (TEXT_HEADER_LINES - 2))
    for path in branches:
        for index in path:
            n = nodes[index]
            down = nodes[n.downstream]
            lines = ["0"] * TEXT_RECORD_LINES
            values = {1: "PIPE", 3: n.pipe, 7: str(n.diameter), 19: f"{n.invert:.3f}",
                      23: f"{n.cover:.2f}", 26: f"{n.invert - n.fall:.3f}", 27: f"{down.cover:.2f}",
                      28: n.name, 29: down.name, 32: str(manhole_diameter(n, nodes)),
                      33: str(manhole_diameter(down, nodes)), 43: f"{n.x:.2f}", 44: f"{n.y:.2f}",
                      45: f"{down.x:.2f}", 46: f"{down.y:.2f}", 98: "0"}
            for line, value in values.items():
                lines[line - 1] = value
            out.write("\n".join(lines) + "\n")


def main():
    parser = argparse.ArgumentParser(description="Writes a synthetic dendritic network exchange file.")
    parser.add_argument("pipes", type=int, help="number of pipes (at least 1)")
    parser.add_argument("output", help="file to write")
    parser.add_argument("--format", choices=("qlx", "txt"), default="qlx")
    parser.add_argument("--seed", type=int, default=20261218)
    parser.add_argument("--name", default="Bench Network", help="network name (qlx only)")
    parser.add_argument("--prefix", default="BN", help="pipe prefix (qlx only)")
    parser.add_argument("--manhole-prefix", default="", help="put before every manhole name")
    parser.add_argument("--offset", type=float, default=0.0, help="add to every coordinate")
    parser.add_argument("--shape", choices=("tree", "star", "twin"), default="tree")
    args = parser.parse_args()
    if args.pipes < 1:
        parser.error("PIPES must be at least 1")
    if args.shape == "twin":
        if args.format != "qlx":
            parser.error("--shape twin writes qlx only")
        with open(args.output, "w", encoding="cp1252", newline="\n") as out:
            write_twin_qlx(out, args.pipes, args.name, args.prefix, args.manhole_prefix,
                           args.offset)
        return
    rnd = random.Random(args.seed)
    nodes = grow_star(args.pipes, rnd) if args.shape == "star" else grow(args.pipes, rnd)
    for node in nodes:
        node.x += args.offset
        node.y += args.offset
    order = order_upstream_first(nodes)
    height = size_pipes(nodes, order)
    set_levels(nodes, order, rnd)
    branches = name_branches(nodes, height)
    for node in nodes:
        node.name = args.manhole_prefix + node.name
    with open(args.output, "w", encoding="cp1252", newline="\n") as out:
        if args.format == "qlx":
            write_qlx(out, nodes, branches, args.name, args.prefix)
        else:
            write_text(out, nodes, branches, args.name)


if __name__ == "__main__":
    main()
