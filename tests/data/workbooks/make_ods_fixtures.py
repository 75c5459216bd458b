#!/usr/bin/python3
"""Makes the OpenDocument fixtures of the load tests with LibreOffice and
gnumeric's ssconvert. Run it here after make_fixtures.py:

    /usr/bin/python3 make_ods_fixtures.py

- libreoffice.ods: openpyxl.xlsx converted (the analysis-sheet layout of the
  other writers' fixtures, two sheets, the second active);
- gnumeric.ods: libreoffice.xlsx converted by ssconvert (whose import of
  openpyxl.xlsx loses the active sheet); it writes every sheet out to its
  full size as repeated empty rows and columns;
- opendocument.ods and opendocument.xlsx: opendocument.fods (written by hand:
  numbers, a percentage, dates and a time, booleans, texts of two paragraphs
  and with spaces, a merged cell, repeated rows and columns, a million empty
  rows at the end, two sheets with the second active) converted;
- ../batch/georoc_slice.ods: the header-named batch fixture georoc_slice.csv
  opened as comma-separated UTF-8 and saved as .ods.

A conversion without a window writes no view settings, so the sheet that was
active is lost; the settings a window save writes (the active table of the
first view) are put back into each .ods, as LibreOffice writes them."""

import os
import subprocess
import tempfile
import zipfile

SETTINGS = """<?xml version="1.0" encoding="UTF-8"?>
<office:document-settings xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" \
xmlns:config="urn:oasis:names:tc:opendocument:xmlns:config:1.0" office:version="1.3">\
<office:settings><config:config-item-set config:name="ooo:view-settings">\
<config:config-item-map-indexed config:name="Views"><config:config-item-map-entry>\
<config:config-item config:name="ViewId" config:type="string">view1</config:config-item>\
<config:config-item config:name="ActiveTable" config:type="string">{active}</config:config-item>\
</config:config-item-map-entry></config:config-item-map-indexed></config:config-item-set>\
</office:settings></office:document-settings>
"""


def convert(source, kind, target, profile, options=()):
    subprocess.run(
        ["soffice", f"-env:UserInstallation=file://{profile}", "--headless", *options,
         "--convert-to", kind, "--outdir", "converted", source],
        check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    stem = os.path.splitext(os.path.basename(source))[0]
    os.replace(f"converted/{stem}.{kind}", target)


def set_active_table(path, active):
    with zipfile.ZipFile(path) as old:
        parts = [(info, old.read(info.filename)) for info in old.infolist()]
    with zipfile.ZipFile(path + ".new", "w") as new:
        for info, data in parts:
            if info.filename == "settings.xml":
                data = SETTINGS.format(active=active).encode()
            new.writestr(info, data, compress_type=info.compress_type)
    os.replace(path + ".new", path)


with tempfile.TemporaryDirectory() as profile:
    convert("openpyxl.xlsx", "ods", "libreoffice.ods", profile)
    convert("opendocument.fods", "ods", "opendocument.ods", profile)
    convert("opendocument.fods", "xlsx", "opendocument.xlsx", profile)
    convert("../batch/georoc_slice.csv", "ods", "../batch/georoc_slice.ods", profile,
            ["--infilter=CSV:44,34,76,1"])
os.rmdir("converted")
subprocess.run(["ssconvert", "--export-type=Gnumeric_OpenCalc:odf", "libreoffice.xlsx",
                "gnumeric.ods"], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
set_active_table("libreoffice.ods", "Analyses")
set_active_table("opendocument.ods", "Analyses")
