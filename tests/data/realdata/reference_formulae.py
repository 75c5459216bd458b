#!/usr/bin/env python3
"""Reference recalculation used to work out the expected numbers of the
calculation tests, written on its own from the published rules (constants
typed in from the published tables, not taken from the C++ sources).

  python3 reference_formulae.py fixtures
      prints the expected values pasted into tests/calc/*_test.cpp
  python3 reference_formulae.py peer-subset SOURCE_DIR > peer_subset.csv
      builds peer_subset.csv from the published GEOROC analyses and the
      independent peer program's apfu table found in SOURCE_DIR

Python floats are IEEE doubles; sums run in the published order.
"""
import csv
import io
import os
import sys

# oxide, molar mass, cations, oxygens (column order of the oxide block)
OXIDES = [
    ("SiO2", 60.0843, 1, 2), ("TiO2", 79.8658, 1, 2), ("GeO2", 104.6388, 1, 2),
    ("Al2O3", 101.96128, 2, 3), ("Ti2O3", 143.7322, 2, 3), ("Cr2O3", 151.9904, 2, 3),
    ("V2O3", 149.8812, 2, 3), ("Fe2O3", 159.6882, 2, 3), ("Mn2O3", 157.87429, 2, 3),
    ("Co2O3", 165.86459, 2, 3), ("VO", 66.9409, 1, 1), ("FeO", 71.8444, 1, 1),
    ("MgO", 40.3044, 1, 1), ("CaO", 56.0774, 1, 1), ("MnO", 70.93744, 1, 1),
    ("CuO", 79.5454, 1, 1), ("ZnO", 81.3794, 1, 1), ("CoO", 74.93259, 1, 1),
    ("NiO", 74.6928, 1, 1), ("Na2O", 61.97894, 2, 1), ("K2O", 94.196, 2, 1),
    ("Li2O", 29.8814, 2, 1), ("Sb2O5", 323.517, 2, 5),
]
NAMES = [o[0] for o in OXIDES]
CATIONS = ["Si", "Ti4", "Ge", "Al", "Ti3", "Cr", "V3", "Fe3", "Mn3", "Co3", "V2", "Fe2",
           "Mg", "Ca", "Mn2", "Cu", "Zn", "Co2", "Ni", "Na", "K", "Li", "Sb"]
IX = {n: i for i, n in enumerate(NAMES)}
CX = {n: i for i, n in enumerate(CATIONS)}


