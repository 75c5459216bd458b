#pragma once
// A fixture of the grapher's tests: the Fe3+ - Cr - Al template of Stevens'
// diagram with two published field sets of one field each, "Stevens" shown
// as the diagram opens and "Komatiites" hidden. The field is the corner of
// the triangle where Fe3+ is more than half.

#include <filesystem>
#include <string>

#include "diagrams/diagram_catalogue.h"
#include "diagrams/diagram_template.h"
#include "test_support.h"

namespace qarv::test {

inline void writeTemplateWithTwoSets(const std::filesystem::path& folder) {
    DiagramTemplate t;
    for (const DiagramEntry& e : diagramCatalogue())
        if (e.templateFile == "Fe3CrAl_3.grf") t = templateForEntry(e);
    for (const char* name : {"Stevens", "Komatiites"})
        t.panels[0].fieldSets.push_back(
            {name,
             "a source",
             "",
             FieldOrigin::Published,
             name == std::string("Stevens"),
             {{"F", {1, 1, 1}, {{1, 0, 0}, {0.5, 0.5, 0}, {0.5, 0, 0.5}, {1, 0, 0}}}}});
    writeFile(folder / "Fe3CrAl_3.grf", writeTemplate(t));
}

}  // namespace qarv::test
