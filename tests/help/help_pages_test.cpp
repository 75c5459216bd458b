// The classification page as the build makes it: every species of the
// species table stands in its tables, and no marker is left unfilled.

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "calc/mineral_names.h"

namespace qarv {
namespace {

std::string readPage(const std::string& name) {
    std::ifstream in(std::string(QARVELION_HELP_PAGES_DIR) + "/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void appendUtf8(std::string& out, unsigned code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// A cell's text as a reader sees it: numeric references and the named ones
// the pages use as characters, line breaks as blanks.
std::string plainText(std::string_view html) {
    std::string out;
    for (std::size_t i = 0; i < html.size(); ++i) {
        if (html[i] == '\n') {
            out += ' ';
            continue;
        }
        const std::size_t end = html.find(';', i);
        if (html[i] != '&' || end == std::string_view::npos) {
            out += html[i];
            continue;
        }
        const std::string_view entity = html.substr(i + 1, end - i - 1);
        if (!entity.empty() && entity[0] == '#') {
            appendUtf8(out, static_cast<unsigned>(std::stoul(std::string(entity.substr(1)))));
        } else if (entity == "amp" || entity == "lt" || entity == "gt" || entity == "quot") {
            out += entity == "amp" ? '&' : entity == "lt" ? '<' : entity == "gt" ? '>' : '"';
        } else {
            out += "&" + std::string(entity) + ";";
        }
        i = end;
    }
    return out;
}

// The texts of the page's table cells, a cell that lists several ("Chromite
// / Cochromite") giving each.
std::set<std::string> cellTexts(const std::string& page) {
    std::set<std::string> texts;
    for (std::size_t at = 0; (at = page.find("<td>", at)) != std::string::npos;) {
        const std::size_t end = page.find("</td>", at);
        const std::string cell = plainText(std::string_view(page).substr(at + 4, end - at - 4));
        for (std::size_t from = 0;;) {
            const std::size_t bar = cell.find(" / ", from);
            texts.insert(cell.substr(from, bar - from));
            if (bar == std::string::npos) break;
            from = bar + 3;
        }
        at = end;
    }
    return texts;
}

TEST(ClassificationPage, EverySpeciesOfTheTableStandsInItsTables) {
    const std::string page = readPage("classification.html");
    ASSERT_FALSE(page.empty()) << "no classification.html in " << QARVELION_HELP_PAGES_DIR;
    const std::set<std::string> texts = cellTexts(page);
    for (const SpeciesRow& row : kSpeciesTable) {
        EXPECT_TRUE(texts.count(std::string(row.name)) == 1)
            << row.name << " is in no table of the classification page";
    }
    EXPECT_EQ(page.find("<!-- "), std::string::npos) << "a marker was left unfilled";
}

TEST(ClassificationPage, CellTextsReadReferencesAndLists) {
    const std::set<std::string> texts = cellTexts(
        "<tr><td>Ulv&#246;spinel / Tr&#252;stedtite</td><td>Ti &gt; 0.5\nand</td>"
        "<td>Spinel</td></tr>");
    EXPECT_EQ(texts,
              (std::set<std::string>{"Ulvöspinel", "Trüstedtite", "Ti > 0.5 and", "Spinel"}));
}

}  // namespace
}  // namespace qarv