def oxy(values):
    """values: dict oxide name -> wt%. Returns a dict of every output."""
    w = [float(values.get(n, 0.0)) for n in NAMES]
    total = 0.0
    for x in w:
        total += x
    m = [w[i] / OXIDES[i][1] for i in range(23)]
    c = [m[i] * OXIDES[i][2] for i in range(23)]
    o = [m[i] * OXIDES[i][3] for i in range(23)]
    O = 0.0
    for x in o:
        O += x
    F = 4 / O if O != 0 else 0.0
    k = [c[i] * F for i in range(23)]
    S = 0.0
    for x in k:
        S += x
    a = [3 * k[i] / S if S != 0 else 0.0 for i in range(23)]
    est = 8 * (1 - 3 / S) if S != 0 else 0.0

    # The iron-conserving split: the trivalent share is the estimate held
    # between 0 and the element's own amount T; the divalent share is the rest.
    def split(c2, c3):
        t = a[CX[c2]]
        a[CX[c3]] = min(max(est, 0.0), max(t, 0.0))
        a[CX[c2]] = t - a[CX[c3]]

    fe_as_analysed = (a[CX["Fe2"]], a[CX["Fe3"]])
    if w[IX["FeO"]] > 0 and w[IX["Fe2O3"]] == 0:
        split("Fe2", "Fe3")
    if w[IX["MnO"]] > 75 and w[IX["Mn2O3"]] == 0:
        split("Mn2", "Mn3")
        a[CX["Fe2"]], a[CX["Fe3"]] = fe_as_analysed
    if a[CX["Mn2"]] < 0:
        a[CX["Mn2"]] = 0.0
    if w[IX["CoO"]] > 75 and w[IX["Co2O3"]] == 0:
        split("Co2", "Co3")
        a[CX["Fe2"]], a[CX["Fe3"]] = fe_as_analysed
    if a[CX["Co2"]] < 0:
        a[CX["Co2"]] = 0.0
    cation_total = 0.0
    for x in a:
        cation_total += x
    for n in ("Fe2", "Fe3", "Mn3", "Co3"):
        if a[CX[n]] < 0:
            a[CX[n]] = 0.0

    def pair(div, tri, c2, c3, factor):
        wd, wt = w[IX[div]], w[IX[tri]]
        a2, a3 = a[CX[c2]], a[CX[c3]]
        d = t = 0.0
        if wd > 0 and wt == 0 and a3 > 0:
            if a2 + a3 != 0 and a2 / (a2 + a3) > 0:
                d = wd * a2 / (a2 + a3)
            if a3 + a2 != 0 and a3 / (a3 + a2) > 0:
                t = factor * wd * a3 / (a3 + a2)
        return d, t

    feo, fe2o3 = pair("FeO", "Fe2O3", "Fe2", "Fe3", 1.1113)
    mno, mn2o3 = pair("MnO", "Mn2O3", "Mn2", "Mn3", 1.112771)
    coo, co2o3 = pair("CoO", "Co2O3", "Co2", "Co3", 1.106766)

    A = lambda n: a[CX[n]]
    r2 = A("Fe2") + A("Mg") + A("Mn2") + A("Cu") + A("Zn") + A("Co2") + A("Ni") + A("V2") + A("Ca")
    r3 = A("Al") + A("Cr") + A("V3") + A("Mn3") + A("Fe3") + A("Ti3") + A("Co3")
    r4 = A("Si") + A("Ge") + A("Ti4")
    r5 = A("Sb")

    def ratio(num, den):
        return num / den if den > 0 else 0.0

    out = {n: a[CX[n]] for n in CATIONS}
    out.update(
        cationTotal=cation_total, S=S,
        feOCalc=feo, fe2O3Calc=fe2o3, mnOCalc=mno, mn2O3Calc=mn2o3, coOCalc=coo, co2O3Calc=co2o3,
        totalR2=r2, totalR3=r3, totalR4=r4, totalR5=r5,
        fe3OverFe2=ratio(A("Fe3"), A("Fe2")),
        fe3OverFe3Fe2=ratio(A("Fe3"), A("Fe3") + A("Fe2")),
        crOverCrAl=ratio(A("Cr"), A("Cr") + A("Al")),
        fe2OverFe2Mg=ratio(A("Fe2"), A("Fe2") + A("Mg")),
        crOverCrAlFe3=ratio(A("Cr"), A("Cr") + A("Al") + A("Fe3")),
        fe3OverFe3AlCr=ratio(A("Fe3"), A("Fe3") + A("Al") + A("Cr")),
        alOverAlFe3Cr=ratio(A("Al"), A("Al") + A("Fe3") + A("Cr")),
        tiOverTiCrAl=ratio(A("Ti4"), A("Ti4") + A("Cr") + A("Al")),
        mgOverMgFe2=ratio(A("Mg"), A("Mg") + A("Fe2")),
        mgOverMgFe2Times100=100 * ratio(A("Mg"), A("Mg") + A("Fe2")),
        crOverCrAlTimes100=100 * ratio(A("Cr"), A("Cr") + A("Al")),
        fe2OverFe3=ratio(A("Fe2"), A("Fe3")),
        fe3OverFe3Al=ratio(A("Fe3"), A("Fe3") + A("Al")),
        znOverZnMn=ratio(A("Zn"), A("Zn") + A("Mn2")),
        fe3PlusTwoTi=A("Fe3") + 2 * A("Ti4"),
        cuPlusZn=A("Cu") + A("Zn"),
        fe2PlusMn2=A("Fe2") + A("Mn2"),
        # total iron as FeO
        feOTotal=(w[IX["FeO"]] if w[IX["FeO"]] > 0 else 0.0)
        + (w[IX["Fe2O3"]] / 1.1113 if w[IX["Fe2O3"]] > 0 else 0.0),
    )

    def replaced(pairs):
        v = list(w)
        for n, x in pairs:
            v[IX[n]] = x
        s = 0.0
        for x in v:
            s += x
        return s

    final = total
    if feo > 0 and fe2o3 > 0:
        final = replaced([("FeO", feo), ("Fe2O3", fe2o3)])
    if mno > 0 and mn2o3 > 0:
        final = replaced([("MnO", mno), ("Mn2O3", mn2o3)])
    if coo > 0 and co2o3 > 0:
        final = replaced([("CoO", coo), ("Co2O3", co2o3)])
    out["oxideTotal"] = final
    return out


