#!/usr/bin/env python3
"""Writes the field files of data/fields/ from a collected fields.json.

The field files are the home of the classification fields drawn on the
diagrams: one "<template stem>.fields" file per template, each field set with
its literature source. This script made them once from the collection of
published and rule-derived boundaries; it is kept to show where every
coordinate came from and to redo the conversion if the collection is
corrected. The build reads data/fields/, not the collection.

    python3 tools/fields/fields_from_json.py fields.json data/fields
"""
import json
import sys
from pathlib import Path


def number(v):
    text = repr(float(v))
    if text.endswith(".0"):
        text = text[:-2]
    return text


def quoted(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def point(p):
    return " ".join(number(v) for v in p)


def field_line(f, contour=None, smooth=False):
    words = ["field", quoted(f["label"])]
    if contour:
        words += ["contour", str(contour)]
    if smooth:
        words.append("smooth")
    words += ["at", point(f["label_at"]), "points"]
    words += [point(p) for p in f["coordinates"]]
    return " ".join(words)


def header(stem, about):
    return [
        "# Classification fields of " + stem + ".grf (" + about + ").",
        "# Coordinates: ternary diagrams give the shares of the data file's columns",
        "# in column order (top, lower left, lower right apex); binary diagrams give",
        "# x and y in the units of the data file's columns.",
        "qarvelion-fields 1",
    ]


STEVENS_CREDIT = ("Fields: Stevens (1944); coordinates as encoded in pyrolite "
                  "(CSIRO Open Source Software Licence)")
BR_CREDIT = ("Fields: Barnes & Roeder (2001), 50 % and 90 % data-density contours; "
             "coordinates digitised in SpinelVA (Antonini et al. 2024)")
IMA_CREDIT = ("Fields: IMA 2019 dominant-constituent species fields (Bosi et al. 2019), "
              "computed from the rule, not the cited paper's figure")
# Rock settings drawn when a diagram opens; the others are a click away.
BR_SHOWN = {"Ophiolites", "Layered intrusions", "Tholeiitic basalts"}


def source_text(src):
    text = src["literature"]
    if src.get("repository"):
        text += (" Coordinates: " + src["repository"] + ", " + src["path"] +
                 " (commit " + src["commit"][:7] + "); licence of that source: " +
                 src["licence"] + ".")
    return text


def main():
    collection = json.loads(Path(sys.argv[1]).read_text(encoding="utf-8"))
    out = Path(sys.argv[2])
    out.mkdir(parents=True, exist_ok=True)
    sources = collection["sources"]

    for name, d in collection["diagrams"].items():
        stem = name[:-4]
        fields = d["fields"]
        src = sources[fields[0]["source"]]
        if all("group" not in f for f in fields):
            lines = header(stem, "Stevens 1944")
            lines += ["fieldset " + quoted("Stevens (1944)") + " published shown",
                      "source " + quoted(source_text(src)),
                      "credit " + quoted(STEVENS_CREDIT)]
            lines += [field_line(f) for f in fields]
        else:
            lines = header(stem, "Barnes & Roeder 2001, one field set per rock setting")
            for c in d.get("corrections", []):
                lines.append("# Repaired in the digitised source: " + c)
            settings = []
            for f in fields:
                key = (f["group"], f["subgroup"])
                if key not in settings:
                    settings.append(key)
            for group, subgroup in settings:
                setting = group if subgroup == "all" else group + ": " + subgroup
                shown = "shown" if setting in BR_SHOWN else "hidden"
                lines += ["fieldset " + quoted(setting) + " published " + shown,
                          "source " + quoted(source_text(src)),
                          "credit " + quoted(BR_CREDIT)]
                for f in fields:
                    if (f["group"], f["subgroup"]) == (group, subgroup):
                        lines.append(field_line(f, f["percentile"], True))
        lines.append("end")
        (out / (stem + ".fields")).write_text("\n".join(lines) + "\n", encoding="utf-8")

    ima = sources["IMA2019-dominance-rule"]
    for name, d in collection["derived"].items():
        stem = name[:-4]
        lines = header(stem, "IMA 2019 species fields")
        lines += ["fieldset " + quoted("IMA 2019 species fields (" + d["site"] + ")") +
                  " species shown",
                  "source " + quoted(ima["literature"] + " " + ima["note"]),
                  "credit " + quoted(IMA_CREDIT)]
        lines += [field_line(f) for f in d["fields"]]
        lines.append("end")
        (out / (stem + ".fields")).write_text("\n".join(lines) + "\n", encoding="utf-8")


if __name__ == "__main__":
    main()
