/*
 * Loads a diagram template, then the user's fields file for it, then the data file the template
 * names, all into one DiagramDocument. Loading stops at the first failure: a message is put in
 * doc.message, and templateOk and dataOk keep whatever they had reached. Each file is looked for
 * in the working folder first and then beside the template. Findings that are not fatal go into
 * remarks: a fields file that did not read, column titles that differ, and skipped data lines.
 * documentScene then draws the document, or shows only the message when there is no template.
 */
#include "diagrams/diagram_document.h"

#include <algorithm>
#include <system_error>

namespace qarv {
namespace {

namespace fs = std::filesystem;

// The error_code overload turns a missing or unreadable path into false instead of an exception,
// so loading never throws from here.
bool isFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

// The highest data column the template plots.
int highestColumn(const DiagramTemplate& t) {
    // Columns are numbered from 1, so the highest one is also the number of data columns needed;
    // for example, x in column 3 and y in column 5 need 5 titles, and a template without panels
    // needs none.
    int highest = 0;
    for (const TemplatePanel& p : t.panels) {
        // A ternary panel plots only its apexes' columns, so its x and y columns are not looked
        // at.
        if (p.ternary) {
            for (const TemplateApex& a : p.apexes) highest = std::max(highest, a.column);
        } else {
            highest = std::max({highest, p.x.column, p.y.column});
        }
    }
    return highest;
}

std::string joined(const std::vector<std::string>& items) {
    std::string out;
    // Joins the items with single spaces and no leading space, so {"a","b"} becomes "a b".
    for (const std::string& s : items) out += (out.empty() ? "" : " ") + s;
    return out;
}

// The user's own fields file of the diagram, from the working folder or
// beside the template: drawn as the user's; a file that does not read is
// reported and the diagram draws without it.
void addUserFields(DiagramDocument& doc, const fs::path& workingFolder) {
    // The name comes from the template's recorded file name when it has one, and otherwise from
    // the file name of the template path.
    const std::string name =
        fieldsFileName(doc.diagram.templateFile.empty() ? doc.templatePath.filename().string()
                                                        : doc.diagram.templateFile);
    fs::path path = workingFolder / name;
    // A file in the working folder wins over one beside the template.
    if (!isFile(path)) path = doc.templatePath.parent_path() / name;
    // Having no fields file at all is not a remark; the diagram then draws only the template's own
    // fields.
    if (!isFile(path)) return;
    FieldsParseResult read = readFieldsFile(path, doc.diagram);
    if (!read.ok()) {
        doc.remarks.push_back("Your fields file is not drawn: " + read.error);
        return;
    }
    // The path is recorded only once the file has read.
    doc.userFieldsPath = path;
    // Every set is marked as the user's before it is added, so that it stays apart from the
    // Published and Species sets that fieldsNote looks for.
    for (PanelFieldSet& s : read.sets) s.set.origin = FieldOrigin::User;
    addFieldSets(doc.diagram, std::move(read.sets));
}

}  // namespace

DiagramDocument loadDiagramDocument(const fs::path& templatePath, const fs::path& workingFolder) {
    DiagramDocument doc;
    doc.templatePath = templatePath;
    TemplateParseResult parsed = readTemplateFile(templatePath);
    if (!parsed.ok()) {
        doc.message = "Cannot open the diagram template:\n" + parsed.error;
        return doc;
    }
    doc.templateOk = true;
    doc.diagram = std::move(parsed.diagram);
    addUserFields(doc, workingFolder);

    const fs::path inWorking = workingFolder / doc.diagram.dataFile;
    const fs::path inTemplateFolder = templatePath.parent_path() / doc.diagram.dataFile;
    if (isFile(inWorking)) {
        doc.dataPath = inWorking;
    } else if (isFile(inTemplateFolder)) {
        doc.dataPath = inTemplateFolder;
    } else {
        doc.message = "The data file " + doc.diagram.dataFile +
                      " is neither in the working folder nor beside the template.\n"
                      "A calculation run writes it into the working folder.";
        return doc;
    }
    DataReadResult read = readDiagramDataFile(doc.dataPath);
    if (!read.ok()) {
        doc.message = "Cannot read the data file:\n" + read.error;
        return doc;
    }
    // A data file with too few columns is refused. More columns than needed is accepted.
    const std::size_t needed = static_cast<std::size_t>(highestColumn(doc.diagram));
    if (read.data.titles.size() < needed) {
        doc.message = "The data file " + doc.diagram.dataFile + " has " +
                      std::to_string(read.data.titles.size()) + " columns; this diagram needs " +
                      std::to_string(needed) + ".";
        return doc;
    }
    doc.dataOk = true;
    doc.data = std::move(read.data);
    // Titles that differ are only a remark; the values are still plotted by position.
    if (doc.data.titles != doc.diagram.dataColumns) {
        doc.remarks.push_back("The data file's columns (" + joined(doc.data.titles) +
                              ") differ from the template's (" + joined(doc.diagram.dataColumns) +
                              "); they are plotted by position.");
    }
    if (doc.data.skippedLines > 0) {
        doc.remarks.push_back(std::to_string(doc.data.skippedLines) +
                              (doc.data.skippedLines == 1 ? " line" : " lines") +
                              " of the data file could not be read and are not plotted.");
        // The reader's warnings are passed on only when at least one line was skipped.
        for (const std::string& w : doc.data.warnings) doc.remarks.push_back(w);
    }
    // dataOk stays true even with no points; the message then explains why nothing is drawn.
    if (doc.data.points.empty()) doc.message = noPointsMessage(doc.diagram);
    return doc;
}

PlotScene documentScene(const DiagramDocument& doc, const PlotOptions& options) {
    if (!doc.templateOk) return messageScene(doc.message, options);
    // This point is reached even when the data failed, with doc.data left default and the message
    // passed along for the scene to show.
    return buildPlotScene(doc.diagram, doc.data, options, doc.message);
}

}  // namespace qarv