THIO = [("Cu", 63.546), ("Ag", 107.8682), ("Cd", 112.411), ("Fe", 55.845),
        ("Mn", 54.938045), ("Zn", 65.38), ("Ge", 72.64), ("Co", 58.933195),
        ("Ni", 58.6934), ("Pb", 207.2), ("Bi", 208.9804), ("Cr", 51.9961),
        ("V", 50.9415), ("In", 114.818), ("Sb", 121.76), ("As", 74.9216),
        ("Sn", 118.71), ("Ir", 192.217), ("Pd", 106.42), ("Pt", 195.084),
        ("Rh", 102.9055), ("Se", 78.96), ("Te", 127.6), ("S", 32.065)]
SELENO = [(n, dict(THIO)[n]) for n in ("Cu", "Fe", "Co", "Ni", "Pb", "S", "Se")]


def four_anions(values, table, anion):
    w = [float(values.get(n, 0.0)) for n, _ in table]
    if w[[n for n, _ in table].index(anion)] == 0:
        return None
    n = [w[i] / table[i][1] for i in range(len(table))]
    wt_total = 0.0
    N = 0.0
    for i in range(len(table)):
        wt_total += w[i]
        N += n[i]
    f = [x / N for x in n]
    k = 4 / f[[e for e, _ in table].index(anion)]
    apfu = {table[i][0]: f[i] * k for i in range(len(table))}
    apfu_total = 0.0
    for e, _ in table:
        apfu_total += apfu[e]
    return wt_total, apfu, apfu_total


def show(title, d, keys=None):
    print(f"== {title}")
    for key in keys or d:
        print(f"  {key:22s} {d[key]!r}")


def fixtures():
    cases = {
        # natural-looking chromite, iron as FeO only
        "chromite": dict(SiO2=0.05, TiO2=0.25, Al2O3=12.5, Cr2O3=55.3, V2O3=0.2, FeO=22.1,
                         MgO=9.5, MnO=0.35, ZnO=0.1, NiO=0.08),
        # both iron oxides measured
        "both_iron": dict(TiO2=0.4, Al2O3=20.1, Cr2O3=42.0, Fe2O3=8.2, FeO=14.3, MgO=13.6,
                          MnO=0.2),
        "mn75": dict(MnO=75.0, FeO=5.0, Fe2O3=0.0, Al2O3=20.0),
        "mn80": dict(MnO=80.0, FeO=5.0, Al2O3=15.0),
        "mn_with_mn2o3": dict(MnO=80.0, Mn2O3=5.0, Al2O3=15.0),
        "mn_negative": dict(MnO=76.0, MgO=24.0),
        "co75": dict(CoO=75.0, Al2O3=25.0),
        "co_negative": dict(CoO=76.0, MgO=24.0),
        "co80": dict(CoO=80.0, FeO=3.0, Fe2O3=2.0, Al2O3=15.0),
        "mn_and_co": dict(MnO=80.0, CoO=80.0, SiO2=10.0, Al2O3=50.0),
        "alkali": dict(MgO=27.0, Al2O3=70.0, Na2O=1.0, K2O=0.5, Li2O=0.8),
    }
    for name, c in cases.items():
        show(name, oxy(c))
    # one row per oxide: X at 1 mol (w = its molar mass) with 1 mol FeO
    print("== one mole of each oxide with one mole of FeO")
    for n, mass, _, _ in OXIDES:
        if n == "FeO":
            continue
        r = oxy({n: mass, "FeO": 71.8444})
        cat = CATIONS[IX[n]]
        print(f"  {n:6s} {cat:4s} {r[cat]!r} Fe3 {r['Fe3']!r} Fe2 {r['Fe2']!r} "
              f"ctot {r['cationTotal']!r}")
    carrollite = four_anions(dict(Cu=20.52, Co=38.06, S=41.42), THIO, "S")
    show("carrollite", dict(wtTotal=carrollite[0], apfuTotal=carrollite[2],
                            **{k: v for k, v in carrollite[1].items() if v}))
    mixed = four_anions(dict(Cu=13.1, Fe=1.2, Co=28.9, Ni=12.0, Zn=0.4, Ag=0.9, Se=1.5,
                             Te=0.6, S=40.8), THIO, "S")
    m = mixed[1]
    show("thio with Se and Te", dict(wtTotal=mixed[0], apfuTotal=mixed[2],
                                     znOverZnFe=m["Zn"] / (m["Zn"] + m["Fe"]),
                                     agOverAgCu=m["Ag"] / (m["Ag"] + m["Cu"]),
                                     **{k: v for k, v in m.items() if v}))
    tyr = four_anions(dict(Cu=12.79, Co=11.86, Ni=11.81, Se=63.55), SELENO, "Se")
    show("tyrrellite", dict(wtTotal=tyr[0], apfuTotal=tyr[2], **tyr[1]))
    bor = four_anions(dict(Cu=1.1, Fe=0.8, Co=30.5, Ni=2.6, Pb=0.3, S=1.2, Se=63.2), SELENO, "Se")
    show("bornhardtite with S", dict(wtTotal=bor[0], apfuTotal=bor[2], **bor[1]))
    print("== one mole of each thio element with four moles of S")
    for e, mass in THIO:
        if e == "S":
            continue
        r = four_anions({e: mass, "S": 4 * 32.065}, THIO, "S")
        print(f"  {e:3s} {r[1][e]!r}")


