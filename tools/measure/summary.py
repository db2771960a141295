#!/usr/bin/python3
"""The figures that measure.py printed, as one table a size: every program's CPU (game,
and game + X server), memory, start time and lag, then Quarvel's ratios to Palapeli's
beside the goals they are read against.

    summary.py FIGURES     (the lines of measure.py, "WHO-SIZE PHASE key=value ...")
"""
import sys


def load(path):
    figs = {}
    with open(path) as f:
        for line in f:
            parts = line.split()
            if len(parts) < 3 or '=' not in parts[2]:
                continue
            who, phase = parts[0], parts[1]
            figs.setdefault(who, {})[phase] = {k: float(v) for k, v in
                                               (p.split('=') for p in parts[2:])}
    return figs


def cell(v, fmt='{:.2f}'):
    return '-' if v is None else fmt.format(v)


def get(figs, who, phase, key):
    return figs.get(who, {}).get(phase, {}).get(key)


def both(figs, who, phase):
    """Game CPU, and game plus X server CPU, of a phase."""
    g, x = get(figs, who, phase, 'game'), get(figs, who, phase, 'x')
    return g, (g + x if g is not None and x is not None else None)


def ratio(a, b):
    return a / b if a is not None and b else None


def main():
    figs = load(sys.argv[1])
    programs = ['quarvel', 'palapeli', 'tetzle']
    for size in ('small', 'large'):
        rows = [p for p in programs if f'{p}-{size}' in figs]
        if not rows:
            continue
        print(f'{size}: CPU % of one core (game / game+X), memory MB, lag px and frames')
        head = ['program', 'pieces', 'idle', 'hover', 'carry', 'carry_group', 'lens', 'rss', 'peak',
                'mapped_s', 'lag med/p90 px', 'frames', 'group lag frames']
        table = [head]
        for p in rows:
            who = f'{p}-{size}'
            row = [p, cell(get(figs, who, 'start', 'pieces'), '{:.0f}')]
            for phase in ('idle', 'hover', 'carry', 'carry_group', 'lens'):
                g, gx = both(figs, who, phase)
                row.append('-' if g is None else f'{g:.2f}/{gx:.2f}')
            row.append(cell(get(figs, who, 'start', 'rss_mb'), '{:.0f}'))
            row.append(cell(get(figs, who, 'end', 'hwm_mb'), '{:.0f}'))
            row.append(cell(get(figs, who, 'start', 'mapped_s')))
            med, p90 = get(figs, who, 'lag', 'med_px'), get(figs, who, 'lag', 'p90_px')
            row.append('-' if med is None else f'{med:.1f}/{p90:.1f}')
            row.append('-' if med is None else
                       f"{get(figs, who, 'lag', 'med_frames'):.2f}/"
                       f"{get(figs, who, 'lag', 'p90_frames'):.2f}")
            gm = get(figs, who, 'lag_group', 'med_frames')
            row.append('-' if gm is None else
                       f"{gm:.2f}/{get(figs, who, 'lag_group', 'p90_frames'):.2f}")
            table.append(row)
        widths = [max(len(r[i]) for r in table) for i in range(len(head))]
        for r in table:
            print('  ' + '  '.join(c.rjust(w) for c, w in zip(r, widths)))
        q, pal = f'quarvel-{size}', f'palapeli-{size}'
        if q not in figs or pal not in figs:
            print()
            continue
        print(f'  quarvel / palapeli ({size}):  figure  game  game+X  goal')
        goals = {'idle': '<= 1 (and game <= 0.2%)', 'hover': '<= 1.5',
                 'carry': '<= 1.5', 'carry_group': '<= 1.5 (against a carried piece)',
                 'lens': '<= 1.5 (against a carried piece)'}
        for phase, theirs in (('idle', 'idle'), ('hover', 'hover'), ('carry', 'carry'),
                              ('carry_group', 'carry'), ('lens', 'carry')):
            qg, qgx = both(figs, q, phase)
            pg, pgx = both(figs, pal, theirs)
            print(f'    {phase:12s} {cell(ratio(qg, pg)):>6s} {cell(ratio(qgx, pgx)):>6s}'
                  f'  {goals[phase]}')
        print(f"    {'rss':12s} {cell(ratio(get(figs, q, 'start', 'rss_mb'), get(figs, pal, 'start', 'rss_mb'))):>6s}"
              f"{'':7s}  <= 0.5 (with the 300-piece jigsaw)")
        print(f"    {'lag frames':12s} {cell(get(figs, q, 'lag', 'med_frames')):>6s}"
              f"{'':7s}  <= 1 (median; p90 {cell(get(figs, q, 'lag', 'p90_frames'))})")
        print()


if __name__ == '__main__':
    main()
