#pragma once
// Small fixtures of the diagram tests: a catalogue entry by its template,
// and data with one sample per row (named S1, S2 ... from line 2 on).

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "diagrams/diagram_catalogue.h"
#include "diagrams/diagram_data_reader.h"
#include "diagrams/diagram_plot.h"

namespace qarv {

inline const DiagramEntry& entryFor(std::string_view templateFile) {
    for (const DiagramEntry& e : diagramCatalogue())
        if (e.templateFile == templateFile) return e;
    throw std::runtime_error("no catalogue entry " + std::string(templateFile));
}

inline DiagramData dataOf(const std::vector<std::vector<double>>& rows, std::size_t columns) {
    DiagramData d;
    for (std::size_t c = 0; c < columns; ++c) d.titles.push_back("c" + std::to_string(c + 1));
    int line = 2;
    for (const auto& r : rows) d.points.push_back({"S" + std::to_string(line - 1), r, line++});
    return d;
}

// The scene's text with that role and words, or nullptr.
inline const SceneText* textWithRole(const PlotScene& s, TextRole role, const std::string& text) {
    for (const SceneText& t : s.texts)
        if (t.role == role && t.text == text) return &t;
    return nullptr;
}

}  // namespace qarv