# ---------------------------------------------------------------------------
# The peer comparison subset

PEER_CATIONS = ["Si", "Ti", "Al", "Cr", "Fe3", "Fe2", "Mn", "Mg", "Ni", "Zn", "Co"]
OURS = {"Si": "Si", "Ti": "Ti4", "Al": "Al", "Cr": "Cr", "Fe3": "Fe3", "Fe2": "Fe2",
        "Mn": "Mn2", "Mg": "Mg", "Ni": "Ni", "Zn": "Zn", "Co": "Co2"}


def read_dor(path):
    text = open(path, "rb").read().decode("cp1252")
    assert text.startswith('"') and text.endswith('"\r\n')
    rows = []
    for line in text[1:-3].split("\r"):
        cells = line.split("\t")
        rows.append((cells[0], cells[1:24]))
    return rows


def peer_subset(src):
    peer = {int(r["row"]): r for r in csv.DictReader(open(os.path.join(src, "peer_apfu_georoc.csv")))}
    rows = read_dor(os.path.join(src, "georoc_peeroxides_1.dor")) + \
        read_dor(os.path.join(src, "georoc_peeroxides_2.dor"))
    used = [n for n in NAMES]
    out = io.StringIO()
    wr = csv.writer(out, lineterminator="\n")
    wr.writerow(["georoc_row", "sample"] + ["wt_" + n for n in used] +
                ["peer_" + c for c in PEER_CATIONS])
    worst = {c: 0.0 for c in PEER_CATIONS}
    worst_all = 0.0
    chosen = 0
    for index, (name, cells) in enumerate(rows, start=1):
        if not name and not any(c.strip() for c in cells):
            continue  # the empty rows that pad the second file to 200
        p = peer[index]
        assert p["label"] == name, (index, name, p["label"])
        if p["peer_all_Fe_ferric"] != "0" or p["peer_O_excess_Fe3_zero"] != "0":
            continue
        values = {NAMES[i]: float(cells[i]) for i in range(23) if cells[i].strip()}
        mine = oxy(values)
        for c in PEER_CATIONS:
            d = abs(mine[OURS[c]] - float(p["apfu_" + c] or 0))
            worst_all = max(worst_all, d)
        # every sixth unflagged row, so that all eleven mineral labels appear
        if index % 6 != 1:
            continue
        chosen += 1
        for c in PEER_CATIONS:
            worst[c] = max(worst[c], abs(mine[OURS[c]] - float(p["apfu_" + c] or 0)))
        wr.writerow([index, name] + [cells[i].strip() for i in range(23)] +
                    [p["apfu_" + c] or "0" for c in PEER_CATIONS])
    sys.stdout.write(out.getvalue())
    sys.stderr.write(f"{chosen} rows; max |ours - peer| over all unflagged rows {worst_all:.3g}\n")
    for c in PEER_CATIONS:
        sys.stderr.write(f"  {c:4s} {worst[c]:.3g}\n")


if __name__ == "__main__":
    if sys.argv[1:2] == ["fixtures"]:
        fixtures()
    elif sys.argv[1:2] == ["peer-subset"] and len(sys.argv) == 3:
        peer_subset(sys.argv[2])
    else:
        sys.exit(__doc__)
